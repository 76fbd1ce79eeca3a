/*
 * Draws the 3D part of a frame: it gathers the visible meshes into instance batches and issues one
 * instanced draw for each run of equal batch keys. The draw method fills a Frame with camera,
 * light and sky, then goes through shadow map, optional depth pre-pass, opaque meshes, sky,
 * blended meshes and particles, an order that matters because later passes test against earlier
 * depth. The shadow pass and the main passes load their instances into the same buffer, so a pass
 * must issue its draws before the next upload. Mesh programs are built on first use and kept.
 */
#include "platform/render/SceneRenderer.h"

#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Runtime.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshData.h"
#include "platform/render/ParticleEmitter.h"
#include "platform/render/RenderWorld.h"
#include "platform/render/SceneShaders.h"
#include "platform/render/SkyFog.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>
#include <tuple>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

// Sections: batch keys and culling helpers; the frame record; set-up and meshes;
// shadows; the frame (draw, gatherMeshes, useMeshProgram, renderSky); particles.

namespace rc {

namespace {

constexpr int kShapes = int(MeshShape::Count);
/// GPU meshes: one per shape, then coarser builds of the round shapes (shape + kShapes × level).
constexpr int kDetailLevels = 3;
// Slot s holds shape s % kShapes at detail level s / kShapes. The upper-level slots of flat shapes
// stay empty, and meshSlot never returns them.
constexpr int kMeshSlots = kDetailLevels * kShapes;
/// Round meshes whose bounding sphere looks smaller than these radii on screen (pixels) draw
/// a coarser build; each moves the outline by about a pixel at most where it is used.
constexpr float kDetailBelowPixels[kDetailLevels] = {1e9f, 40.0f, 16.0f};

// buildMeshes and meshSlot must share this test: a shape that only meshSlot took for round would
// be drawn from a slot without a mesh.
bool isRound(MeshShape shape) {
    return shape == MeshShape::Sphere || shape == MeshShape::Cylinder || shape == MeshShape::Cone;
}

// The look (texture kind and shininess, which pick the mesh program) first: opaque
// groups sorted by key draw look by look (one program change each), the noise kinds last.
int batchKey(int slot, TextureKind kind, bool shiny, bool mirrored) {
    // Packs three digits: mirrored lowest, then slot, then look. Kind 0, not shiny, slot 2,
    // mirrored gives (0 + 2) * 2 + 1 = 5, from which keySlot reads 5 / 2 = 2 and keyMirrored reads
    // 1. A slot must stay below kMeshSlots or it spills into the look, and a change to the packing
    // needs the same change in the readers below.
    return ((int(kind) * 2 + (shiny ? 1 : 0)) * kMeshSlots + slot) * 2 + (mirrored ? 1 : 0);
}
int keySlot(int key) {
    return (key / 2) % kMeshSlots;
}
/// Texture kind × 2 + shiny.
int keyLook(int key) {
    // drawRuns splits the look once more: 5 means kind 5 / 2 = 2, and shiny because 5 % 2 = 1.
    return key / (2 * kMeshSlots);
}
bool keyMirrored(int key) {
    return key % 2 == 1;
}

// Approximates sRGB decoding with a power of 2.2, so 0.5 becomes about 0.22. Negative channels are
// raised to 0 first because the power of a negative base is undefined; alpha is dropped, so
// callers that need it add it back.
glm::vec3 linear(const glm::vec4& c) {
    return glm::pow(glm::max(glm::vec3(c), glm::vec3(0.0f)), glm::vec3(2.2f));
}

void copy(float* dst, const float* src, int n) {
    std::memcpy(dst, src, size_t(n) * sizeof(float));
}

/// The six planes of a view-projection, normalised, pointing inwards.
std::array<glm::vec4, 6> frustumPlanes(const glm::mat4& m) {
    // After the transpose, t[i] is row i of the matrix. A point is inside when -w <= x, y, z <= w
    // in clip space, and each sum or difference with the w row is one of those six tests. The z
    // pair assumes OpenGL's depth range of -1 to 1.
    const glm::mat4 t = glm::transpose(m);
    std::array<glm::vec4, 6> p = {t[3] + t[0], t[3] - t[0], t[3] + t[1],
                                  t[3] - t[1], t[3] + t[2], t[3] - t[2]};
    // Dividing by the normal's length turns the plane equation into a distance in world units,
    // which sphereVisible compares with a radius.
    for (auto& plane : p)
        plane /= glm::length(glm::vec3(plane));
    return p;
}

bool sphereVisible(const std::array<glm::vec4, 6>& planes, const glm::vec3& c, float r) {
    // Rejects a sphere only when it lies wholly behind one plane. A sphere near a corner of the
    // view can pass although it is outside, which costs a draw but drops nothing visible.
    for (auto& p : planes)
        if (glm::dot(glm::vec3(p), c) + p.w < -r) return false;
    return true;
}

} // namespace

/// Everything one frame needs, gathered before drawing.
struct SceneRenderer::Frame {
    glm::ivec2 size{1};
    unsigned framebuffer = 0;
    bool software = false; ///< the GL rasterises on the CPU
    RenderWorld* world = nullptr;
    // Null makes draw stop after a clear, so the passes after that point use it unchecked.
    Camera* camera = nullptr;
    glm::mat4 view{1.0f}, projection{1.0f}, viewProjection{1.0f};
    glm::vec3 cameraPosition{0.0f}, cameraForward{0.0f, 0.0f, 1.0f};
    SkyFogSettings sky;
    glm::vec3 lightDirection{0.0f, -1.0f, 0.0f};
    glm::vec4 lightColor{1.0f};
    float lightIntensity = 1.0f;
    bool shadows = false;
    int shadowTaps = 0; ///< taps of the shadow filter; 0 without shadows
    // World space to shadow-map space, 0 to 1 on each axis across the light's box; set by
    // renderShadows.
    glm::mat4 shadowMatrix{1.0f};
    // Centre in xyz, radius in w, in world units; useMeshProgram derives the size of a texel from
    // w.
    glm::vec4 shadowSphere{0.0f, 0.0f, 0.0f, 1.0f};
    // Runs of opaque and blended index into scratch_, those of casters into an array local to
    // renderShadows; each is valid only while its array is the one loaded in instanceBuffer_.
    std::vector<Run> opaque, blended, casters;
    int blendedFirst = 0;
};

SceneRenderer::SceneRenderer() {
    // Builds the plainest variant as a test of the mesh shaders. The others are built when first
    // drawn, and a failure there skips only the runs that need them.
    const bool meshBuilds = bool(meshProgram(int(TextureKind::None), false, 0));
    shadowProgram_ = gl::buildProgram("shadow", shaders::kShadowVertex, shaders::kShadowFragment);
    depthProgram_ = gl::buildProgram("depth", shaders::kDepthVertex, shaders::kShadowFragment);
    skyProgram_ = gl::buildProgram("sky", shaders::kSkyVertex, shaders::kSkyFragment);
    particleProgram_ = gl::buildProgram("particles", shaders::kParticleVertex, shaders::kParticleFragment);
    ok_ = meshBuilds && shadowProgram_ && depthProgram_ && skyProgram_ && particleProgram_;
    instanceBuffer_ = gl::makeBuffer();
    // Gets no attributes: renderSky draws three vertices that read nothing from a buffer.
    skyVao_ = gl::makeVertexArray();
    buildMeshes();

    // Particles: one quad (triangle strip) drawn once per particle.
    particleVao_ = gl::makeVertexArray();
    particleCorners_ = gl::makeBuffer();
    particleBuffer_ = gl::makeBuffer();
    glBindVertexArray(particleVao_.id());
    const float corners[] = {-0.5f, -0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
    glBindBuffer(GL_ARRAY_BUFFER, particleCorners_.id());
    glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    // Each attribute pointer remembers the buffer bound at the time of its call, so
    // renderParticles can refill this buffer every frame without setting the pointers again.
    glBindBuffer(GL_ARRAY_BUFFER, particleBuffer_.id());
    // Ten floats, 40 bytes, for each particle, in the order renderParticles writes them: position
    // and size from byte 0, colour from 16, rotation and shape from 32. Divisor 1 advances them
    // once per particle, while the corners advance per vertex.
    const GLsizei stride = 10 * sizeof(float);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, stride, nullptr);
    glVertexAttribDivisor(1, 1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(4 * sizeof(float)));
    glVertexAttribDivisor(2, 1);
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(8 * sizeof(float)));
    glVertexAttribDivisor(3, 1);
    glBindVertexArray(0);
    gl::checkError("scene renderer set-up");
}

