// The renderer's cheaper ways of drawing (picked for a software rasteriser, or always):
// each must leave the picture as it was, or change it only as its setting says.
#include "RenderTestScene.h"

#include "platform/render/Light.h"
#include "platform/render/MeshData.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

using namespace rc;
using namespace rc::test;

namespace {

float luminance(const glm::u8vec4& p) {
    return (0.299f * p.r + 0.587f * p.g + 0.114f * p.b) / 255.0f;
}

/// The pixel (column, row from the top) where a world point lands in the camera's picture.
glm::ivec2 project(const Camera& camera, const glm::vec3& world, int width, int height) {
    const glm::vec4 clip =
        camera.projectionMatrix(float(width) / float(height)) * camera.viewMatrix() * glm::vec4(world, 1);
    const glm::vec2 ndc = glm::vec2(clip) / clip.w;
    return {int((ndc.x * 0.5f + 0.5f) * float(width)), int((0.5f - ndc.y * 0.5f) * float(height))};
}

/// The largest difference of one colour channel between two pictures of the same size.
int largestDifference(const PixelImage& a, const PixelImage& b) {
    if (a.width != b.width || a.height != b.height) return 255;
    int most = 0;
    for (size_t i = 0; i < a.rgba.size(); ++i)
        most = std::max(most, std::abs(int(a.rgba[i]) - int(b.rgba[i])));
    return most;
}

Object& addSun(Scene& scene, const glm::vec3& euler) {
    Object& sun = scene.createObject("Sun");
    sun.transform().setLocalEulerAngles(euler);
    sun.addComponent<Light>();
    return sun;
}

/// Ground with a road and a stone slab lying on it, round things in front and behind, a sun.
void buildYard(OffscreenScene& s, bool withBox) {
    s.addCamera({0, 3, -8}, {12, 0, 0});
    s.addSky();
    addSun(s.scene(), {50, -30, 0});
    addMesh(s.scene(), "Ground", MeshShape::Plane, {0, 0, 10}, {100, 1, 100}, {0.3f, 0.6f, 0.3f, 1});
    Object& road =
        addMesh(s.scene(), "Road", MeshShape::Box, {0, 0.02f, 10}, {6, 0.04f, 60}, {0.3f, 0.3f, 0.3f, 1});
    road.getComponent<MeshRenderer>()->texture = TextureKind::Noise;
    addMesh(s.scene(), "Slab", MeshShape::Plane, {0, 0.06f, 2}, {2, 1, 2}, {0.8f, 0.7f, 0.5f, 1});
    addMesh(s.scene(), "Crown", MeshShape::Sphere, {-2, 1.5f, 4}, {2, 2, 2}, {0.2f, 0.5f, 0.2f, 1});
    addMesh(s.scene(), "Trunk", MeshShape::Cylinder, {3, 1, 6}, {0.4f, 2, 0.4f}, {0.4f, 0.3f, 0.2f, 1});
    addMesh(s.scene(), "Cone", MeshShape::Cone, {1, 0.4f, 0}, {0.5f, 0.8f, 0.5f}, {1, 0.5f, 0.1f, 1});
    if (withBox) addMesh(s.scene(), "Box", MeshShape::Box, {0, 1, 3}, {2, 2, 2}, {0.9f, 0.1f, 0.1f, 1});
}

} // namespace

