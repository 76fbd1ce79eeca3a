/// OffscreenSurface: an OpenGL ES 3.0 context with no window, for headless runs,
/// tests and benchmarks. It uses EGL's surfaceless platform
/// (EGL_PLATFORM_SURFACELESS_MESA), which needs no display server (Mesa's
/// llvmpipe renders in software when there is no GPU).
///
/// The surface itself has no pixels: the renderer draws into its own frame
/// buffers of `framebufferSize()` and reads frames back from there
/// (`Renderer::capturePng`). `setSize` changes the frame size (pixels).
///
/// Made with `create`, which returns nullptr (and logs why) when EGL or GLES 3
/// is missing. Destroying it releases the context; destroy every renderer that
/// used it first. The process-wide EGL display stays initialised for the next
/// surface (see the destructor). Main thread only.
#pragma once

#include "platform/render/RenderTarget.h"

#include <memory>
#include <string>

namespace rc {

struct OffscreenSettings {
    int width = 1280; ///< pixels
    int height = 720; ///< pixels
};

class OffscreenSurface final : public RenderTarget {
  public:
    static std::unique_ptr<OffscreenSurface> create(const OffscreenSettings& settings = {},
                                                    std::string* error = nullptr);
    ~OffscreenSurface() override;
    OffscreenSurface(const OffscreenSurface&) = delete;
    OffscreenSurface& operator=(const OffscreenSurface&) = delete;

    bool makeCurrent() override;
    glm::ivec2 framebufferSize() const override { return size_; }
    bool presentsFrames() const override { return false; }

    /// New frame size in pixels (each side at least 1).
    void setSize(int width, int height);
    /// "llvmpipe (LLVM 15...)" — the GL renderer string, for logs.
    const std::string& rendererName() const { return rendererName_; }

  private:
    OffscreenSurface() = default;
    /// Surfaces alive; they share the one surfaceless EGLDisplay.
    static int liveDisplays_;
    void* display_ = nullptr;
    void* context_ = nullptr;
    glm::ivec2 size_{1280, 720};
    std::string rendererName_;
};

} // namespace rc
