/*
 * Draws small scenes offscreen, reads the pixels back and compares them with what geometry and
 * colours predict. A test builds its scene, asserts ready(), then calls frame(), which renders and
 * returns the picture; a change to an object shows up only in a later frame(), and the renderer's
 * stats are read after it. World points are turned into pixels by project(), and colours are
 * judged by loose predicates or by distance, so shading and edge blending don't break the checks.
 * The first half covers the 3D scene, the second half the UI on a canvas four times as large as
 * the picture.
 */
#include "RenderTestScene.h"

#include "platform/render/Light.h"
#include "platform/render/ParticleEmitter.h"
#include "platform/render/UiScaleSettings.h"
#include "platform/ui/TouchControls.h"

#include <filesystem>

using namespace rc;
using namespace rc::test;

namespace {

const glm::vec4 kRed{0.9f, 0.1f, 0.1f, 1.0f};
const glm::vec4 kGreen{0.2f, 0.7f, 0.2f, 1.0f};

/// The pixel (column, row from the top) where a world point lands in the camera's picture.
glm::ivec2 project(const Camera& camera, const glm::vec3& world, int width, int height) {
    // The world point must lie in front of the camera, since clip.w is the divisor. Normalised y
    // points up while rows count down, hence the minus sign for y: a point on the view axis has
    // ndc (0, 0) and lands on pixel (160, 90) of a 320 × 180 picture.
    const glm::vec4 clip =
        camera.projectionMatrix(float(width) / float(height)) * camera.viewMatrix() * glm::vec4(world, 1);
    const glm::vec2 ndc = glm::vec2(clip) / clip.w;
    return {int((ndc.x * 0.5f + 0.5f) * float(width)), int((0.5f - ndc.y * 0.5f) * float(height))};
}

// The weights add up to 1, so the result runs from 0 for black to 1 for white.
float luminance(const glm::u8vec4& p) {
    return (0.299f * p.r + 0.587f * p.g + 0.114f * p.b) / 255.0f;
}

// Ratios rather than a fixed colour let lit and shaded faces both pass: (100, 40, 40) is still
// reddish, (100, 60, 40) is not. The floor of 90 keeps nearly black pixels out.
bool reddish(const glm::u8vec4& p) {
    return p.r > 90 && p.r > 2 * p.g && p.r > 2 * p.b;
}
// Green must lead both other channels by more than 20, so grey and white fail however bright they
// are.
bool greenish(const glm::u8vec4& p) {
    return p.g > p.r + 20 && p.g > p.b + 20;
}
bool skyish(const glm::u8vec4& p) {
    return p.b > 150 && p.b > p.r + 40;
}

/// Sky, a green ground and a red 2 m box at the origin, seen from 6 m in front.
struct BoxScene : OffscreenScene {
    Camera* camera = nullptr;
    Object* box = nullptr;
    // Without a usable renderer the constructor stops early and camera and box stay null, so a
    // test must assert ready() before it touches either.
    BoxScene() {
        if (!ready()) return;
        camera = &addCamera();
        addSky();
        addMesh(scene(), "Ground", MeshShape::Plane, {0, 0, 0}, {100, 1, 100}, kGreen);
        box = &addMesh(scene(), "Box", MeshShape::Box, {0, 1, 0}, {2, 2, 2}, kRed);
    }
};

} // namespace

