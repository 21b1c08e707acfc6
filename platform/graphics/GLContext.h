#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// An OpenGL ES 2 context drawing into an off-screen pbuffer of a fixed pixel
// size, made through EGL on Mesa's surfaceless platform (llvmpipe when there is
// no GPU), so it works without a display. Main thread only: EGL's current
// context is per thread.
class GLContext {
public:
    ~GLContext();
    GLContext(const GLContext&) = delete;
    GLContext& operator=(const GLContext&) = delete;

    // nullptr when EGL, the surfaceless platform or an ES 2 configuration is
    // missing; `why` then says what failed.
    static std::shared_ptr<GLContext> create(int pixelWidth, int pixelHeight, std::string* why = nullptr);
    // Whether a context can be made at all here, with the reason when not.
    static bool isAvailable(std::string* why = nullptr);

    bool makeCurrent();
    bool isCurrent() const;
    // Leaves the calling thread without a current context.
    static void clearCurrent();

    int pixelWidth() const { return width_; }
    int pixelHeight() const { return height_; }

    // The pbuffer's pixels as RGBA bytes, top row first (GL reads bottom up;
    // the rows are turned so that row 0 is the top of the picture). Makes the
    // context current first; empty when it cannot.
    std::vector<uint8_t> readPixels();

private:
    GLContext() = default;

    void* display_ = nullptr;
    void* surface_ = nullptr;
    void* context_ = nullptr;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace platform