SceneRenderer::~SceneRenderer() = default;

void SceneRenderer::buildMeshes() {
    for (int s = 0; s < kMeshSlots; ++s) {
        const auto shape = MeshShape(s % kShapes);
        if (s >= kShapes && !isRound(shape)) continue;
        MeshData data = MeshData::make(shape);
        if (s >= 2 * kShapes) { // coarse: under 16 pixels
            if (shape == MeshShape::Sphere) data = MeshData::sphere(10, 6);
            if (shape == MeshShape::Cylinder) data = MeshData::cylinder(12);
            if (shape == MeshShape::Cone) data = MeshData::cone(12);
        } else if (s >= kShapes) { // medium: under 40 pixels
            if (shape == MeshShape::Sphere) data = MeshData::sphere(14, 8);
            if (shape == MeshShape::Cylinder) data = MeshData::cylinder(16);
            if (shape == MeshShape::Cone) data = MeshData::cone(16);
        }
        GpuMesh& m = meshes_[size_t(s)];
        m.vao = gl::makeVertexArray();
        m.vertices = gl::makeBuffer();
        m.indices = gl::makeBuffer();
        m.indexCount = int(data.indices.size());
        glBindVertexArray(m.vao.id());
        glBindBuffer(GL_ARRAY_BUFFER, m.vertices.id());
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.vertices.size() * sizeof(MeshVertex)),
                     data.vertices.data(), GL_STATIC_DRAW);
        // The index buffer binding is part of the vertex array, so it must be made while m.vao is
        // bound; bindInstances then gets it back by binding the vertex array alone.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.indices.id());
        // 16-bit indices match the GL_UNSIGNED_SHORT in drawRuns and limit a mesh to 65536
        // vertices.
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(data.indices.size() * sizeof(uint16_t)),
                     data.indices.data(), GL_STATIC_DRAW);
        const GLsizei stride = sizeof(MeshVertex);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(MeshVertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
        // Locations 3 to 13 advance once per instance. They get no pointers here: bindInstances
        // must set them before a draw uses this vertex array.
        for (GLuint loc = 3; loc <= 13; ++loc) {
            glEnableVertexAttribArray(loc);
            glVertexAttribDivisor(loc, 1);
        }
        glBindVertexArray(0);
    }
}