TEST(Renderer, OffscreenScreenshotShowsSkyGroundAndBox) {
    BoxScene s;
    ASSERT_TRUE(s.ready());
    const PixelImage img = s.frame();
    ASSERT_EQ(img.width, 320);
    ASSERT_EQ(img.height, 180);

    // Top: sky between its horizon and zenith colours (the top row looks 30° up).
    const glm::vec4 expectedSky = glm::mix(kSkyHorizon, kSkyZenith, std::pow(0.5f, 0.6f));
    // Thirty degrees up has a sine of 0.5, and 0.5 to the power 0.6 is about 0.66, so the expected
    // colour lies about two thirds of the way from horizon to zenith.
    EXPECT_LT(colorDistance(img.at(160, 1), expectedSky), 0.1f);
    EXPECT_TRUE(skyish(img.at(10, 1)));
    // Middle: the box; bottom: the ground.
    EXPECT_TRUE(reddish(img.at(160, 90)));
    EXPECT_TRUE(greenish(img.at(160, 176)));
    EXPECT_TRUE(greenish(img.at(10, 150)));
    // The box ends where its edges project.
    const glm::ivec2 right = project(*s.camera, {1.0f, 1.0f, -1.0f}, 320, 180);
    // The projected point is the right edge of the box's near face at half height. Three pixels to
    // either side leave room for rounding and a blended edge, yet still catch a box of the wrong
    // size or place.
    EXPECT_TRUE(reddish(img.at(right.x - 3, right.y)));
    EXPECT_FALSE(reddish(img.at(right.x + 3, right.y)));

    const auto dir = RuntimeTestContext::makeTempDir("render");
    const auto file = dir / "shots" / "box.png";
    // The "shots" folder is not created here, so capturePng has to make missing parent folders
    // itself.
    ASSERT_TRUE(s.renderer().capturePng(file));
    PixelImage back;
    ASSERT_TRUE(readPng(file, back));
    EXPECT_EQ(back.width, 320);
    EXPECT_EQ(back.height, 180);
    // PNG is lossless, so the file must match the frame byte for byte; a swapped channel or
    // flipped rows would show here.
    EXPECT_EQ(back.rgba, img.rgba);
    // A flat picture could survive the round trip too; the colour count demands real content such
    // as the sky's gradient.
    EXPECT_GT(back.distinctColors(), 50);
    std::filesystem::remove_all(dir);
}

TEST(Renderer, CaptureBeforeAnyFrameFails) {
    BoxScene s;
    ASSERT_TRUE(s.ready());
    const auto dir = RuntimeTestContext::makeTempDir("render-none");
    // No frame() has run yet, so there is no picture to save. The call must return false and must
    // not leave an empty file behind.
    EXPECT_FALSE(s.renderer().capturePng(dir / "none.png"));
    EXPECT_FALSE(std::filesystem::exists(dir / "none.png"));
    std::filesystem::remove_all(dir);
}

