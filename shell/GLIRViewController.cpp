/*
 * Shows a bundle picture as a rippling pond with OpenGL ES 2. viewDidLoad makes an off-screen
 * context the size of the screen in pixels, compiles the shaders and checks the picture. A
 * repeating timer then calls render, whose update builds the ripple model, its buffers and texture
 * on the first frame, steps the water and re-uploads the moved texture coordinates before the
 * draw. Touches from a tap or a pan reach the model only once it exists. Leaving the screen stops
 * the timer and releases the GL objects and the model; coming back compiles the shaders again, and
 * the next frame rebuilds the rest.
 */
#include "shell/GLIRViewController.h"

#include <GLES2/gl2.h>

#include <fstream>
#include <sstream>

#include "platform/core/Bundle.h"
#include "platform/graphics/GLContext.h"
#include "platform/ui/GLView.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/View.h"
#include "shell/RippleModel.h"

namespace {

// The screen's view: taps and finger movements become touches of the screen.
class GLIRView : public platform::GLView {
public:
    GLIRView(platform::Rect frame, std::weak_ptr<GLIRViewController> owner) : GLView(frame), owner_(std::move(owner)) {}

    // Only the tap point is passed on, and the controller ignores it until the ripple model
    // exists.
    bool handleTap(platform::Point p) override {
        if (auto owner = owner_.lock()) owner->touchesBegan({p});
        return true;
    }

private:
    std::weak_ptr<GLIRViewController> owner_;
};

// Reads the whole bundle file in binary mode. There is no value when the bundle has no such
// resource or the file cannot be opened, while an empty file gives an empty string.
std::optional<std::string> readResource(const std::string& name) {
    auto path = platform::Bundle::pathForResource(name);
    if (!path) return std::nullopt;
    std::ifstream in(*path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Gives a compiled shader name, or 0 when the source is missing or does not compile; a failed
// shader is deleted, and up to 511 characters of its log are logged.
GLuint compileShader(GLenum type, const std::string& resource) {
    auto source = readResource(resource);
    if (!source) {
        platform::logLine("ripple: shader {} not found", resource);
        return 0;
    }
    GLuint shader = glCreateShader(type);
    const char* text = source->c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[512] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        platform::logLine("ripple: shader {} does not compile: {}", resource, log);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// The picture turned a quarter counter-clockwise, as RGBA bytes with
// premultiplied alpha, top row first: the mesh lays screen rows along the
// texture's s axis, so the turned picture shows upright.
struct TurnedPicture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

std::optional<TurnedPicture> turnedPicture(const std::string& name) {
    auto image = platform::Image::named(name);
    if (!image) return std::nullopt;
    const auto& pixels = image->pixels();
    const int w = image->pixelWidth(), h = image->pixelHeight();
    // A picture whose pixel count does not match its size, or that has no area, is refused; pixels
    // holds one ARGB word per pixel, row by row, w words to a row.
    if (pixels.size() != size_t(w) * size_t(h) || w <= 0 || h <= 0) return std::nullopt;
    TurnedPicture out;
    // Width and height swap with the turn: a 640x960 picture becomes 960 wide and 640 tall.
    out.width = h;
    out.height = w;
    out.rgba.assign(size_t(w) * size_t(h) * 4, 0);
    for (int row = 0; row < out.height; ++row) {
        for (int col = 0; col < out.width; ++col) {
            // Output row r, column c takes source row c, column w-1-r, so the source's right
            // column becomes the top row. With w = 3 and h = 2, output (0, 1) reads pixels[1*3 +
            // 2], which is source row 1, column 2.
            uint32_t argb = pixels[size_t(col) * size_t(w) + size_t(w - 1 - row)];
            uint8_t* px = &out.rgba[(size_t(row) * size_t(out.width) + size_t(col)) * 4];
            // The ARGB word is split into R, G, B, A bytes in that order, the layout GL_RGBA with
            // GL_UNSIGNED_BYTE reads.
            px[0] = uint8_t(argb >> 16);
            px[1] = uint8_t(argb >> 8);
            px[2] = uint8_t(argb);
            px[3] = uint8_t(argb >> 24);
        }
    }
    return out;
}

}  // namespace

PAVO_REGISTER_SCREEN(GLIRViewController);

// The timer stops first so no frame runs during teardown, then the GL objects are deleted while
// the context is still held, and only then is the context dropped.
GLIRViewController::~GLIRViewController() {
    stopFrameTimer();
    tearDownGL();
    context_.reset();
}

void GLIRViewController::loadView() {
    // The view and the pan handler hold the controller weakly, so neither keeps it alive, and a
    // touch after it is gone does nothing.
    auto self = std::static_pointer_cast<GLIRViewController>(shared_from_this());
    auto view = std::make_shared<GLIRView>(platform::Screen::main().bounds(), self);
    std::weak_ptr<GLIRViewController> weak = self;
    // A finger that moves keeps disturbing the water where it goes.
    auto pan = platform::PanGestureRecognizer::create(this, [weak, v = view.get()](platform::GestureRecognizer& g) {
        auto owner = weak.lock();
        if (!owner) return;
        // Began and Changed both start a ripple at the finger; the end of the pan adds none.
        if (g.state() == platform::GestureState::Began) owner->touchesBegan({g.locationInView(v)});
        if (g.state() == platform::GestureState::Changed) owner->touchesMoved({g.locationInView(v)});
    });
    view->addGestureRecognizer(pan);
    setView(view);
}

void GLIRViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    // Cleared on every load so update is not held back.
    stopUdpate_ = false;
    auto screen = platform::Screen::main();
    std::string why;
    // The context is sized in pixels, while screenWidth_ and screenHeight_ below are in points:
    // the model gets points, and the viewport uses the context's pixel size.
    context_ = platform::GLContext::create(int(screen.pixelWidth()), int(screen.pixelHeight()), &why);
    if (!context_) platform::logLine("ripple: no OpenGL ES context: {}", why);
    // The view shows what the context draws.
    if (auto glView = std::dynamic_pointer_cast<platform::GLView>(view())) glView->setContext(context_);
    screenWidth_ = screen.width;
    screenHeight_ = screen.height;
    // Every screen profile is a phone; a tablet would take 8 points per cell.
    meshFactor_ = 4;
    setupGL();
    // The picture's turned size; without a picture (or GL) nothing is simulated or drawn.
    if (auto picture = turnedPicture(rippleImageName_)) {
        width_ = picture->width;
        height_ = picture->height;
        // Only the picture is kept here; the texture is made later from a turned copy in
        // loadImageIntoPond.
        pixelBuffer_ = platform::Image::named(rippleImageName_);
    } else {
        platform::logLine("ripple: the picture \"{}\" cannot be loaded", rippleImageName_);
    }
    // update needs this to be true and then uses context_ without a check, so it must stay false
    // whenever context_ is empty, as viewDidUnload keeps it.
    textureCache_ = context_ && pixelBuffer_;
    // The first frame builds the model, since ripple_ is still empty.
    startFrameTimer();
}

void GLIRViewController::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    // Back on screen after leaving it: the GL objects were released then.
    if (context_ && program_ == 0) setupGL();
    // Does nothing when the timer already runs, as it does after viewDidLoad.
    startFrameTimer();
}

void GLIRViewController::viewDidDisappear(bool animated) {
    ViewController::viewDidDisappear(animated);
    // The timer stops first, so render cannot run on the released objects. tearDownGL also drops
    // the model, which update rebuilds on the first frame after viewDidAppear.
    stopFrameTimer();
    tearDownGL();
}

bool GLIRViewController::shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation orientation) {
    return orientation == platform::InterfaceOrientationPortrait;
}