// ES 3.0 has no draw call with a base instance, so the start of a run goes into the attribute
// pointers instead: firstInstance 5 moves each of them by 5 * sizeof(Instance) bytes. The pointers
// stay in the vertex array, so they must be set anew for each run that uses the mesh.
void SceneRenderer::bindInstances(GpuMesh& mesh, int firstInstance) {
    glBindVertexArray(mesh.vao.id());
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_.id());
    const GLsizei stride = sizeof(Instance);
    const size_t base = size_t(firstInstance) * sizeof(Instance);
    auto at = [base](size_t offset) { return reinterpret_cast<void*>(base + offset); };
    // A matrix attribute takes one location per column: the model's four columns lie 16 bytes
    // apart at locations 3 to 6, the normal matrix's three lie 12 bytes apart at 7 to 9.
    for (GLuint i = 0; i < 4; ++i)
        glVertexAttribPointer(3 + i, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(Instance, model) + i * 16));
    for (GLuint i = 0; i < 3; ++i)
        glVertexAttribPointer(7 + i, 3, GL_FLOAT, GL_FALSE, stride, at(offsetof(Instance, normal) + i * 12));
    glVertexAttribPointer(10, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(Instance, color)));
    glVertexAttribPointer(11, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(Instance, color2)));
    glVertexAttribPointer(12, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(Instance, texture)));
    glVertexAttribPointer(13, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(Instance, material)));
}

// Looks for the variant by its three values and builds it on a miss, which can stall the first
// frame that shows a new look. A failed build is stored too, so it is not tried again every frame;
// the caller must test the program it gets.
const gl::Program& SceneRenderer::meshProgram(int kind, bool shiny, int taps) {
    for (const MeshVariant& v : meshVariants_)
        if (v.kind == kind && v.shiny == shiny && v.taps == taps) return v.program;
    const std::string defines = "#define TEXTURE_KIND " + std::to_string(kind) + "\n#define SHINY " +
                                (shiny ? "1" : "0") + "\n#define SHADOW_TAPS " + std::to_string(taps) + "\n";
    const std::string label = "mesh (texture kind " + std::to_string(kind) + (shiny ? ", shiny, " : ", ") +
                              std::to_string(taps) + " shadow taps)";
    MeshVariant v;
    v.kind = kind;
    v.shiny = shiny;
    v.taps = taps;
    v.program = gl::buildProgram(label, defines + shaders::kMeshVertex, defines + shaders::kMeshFragment);
    meshVariants_.push_back(std::move(v));
    return meshVariants_.back().program;
}

// Draws each run with one instanced call. The matching instances must already be in
// instanceBuffer_. For the shadow and depth passes the caller has chosen the program; the shading
// pass needs f, from which each change of look sets up its own.
void SceneRenderer::drawRuns(const std::vector<Run>& runs, Pass pass, const Frame* f, FrameStats& stats,
                             int& counter) {
    // No key has look -1, so the first shaded run selects a program. The usable flag then holds
    // for the runs that follow with the same look, which skips them all when that program failed
    // to build.
    int look = -1;
    bool usable = true;
    for (const Run& r : runs) {
        GpuMesh& mesh = meshes_[size_t(keySlot(r.key))];
        const auto shape = MeshShape(keySlot(r.key) % kShapes);
        // The depth pre-pass takes the flat-sided shapes alone: few triangles over many pixels
        // (ground, roads and walls lie over one another). Round shapes are many small triangles,
        // which cost more to draw twice than their hidden pixels would.
        if (pass == Pass::Depth && isRound(shape)) continue;
        if (pass == Pass::Shade && f && keyLook(r.key) != look) {
            look = keyLook(r.key);
            usable = useMeshProgram(*f, look / 2, look % 2 == 1);
        }
        if (!usable) continue;
        if (pass == Pass::Shadow) {
            // Closed shapes cast from their faces towards the light alone (the nearest to it
            // anyway), which halves what the map rasterises; a plane casts from both sides.
            if (shape == MeshShape::Plane)
                glDisable(GL_CULL_FACE);
            else
                glEnable(GL_CULL_FACE);
        }
        // Unmirrored meshes have clockwise front faces here. A matrix with a negative determinant
        // reverses the winding, so without the switch culling would remove the sides that should
        // show.
        glFrontFace(keyMirrored(r.key) ? GL_CCW : GL_CW);
        bindInstances(mesh, r.first);
        glDrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_SHORT, nullptr, r.count);
        ++counter;
        ++stats.drawCalls;
        // A mesh of 36 indices drawn 10 times adds 12 * 10 = 120. Shadow and pre-pass draws count
        // as well, so a mesh can be counted up to three times in a frame.
        stats.triangles += mesh.indexCount / 3 * r.count;
    }
}

