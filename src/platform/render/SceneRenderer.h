/// SceneRenderer: the 3D part of a frame — shadow map, meshes, sky, blended
/// meshes and particles — seen from the active camera.
///
/// Each frame it gathers the live MeshRenderers of the RenderWorld that are
/// enabled on active objects, drops those outside the camera's view (bounding
/// spheres), and groups the rest by mesh shape, texture kind and winding: each
/// group is one instanced draw call (colours, texture offsets and matrices
/// travel per instance), so the draw calls grow with the number of distinct
/// kinds, not of objects. A sphere, cylinder or cone under 40 pixels in radius
/// on screen draws a build with fewer segments, under 16 pixels one with half
/// (its outline moves by about a pixel at most; small triangles are what a
/// software rasteriser is slowest at).
///
/// Opaque groups draw look by look — texture kind, and shiny or not: each look
/// has its own build of the mesh program (SceneShaders.h), and most meshes are
/// not shiny and skip the highlight — the noise kinds (the ground, mostly)
/// last, and inside a group near instances first, so hidden pixels fail the
/// depth test before they are shaded. With `depthPrepass` the opaque boxes,
/// planes and wedges first draw their depth alone, so layers of ground and road
/// under them are not shaded. Blended meshes (colour alpha < 1) and particles
/// draw after the sky, back to front. Under a sky a software rasteriser clears
/// depth only: the sky and the meshes cover every pixel.
///
/// The shadow map (`shadowMapSize`) covers `shadowDistance` metres in front of
/// the camera and is aligned to its texels so it does not shimmer; closed
/// shapes cast from their faces towards the light, planes from both sides, and
/// receivers filter it with `shadowFilterTaps` taps.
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
    /// state it changes to the renderer's defaults. `software`: the GL draws on
    /// the CPU (picks the cheaper choices of the settings left at -1).
    void draw(Runtime& runtime, const RendererSettings& settings, const glm::ivec2& size,
              unsigned framebuffer, bool software, FrameStats& stats);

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
        int key = 0; ///< (texture × 2 + shiny) × 2·slots + mesh slot × 2 + mirrored
        int first = 0;
        int count = 0;
    };
    /// A build of the mesh program for one texture kind, shininess (none or some) and shadow
    /// filter (0 taps: no shadows).
    struct MeshVariant {
        int kind = 0;
        bool shiny = false;
        int taps = 0;
        gl::Program program; ///< empty when it failed to build (logged once)
    };
    struct Frame;

    void buildMeshes();
    void bindInstances(GpuMesh& mesh, int firstInstance);
    /// Shadow: the shadow map (its program in use); Depth: the camera's depth pre-pass of the
    /// flat-sided shapes (its program in use); Shade: each run with its look's mesh program.
    enum class Pass { Shadow, Depth, Shade };
    void drawRuns(const std::vector<Run>& runs, Pass pass, const Frame* f, FrameStats& stats, int& counter);
    void renderShadows(Frame& f, const RendererSettings& settings, FrameStats& stats);
    void gatherMeshes(Frame& f, FrameStats& stats);
    const gl::Program& meshProgram(int kind, bool shiny, int taps);
    /// The GPU mesh an instance draws with: its shape's, or a coarser build when it is round and small on
    /// screen.
    static int meshSlot(const Frame& f, MeshShape shape, const glm::vec3& centre, float radius);
    /// Puts a look's mesh program in use with the frame's uniforms; false when it has none.
    bool useMeshProgram(const Frame& f, int kind, bool shiny);
    void renderSky(const Frame& f, FrameStats& stats);
    void renderParticles(Frame& f, FrameStats& stats);
    bool ensureShadowMap(int size);

    bool ok_ = false;
    std::array<GpuMesh, 3 * size_t(MeshShape::Count)> meshes_; ///< by shape, then coarser round shapes
    std::vector<MeshVariant> meshVariants_;
    gl::Program shadowProgram_, depthProgram_, skyProgram_, particleProgram_;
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
