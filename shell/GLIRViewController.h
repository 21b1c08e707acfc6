#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"
#include "platform/ui/InterfaceOrientation.h"
#include "platform/ui/ViewController.h"

namespace platform {
class GLContext;
class Timer;
}  // namespace platform
class RippleModel;

// A still picture shown as the surface of a pond: touches start ripples that
// spread, reflect and die away while they bend the picture. Draws with
// OpenGL ES 2 into an off-screen surface the size of the screen in pixels,
// one frame at every second screen refresh.
class GLIRViewController : public platform::ViewController {
public:
    // Every second refresh of a 60 Hz screen.
    static constexpr double kFrameInterval = 2.0 / 60.0;
    static constexpr uint32_t kTouchRadius = 5;
    // The picture shown when nobody names another.
    static constexpr const char* kDefaultImageName = "Default@2x.png";

    GLIRViewController() = default;
    ~GLIRViewController() override;

    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation orientation) override;

    // Frame timer target: one step of the water, then the view draws.
    void render();
    void update();
    void glkViewDrawInRect(platform::Rect rect);

    // Touch locations in the view, in points.
    void touchesBegan(const std::vector<platform::Point>& locations);
    void touchesMoved(const std::vector<platform::Point>& locations);

    // A new model and texture for the named bundle picture; false (and no
    // model) when the picture cannot be loaded or GL is not there.
    bool loadImageIntoPond(const std::string& imageName);
    void cleanRipple();
    void cleanUpTextures();
    // Releases the GL objects, the context and the frame timer.
    void viewDidUnload();

    std::shared_ptr<platform::GLContext> context() const { return context_; }
    const std::string& rippleImageName() const { return rippleImageName_; }
    void setRippleImageName(std::string name) { rippleImageName_ = std::move(name); }

    std::shared_ptr<RippleModel> ripple() const { return ripple_; }
    bool isFrameTimerRunning() const;
    bool hasGLObjects() const { return program_ != 0 || texture_ != 0 || positionVBO_ != 0; }
    // The turned picture's pixel size, 0 when there is none.
    int pictureWidth() const { return width_; }
    int pictureHeight() const { return height_; }
    // The drawn frame as RGBA bytes, top row first; empty without GL.
    std::vector<uint8_t> readPixels() const;

    std::string className() const override { return "GLIRViewController"; }

private:
    void setupGL();
    void tearDownGL();
    bool loadShaders();
    void startFrameTimer();
    void stopFrameTimer();
    void touch(const std::vector<platform::Point>& locations);

    std::shared_ptr<RippleModel> ripple_;
    std::shared_ptr<platform::Timer> displayLink_;
    bool stopUdpate_ = false;
    double screenWidth_ = 0;
    double screenHeight_ = 0;
    uint32_t meshFactor_ = 4;
    uint32_t program_ = 0;
    std::shared_ptr<platform::Image> pixelBuffer_;
    int width_ = 0;
    int height_ = 0;
    bool textureCache_ = false;
    uint32_t texture_ = 0;
    uint32_t positionVBO_ = 0;
    uint32_t texcoordVBO_ = 0;
    uint32_t indexVBO_ = 0;
    std::shared_ptr<platform::GLContext> context_;
    std::string rippleImageName_ = kDefaultImageName;
};