// Keeps the map while its size is unchanged. On failure it empties the map and sets the size to 0,
// so the next frame with shadows tries again.
bool SceneRenderer::ensureShadowMap(int size) {
    if (shadowMap_ && shadowSize_ == size) return true;
    shadowMap_ = gl::makeTexture();
    shadowFbo_ = gl::makeFramebuffer();
    shadowSize_ = size;
    glBindTexture(GL_TEXTURE_2D, shadowMap_.id());
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                 nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // With comparison on, a lookup returns the result of a depth test, not the depth. ES 3.0
    // allows linear filtering of this depth format only in this mode, so the two settings belong
    // together.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_.id());
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowMap_.id(), 0);
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (!complete) {
        logError("Shadow map framebuffer is incomplete; shadows are off");
        shadowMap_.reset();
        shadowFbo_.reset();
        shadowSize_ = 0;
    }
    return complete;
}

// Fits an orthographic box for the light around the area ahead of the camera, snaps it to the
// texel grid, then draws the casters' depth into the map. It fills the shadow fields of the Frame
// that useMeshProgram passes on, and clears f.shadows when there is no map.
void SceneRenderer::renderShadows(Frame& f, const RendererSettings& settings, FrameStats& stats) {
    const int size = shadowMapSizeFor(settings, f.software);
    if (!ensureShadowMap(size)) {
        f.shadows = false;
        return;
    }
    // A sphere in front of the camera holds what gets shadows; the light looks at it.
    const float reach = std::max(5.0f, settings.shadowDistance);
    // With a shadowDistance of 60 the radius is 36 and the centre lies 27 ahead of the camera, so
    // along the view the sphere runs from 9 behind it to 63 ahead.
    const float radius = reach * 0.6f;
    const glm::vec3 centre = f.cameraPosition + f.cameraForward * (reach * 0.45f);
    const glm::vec3 dir = f.lightDirection;
    // lookAt breaks down when the up vector is parallel to the view direction, so a nearly
    // vertical light takes the z axis instead.
    const glm::vec3 up = std::abs(dir.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    // The light's eye stands three radii before the centre and the far plane six radii from the
    // eye, so objects well outside the sphere can still cast into it. For radius 36 that is 108
    // and 216.
    const float back = radius * 3.0f;
    const glm::mat4 lightView = glm::lookAt(centre - dir * back, centre, up);
    glm::mat4 lightProjection = glm::ortho(-radius, radius, -radius, radius, 0.1f, back + radius * 3.0f);
    // Move the projection by whole texels so the shadow edges stay put as the camera moves.
    glm::vec4 origin = lightProjection * lightView * glm::vec4(0, 0, 0, 1);
    const float half = float(size) * 0.5f;
    // Clip units times half the map size are texels. In a 2048 map an origin at x = 0.1003 is
    // 102.707 texels; rounding to 103 shifts the projection by 0.293 / 1024, or about 0.00029.
    const glm::vec2 texel = glm::vec2(origin) * half;
    const glm::vec2 shift = (glm::round(texel) - texel) / half;
    lightProjection[3][0] += shift.x;
    lightProjection[3][1] += shift.y;
    const glm::mat4 lightViewProjection = lightProjection * lightView;
    // Maps -1..1 to 0..1, scaling first and then moving: -1 becomes -0.5 + 0.5 = 0.
    const glm::mat4 bias =
        glm::translate(glm::mat4(1.0f), glm::vec3(0.5f)) * glm::scale(glm::mat4(1.0f), glm::vec3(0.5f));
    f.shadowMatrix = bias * lightViewProjection;
    f.shadowSphere = glm::vec4(centre, radius);

    // Casters: inside the light's box.
    std::vector<Instance> casters;
    std::vector<std::pair<int, Instance>> keyed;
    // Tested against the light's box and not the camera's view, because an object out of view can
    // cast a shadow into it.
    for (MeshRenderer* mr : f.world->meshRenderers()) {
        if (!mr->castShadows || !mr->isActiveAndEnabled() || mr->color.a < 0.5f) continue;
        const glm::mat4 m = mr->meshMatrix();
        // The light looks down its negative z axis, so -c.z is the distance in front of it. The
        // limits below are widened by the mesh's radius to keep those that only reach into the
        // box.
        const glm::vec3 c = glm::vec3(lightView * m[3]);
        const float r = mr->boundingRadius();
        if (std::abs(c.x) > radius + r || std::abs(c.y) > radius + r || -c.z < 0.1f - r ||
            -c.z > back + radius * 3.0f + r)
            continue;
        Instance inst{};
        copy(inst.model, glm::value_ptr(m), 16);
        // Only the model matrix is filled. The key leaves out texture and shininess, so meshes
        // that differ in look alone share a run. The detail level still follows the camera's
        // distance, so a shadow comes from the same build as the mesh on screen.
        const bool mirrored = glm::determinant(glm::mat3(m)) < 0.0f;
        keyed.emplace_back(
            batchKey(meshSlot(f, mr->mesh, glm::vec3(m[3]), r), TextureKind::None, false, mirrored), inst);
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](auto& a, auto& b) { return a.first < b.first; });
    f.casters.clear();
    // Sorting has put equal keys side by side: keys 4, 4, 7 give a run with first 0 and count 2,
    // then one with first 2 and count 1.
    for (auto& [key, inst] : keyed) {
        if (f.casters.empty() || f.casters.back().key != key)
            f.casters.push_back({key, int(casters.size()), 0});
        casters.push_back(inst);
        ++f.casters.back().count;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_.id());
    glViewport(0, 0, size, size);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // glClear obeys the depth mask, so writing must be on before it. The clear also runs without
    // casters, or the shadows of an earlier frame would stay in the map.
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    if (!casters.empty()) {
        glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_.id());
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(casters.size() * sizeof(Instance)), casters.data(),
                     GL_STREAM_DRAW);
        glUseProgram(shadowProgram_.id());
        glUniformMatrix4fv(gl::uniform(shadowProgram_, "uLightViewProjection"), 1, GL_FALSE,
                           glm::value_ptr(lightViewProjection));
        glCullFace(GL_BACK);
        glEnable(GL_POLYGON_OFFSET_FILL);
        // Pushes the stored depth away from the light, more on steep slopes, so that lit surfaces
        // do not shadow themselves in stripes.
        glPolygonOffset(1.5f, 3.0f);
        drawRuns(f.casters, Pass::Shadow, nullptr, stats, stats.shadowDrawCalls);
        glDisable(GL_POLYGON_OFFSET_FILL);
        glDisable(GL_CULL_FACE);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, f.framebuffer);
}

