/// Renderer: draws the runtime's scene and UI with OpenGL ES 3.0 into a
/// RenderTarget (the window or an off-screen surface) — the same code in both.
///
/// A frame: the 3D scene from the active camera (SceneRenderer: shadows,
/// meshes, sky, fog, particles), then every canvas on top (UiRenderer), into
/// the renderer's own frame buffers (multisampled when `msaaSamples` > 0),
/// resolved into a readable colour buffer and, for a window, copied to the
/// screen. The program swaps the window's buffers after the frame.
///
/// As a RuntimeSystem it draws in the frame's render phase (after late
/// updates, before deferred destroys): `runtime.tick()` draws a frame. It adds
/// itself to the runtime when made and removes itself when destroyed; the
/// runtime and the target must outlive it. `drawFrame()` draws one outside the
/// frame loop (e.g. before the first tick).
///
/// Overlays (UiOverlay.h) paint over the UI every frame, in the order added.
///
/// `readPixels` / `capturePng` give the last drawn frame (call them after
/// `tick`; for a window, before or after the swap). A minimised window
/// (framebuffer 0 × 0) draws nothing. `stats()` counts the last frame.
/// Main thread only; the target's GL context is made current for every frame.
#pragma once

#include "platform/core/Result.h"
#include "platform/core/Runtime.h"
#include "platform/render/GlObjects.h"
#include "platform/render/PixelImage.h"
#include "platform/render/RenderTarget.h"
#include "platform/render/RendererSettings.h"
#include "platform/render/UiOverlay.h"

#include <filesystem>
#include <memory>
#include <vector>

namespace rc {

class SceneRenderer;
class UiRenderer;

class Renderer final : public RuntimeSystem {
  public:
    Renderer(Runtime& runtime, RenderTarget& target, RendererSettings settings = {});
    ~Renderer() override;
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    /// False when the GL programs could not be built (logged); nothing is drawn then.
    bool ok() const { return ok_; }

    void render() override {
        if (drawsEveryFrame_) drawFrame();
    }
    void drawFrame();
    /// Off: the frame loop no longer draws; only `drawFrame()` does (a headless
    /// run that wants a single screenshot). On by default.
    void setDrawsEveryFrame(bool on) { drawsEveryFrame_ = on; }

    const FrameStats& stats() const { return stats_; }
    int drawCalls() const { return stats_.drawCalls; }
    /// Frames drawn so far.
    int64_t frameCount() const { return frames_; }

    /// The last drawn frame (empty before the first).
    PixelImage readPixels() const;
    Status capturePng(const std::filesystem::path& path) const;

    /// Tunables; shadow and font changes apply from the next frame (fonts: next renderer).
    RendererSettings& settings() { return settings_; }
    const RendererSettings& settings() const { return settings_; }
    RenderTarget& target() const { return target_; }

    /// Adds a layer painted over the UI (not owned; remove it before it goes).
    void addOverlay(UiOverlay* overlay);
    void removeOverlay(UiOverlay* overlay);

  private:
    bool ensureFramebuffers(const glm::ivec2& size);

    Runtime& runtime_;
    RenderTarget& target_;
    RendererSettings settings_;
    bool ok_ = false;
    bool software_ = false; ///< the GL rasterises on the CPU (llvmpipe and the like)
    bool drawsEveryFrame_ = true;
    std::unique_ptr<SceneRenderer> scene_;
    std::unique_ptr<UiRenderer> ui_;
    std::vector<UiOverlay*> overlays_;
    FrameStats stats_;
    int64_t frames_ = 0;
    glm::ivec2 size_{0};
    int samples_ = 0;
    gl::Framebuffer drawFbo_, resolveFbo_;
    gl::Renderbuffer drawColor_, drawDepth_, resolveColor_;
};

} // namespace rc
