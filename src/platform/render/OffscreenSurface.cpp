/*
 * Builds an OpenGL ES 3 context on a surfaceless EGL display and holds it until the object dies.
 * create works in a fixed order: check the extensions, initialise the display, bind the API,
 * settle on a config, create the context, make it current. A failing step reports through fail and
 * returns null, and the destructor of the half-built object then releases the context if there is
 * one. setSize only changes the numbers framebufferSize reports and makes no EGL or GL call.
 */
#include "platform/render/OffscreenSurface.h"

#include "platform/core/Log.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl3.h>

#include <algorithm>

namespace rc {

namespace {

bool fail(std::string* error, const std::string& message) {
    logError("Off-screen surface: " + message);
    if (error) *error = message;
    return false;
}

#ifndef __EMSCRIPTEN__
// Pads both strings with spaces so that only a whole name matches: "EGL_KHR_image" is not found in
// a list holding just "EGL_KHR_image_base". A null list, which a failed eglQueryString gives,
// counts as having no extensions.
bool hasExtension(const char* list, const char* name) {
    if (!list) return false;
    const std::string all = std::string(" ") + list + " ";
    return all.find(std::string(" ") + name + " ") != std::string::npos;
}
#endif

} // namespace

int OffscreenSurface::liveDisplays_ = 0;

std::unique_ptr<OffscreenSurface> OffscreenSurface::create(const OffscreenSettings& settings,
                                                           std::string* error) {
    std::unique_ptr<OffscreenSurface> s(new OffscreenSurface());
    s->size_ = {std::max(1, settings.width), std::max(1, settings.height)};
#ifdef __EMSCRIPTEN__
    // The browser draws only into its page's canvas (the Window).
    fail(error, "the browser build has no off-screen drawing");
    return nullptr;
#else

    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!hasExtension(clientExtensions, "EGL_MESA_platform_surfaceless")) {
        fail(error, "EGL has no surfaceless platform (EGL_MESA_platform_surfaceless)");
        return nullptr;
    }
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) {
        fail(error, "eglGetPlatformDisplayEXT is missing");
        return nullptr;
    }
    EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor)) {
        fail(error, "cannot initialise the surfaceless EGL display");
        return nullptr;
    }
    s->display_ = display;
    // Raised together with setting display_, because the destructor lowers it for an object that
    // has a display; from here on an early return keeps the count balanced.
    ++liveDisplays_;
    if (!eglBindAPI(EGL_OPENGL_ES_API)) {
        fail(error, "EGL cannot bind the OpenGL ES API");
        return nullptr;
    }
    // Configless contexts are the norm on the surfaceless platform; fall back to a config.
    EGLConfig config = EGL_NO_CONFIG_KHR;
    const char* displayExtensions = eglQueryString(display, EGL_EXTENSIONS);
    // Either extension lets eglCreateContext take EGL_NO_CONFIG_KHR. With neither, one config able
    // to render ES 3 is requested, and count < 1 catches a call that succeeds but matches nothing.
    if (!hasExtension(displayExtensions, "EGL_KHR_no_config_context") &&
        !hasExtension(displayExtensions, "EGL_MESA_configless_context")) {
        const EGLint wanted[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT, EGL_NONE};
        EGLint count = 0;
        if (!eglChooseConfig(display, wanted, &config, 1, &count) || count < 1) {
            fail(error, "no EGL config renders OpenGL ES 3");
            return nullptr;
        }
    }
    const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    if (context == EGL_NO_CONTEXT) {
        fail(error, "cannot create an OpenGL ES 3.0 context");
        return nullptr;
    }
    s->context_ = context;
    if (!s->makeCurrent()) {
        fail(error, "cannot make the OpenGL ES context current without a surface");
        return nullptr;
    }
    // glGetString needs a current context, so this has to follow makeCurrent.
    const GLubyte* name = glGetString(GL_RENDERER);
    s->rendererName_ = name ? reinterpret_cast<const char*>(name) : "unknown";
    return s;
#endif
}

OffscreenSurface::~OffscreenSurface() {
    auto display = static_cast<EGLDisplay>(display_);
    if (!display) return;
    // Unbinds whatever context is current on this thread, so another live surface must call
    // makeCurrent again before drawing. A context that is still current would only be marked for
    // deletion by eglDestroyContext.
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (context_) eglDestroyContext(display, static_cast<EGLContext>(context_));
    // The display itself stays initialised until the process ends: terminating it
    // unloads Mesa's driver, which leaks on the way out and must load again
    // (a tenth of a second) for the next surface.
    if (--liveDisplays_ == 0) eglReleaseThread();
}

bool OffscreenSurface::makeCurrent() {
    auto display = static_cast<EGLDisplay>(display_);
    auto context = static_cast<EGLContext>(context_);
    if (!display || !context) return false;
    if (eglGetCurrentContext() == context) return true;
    return eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context) == EGL_TRUE;
}

void OffscreenSurface::setSize(int width, int height) {
    size_ = {std::max(1, width), std::max(1, height)};
}

} // namespace rc