void SceneRenderer::draw(Runtime& runtime, const RendererSettings& settings, const glm::ivec2& size,
                         unsigned framebuffer, bool software, FrameStats& stats) {
    if (!ok_) return;
    RenderWorld& world = RenderWorld::of(runtime);
    Frame f;
    f.size = size;
    f.framebuffer = framebuffer;
    f.software = software;
    f.world = &world;
    f.camera = world.activeCamera();
    if (SkyFog* s = world.activeSky()) f.sky = s->settings;
    if (Light* l = world.activeLight()) {
        f.lightDirection = l->direction();
        f.lightColor = l->color;
        // A negative intensity would subtract light, so it counts as 0.
        f.lightIntensity = std::max(0.0f, l->intensity);
        f.shadows = l->shadows;
    } else {
        f.lightDirection = glm::normalize(settings.defaultSunDirection);
        f.lightColor = settings.defaultSunColor;
        f.lightIntensity = settings.defaultSunIntensity;
        f.shadows = true;
    }
    f.shadows = f.shadows && settings.shadows;

    glViewport(0, 0, size.x, size.y);
    // Without a camera the frame is just the horizon colour; Renderer still paints the UI over it.
    if (!f.camera) {
        glClearColor(f.sky.horizonColor.r, f.sky.horizonColor.g, f.sky.horizonColor.b, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        return;
    }
    const float aspect = float(size.x) / float(std::max(1, size.y));
    f.view = f.camera->viewMatrix();
    f.projection = f.camera->projectionMatrix(aspect);
    f.viewProjection = f.projection * f.view;
    f.cameraPosition = f.camera->transform().position();
    f.cameraForward = glm::normalize(f.camera->transform().forward());

    if (f.shadows) renderShadows(f, settings, stats);
    // Read after renderShadows, which can switch f.shadows off. Zero taps selects a mesh program
    // variant of its own.
    f.shadowTaps = f.shadows ? shadowFilterTapsFor(settings, f.software) : 0;
    // Fills scratch_ and the runs. Uploading scratch_ below replaces the casters in
    // instanceBuffer_, whose draws have been issued by now.
    gatherMeshes(f, stats);

    // renderShadows leaves the viewport at the map's size, and when the map cannot be made it
    // returns without binding the frame's buffer again.
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, size.x, size.y);
    const glm::vec4 clear =
        f.camera->clearMode == CameraClear::SolidColor ? f.camera->clearColor : f.sky.horizonColor;
    glClearColor(clear.r, clear.g, clear.b, 1.0f);
    glDepthMask(GL_TRUE);
    // Under a sky every pixel gets the sky or a mesh, so a software rasteriser leaves the
    // colour uncleared (a GPU clears it anyway: it then need not load the old picture).
    const bool skyCovers = f.camera->clearMode == CameraClear::Sky && f.software;
    glClear(skyCovers ? GL_DEPTH_BUFFER_BIT : GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    // Less-or-equal and not less: after a pre-pass the flat meshes are shaded at the very depth
    // already stored, and the sky at the far plane must pass against the cleared depth.
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);

    if (!scratch_.empty()) {
        glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_.id());
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(scratch_.size() * sizeof(Instance)), scratch_.data(),
                     GL_STREAM_DRAW);
        if (depthPrepassFor(settings, f.software)) {
            // The flat shapes' depth first, without colour: the pixels they hide are then not shaded.
            glUseProgram(depthProgram_.id());
            glUniformMatrix4fv(gl::uniform(depthProgram_, "uViewProjection"), 1, GL_FALSE,
                               glm::value_ptr(f.viewProjection));
            glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
            drawRuns(f.opaque, Pass::Depth, nullptr, stats, stats.depthDrawCalls);
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        }
        // Depth is written again: the round shapes have none yet.
        drawRuns(f.opaque, Pass::Shade, &f, stats, stats.sceneDrawCalls);
    }
    if (f.camera->clearMode == CameraClear::Sky) renderSky(f, stats);

    // Blended meshes, back to front, then particles.
    glEnable(GL_BLEND);
    // The source colour is added unscaled, so the programs must output it already multiplied by
    // alpha. At alpha 0.25 three quarters of the picture behind remains.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Blended surfaces are still hidden by opaque ones, but write no depth, so they cannot cut out
    // those drawn after them.
    glDepthMask(GL_FALSE);
    if (!f.blended.empty()) drawRuns(f.blended, Pass::Shade, &f, stats, stats.sceneDrawCalls);
    renderParticles(f, stats);

    // The UI drawn next and the next frame's clears start from this state; with the depth mask
    // left off, glClear would not touch the depth buffer.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    glBindVertexArray(0);
    // Releases the shadow map from its texture unit, so it is not still bound for sampling when
    // the next frame renders into it.
    glActiveTexture(GL_TEXTURE3);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
}

