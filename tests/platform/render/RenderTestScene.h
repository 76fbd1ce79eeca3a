// Small scenes built in code for the render tests: an off-screen surface, a
// runtime on the test frame loop and a renderer drawing into the surface, plus
// helpers that add meshes and widgets.
#pragma once

#include "platform/core/Object.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/OffscreenSurface.h"
#include "platform/render/Renderer.h"
#include "platform/render/SkyFog.h"
#include "platform/ui/Widgets.h"
#include "support/RuntimeTestContext.h"

#include <gtest/gtest.h>

#include <memory>

namespace rc::test {

/// Colours far apart, so a pixel tells which object it shows.
inline const glm::vec4 kSkyZenith{0.10f, 0.30f, 0.95f, 1.0f};
inline const glm::vec4 kSkyHorizon{0.55f, 0.75f, 1.00f, 1.0f};

inline Object& addMesh(Scene& scene, const std::string& name, MeshShape shape, const glm::vec3& position,
                       const glm::vec3& size, const glm::vec4& color, Object* parent = nullptr) {
    Object& o = scene.createObject(name, parent);
    o.transform().setLocalPosition(position);
    auto* m = o.addComponent<MeshRenderer>();
    m->mesh = shape;
    m->size = size;
    m->color = color;
    return o;
}

inline Object& addWidget(Scene& scene, const std::string& name, Object* parent, glm::vec2 anchorMin,
                         glm::vec2 anchorMax, glm::vec2 position, glm::vec2 size) {
    Object& o = scene.createObject(name, parent);
    auto* r = o.addComponent<RectTransform>();
    r->anchorMin = anchorMin;
    r->anchorMax = anchorMax;
    r->anchoredPosition = position;
    r->sizeDelta = size;
    return o;
}

inline Object& addCanvas(Scene& scene, const std::string& name = "Canvas") {
    Object& o = scene.createObject(name);
    o.addComponent<Canvas>();
    o.addComponent<RectTransform>();
    return o;
}

/// How far apart two colours are (0..~1.7), from 0..255 pixels and 0..1 colours.
inline float colorDistance(const glm::u8vec4& pixel, const glm::vec4& color) {
    return glm::length(glm::vec3(pixel) / 255.0f - glm::vec3(color));
}

class OffscreenScene {
  public:
    explicit OffscreenScene(int width = 320, int height = 180, RendererSettings settings = {}) {
        surface_ = OffscreenSurface::create({width, height});
        if (!surface_) return;
        settings.msaaSamples = 0;
        renderer_ = std::make_unique<Renderer>(ctx.runtime(), *surface_, settings);
    }
    ~OffscreenScene() { renderer_.reset(); }
    bool ready() const { return surface_ && renderer_ && renderer_->ok(); }
    Scene& scene() { return ctx.scene(); }
    Renderer& renderer() { return *renderer_; }
    OffscreenSurface& surface() { return *surface_; }

    /// A camera at `position` looking along +Z (turned by `euler` degrees).
    Camera& addCamera(const glm::vec3& position = {0.0f, 1.0f, -6.0f},
                      const glm::vec3& euler = {0.0f, 0.0f, 0.0f}, int depth = 0,
                      const std::string& name = "Camera") {
        Object& o = scene().createObject(name);
        o.transform().setLocalPosition(position);
        o.transform().setLocalEulerAngles(euler);
        auto* c = o.addComponent<Camera>();
        c->depth = depth;
        return *c;
    }
    SkyFog& addSky() {
        auto* s = scene().createObject("Sky").addComponent<SkyFog>();
        s->settings.zenithColor = kSkyZenith;
        s->settings.horizonColor = kSkyHorizon;
        s->settings.fogColor = kSkyHorizon;
        s->settings.fog = false;
        return *s;
    }
    /// One frame through the frame loop; returns the picture it drew.
    PixelImage frame() {
        ctx.stepFrame();
        return renderer_->readPixels();
    }

    // Declared first: destroyed last, after the renderer and the runtime are gone.
    std::unique_ptr<OffscreenSurface> surface_;
    RuntimeTestContext ctx;
    std::unique_ptr<Renderer> renderer_;
};

} // namespace rc::test