void GLIRViewController::startFrameTimer() {
    if (isFrameTimerRunning()) return;
    std::weak_ptr<GLIRViewController> weak = std::static_pointer_cast<GLIRViewController>(shared_from_this());
    // Repeats every kFrameInterval, about 33 ms. The weak capture lets the controller go while the
    // timer is still scheduled.
    displayLink_ = platform::Timer::scheduled(kFrameInterval, true, [weak] {
        if (auto self = weak.lock()) self->render();
    });
}

void GLIRViewController::stopFrameTimer() {
    // Invalidating stops the repeats; resetting lets isFrameTimerRunning and startFrameTimer see
    // no timer.
    if (displayLink_) displayLink_->invalidate();
    displayLink_.reset();
}

bool GLIRViewController::isFrameTimerRunning() const { return displayLink_ && displayLink_->isValid(); }

void GLIRViewController::render() {
    // The step and upload come first, so the draw uses this frame's texture coordinates.
    update();
    glkViewDrawInRect(isViewLoaded() ? view()->bounds() : platform::Rect{});
}

void GLIRViewController::update() {
    // The model is built lazily, on the first frame and again after tearDownGL dropped it. A
    // failed load is tried again on every frame.
    if (stopUdpate_ || !textureCache_) return;
    if (!ripple_) {
        loadImageIntoPond(rippleImageName_);
        if (!ripple_) return;
    }
    ripple_->runSimulation();
    // Only the texture coordinates change with the water. Positions and indices stay as
    // loadImageIntoPond uploaded them, and the whole texcoord buffer is replaced each frame.
    if (!context_->makeCurrent()) return;
    glBindBuffer(GL_ARRAY_BUFFER, texcoordVBO_);
    glBufferData(GL_ARRAY_BUFFER, ripple_->getVertexSize(), ripple_->getTexCoords(), GL_DYNAMIC_DRAW);
}