void SceneRenderer::gatherMeshes(Frame& f, FrameStats& stats) {
    // Visible meshes: opaque ones grouped by batch key and near to far inside a group (the
    // depth test then rejects hidden pixels before they are shaded), blended ones back to front.
    const auto planes = frustumPlanes(f.viewProjection);
    std::vector<std::tuple<int, float, Instance>> opaque;
    std::vector<std::tuple<float, int, Instance>> blended;
    for (MeshRenderer* mr : f.world->meshRenderers()) {
        if (!mr->isActiveAndEnabled()) continue;
        const glm::mat4 m = mr->meshMatrix();
        const glm::vec3 centre = glm::vec3(m[3]);
        const float radius = mr->boundingRadius();
        if (!sphereVisible(planes, centre, radius)) {
            ++stats.meshesCulled;
            continue;
        }
        ++stats.meshesDrawn;
        // The inverse transpose keeps normals perpendicular to their surface under uneven scale:
        // stretching x by 2 halves a normal's x part. The result is not of unit length.
        const glm::mat3 normal = glm::transpose(glm::inverse(glm::mat3(m)));
        const bool mirrored = glm::determinant(glm::mat3(m)) < 0.0f;
        Instance inst{};
        copy(inst.model, glm::value_ptr(m), 16);
        copy(inst.normal, glm::value_ptr(normal), 9);
        // The mesh program blends the noise kinds' colours before making them linear; the
        // others arrive linear (see kMeshVertex).
        const bool noise = mr->texture == TextureKind::Water || mr->texture == TextureKind::Noise;
        const glm::vec4 color = noise ? mr->color : glm::vec4(linear(mr->color), mr->color.a);
        const glm::vec4 color2 =
            noise ? mr->textureColor : glm::vec4(linear(mr->textureColor), mr->textureColor.a);
        copy(inst.color, glm::value_ptr(color), 4);
        copy(inst.color2, glm::value_ptr(color2), 4);
        const glm::vec2 offset = mr->mainTextureOffset();
        // Only the fraction of an offset matters; take it in double so large clock-driven
        // values keep their precision.
        inst.texture[0] = float(double(offset.x) - std::floor(double(offset.x)));
        // Subtracting the floor brings negative offsets into range as well: -0.25 becomes 0.75.
        inst.texture[1] = float(double(offset.y) - std::floor(double(offset.y)));
        inst.texture[2] = mr->textureScale.x;
        inst.texture[3] = mr->textureScale.y;
        inst.material[0] = std::clamp(mr->shininess, 0.0f, 1.0f);
        inst.material[1] = std::clamp(mr->emission, 0.0f, 1.0f);
        inst.material[2] = mr->receiveShadows ? 1.0f : 0.0f;
        // Water glints where its pattern shows: shiny whatever its material says.
        const bool shiny = inst.material[0] > 0.0f || mr->texture == TextureKind::Water;
        const int key = batchKey(meshSlot(f, mr->mesh, centre, radius), mr->texture, shiny, mirrored);
        // Measured to the mesh's origin, not its surface, so the order of large overlapping meshes
        // is approximate.
        const float distance = glm::length(centre - f.cameraPosition);
        // Alpha from 0.999 up counts as opaque and writes depth. The limit for casting shadows is
        // 0.5, so a mesh at 0.7 is blended and still casts.
        if (mr->color.a < 0.999f)
            blended.emplace_back(distance, key, inst);
        else
            opaque.emplace_back(key, distance, inst);
    }
    // The key decides first and distance only within a key, so batching and program changes come
    // before the near-to-far order.
    std::stable_sort(opaque.begin(), opaque.end(), [](auto& a, auto& b) {
        return std::tie(std::get<0>(a), std::get<1>(a)) < std::tie(std::get<0>(b), std::get<1>(b));
    });
    // Distance alone decides here, since blending depends on order. Keys 4, 9, 4 from back to
    // front therefore make three runs, where opaque meshes would make two.
    std::stable_sort(blended.begin(), blended.end(),
                     [](auto& a, auto& b) { return std::get<0>(a) > std::get<0>(b); });
    scratch_.clear();
    // Extends the last run or starts one at the present end of scratch_. Opaque and blended runs
    // share that array, so one upload serves both, and a run's first counts from the start of the
    // whole array.
    auto append = [this](std::vector<Run>& runs, int key, const Instance& inst) {
        if (runs.empty() || runs.back().key != key) runs.push_back({key, int(scratch_.size()), 0});
        scratch_.push_back(inst);
        ++runs.back().count;
    };
    for (auto& [key, distance, inst] : opaque)
        append(f.opaque, key, inst);
    for (auto& [depth, key, inst] : blended)
        append(f.blended, key, inst);
}