TEST(Renderer, HiddenMeshIsNotDrawnAndReturnsWhenShown) {
    // Both ways of hiding run through the same checks. The lambdas capture nothing, which lets
    // them convert to the plain function pointer.
    struct Case {
        const char* name;
        void (*hide)(Object&, bool);
    };
    const Case cases[] = {
        {"component disabled",
         [](Object& o, bool hidden) { o.getComponent<MeshRenderer>()->setEnabled(!hidden); }},
        {"object inactive", [](Object& o, bool hidden) { o.setActive(!hidden); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new scene for each case keeps the state of one way of hiding from leaking into the
        // next.
        BoxScene s;
        ASSERT_TRUE(s.ready());
        c.hide(*s.box, true);
        const PixelImage hidden = s.frame();
        // Row 80 lies a little above the middle of the picture, where the box covers the sky. With
        // the box gone the sky must show through, not a hole or the ground.
        EXPECT_FALSE(reddish(hidden.at(160, 80)));
        EXPECT_TRUE(skyish(hidden.at(160, 80)));
        // Only the ground is left to draw; the sky is not counted as a mesh.
        EXPECT_EQ(s.renderer().stats().meshesDrawn, 1);
        c.hide(*s.box, false);
        EXPECT_TRUE(reddish(s.frame().at(160, 80)));
    }
}

TEST(Renderer, ManyObjectsShareFewDrawCalls) {
    OffscreenScene s;
    ASSERT_TRUE(s.ready());
    s.addCamera({0, 12, -30}, {20, 0, 0});
    s.addSky();
    addMesh(s.scene(), "Ground", MeshShape::Plane, {0, 0, 0}, {200, 1, 200}, kGreen);
    // Twenty stones to a row, 1.5 m apart: stone 45 is the sixth in the third row, at x = 5 × 1.5
    // - 15 = -7.5 and z = 3. Colour and rotation differ from stone to stone, so a shared draw call
    // has to carry both per instance.
    for (int i = 0; i < 300; ++i) {
        Object& o = addMesh(s.scene(), "Stone", MeshShape::Box,
                            {float(i % 20) * 1.5f - 15.0f, 0.5f, float(i / 20) * 1.5f}, {0.8f, 0.8f, 0.8f},
                            {0.5f + 0.001f * float(i), 0.4f, 0.3f, 1.0f});
        o.transform().setLocalEulerAngles({0.0f, float(i * 7), 0.0f});
    }
    for (int i = 0; i < 40; ++i)
        addMesh(s.scene(), "Post", MeshShape::Cylinder, {float(i) - 20.0f, 1.0f, -3.0f}, {0.3f, 2.0f, 0.3f},
                kRed);
    s.frame();
    const FrameStats& st = s.renderer().stats();
    // 300 stones, 40 posts and the ground make 341. Drawn and culled must add up to it, so a mesh
    // that is lost or counted twice is noticed.
    EXPECT_EQ(st.meshesDrawn + st.meshesCulled, 341);
    EXPECT_GE(st.meshesDrawn, 300);
    // Three kinds of mesh: three instanced draws for the scene plus the sky; the same for shadows,
    // and the two flat kinds again for the depth pre-pass (on for a software rasteriser).
    EXPECT_LE(st.sceneDrawCalls, 4);
    EXPECT_LE(st.shadowDrawCalls, 3);
    EXPECT_LE(st.depthDrawCalls, 2);
    // The three limits above add up to 9, which leaves one more draw for the whole frame. One draw
    // per object would need hundreds.
    EXPECT_LE(st.drawCalls, 10);
}

TEST(Renderer, HighestDepthActiveCameraDraws) {
    BoxScene s;
    ASSERT_TRUE(s.ready());
    // Looking straight up, without sky: only its clear colour shows.
    Camera& overview = s.addCamera({0, 30, 0}, {-90, 0, 0}, 5, "Overview");
    // Magenta occurs nowhere else in this scene, so a single corner pixel tells which camera made
    // the picture.
    overview.clearMode = CameraClear::SolidColor;
    overview.clearColor = {1.0f, 0.0f, 1.0f, 1.0f};
    // Renders a new frame at each call, so the choice of camera is tested again after each change
    // below.
    auto isOverview = [&] {
        const PixelImage img = s.frame();
        return colorDistance(img.at(5, 5), overview.clearColor) < 0.05f;
    };
    EXPECT_TRUE(isOverview());
    overview.object().setActive(false);
    EXPECT_FALSE(isOverview());
    overview.object().setActive(true);
    EXPECT_TRUE(isOverview());
    overview.setEnabled(false);
    EXPECT_FALSE(isOverview());
    overview.setEnabled(true);
    // The camera is enabled and active again here, so depth alone decides: 5 put it above the
    // scene's first camera, -1 puts it below.
    overview.depth = -1;
    EXPECT_FALSE(isOverview());
}

TEST(Renderer, MainTextureOffsetMovesTheStripes) {
    OffscreenScene s;
    ASSERT_TRUE(s.ready());
    Camera& cam = s.addCamera();
    s.addSky();
    Object& wall =
        addMesh(s.scene(), "Chain", MeshShape::Box, {0, 1, 0}, {4, 2, 2}, {1.0f, 1.0f, 1.0f, 1.0f});
    // White wall and black stripes give the largest possible contrast, so a moved stripe is easy
    // to tell from a change in shading.
    auto* mr = wall.getComponent<MeshRenderer>();
    mr->texture = TextureKind::Stripes;
    mr->textureColor = {0.0f, 0.0f, 0.0f, 1.0f};
    mr->textureScale = {4.0f, 1.0f};
    // On the front face u runs along x: u = 0.375 is x = -0.5, the middle of a stripe band.
    const glm::ivec2 p = project(cam, {-0.5f, 1.0f, -1.0f}, 320, 180);
    // The reference brightness, taken before any offset is set. The cases below are compared with
    // it, not with one another.
    const float plain = luminance(s.frame().at(p.x, p.y));
    struct Case {
        glm::vec2 offset;
        bool flipped;
    };
    // The scale of 4 turns u = 0.375 into 1.5, the middle of a band. Half a period moves the point
    // to the middle of the other band, and whole periods change nothing: 1.5 - 180.5 = -179 has
    // the same fraction as 1.5 + 0.5 = 2, so it flips as well. The stripes vary along u only, so a
    // shift in v must not matter.
    const Case cases[] = {{{0.5f, 0.0f}, true},
                          {{1.5f, 0.0f}, true},
                          {{-180.5f, 180.0f}, true},
                          {{2.0f, 0.0f}, false},
                          {{0.0f, 0.5f}, false}};
    for (const Case& c : cases) {
        mr->setTextureOffset("_MainTex", c.offset);
        EXPECT_EQ(mr->textureOffset("_MainTex"), c.offset);
        const float now = luminance(s.frame().at(p.x, p.y));
        // The two checks together reject a half-way result: a difference between 0.05 and 0.3
        // fails whether or not a flip is expected.
        EXPECT_EQ(std::abs(now - plain) > 0.3f, c.flipped) << c.offset.x << "," << c.offset.y << ": " << now;
        EXPECT_EQ(std::abs(now - plain) < 0.05f, !c.flipped)
            << c.offset.x << "," << c.offset.y << ": " << now;
    }
}

TEST(Renderer, ShadowFallsUnderAFloatingBox) {
    // The run without shadows is the control. It shows that the darker spot comes from the shadow
    // and not from the camera angle or the shading of the ground.
    for (bool shadows : {true, false}) {
        SCOPED_TRACE(shadows ? "shadows on" : "shadows off");
        RendererSettings settings;
        settings.shadows = shadows;
        // The settings go in through the constructor, so shadows must be chosen before the scene
        // exists.
        OffscreenScene s(320, 180, settings);
        ASSERT_TRUE(s.ready());
        Camera& cam = s.addCamera({0, 8, -8}, {45, 0, 0});
        s.addSky();
        Object& sun = s.scene().createObject("Sun");
        sun.transform().setLocalEulerAngles({90, 0, 0}); // straight down
        sun.addComponent<Light>();
        addMesh(s.scene(), "Ground", MeshShape::Plane, {0, 0, 0}, {100, 1, 100}, {0.8f, 0.8f, 0.8f, 1.0f});
        // With the sun straight overhead the shadow covers x and z from -1 to 1, so the origin is
        // in shade and x = 4 is in the open. The camera's line to the origin passes height 3 at z
        // = -3, in front of the roof, so the shaded ground stays visible.
        addMesh(s.scene(), "Roof", MeshShape::Box, {0, 3, 0}, {2, 0.5f, 2}, kRed);
        const PixelImage img = s.frame();
        const glm::ivec2 under = project(cam, {0, 0, 0}, 320, 180);
        const glm::ivec2 open = project(cam, {4, 0, 0}, 320, 180);
        // Dividing by the open ground cancels the ground colour and the sun's strength. A ratio
        // between 0.75 and 0.95 fails in both runs.
        const float ratio = luminance(img.at(under.x, under.y)) / luminance(img.at(open.x, open.y));
        EXPECT_EQ(ratio < 0.75f, shadows) << ratio;
        EXPECT_EQ(ratio > 0.95f, !shadows) << ratio;
    }
}

TEST(Renderer, ParticlesShowWhileTheirObjectIsActive) {
    OffscreenScene s;
    ASSERT_TRUE(s.ready());
    s.addCamera();
    s.addSky();
    Object& smoke = s.scene().createObject("Smoke");
    smoke.transform().setLocalPosition({0, 0.5f, 0});
    auto* e = smoke.addComponent<ParticleEmitter>();
    // The same colour at start and end keeps the smoke dark over a particle's whole life, so the
    // count below doesn't depend on particle age.
    e->startColor = {0.05f, 0.05f, 0.05f, 1.0f};
    e->endColor = {0.05f, 0.05f, 0.05f, 1.0f};
    e->startSize = e->endSize = 0.6f;
    e->rate = 40.0f;
    // Time has to pass before the frame, or nothing has been emitted yet. One second at a rate of
    // 40 gives about 40 particles, well above the 10 asked for.
    s.ctx.simulate(1.0);
    const PixelImage img = s.frame();
    EXPECT_GT(s.renderer().stats().particles, 10);
    int dark = 0;
    // Only the upper half of the middle column is scanned, where bright sky is the background and
    // dark pixels can only be smoke.
    for (int y = 0; y < 90; ++y)
        if (luminance(img.at(160, y)) < 0.3f) ++dark;
    EXPECT_GT(dark, 5);
    // Particles that are already in the air must vanish with their object too, not just stop being
    // emitted.
    smoke.setActive(false);
    const PixelImage gone = s.frame();
    EXPECT_EQ(s.renderer().stats().particles, 0);
    for (int y = 0; y < 90; ++y)
        EXPECT_GT(luminance(gone.at(160, y)), 0.3f) << y;
}

TEST(Renderer, FrameFollowsTheSurfaceSize) {
    BoxScene s;
    ASSERT_TRUE(s.ready());
    // One frame at the old size comes first, so the resize has to replace a picture size already
    // in use.
    s.frame();
    s.surface().setSize(160, 90);
    const PixelImage img = s.frame();
    EXPECT_EQ(img.width, 160);
    EXPECT_EQ(img.height, 90);
    // 160 × 90 keeps the aspect of 320 × 180, so the box is still in the middle.
    EXPECT_TRUE(reddish(img.at(80, 45)));
}

// --- UI drawing

namespace {

/// A canvas over an empty dark scene (solid clear colour), at 320 × 180 for a 1280 × 720 canvas.
struct UiScene : OffscreenScene {
    Object* canvas = nullptr;
    // As in BoxScene, canvas stays null when the scene isn't ready. The black background makes
    // blended UI colours easy to predict.
    UiScene() {
        if (!ready()) return;
        Camera& cam = addCamera();
        cam.clearMode = CameraClear::SolidColor;
        cam.clearColor = {0.0f, 0.0f, 0.0f, 1.0f};
        canvas = &addCanvas(scene());
    }
    /// An image of 200 × 100 canvas units centred at canvas point (200, 100): pixels 25..75 × 12.5..37.5 from
    /// below.
    Image& addImage(const glm::vec4& color, const std::string& name = "Image") {
        Object& o = addWidget(scene(), name, canvas, {0, 0}, {0, 0}, {200, 100}, {200, 100});
        auto* img = o.addComponent<Image>();
        img->color = color;
        return *img;
    }
};

const glm::vec4 kMagenta{1.0f, 0.0f, 1.0f, 1.0f};

} // namespace

TEST(RendererUi, ImageIsDrawnWhereItsAnchorsPutIt) {
    UiScene s;
    ASSERT_TRUE(s.ready());
    s.addImage(kMagenta);
    const PixelImage img = s.frame();
    // Canvas y counts up and rows count down, so 12.5..37.5 from below becomes rows 142.5..167.5,
    // with the centre at row 155. The probes lie a few pixels inside and outside each edge.
    EXPECT_LT(colorDistance(img.at(50, 155), kMagenta), 0.05f);
    EXPECT_LT(colorDistance(img.at(27, 144), kMagenta), 0.05f);
    EXPECT_GT(colorDistance(img.at(22, 155), kMagenta), 0.5f);
    EXPECT_GT(colorDistance(img.at(78, 155), kMagenta), 0.5f);
    EXPECT_GT(colorDistance(img.at(50, 139), kMagenta), 0.5f);
    EXPECT_GT(colorDistance(img.at(50, 170), kMagenta), 0.5f);
    EXPECT_EQ(s.renderer().stats().uiDrawCalls, 1);
}

TEST(RendererUi, FillAmountAndAlpha) {
    UiScene s;
    ASSERT_TRUE(s.ready());
    Image& img = s.addImage(kMagenta);
    img.fillMethod = FillMethod::Horizontal;
    // Half of columns 25..75 is filled from the left, which ends at column 50: 37 is inside, 62 is
    // not.
    img.setFillAmount(0.5f);
    PixelImage p = s.frame();
    EXPECT_LT(colorDistance(p.at(37, 155), kMagenta), 0.05f);
    EXPECT_GT(colorDistance(p.at(62, 155), kMagenta), 0.5f);
    // The amount stays at 0.5 and only the direction changes. The fill now grows from the bottom
    // and covers rows 155 to 167.
    img.fillMethod = FillMethod::Vertical;
    p = s.frame();
    EXPECT_LT(colorDistance(p.at(50, 162), kMagenta), 0.05f); // lower half
    EXPECT_GT(colorDistance(p.at(50, 147), kMagenta), 0.5f);
    img.fillMethod = FillMethod::None;
    // Over black, half alpha leaves half of the image's colour, which is why kMagenta * 0.5 is
    // expected.
    img.setAlpha(0.5f);
    p = s.frame();
    EXPECT_LT(colorDistance(p.at(50, 155), kMagenta * 0.5f), 0.05f);
}

TEST(RendererUi, ButtonLooksPressedAndDisabled) {
    UiScene s;
    ASSERT_TRUE(s.ready());
    const glm::vec4 orange{1.0f, 0.6f, 0.1f, 1.0f};
    Image& img = s.addImage(orange, "PlayButton");
    auto* button = img.object().addComponent<Button>();
    const PixelImage normalImg = s.frame();
    const glm::u8vec4 normal = normalImg.at(50, 155);
    EXPECT_LT(colorDistance(normal, orange), 0.05f);
    // Column 25 is the image's outermost column. It must be covered now, or the check for the
    // smaller pressed button would prove nothing.
    EXPECT_LT(colorDistance(normalImg.at(25, 155), orange), 0.05f);
    button->setPressed(true);
    const PixelImage pressedImg = s.frame();
    EXPECT_LT(luminance(pressedImg.at(50, 155)), luminance(normal) - 0.1f);
    // Drawn smaller: its old edge is now background.
    EXPECT_GT(colorDistance(pressedImg.at(25, 155), orange), 0.5f);
    // Released first, so the next frame shows the disabled look alone and not a mix with the
    // pressed one.
    button->setPressed(false);
    button->interactable = false;
    const glm::u8vec4 disabled = s.frame().at(50, 155);
    EXPECT_GT(colorDistance(disabled, orange), 0.3f);
    // A smaller gap between red and green means a greyer colour. Orange starts with a gap of about
    // 102 (255 against 153).
    EXPECT_LT(std::abs(int(disabled.r) - int(disabled.g)), std::abs(int(normal.r) - int(normal.g)));
}

TEST(RendererUi, TextIsDrawnInsideItsRectangle) {
    UiScene s;
    ASSERT_TRUE(s.ready());
    Object& label = addWidget(s.scene(), "Label", s.canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {800, 200});
    auto* text = label.addComponent<Text>();
    text->text = "ROAD CREW";
    text->fontSize = 120;
    text->color = {1, 1, 1, 1};
    const PixelImage img = s.frame();
    // The label spans pixels 60..260 × 65..115.
    int inside = 0, outside = 0;
    for (int y = 0; y < 180; ++y)
        for (int x = 0; x < 320; ++x) {
            const bool bright = luminance(img.at(x, y)) > 0.5f;
            // The rectangle is widened by two pixels on each side, so soft glyph edges don't count
            // as text outside it.
            const bool in = x >= 58 && x <= 262 && y >= 63 && y <= 117;
            (in ? inside : outside) += bright ? 1 : 0;
        }
    EXPECT_GT(inside, 800);
    EXPECT_EQ(outside, 0);
    text->setEnabled(false);
    const PixelImage none = s.frame();
    EXPECT_LT(luminance(none.at(160, 90)), 0.05f);
}

TEST(RendererUi, UiScaleMakesWidgetsSmaller) {
    UiScene s;
    ASSERT_TRUE(s.ready());
    Object& o = addWidget(s.scene(), "Centre", s.canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 200});
    o.addComponent<Image>()->color = kMagenta;
    // Renders a frame and counts the magenta pixels in the middle row. The widget is centred, so
    // row 90 crosses it at any scale.
    auto width = [&] {
        const PixelImage img = s.frame();
        int n = 0;
        for (int x = 0; x < 320; ++x)
            n += colorDistance(img.at(x, 90), kMagenta) < 0.1f ? 1 : 0;
        return n;
    };
    // 200 units at a quarter pixel each make 50 pixels, and half the UI scale makes 25. The
    // tolerance of 2 covers blended edge columns.
    EXPECT_NEAR(width(), 50, 2);
    UiScaleSettings::of(s.ctx.runtime()).setUiScale(0.5f);
    EXPECT_NEAR(width(), 25, 2);
}

TEST(RendererUi, BuiltInSpritesDrawTheirShapes) {
    struct Case {
        const char* sprite;
        std::vector<glm::vec2> inside, outside; // points in the image, 0..1 from its lower-left corner
    };
    // The points sit where the shapes differ. For the circle, (0.5, 0.95) is 0.45 from the centre
    // and inside, while (0.07, 0.07) is about 0.61 away and beyond the radius of 0.5. The ring
    // must be open at its centre, and the wheel has a hub but a gap between hub and rim.
    const Case cases[] = {
        {"", {{0.03f, 0.03f}, {0.97f, 0.97f}}, {}},
        {"rounded", {{0.5f, 0.5f}, {0.05f, 0.5f}}, {{0.005f, 0.005f}}},
        {"circle", {{0.5f, 0.5f}, {0.5f, 0.95f}}, {{0.07f, 0.07f}, {0.93f, 0.93f}}},
        {"ring", {{0.5f, 0.95f}, {0.05f, 0.5f}}, {{0.5f, 0.5f}}},
        {"arrowUp", {{0.5f, 0.7f}, {0.5f, 0.4f}}, {{0.1f, 0.9f}, {0.9f, 0.9f}, {0.5f, 0.1f}}},
        {"arrowRight", {{0.7f, 0.5f}}, {{0.9f, 0.1f}, {0.1f, 0.5f}}},
        {"arrowLeft", {{0.3f, 0.5f}}, {{0.1f, 0.1f}, {0.9f, 0.5f}}},
        {"steeringWheel", {{0.5f, 0.5f}, {0.5f, 0.95f}}, {{0.5f, 0.75f}, {0.05f, 0.05f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sprite);
        UiScene s;
        ASSERT_TRUE(s.ready());
        // 200 × 200 units at the centre: pixels 135..185 across, rows 65..115.
        Object& o = addWidget(s.scene(), "Shape", s.canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 200});
        auto* img = o.addComponent<Image>();
        img->color = kMagenta;
        img->sprite = c.sprite;
        const PixelImage p = s.frame();
        // Image points count up from the lower-left corner and rows count down: (0.5, 0.95) reads
        // column 135 + 25 = 160 and row 115 - 47 = 68.
        auto at = [&](glm::vec2 uv) { return p.at(135 + int(uv.x * 50.0f), 115 - int(uv.y * 50.0f)); };
        for (glm::vec2 uv : c.inside)
            EXPECT_LT(colorDistance(at(uv), kMagenta), 0.1f) << uv.x << "," << uv.y;
        for (glm::vec2 uv : c.outside)
            EXPECT_GT(colorDistance(at(uv), kMagenta), 0.9f) << uv.x << "," << uv.y;
    }
}

TEST(RendererUi, UnknownSpriteIsReportedOnceAndStillDrawn) {
    UiScene s;
    ASSERT_TRUE(s.ready());
    s.addImage(kMagenta).sprite = "x1Clicked";
    // Drawn twice on purpose: the second frame meets the same unknown name again and must not add
    // another message.
    s.frame();
    const PixelImage p = s.frame();
    EXPECT_LT(colorDistance(p.at(50, 155), kMagenta), 0.05f);
    EXPECT_EQ(s.ctx.log().count("Sprite \"x1Clicked\""), 1);
}

TEST(RendererUi, TouchControlsShowTheirState) {
    UiScene s;
    ASSERT_TRUE(s.ready());
    // A wheel with an arrow picture: turned a quarter clockwise, the arrow points right.
    Object& w = addWidget(s.scene(), "Wheel", s.canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 200});
    auto* img = w.addComponent<Image>();
    img->color = kMagenta;
    img->sprite = "arrowUp";
    auto* wheel = w.addComponent<SteeringWheel>();
    auto at = [](const PixelImage& p, glm::vec2 uv) {
        return p.at(135 + int(uv.x * 50.0f), 115 - int(uv.y * 50.0f));
    };
    PixelImage p = s.frame();
    EXPECT_LT(colorDistance(at(p, {0.5f, 0.7f}), kMagenta), 0.1f);
    // The canvas centre is (640, 360) and y points up, so the pointer starts straight above the
    // hub, passes the upper right and ends straight to the right. That is a quarter turn
    // clockwise, made in two steps of roughly 45 degrees.
    wheel->pointerDown(0, {640, 440});
    wheel->pointerDrag(0, {700, 417});
    wheel->pointerDrag(0, {720, 360});
    EXPECT_NEAR(wheel->angle(), 90.0f, 1.0f);
    p = s.frame();
    // This point was in the arrow's head while it pointed up; after the turn it must be
    // background.
    EXPECT_GT(colorDistance(at(p, {0.5f, 0.75f}), kMagenta), 0.9f);
    EXPECT_LT(colorDistance(at(p, {0.7f, 0.5f}), kMagenta), 0.1f);

    // A touch button held by its key looks pressed.
    Object& g = addWidget(s.scene(), "Gas", s.canvas, {0, 0}, {0, 0}, {200, 100}, {200, 100});
    auto* gasImage = g.addComponent<Image>();
    gasImage->color = {0.2f, 0.9f, 0.2f, 1.0f};
    auto* gas = g.addComponent<TouchButton>();
    const float before = luminance(s.frame().at(50, 155));
    gas->setHeld(true);
    // The button is measured on the second frame after the change, so a pressed look that arrives
    // one frame late still passes.
    s.frame();
    const float after = luminance(s.frame().at(50, 155));
    EXPECT_LT(after, before - 0.1f);
}
