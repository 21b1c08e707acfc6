/*
 * Makes offscreen OpenGL ES 2 contexts on Mesa's surfaceless EGL platform, with no window system.
 * sharedDisplay sets up one display and one RGBA8 pbuffer configuration for the whole process, or
 * records why it could not. create makes a pbuffer surface of the asked pixel size and a context
 * on that display, and the destructor releases them in turn. readPixels makes the context current
 * and reads the framebuffer back with its rows turned to run top to bottom.
 */
#include "platform/graphics/GLContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>

#include <algorithm>
#include <mutex>

namespace platform {

namespace {

// The result of the one-time setup. When any step fails, display stays EGL_NO_DISPLAY and failure
// holds the reason; when all steps succeed, failure stays empty.
struct DisplayState {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLConfig config = nullptr;
    std::string failure;
};

// One display for the process, set up on first use and kept: terminating it
// would pull the ground from under every other context.
const DisplayState& sharedDisplay() {
    static DisplayState state;
    static std::once_flag once;
    // call_once makes callers that arrive together wait for a single setup. A failed setup is
    // never tried again, so every later call sees the same failure.
    std::call_once(once, [] {
        // eglGetPlatformDisplayEXT is an extension entry point, looked up at run time. Both it and
        // the surfaceless platform in the client extension string are needed before a display is
        // asked for.
        auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        // Queried with no display, this gives the client extensions. A null result is treated as
        // an empty list, so the check below fails cleanly.
        const char* extensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
        std::string ext = extensions ? extensions : "";
        if (!getPlatformDisplay || ext.find("EGL_MESA_platform_surfaceless") == std::string::npos) {
            state.failure = "EGL has no surfaceless platform (Mesa's libegl-mesa0 is needed)";
            return;
        }
        EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        EGLint major = 0, minor = 0;
        if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor)) {
            state.failure = "EGL could not initialise the surfaceless display";
            return;
        }
        // The attributes come in name/value pairs ending in EGL_NONE. They ask for pbuffer
        // surfaces, OpenGL ES 2 rendering, and 8 bits in each of red, green, blue and alpha.
        const EGLint attributes[] = {EGL_SURFACE_TYPE,
                                     EGL_PBUFFER_BIT,
                                     EGL_RENDERABLE_TYPE,
                                     EGL_OPENGL_ES2_BIT,
                                     EGL_RED_SIZE,
                                     8,
                                     EGL_GREEN_SIZE,
                                     8,
                                     EGL_BLUE_SIZE,
                                     8,
                                     EGL_ALPHA_SIZE,
                                     8,
                                     EGL_NONE};
        EGLConfig config = nullptr;
        EGLint count = 0;
        // Only the first matching configuration is taken. Every context and surface below is made
        // with it.
        if (!eglChooseConfig(display, attributes, &config, 1, &count) || count < 1) {
            state.failure = "EGL offers no RGBA8 OpenGL ES 2 pbuffer configuration";
            return;
        }
        if (!eglBindAPI(EGL_OPENGL_ES_API)) {
            state.failure = "EGL cannot bind the OpenGL ES API";
            return;
        }
        // The display and configuration are stored only after every step has passed, so a display
        // other than EGL_NO_DISPLAY always comes with a usable configuration.
        state.display = display;
        state.config = config;
    });
    return state;
}

}  // namespace

bool GLContext::isAvailable(std::string* why) {
    const auto& state = sharedDisplay();
    // When the display is there, the reason given is empty.
    if (why) *why = state.failure;
    return state.display != EGL_NO_DISPLAY;
}

std::shared_ptr<GLContext> GLContext::create(int pixelWidth, int pixelHeight, std::string* why) {
    const auto& state = sharedDisplay();
    if (state.display == EGL_NO_DISPLAY) {
        if (why) *why = state.failure;
        return nullptr;
    }
    // This size check comes after the display check, so a missing display is the reason reported
    // even when the size is bad too.
    if (pixelWidth <= 0 || pixelHeight <= 0) {
        if (why) *why = "a GL surface needs a positive size";
        return nullptr;
    }
    const EGLint surfaceAttributes[] = {EGL_WIDTH, pixelWidth, EGL_HEIGHT, pixelHeight, EGL_NONE};
    EGLSurface surface = eglCreatePbufferSurface(state.display, state.config, surfaceAttributes);
    if (surface == EGL_NO_SURFACE) {
        if (why) *why = "EGL could not make a pbuffer surface";
        return nullptr;
    }
    // The context asks for client version 2 and shares objects with no other context.
    const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    EGLContext context = eglCreateContext(state.display, state.config, EGL_NO_CONTEXT, contextAttributes);
    if (context == EGL_NO_CONTEXT) {
        // The surface made above is destroyed before returning, so a failed create leaves nothing
        // behind.
        eglDestroySurface(state.display, surface);
        if (why) *why = "EGL could not make an OpenGL ES 2 context";
        return nullptr;
    }
    std::shared_ptr<GLContext> out(new GLContext());
    out->display_ = state.display;
    out->surface_ = surface;
    out->context_ = context;
    out->width_ = pixelWidth;
    out->height_ = pixelHeight;
    return out;
}

GLContext::~GLContext() {
    // The context is released from this thread before it is destroyed, so the thread is not left
    // bound to a dead context. The null checks cover an object whose handles were never set.
    if (isCurrent()) clearCurrent();
    if (context_) eglDestroyContext(display_, context_);
    if (surface_) eglDestroySurface(display_, surface_);
}

// The one pbuffer serves as both the draw surface and the read surface.
bool GLContext::makeCurrent() { return eglMakeCurrent(display_, surface_, surface_, context_) == EGL_TRUE; }

// An object with no context never counts as current, even though eglGetCurrentContext may return
// EGL_NO_CONTEXT.
bool GLContext::isCurrent() const { return context_ && eglGetCurrentContext() == context_; }

void GLContext::clearCurrent() {
    const auto& state = sharedDisplay();
    // This unbinds whatever context the calling thread has on the shared display, not only this
    // object's own.
    if (state.display != EGL_NO_DISPLAY) eglMakeCurrent(state.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

std::vector<uint8_t> GLContext::readPixels() {
    // When the context cannot be made current, the result is an empty vector rather than width ×
    // height × 4 bytes.
    if (!makeCurrent()) return {};
    // Each pixel takes four bytes, RGBA, so a surface 3 pixels wide has rows of 12 bytes.
    const size_t row = static_cast<size_t>(width_) * 4;
    std::vector<uint8_t> bottomUp(row * static_cast<size_t>(height_));
    // glFinish waits for all queued drawing to complete before the read.
    glFinish();
    // A pack alignment of 1 packs the rows with no padding, so each row is exactly `row` bytes, as
    // the buffer size assumes.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    std::vector<uint8_t> out(bottomUp.size());
    // GL's rows start at the bottom. With a height of 3, output row 0 takes bottom-up row 2 and
    // output row 2 takes bottom-up row 0.
    for (int y = 0; y < height_; ++y)
        std::copy_n(bottomUp.begin() + static_cast<std::ptrdiff_t>(row * static_cast<size_t>(height_ - 1 - y)), row,
                    out.begin() + static_cast<std::ptrdiff_t>(row * static_cast<size_t>(y)));
    return out;
}

}  // namespace platform