int SceneRenderer::meshSlot(const Frame& f, MeshShape shape, const glm::vec3& centre, float radius) {
    if (!isRound(shape)) return int(shape);
    // The lower limit avoids a division by zero when the camera sits at the mesh's centre.
    const float distance = std::max(glm::length(centre - f.cameraPosition), 1e-3f);
    // The bounding radius as projected on screen. Radius 0.5 at distance 20, with 1.732 in the
    // projection (a 60 degree field of view) and 1080 rows, gives 0.025 * 1.732 * 540, about 23
    // pixels: under 40 but not under 16, so level 1.
    const float pixels = radius / distance * f.projection[1][1] * float(f.size.y) * 0.5f;
    int level = 0;
    while (level + 1 < kDetailLevels && pixels < kDetailBelowPixels[level + 1])
        ++level;
    return int(shape) + kShapes * level;
}

// Uniform values belong to one program, so each change of look sets the whole group again. False
// means the variant did not build, and drawRuns skips its runs.
bool SceneRenderer::useMeshProgram(const Frame& f, int kind, bool shiny) {
    const gl::Program& p = meshProgram(kind, shiny, f.shadowTaps);
    if (!p) return false;
    glUseProgram(p.id());
    // Intensity multiplies after the conversion to linear, so doubling it doubles the light.
    const glm::vec3 lightLinear = linear(f.lightColor) * f.lightIntensity;
    const glm::vec3 skyAmbient =
        linear(glm::mix(f.sky.zenithColor, f.sky.horizonColor, 0.5f)) * f.sky.ambientIntensity;
    const glm::vec3 groundAmbient = linear(f.sky.groundColor) * f.sky.ambientIntensity;
    const glm::vec3 fogLinear = linear(f.sky.fogColor);
    const glm::vec3 fog{f.sky.fogStart, f.sky.fogEnd, f.sky.fog ? 1.0f : 0.0f};
    glUniformMatrix4fv(gl::uniform(p, "uViewProjection"), 1, GL_FALSE, glm::value_ptr(f.viewProjection));
    glUniformMatrix4fv(gl::uniform(p, "uShadowMatrix"), 1, GL_FALSE, glm::value_ptr(f.shadowMatrix));
    glUniform3fv(gl::uniform(p, "uCameraPosition"), 1, glm::value_ptr(f.cameraPosition));
    glUniform3fv(gl::uniform(p, "uLightDirection"), 1, glm::value_ptr(f.lightDirection));
    glUniform3fv(gl::uniform(p, "uLightColor"), 1, glm::value_ptr(lightLinear));
    glUniform3fv(gl::uniform(p, "uSkyAmbient"), 1, glm::value_ptr(skyAmbient));
    glUniform3fv(gl::uniform(p, "uGroundAmbient"), 1, glm::value_ptr(groundAmbient));
    glUniform3fv(gl::uniform(p, "uFogColor"), 1, glm::value_ptr(fogLinear));
    glUniform3fv(gl::uniform(p, "uFog"), 1, glm::value_ptr(fog));
    // Depth bias in shadow-map depth units, plus an offset along the normal of 1.5 texels.
    const float bias = 0.0004f;
    // The sphere's diameter spread over the map: radius 36 in a 2048 map gives 72 / 2048, about
    // 0.035, and a normal offset of about 0.053. A failed map has size 0, which the lower limit of
    // 1 keeps out of the division.
    const float texelMetres = 2.0f * f.shadowSphere.w / float(std::max(1, shadowSize_));
    glUniform1f(gl::uniform(p, "uShadowNormalOffset"), f.shadows ? texelMetres * 1.5f : 0.0f);
    const glm::vec4 shadowParams{f.shadows ? 1.0f : 0.0f, 1.0f / float(std::max(1, shadowSize_)), bias, 0.8f};
    glUniform4fv(gl::uniform(p, "uShadowParams"), 1, glm::value_ptr(shadowParams));
    glUniform4fv(gl::uniform(p, "uShadowSphere"), 1, glm::value_ptr(f.shadowSphere));
    glActiveTexture(GL_TEXTURE3);
    glBindTexture(GL_TEXTURE_2D, f.shadows ? shadowMap_.id() : 0);
    glUniform1i(gl::uniform(p, "uShadowMap"), 3);
    return true;
}