TEST(RendererCost, AutomaticSettingsDependOnTheRasteriser) {
    RendererSettings automatic;
    RendererSettings chosen;
    chosen.msaaSamples = 2;
    chosen.shadowFilterTaps = 5;
    chosen.shadowMapSize = 512;
    chosen.depthPrepass = 0;
    RendererSettings odd;
    odd.msaaSamples = 0;
    odd.shadowFilterTaps = 2;
    odd.shadowMapSize = 10000;
    odd.depthPrepass = 1;
    RendererSettings odd2;
    odd2.shadowFilterTaps = 4;
    odd2.shadowMapSize = 16;
    struct Case {
        const char* name;
        const RendererSettings& settings;
        bool software;
        int samples, taps, mapSize;
        bool prepass;
    };
    const Case cases[] = {
        {"automatic on a GPU", automatic, false, 4, 5, 2048, false},
        {"automatic in software", automatic, true, 0, 1, 1024, true},
        {"chosen on a GPU", chosen, false, 2, 5, 512, false},
        {"chosen in software", chosen, true, 2, 5, 512, false},
        {"out of range, GPU", odd, false, 0, 1, 4096, true},
        {"out of range, software", odd2, true, 0, 5, 256, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(msaaSamplesFor(c.settings, c.software), c.samples);
        EXPECT_EQ(shadowFilterTapsFor(c.settings, c.software), c.taps);
        EXPECT_EQ(shadowMapSizeFor(c.settings, c.software), c.mapSize);
        EXPECT_EQ(depthPrepassFor(c.settings, c.software), c.prepass);
    }
}

TEST(RendererCost, SoftwareRasterisersAreKnownByName) {
    struct Case {
        const char* renderer;
        bool software;
    };
    const Case cases[] = {{"llvmpipe (LLVM 15.0.6, 256 bits)", true},
                          {"softpipe", true},
                          {"Google SwiftShader", true},
                          {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
                          {"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6)", false},
                          {"", false}};
    for (const Case& c : cases)
        EXPECT_EQ(isSoftwareRasteriser(c.renderer), c.software) << c.renderer;
}

TEST(RendererCost, DepthPrepassKeepsThePicture) {
    // Off-screen drawing here is llvmpipe: the automatic setting turns the pre-pass on.
    PixelImage pictures[2];
    for (int prepass : {0, -1}) {
        SCOPED_TRACE(prepass);
        RendererSettings settings;
        settings.depthPrepass = prepass;
        OffscreenScene s(320, 180, settings);
        ASSERT_TRUE(s.ready());
        buildYard(s, true);
        pictures[prepass == 0 ? 0 : 1] = s.frame();
        const FrameStats& st = s.renderer().stats();
        // The flat shapes (plane and box) draw their depth first; round ones do not.
        if (prepass == 0)
            EXPECT_EQ(st.depthDrawCalls, 0);
        else
            EXPECT_EQ(st.depthDrawCalls, 3); // planes, the plain box, the noisy road
        EXPECT_EQ(st.drawCalls, st.shadowDrawCalls + st.depthDrawCalls + st.sceneDrawCalls + st.uiDrawCalls);
    }
    EXPECT_LE(largestDifference(pictures[0], pictures[1]), 2);
    EXPECT_GT(pictures[1].distinctColors(), 50);
}

TEST(RendererCost, WhatMovedAwayLeavesNothingBehindUnderTheSky) {
    // Under a sky the colour is not cleared on a software rasteriser: the sky must cover
    // what was drawn there the frame before.
    OffscreenScene moved;
    ASSERT_TRUE(moved.ready());
    buildYard(moved, true);
    moved.frame();
    moved.scene().findObject("Box")->setActive(false);
    const PixelImage after = moved.frame();
    OffscreenScene fresh;
    ASSERT_TRUE(fresh.ready());
    buildYard(fresh, false);
    EXPECT_LE(largestDifference(after, fresh.frame()), 2);
}

TEST(RendererCost, SmallRoundMeshesDrawWithFewerTriangles) {
    RendererSettings settings;
    settings.shadows = false;
    const int sphereTriangles = int(MeshData::make(MeshShape::Sphere).indices.size() / 3);
    struct Case {
        const char* name;
        float distance;
        bool full;
    };
    // A 2 m ball 5 m away is about 60 pixels in radius at 640 × 360; 80 m away about 4.
    const Case cases[] = {{"near", 5.0f, true}, {"far", 80.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OffscreenScene s(640, 360, settings);
        ASSERT_TRUE(s.ready());
        Camera& cam = s.addCamera({0, 0, 0});
        cam.farClip = 200.0f;
        s.addSky();
        addMesh(s.scene(), "Ball", MeshShape::Sphere, {0, 0, c.distance}, {2, 2, 2}, {0.9f, 0.1f, 0.1f, 1});
        const PixelImage img = s.frame();
        const int triangles = s.renderer().stats().triangles;
        if (c.full)
            EXPECT_EQ(triangles, sphereTriangles);
        else
            EXPECT_LT(triangles, sphereTriangles / 3);
        EXPECT_GT(triangles, 0);
        const glm::ivec2 p = project(cam, {0, 0, c.distance}, 640, 360);
        const glm::u8vec4 centre = img.at(p.x, p.y);
        EXPECT_TRUE(centre.r > 90 && centre.r > 2 * centre.g) << int(centre.r) << "," << int(centre.g);
    }
}

TEST(RendererCost, MoreShadowTapsSoftenTheShadowEdge) {
    // A roof in a sun straight overhead; across its shadow's edge on the ground, count the
    // points between light and shadow. A coarse map makes the texels wide enough to count.
    int widths[2] = {0, 0};
    for (int taps : {1, 5}) {
        SCOPED_TRACE(taps);
        RendererSettings settings;
        settings.shadowFilterTaps = taps;
        settings.shadowMapSize = 256;
        OffscreenScene s(640, 360, settings);
        ASSERT_TRUE(s.ready());
        Camera& cam = s.addCamera({0, 8, -8}, {45, 0, 0});
        s.addSky();
        addSun(s.scene(), {90, 0, 0});
        addMesh(s.scene(), "Ground", MeshShape::Plane, {0, 0, 0}, {100, 1, 100}, {0.8f, 0.8f, 0.8f, 1});
        addMesh(s.scene(), "Roof", MeshShape::Box, {0, 3, 0}, {2, 0.5f, 2}, {0.9f, 0.1f, 0.1f, 1});
        const PixelImage img = s.frame();
        std::vector<float> along;
        for (int i = 0; i <= 80; ++i) {
            const glm::ivec2 p = project(cam, {-0.5f + 0.025f * float(i), 0, -0.2f}, 640, 360);
            along.push_back(luminance(img.at(p.x, p.y)));
        }
        const float dark = *std::min_element(along.begin(), along.end());
        const float light = *std::max_element(along.begin(), along.end());
        EXPECT_LT(dark, 0.75f * light);
        for (float l : along)
            if (l > dark + 0.2f * (light - dark) && l < dark + 0.8f * (light - dark))
                ++widths[taps == 1 ? 0 : 1];
    }
    EXPECT_GE(widths[0], 1);
    EXPECT_GT(widths[1], widths[0] + 2) << widths[0] << " vs " << widths[1];
}

TEST(RendererCost, RoofPlaneCastsAShadowWhicheverWayItFaces) {
    // Closed shapes cast from their faces towards the light alone; a plane from both sides.
    for (float flip : {0.0f, 180.0f}) {
        SCOPED_TRACE(flip);
        OffscreenScene s;
        ASSERT_TRUE(s.ready());
        Camera& cam = s.addCamera({0, 8, -8}, {45, 0, 0});
        s.addSky();
        addSun(s.scene(), {90, 0, 0});
        addMesh(s.scene(), "Ground", MeshShape::Plane, {0, 0, 0}, {100, 1, 100}, {0.8f, 0.8f, 0.8f, 1});
        Object& roof =
            addMesh(s.scene(), "Roof", MeshShape::Plane, {0, 3, 0}, {2, 1, 2}, {0.9f, 0.1f, 0.1f, 1});
        roof.transform().setLocalEulerAngles({flip, 0, 0});
        const PixelImage img = s.frame();
        const glm::ivec2 under = project(cam, {0, 0, -0.5f}, 320, 180);
        const glm::ivec2 open = project(cam, {4, 0, 0}, 320, 180);
        EXPECT_LT(luminance(img.at(under.x, under.y)), 0.75f * luminance(img.at(open.x, open.y)));
    }
}

TEST(RendererCost, NoisePatternsMixTheirTwoColours) {
    // A black ground with a white pattern: both show, in patches, for either noise kind.
    for (TextureKind kind : {TextureKind::Noise, TextureKind::Water}) {
        SCOPED_TRACE(int(kind));
        RendererSettings settings;
        settings.shadows = false;
        OffscreenScene s(320, 180, settings);
        ASSERT_TRUE(s.ready());
        s.addCamera({0, 10, 0}, {90, 0, 0});
        s.addSky();
        Object& ground =
            addMesh(s.scene(), "Ground", MeshShape::Plane, {0, 0, 0}, {60, 1, 60}, {0.0f, 0.0f, 0.0f, 1});
        auto* mr = ground.getComponent<MeshRenderer>();
        mr->texture = kind;
        mr->textureColor = {1.0f, 1.0f, 1.0f, 1.0f};
        mr->textureScale = {6.0f, 6.0f};
        const PixelImage img = s.frame();
        int dark = 0, light = 0, total = 0;
        for (int y = 10; y < 170; y += 4)
            for (int x = 10; x < 310; x += 4) {
                const float l = luminance(img.at(x, y));
                ++total;
                dark += l < 0.25f ? 1 : 0;
                light += l > 0.5f ? 1 : 0;
            }
        EXPECT_GT(dark, total / 10) << dark << " of " << total;
        EXPECT_GT(light, total / 10) << light << " of " << total;
    }
}

TEST(RendererCost, OnlyShinyMeshesGetAHighlight) {
    // The sun mirrored in the ground straight at the camera: a shiny ground glints there.
    float centre[2] = {0.0f, 0.0f};
    for (float shininess : {0.0f, 1.0f}) {
        OffscreenScene s;
        ASSERT_TRUE(s.ready());
        Camera& cam = s.addCamera({0, 6, -6}, {45, 0, 0});
        s.addSky();
        addSun(s.scene(), {45, 180, 0});
        Object& ground =
            addMesh(s.scene(), "Ground", MeshShape::Plane, {0, 0, 0}, {100, 1, 100}, {0.4f, 0.4f, 0.4f, 1});
        ground.getComponent<MeshRenderer>()->shininess = shininess;
        const PixelImage img = s.frame();
        const glm::ivec2 p = project(cam, {0, 0, 0}, 320, 180);
        centre[shininess > 0.0f ? 1 : 0] = luminance(img.at(p.x, p.y));
    }
    EXPECT_GT(centre[1], centre[0] + 0.15f) << centre[0] << " vs " << centre[1];
}

// --- UI

namespace {

/// A canvas over an empty black scene, at 320 × 180 for a 1280 × 720 canvas.
struct BlackUi : OffscreenScene {
    Object* canvas = nullptr;
    BlackUi() {
        if (!ready()) return;
        Camera& cam = addCamera();
        cam.clearMode = CameraClear::SolidColor;
        cam.clearColor = {0.0f, 0.0f, 0.0f, 1.0f};
        canvas = &addCanvas(scene());
    }
    Image& image(const std::string& name, glm::vec2 min, glm::vec2 max, glm::vec4 color) {
        Object& o = addWidget(scene(), name, canvas, min, max, {0, 0}, {0, 0});
        auto* img = o.addComponent<Image>();
        img->color = color;
        return *img;
    }
    /// A dark panel (canvas units, from the lower left) with a white label on it.
    Object& button(const std::string& name, glm::vec2 centre, const std::string& label) {
        Object& o = addWidget(scene(), name, canvas, {0, 0}, {0, 0}, centre, {240, 120});
        o.addComponent<Image>()->color = {0.1f, 0.1f, 0.4f, 1.0f};
        Object& l = addWidget(scene(), name + "Label", &o, {0, 0}, {1, 1}, {0, 0}, {0, 0});
        auto* t = l.addComponent<Text>();
        t->text = label;
        t->fontSize = 90;
        t->bold = true;
        t->color = {1, 1, 1, 1};
        return o;
    }
};

int brightPixels(const PixelImage& img, glm::ivec2 min, glm::ivec2 max) {
    int n = 0;
    for (int y = min.y; y <= max.y; ++y)
        for (int x = min.x; x <= max.x; ++x)
            n += luminance(img.at(x, y)) > 0.6f ? 1 : 0;
    return n;
}

} // namespace

TEST(RendererCostUi, StackedTintsOverTheScreenBlendOnce) {
    BlackUi s;
    ASSERT_TRUE(s.ready());
    s.image("Red", {0, 0}, {1, 1}, {1.0f, 0.0f, 0.0f, 0.5f});
    s.image("Blue", {0, 0}, {1, 1}, {0.0f, 0.0f, 1.0f, 0.5f});
    PixelImage img = s.frame();
    // Blue at half over (red at half over black).
    EXPECT_LT(colorDistance(img.at(160, 90), {0.25f, 0.0f, 0.5f, 1.0f}), 0.02f);
    EXPECT_LT(colorDistance(img.at(3, 3), {0.25f, 0.0f, 0.5f, 1.0f}), 0.02f);
    EXPECT_EQ(s.renderer().stats().uiQuads, 1);
    // A third tint over half of the screen only is a quad of its own.
    s.image("Green", {0, 0}, {0.5f, 1}, {0.0f, 1.0f, 0.0f, 0.5f});
    img = s.frame();
    EXPECT_EQ(s.renderer().stats().uiQuads, 2);
    EXPECT_LT(colorDistance(img.at(40, 90), {0.125f, 0.5f, 0.25f, 1.0f}), 0.02f);
    EXPECT_LT(colorDistance(img.at(280, 90), {0.25f, 0.0f, 0.5f, 1.0f}), 0.02f);
}

TEST(RendererCostUi, ButtonsApartShareDrawCallsAndOverlapsKeepTheirOrder) {
    {
        // Three buttons side by side: all panels in one draw call, all labels in another, labels on top.
        BlackUi s;
        ASSERT_TRUE(s.ready());
        for (int i = 0; i < 3; ++i)
            s.button("B" + std::to_string(i), {200.0f + 400.0f * float(i), 360.0f}, "GO");
        const PixelImage img = s.frame();
        EXPECT_EQ(s.renderer().stats().uiDrawCalls, 2);
        for (int i = 0; i < 3; ++i) {
            const int cx = 50 + 100 * i;
            EXPECT_GT(brightPixels(img, {cx - 28, 76}, {cx + 28, 104}), 40) << i;
        }
    }
    {
        // A panel laid over the first button's label hides it, though another label follows.
        BlackUi s;
        ASSERT_TRUE(s.ready());
        s.button("Under", {640, 360}, "GO");
        Object& cover = addWidget(s.scene(), "Cover", s.canvas, {0, 0}, {0, 0}, {640, 360}, {200, 100});
        cover.addComponent<Image>()->color = {0.5f, 0.0f, 0.0f, 1.0f};
        s.button("Elsewhere", {200, 150}, "GO");
        const PixelImage img = s.frame();
        EXPECT_EQ(brightPixels(img, {140, 80}, {180, 100}), 0);
        EXPECT_LT(colorDistance(img.at(160, 90), {0.5f, 0.0f, 0.0f, 1.0f}), 0.05f);
        EXPECT_GT(brightPixels(img, {25, 135}, {75, 150}), 20);
        EXPECT_EQ(s.renderer().stats().uiDrawCalls, 4);
    }
}
