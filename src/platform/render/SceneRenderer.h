/// SceneRenderer: the 3D part of a frame — shadow map, meshes, sky, blended
/// meshes and particles — seen from the active camera.
///
/// Each frame it gathers the live MeshRenderers of the RenderWorld that are
/// enabled on active objects, drops those outside the camera's view (bounding
/// spheres), and groups the rest by mesh shape, texture kind and winding: each
/// group is one instanced draw call (colours, texture offsets and matrices
/// travel per instance), so the draw calls grow with the number of distinct
/// kinds, not of objects. Blended meshes (colour alpha < 1) and particles draw
/// after the sky, back to front. The shadow map covers `shadowDistance` metres
/// in front of the camera and is aligned to its texels so it does not shimmer.
///
/// Made and used by the Renderer with its GL context current; it owns its GL
/// objects. Without an active camera it fills the frame with the sky colour.
#pragma once

#include "platform/render/GlObjects.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RendererSettings.h"

#include <array>
#include <vector>

#include <glm/glm.hpp>

namespace rc {

class Runtime;

class SceneRenderer {
  public:
    SceneRenderer();
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    bool ok() const { return ok_; }
    /// Draws into the framebuffer bound now (of `size` pixels); restores the GL
    /// state it changes to the renderer's defaults.
    void draw(Runtime& runtime, const RendererSettings& settings, const glm::ivec2& size,
              unsigned framebuffer, FrameStats& stats);

    /// One instance of a mesh as the GPU reads it.
    struct Instance {
        float model[16];
        float normal[9];
        float color[4];
        float color2[4];
        float texture[4];  ///< offset x, y; scale x, y
        float material[4]; ///< shininess, emission, receive shadows, 0
    };

  private:
    struct GpuMesh {
        gl::VertexArray vao;
        gl::Buffer vertices;
        gl::Buffer indices;
        int indexCount = 0;
    };
    struct Run {
        int key = 0; ///< shape × 2·kinds + texture × 2 + mirrored
        int first = 0;
        int count = 0;
    };
    struct Frame;

    void buildMeshes();
    void bindInstances(GpuMesh& mesh, int firstInstance);
    void drawRuns(const std::vector<Run>& runs, bool setKind, FrameStats& stats, int& counter);
    void renderShadows(Frame& f, const RendererSettings& settings, FrameStats& stats);
    void gatherMeshes(Frame& f, FrameStats& stats);
    void useMeshProgram(const Frame& f);
    void renderSky(const Frame& f, FrameStats& stats);
    void renderParticles(Frame& f, FrameStats& stats);
    bool ensureShadowMap(int size);

    bool ok_ = false;
    std::array<GpuMesh, size_t(MeshShape::Count)> meshes_;
    gl::Program meshProgram_, shadowProgram_, skyProgram_, particleProgram_;
    gl::Buffer instanceBuffer_;
    gl::VertexArray skyVao_;
    gl::VertexArray particleVao_;
    gl::Buffer particleCorners_, particleBuffer_;
    gl::Framebuffer shadowFbo_;
    gl::Texture shadowMap_;
    int shadowSize_ = 0;
    std::vector<Instance> scratch_;
    std::vector<float> particleScratch_;
};

} // namespace rc