void GLIRViewController::glkViewDrawInRect(platform::Rect rect) {
    (void)rect;  // the whole surface is drawn
    if (!context_ || !context_->makeCurrent()) return;
    // The viewport covers the whole off-screen surface in pixels, whatever rect says.
    glViewport(0, 0, context_->pixelWidth(), context_->pixelHeight());
    glClear(GL_COLOR_BUFFER_BIT);
    // Without the model or a linked program, only the cleared surface is shown.
    if (ripple_ && program_ != 0) {
        glUseProgram(program_);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture_);
        glBindBuffer(GL_ARRAY_BUFFER, positionVBO_);
        // Both attribute pointers are set again on each draw because update leaves texcoordVBO_
        // bound. Locations 0 and 1 match those bound in loadShaders.
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(GLfloat), nullptr);
        glBindBuffer(GL_ARRAY_BUFFER, texcoordVBO_);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(GLfloat), nullptr);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexVBO_);
        // The indices are 16-bit and are drawn as one triangle strip whose length the model gives.
        glDrawElements(GL_TRIANGLE_STRIP, GLsizei(ripple_->getIndexCount()), GL_UNSIGNED_SHORT, nullptr);
    }
    glFlush();
}

void GLIRViewController::touchesBegan(const std::vector<platform::Point>& locations) { touch(locations); }

void GLIRViewController::touchesMoved(const std::vector<platform::Point>& locations) { touch(locations); }

void GLIRViewController::touch(const std::vector<platform::Point>& locations) {
    if (!ripple_) return;  // no water yet
    // Each location starts its own ripple, in view points, the same unit the model was sized in.
    for (auto p : locations) ripple_->initiateRippleAtLocation(p);
}

bool GLIRViewController::loadImageIntoPond(const std::string& imageName) {
    // Everything from a previous picture is released before the new one loads, so a failure leaves
    // no model, buffers or texture.
    if (!context_ || !context_->makeCurrent()) return false;
    for (GLuint* buffer : {&positionVBO_, &texcoordVBO_, &indexVBO_}) {
        if (*buffer) glDeleteBuffers(1, buffer);
        *buffer = 0;
    }
    if (texture_) glDeleteTextures(1, &texture_);
    texture_ = 0;
    ripple_.reset();

    auto picture = turnedPicture(imageName);
    if (!picture) {
        platform::logLine("ripple: the picture \"{}\" cannot be loaded", imageName);
        return false;
    }
    width_ = picture->width;
    height_ = picture->height;
    // The model gets the screen in points, meshFactor_ as the cell size, the touch radius and the
    // turned picture's pixel size.
    ripple_ = RippleModel::initWithScreenWidth(uint32_t(screenWidth_), uint32_t(screenHeight_), meshFactor_,
                                               kTouchRadius, uint32_t(width_), uint32_t(height_));
    if (!ripple_) return false;

    // The index and position buffers are static; the texcoord buffer is dynamic because update
    // refills it every frame.
    glGenBuffers(1, &indexVBO_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexVBO_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, ripple_->getIndexSize(), ripple_->getIndices(), GL_STATIC_DRAW);
    glGenBuffers(1, &positionVBO_);
    glBindBuffer(GL_ARRAY_BUFFER, positionVBO_);
    glBufferData(GL_ARRAY_BUFFER, ripple_->getVertexSize(), ripple_->getVertices(), GL_STATIC_DRAW);
    // Attribute 0 is position and 1 is texCoord, the locations loadShaders binds before linking.
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(GLfloat), nullptr);
    glGenBuffers(1, &texcoordVBO_);
    glBindBuffer(GL_ARRAY_BUFFER, texcoordVBO_);
    glBufferData(GL_ARRAY_BUFFER, ripple_->getVertexSize(), ripple_->getTexCoords(), GL_DYNAMIC_DRAW);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(GLfloat), nullptr);

    glActiveTexture(GL_TEXTURE0);
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    // Rows are read tightly packed, matching the turned picture's RGBA bytes.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE, picture->rgba.data());
    // No mipmaps are made, so the minifying filter must not use them, or the texture would be
    // incomplete. Clamping to the edge also lets OpenGL ES 2 use a size that is not a power of
    // two.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return true;
}

