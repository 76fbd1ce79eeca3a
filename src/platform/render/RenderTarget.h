/// RenderTarget: where the renderer's finished frames go — a desktop window or an
/// off-screen surface. Both own a current OpenGL ES 3.0 context.
///
/// The renderer draws every frame into its own frame buffers (multisampled when
/// asked) and resolves them into a colour buffer it can read back (screenshots);
/// then it copies the resolved frame into `presentFramebuffer()` when the target
/// shows frames (the window's default framebuffer), or keeps it (off-screen).
///
/// A target outlives every renderer that draws into it. Main thread only.
#pragma once

#include <glm/glm.hpp>

namespace rc {

class RenderTarget {
  public:
    virtual ~RenderTarget() = default;
    /// Makes the target's GL context current on this thread; false when it cannot.
    virtual bool makeCurrent() = 0;
    /// Size of the drawable area in pixels (0 × 0 while minimised).
    virtual glm::ivec2 framebufferSize() const = 0;
    /// Whether finished frames are copied into `presentFramebuffer()`.
    virtual bool presentsFrames() const = 0;
    /// The GL framebuffer name that shows frames (0: the window's own).
    virtual unsigned presentFramebuffer() const { return 0; }
};

} // namespace rc