void SceneRenderer::renderSky(const Frame& f, FrameStats& stats) {
    // Drawn after the opaque meshes, only where the depth is still at the far plane.
    glDisable(GL_CULL_FACE);
    // Still off on return, which suits the blended passes that follow in draw.
    glDepthMask(GL_FALSE);
    const gl::Program& p = skyProgram_;
    glUseProgram(p.id());
    const glm::mat4 inverse = glm::inverse(f.viewProjection);
    glUniformMatrix4fv(gl::uniform(p, "uInverseViewProjection"), 1, GL_FALSE, glm::value_ptr(inverse));
    // The sky program receives its colours as stored, while useMeshProgram converts the same
    // settings to linear first.
    glUniform3fv(gl::uniform(p, "uZenith"), 1, glm::value_ptr(glm::vec3(f.sky.zenithColor)));
    glUniform3fv(gl::uniform(p, "uHorizon"), 1, glm::value_ptr(glm::vec3(f.sky.horizonColor)));
    glUniform3fv(gl::uniform(p, "uGround"), 1, glm::value_ptr(glm::vec3(f.sky.groundColor)));
    glUniform3fv(gl::uniform(p, "uLightDirection"), 1, glm::value_ptr(f.lightDirection));
    // Caps the brightness for the sky alone: an intensity of 3 lights the meshes in full but
    // counts as 1.5 here.
    const glm::vec3 sunColor = glm::vec3(f.lightColor) * std::min(f.lightIntensity, 1.5f);
    glUniform3fv(gl::uniform(p, "uLightColor"), 1, glm::value_ptr(sunColor));
    glBindVertexArray(skyVao_.id());
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats.drawCalls;
    ++stats.sceneDrawCalls;
    glEnable(GL_CULL_FACE);
}

// Collects the particles of all active emitters into one list, so that they sort against each
// other and go out in a single instanced draw. Nothing is uploaded when none remain.
void SceneRenderer::renderParticles(Frame& f, FrameStats& stats) {
    struct Sprite {
        float depth;
        float data[10];
    };
    std::vector<Sprite> sprites;
    for (ParticleEmitter* e : f.world->emitters()) {
        if (!e->isActiveAndEnabled()) continue;
        const float shape = e->shape == ParticleShape::Confetti ? 1.0f : 0.0f;
        for (const Particle& p : e->particles()) {
            const glm::vec4 c = e->colorOf(p);
            if (c.a <= 0.003f) continue;
            Sprite s{};
            // Depth along the view direction, not straight distance; a negative value means behind
            // the camera, and the particle is dropped.
            s.depth = glm::dot(p.position - f.cameraPosition, f.cameraForward);
            if (s.depth < 0.0f) continue;
            const float data[10] = {p.position.x, p.position.y, p.position.z, e->sizeOf(p), c.r,
                                    c.g,          c.b,          c.a,          p.rotation,   shape};
            copy(s.data, data, 10);
            sprites.push_back(s);
        }
    }
    if (sprites.empty()) return;
    std::sort(sprites.begin(), sprites.end(),
              [](const Sprite& a, const Sprite& b) { return a.depth > b.depth; });
    // Packs the sorted data without the depth: 3 particles make 30 floats, 120 bytes, in the
    // layout set up in the constructor.
    particleScratch_.clear();
    for (auto& s : sprites)
        particleScratch_.insert(particleScratch_.end(), s.data, s.data + 10);
    glBindBuffer(GL_ARRAY_BUFFER, particleBuffer_.id());
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(particleScratch_.size() * sizeof(float)),
                 particleScratch_.data(), GL_STREAM_DRAW);
    const gl::Program& p = particleProgram_;
    glUseProgram(p.id());
    glUniformMatrix4fv(gl::uniform(p, "uViewProjection"), 1, GL_FALSE, glm::value_ptr(f.viewProjection));
    // The camera's own axes let the quads be spread facing the view.
    const glm::vec3 right = f.camera->transform().right(), up = f.camera->transform().up();
    glUniform3fv(gl::uniform(p, "uCameraRight"), 1, glm::value_ptr(right));
    glUniform3fv(gl::uniform(p, "uCameraUp"), 1, glm::value_ptr(up));
    glUniform3fv(gl::uniform(p, "uCameraPosition"), 1, glm::value_ptr(f.cameraPosition));
    glUniform3fv(gl::uniform(p, "uFogColor"), 1, glm::value_ptr(glm::vec3(f.sky.fogColor)));
    const glm::vec3 fog{f.sky.fogStart, f.sky.fogEnd, f.sky.fog ? 1.0f : 0.0f};
    glUniform3fv(gl::uniform(p, "uFog"), 1, glm::value_ptr(fog));
    glDisable(GL_CULL_FACE);
    glBindVertexArray(particleVao_.id());
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, GLsizei(sprites.size()));
    ++stats.drawCalls;
    ++stats.sceneDrawCalls;
    stats.particles += int(sprites.size());
}

} // namespace rc