// Drops the model only. The buffers and texture stay until the next frame's update calls
// loadImageIntoPond, which deletes them before building new ones.
void GLIRViewController::cleanRipple() { ripple_.reset(); }

void GLIRViewController::cleanUpTextures() {
    // GL names can only be deleted with the context current; the name is zeroed in any case.
    if (texture_ && context_ && context_->makeCurrent()) glDeleteTextures(1, &texture_);
    texture_ = 0;
}

void GLIRViewController::setupGL() {
    // Without a context, nothing is compiled and program_ stays 0.
    if (!context_ || !context_->makeCurrent()) return;
    loadShaders();
    glUseProgram(program_);
    // The sampler reads texture unit 0, the unit loadImageIntoPond binds the texture to.
    if (program_) glUniform1i(glGetUniformLocation(program_, "SamplerRGB"), 0);
}

bool GLIRViewController::loadShaders() {
    GLuint vertex = compileShader(GL_VERTEX_SHADER, "shaders/Shader.vsh");
    // The fragment shader is only tried once the vertex shader has compiled. A failure deletes
    // what was made and leaves program_ unchanged.
    GLuint fragment = vertex ? compileShader(GL_FRAGMENT_SHADER, "shaders/Shader.fsh") : 0;
    if (!vertex || !fragment) {
        if (vertex) glDeleteShader(vertex);
        return false;
    }
    program_ = glCreateProgram();
    glAttachShader(program_, vertex);
    glAttachShader(program_, fragment);
    glBindAttribLocation(program_, 0, "position");
    glBindAttribLocation(program_, 1, "texCoord");
    glLinkProgram(program_);
    GLint linked = GL_FALSE;
    glGetProgramiv(program_, GL_LINK_STATUS, &linked);
    // The program keeps what it needs of the shaders once linked.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    if (!linked) {
        platform::logLine("ripple: the shader program does not link");
        glDeleteProgram(program_);
        program_ = 0;
        return false;
    }
    return true;
}

void GLIRViewController::tearDownGL() {
    ripple_.reset();
    if (!context_ || !context_->makeCurrent()) {
        // Without a current context the names cannot be deleted, so they are only zeroed;
        // hasGLObjects then reads false, and viewDidAppear runs setupGL again.
        program_ = texture_ = positionVBO_ = texcoordVBO_ = indexVBO_ = 0;
        return;
    }
    for (GLuint* buffer : {&positionVBO_, &texcoordVBO_, &indexVBO_}) {
        if (*buffer) glDeleteBuffers(1, buffer);
        *buffer = 0;
    }
    if (texture_) glDeleteTextures(1, &texture_);
    texture_ = 0;
    if (program_) glDeleteProgram(program_);
    program_ = 0;
    // Waits until GL has finished all submitted work before returning.
    glFinish();
}

void GLIRViewController::viewDidUnload() {
    stopFrameTimer();
    tearDownGL();
    // The context is detached from the thread before it is released.
    if (context_ && context_->isCurrent()) platform::GLContext::clearCurrent();
    context_.reset();
    // Keeps update from using the released context.
    textureCache_ = false;
}

std::vector<uint8_t> GLIRViewController::readPixels() const {
    // Copies the last drawn frame from the context; the result is empty once viewDidUnload has
    // released it.
    return context_ ? context_->readPixels() : std::vector<uint8_t>{};
}
