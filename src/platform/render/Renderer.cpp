/*
 * Owns the buffers of a frame and runs it from start to end: SceneRenderer draws first, UiRenderer
 * paints over it, then the result is resolved and, for a window, copied out. Whatever the sample
 * count, the finished picture ends in resolveFbo_, the source for both the copy to the window and
 * readPixels. ensureFramebuffers makes the buffers on demand, so size_ and samples_ describe the
 * last ones made, not what the settings now ask for.
 */
#include "platform/render/Renderer.h"

#include "platform/core/Log.h"
#include "platform/render/SceneRenderer.h"
#include "platform/render/UiRenderer.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace rc {

Renderer::Renderer(Runtime& runtime, RenderTarget& target, RendererSettings settings)
    : runtime_(runtime), target_(target), settings_(std::move(settings)) {
    if (!target_.makeCurrent()) {
        logError("Renderer: the render target's GL context cannot be made current; nothing will be drawn");
    } else {
        const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        software_ = isSoftwareRasteriser(name ? name : "");
        scene_ = std::make_unique<SceneRenderer>();
        ui_ = std::make_unique<UiRenderer>(settings_);
        ok_ = scene_->ok() && ui_->ok();
        if (!ok_) logError("Renderer: shaders failed to build; nothing will be drawn");
    }
    // Added even after a failure, so the destructor's removeSystem has its match; drawFrame
    // returns early while ok_ is false.
    runtime_.addSystem(this);
}

Renderer::~Renderer() {
    runtime_.removeSystem(this);
    if (target_.makeCurrent()) {
        // GL objects must be deleted with their context current, so they go here and not later,
        // when the members are destroyed.
        scene_.reset();
        ui_.reset();
        drawFbo_.reset();
        resolveFbo_.reset();
        drawColor_.reset();
        drawDepth_.reset();
        resolveColor_.reset();
    }
}

void Renderer::addOverlay(UiOverlay* overlay) {
    // Null and repeated pointers are ignored, so an overlay added twice is painted once and one
    // removeOverlay takes it out.
    if (overlay && std::find(overlays_.begin(), overlays_.end(), overlay) == overlays_.end())
        overlays_.push_back(overlay);
}

void Renderer::removeOverlay(UiOverlay* overlay) {
    std::erase(overlays_, overlay);
}

bool Renderer::ensureFramebuffers(const glm::ivec2& size) {
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    // A setting of -1 on a GPU asks for 4; a GL limit of 2 brings that down to 2. 0 selects the
    // path without multisampling.
    const int samples = std::clamp(msaaSamplesFor(settings_, software_), 0, int(maxSamples));
    if (resolveFbo_ && size == size_ && samples == samples_) return true;
    size_ = size;
    samples_ = samples;
    drawFbo_ = gl::makeFramebuffer();
    drawColor_ = gl::makeRenderbuffer();
    drawDepth_ = gl::makeRenderbuffer();
    resolveFbo_ = gl::makeFramebuffer();
    resolveColor_ = gl::makeRenderbuffer();

    glBindRenderbuffer(GL_RENDERBUFFER, resolveColor_.id());
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, size.x, size.y);
    glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo_.id());
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolveColor_.id());
    if (samples > 0) {
        glBindRenderbuffer(GL_RENDERBUFFER, drawColor_.id());
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, size.x, size.y);
        glBindFramebuffer(GL_FRAMEBUFFER, drawFbo_.id());
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, drawColor_.id());
    }
    glBindRenderbuffer(GL_RENDERBUFFER, drawDepth_.id());
    if (samples > 0)
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, size.x, size.y);
    else
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, size.x, size.y);
    // Goes to the framebuffer bound last above: drawFbo_ with multisampling, resolveFbo_ without,
    // where the scene draws straight into the readable buffer. The completeness check tests that
    // same one.
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, drawDepth_.id());
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    if (!complete) {
        logError("Renderer: the frame buffers are incomplete; nothing will be drawn");
        // An empty resolveFbo_ makes the next call try again, and makes readPixels return an empty
        // picture.
        resolveFbo_.reset();
        return false;
    }
    return true;
}

void Renderer::drawFrame() {
    // Cleared before the early returns, so a skipped frame reports zeros and not the counts of the
    // frame before.
    stats_ = FrameStats{};
    if (!ok_ || !target_.makeCurrent()) return;
    const glm::ivec2 size = target_.framebufferSize();
    if (size.x <= 0 || size.y <= 0) return;
    if (!ensureFramebuffers(size)) return;
    const unsigned drawTarget = samples_ > 0 ? drawFbo_.id() : resolveFbo_.id();
    glBindFramebuffer(GL_FRAMEBUFFER, drawTarget);
    glViewport(0, 0, size.x, size.y);
    scene_->draw(runtime_, settings_, size, drawTarget, software_, stats_);
    glBindFramebuffer(GL_FRAMEBUFFER, drawTarget);
    ui_->draw(runtime_, settings_, size, stats_, overlays_);

    if (samples_ > 0) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, drawFbo_.id());
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo_.id());
        // A multisample resolve needs equal rectangles and matching colour formats on both sides;
        // both buffers are GL_RGBA8 of one size and must stay so.
        glBlitFramebuffer(0, 0, size.x, size.y, 0, 0, size.x, size.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        // The multisampled contents are not needed again; tell the driver so.
        const GLenum attachments[] = {GL_COLOR_ATTACHMENT0, GL_DEPTH_ATTACHMENT};
        glBindFramebuffer(GL_FRAMEBUFFER, drawFbo_.id());
        glInvalidateFramebuffer(GL_FRAMEBUFFER, 2, attachments);
    }
    if (target_.presentsFrames()) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, resolveFbo_.id());
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target_.presentFramebuffer());
        glBlitFramebuffer(0, 0, size.x, size.y, 0, 0, size.x, size.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    ++frames_;
    if (frames_ == 1) gl::checkError("the first frame");
}

PixelImage Renderer::readPixels() const {
    PixelImage image;
    if (!resolveFbo_ || frames_ == 0 || !target_.makeCurrent()) return image;
    // Uses the size of the buffers, which can differ from the target's present size after a
    // resize.
    image.width = size_.x;
    image.height = size_.y;
    image.rgba.resize(size_t(size_.x) * size_t(size_.y) * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, resolveFbo_.id());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, size_.x, size_.y, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // GL rows run bottom-up; pictures top-down.
    const size_t row = size_t(size_.x) * 4;
    std::vector<uint8_t> tmp(row);
    // Swaps rows from both ends towards the middle: of 5 rows, 0 with 4, then 1 with 3; row 2
    // stays.
    for (int y = 0; y < size_.y / 2; ++y) {
        uint8_t* a = image.rgba.data() + size_t(y) * row;
        uint8_t* b = image.rgba.data() + size_t(size_.y - 1 - y) * row;
        std::memcpy(tmp.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, tmp.data(), row);
    }
    for (size_t i = 3; i < image.rgba.size(); i += 4)
        image.rgba[i] = 255;
    return image;
}

Status Renderer::capturePng(const std::filesystem::path& path) const {
    const PixelImage image = readPixels();
    if (image.empty())
        return Status::failure("capturePng " + path.string() + ": no frame has been drawn yet");
    return writePng(path, image);
}

} // namespace rc
