/*
 * Checks the arithmetic that places widgets, with no renderer involved. A canvas frame is derived
 * from the reference size, the framebuffer and the scale settings; rectangles are then worked out
 * in canvas units from anchors, parent by parent, and can be turned into pixels. Rectangles are x,
 * y, width, height with y counted up from the bottom. The scale settings belong to the runtime, so
 * a test that changes them affects the layouts it builds afterwards.
 */
#include "RenderTestScene.h"

#include "platform/render/UiLayout.h"
#include "platform/render/UiScaleSettings.h"

using namespace rc;
using namespace rc::test;

namespace {

void expectRect(const glm::vec4& actual, const glm::vec4& expected) {
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-3f) << "component " << i;
}

// The pointer leads into the layout's own nodes, so the layout has to outlive it; that is why the
// tests keep it in a variable. An unknown or inactive widget gives null.
const glm::vec4* rectOf(const UiCanvasLayout& layout, const std::string& name) {
    for (auto& n : layout.nodes)
        if (n.object->name() == name) return &n.rect;
    return nullptr;
}

/// A canvas with widgets anchored to the corners, the centre and stretched along the top.
struct LayoutScene {
    // Must be declared before canvas, whose initialiser already uses its scene.
    RuntimeTestContext ctx;
    Object& canvas = addCanvas(ctx.scene());
    LayoutScene() {
        // The offset places the widget's centre: 110 - 200 / 2 = 10 and 60 - 100 / 2 = 10, so it
        // keeps 10 units from both edges.
        addWidget(ctx.scene(), "BottomLeft", &canvas, {0, 0}, {0, 0}, {110, 60}, {200, 100});
        addWidget(ctx.scene(), "TopRight", &canvas, {1, 1}, {1, 1}, {-110, -60}, {200, 100});
        addWidget(ctx.scene(), "Centre", &canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {300, 300});
        // Where the anchors are apart, the size is added to the distance between them: 1280 - 40 =
        // 1240 wide. Vertically they coincide, so 80 is the height itself.
        Object& bar = addWidget(ctx.scene(), "TopBar", &canvas, {0, 1}, {1, 1}, {0, -40}, {-40, 80});
        // Anchored to the bar and not to the canvas, so it also tests that a parent's rectangle is
        // worked out before its child's.
        addWidget(ctx.scene(), "InBar", &bar, {1, 0.5f}, {1, 0.5f}, {-50, 0}, {60, 60});
    }
    // Builds the layout anew at each call, from the settings as they are at that moment.
    UiCanvasLayout layout(glm::ivec2 fb) {
        return UiLayout::buildCanvas(*canvas.getComponent<Canvas>(), fb, UiScaleSettings::of(ctx.runtime()));
    }
};

} // namespace

TEST(UiLayout, ScaleModesKeepTheAspect) {
    RuntimeTestContext ctx;
    UiScaleSettings& settings = UiScaleSettings::of(ctx.runtime());
    struct Case {
        UiScaleMode mode;
        glm::ivec2 fb;
        float scale;
        glm::vec2 size;
    };
    // Expand takes the smaller of the two ratios, so the whole reference area stays visible: for
    // 1024 × 768 these are 0.8 and 1.067, and 768 / 0.8 = 960 units of height. MatchHeight takes
    // 1.067 there and gets a canvas only 1024 / 1.067 = 960 units wide.
    const Case cases[] = {
        {UiScaleMode::Expand, {1280, 720}, 1.0f, {1280, 720}},
        {UiScaleMode::Expand, {1920, 1080}, 1.5f, {1280, 720}},
        {UiScaleMode::Expand, {1024, 768}, 0.8f, {1280, 960}},            // 4:3: taller canvas
        {UiScaleMode::Expand, {2560, 1080}, 1.5f, {2560.0f / 1.5f, 720}}, // ultra-wide: wider canvas
        {UiScaleMode::MatchWidth, {1024, 768}, 0.8f, {1280, 960}},
        {UiScaleMode::MatchHeight, {1024, 768}, 768.0f / 720.0f, {960, 720}},
        {UiScaleMode::MatchHeight, {2560, 1080}, 1.5f, {2560.0f / 1.5f, 720}},
    };
    for (const Case& c : cases) {
        settings.mode = c.mode;
        const CanvasFrame f = CanvasFrame::make({1280, 720}, c.fb, settings);
        EXPECT_NEAR(f.scale, c.scale, 1e-4f) << c.fb.x << "x" << c.fb.y;
        EXPECT_NEAR(f.size.x, c.size.x, 1e-2f) << c.fb.x << "x" << c.fb.y;
        EXPECT_NEAR(f.size.y, c.size.y, 1e-2f) << c.fb.x << "x" << c.fb.y;
    }
}

TEST(UiLayout, AnchorsLayOutTheReferenceResolution) {
    LayoutScene s;
    const UiCanvasLayout l = s.layout({1280, 720});
    expectRect(*rectOf(l, "BottomLeft"), {10, 10, 200, 100});
    expectRect(*rectOf(l, "TopRight"), {1070, 610, 200, 100});
    expectRect(*rectOf(l, "Centre"), {490, 210, 300, 300});
    expectRect(*rectOf(l, "TopBar"), {20, 640, 1240, 80});
    // The bar ends at x = 1260 and its middle is at y = 680. The centre is thus at (1210, 680),
    // and half of 60 less gives (1180, 650).
    expectRect(*rectOf(l, "InBar"), {1180, 650, 60, 60});
    EXPECT_FLOAT_EQ(l.frame.scale, 1.0f);
}

TEST(UiLayout, AnchorsFollowAnotherAspect) {
    LayoutScene s;
    // 4:3 at 1024 × 768 (Expand): scale 0.8, the canvas is 1280 × 960 units.
    const UiCanvasLayout l = s.layout({1024, 768});
    expectRect(*rectOf(l, "BottomLeft"), {10, 10, 200, 100});
    // The extra height moves only what hangs on the top or the middle: 960 - 60 - 50 = 850, while
    // the bottom-left widget stays at (10, 10).
    expectRect(*rectOf(l, "TopRight"), {1070, 850, 200, 100});
    expectRect(*rectOf(l, "Centre"), {490, 330, 300, 300});
    expectRect(*rectOf(l, "TopBar"), {20, 880, 1240, 80});
    // In pixels the top-right corner widget ends at the framebuffer's corner minus 10 units.
    const glm::vec4 px = l.frame.toPixels(*rectOf(l, "TopRight"));
    // The widget's right edge is at 1270 units and 1270 × 0.8 = 1016, which is 8 pixels from the
    // edge. Pixels still count up from the bottom here.
    EXPECT_NEAR(px.x + px.z, 1024.0f - 8.0f, 1e-3f);
    EXPECT_NEAR(px.y + px.w, 768.0f - 8.0f, 1e-3f);
}

TEST(UiLayout, UiScaleShrinksWidgetsAndKeepsCornersInside) {
    LayoutScene s;
    UiScaleSettings::of(s.ctx.runtime()).setUiScale(0.8f);
    const UiCanvasLayout l = s.layout({1280, 720});
    EXPECT_FLOAT_EQ(l.frame.scale, 0.8f);
    // A smaller scale makes the canvas larger in units, 1280 / 0.8 = 1600. Corner widgets follow
    // its edges, so they shrink but stay in their corners.
    EXPECT_NEAR(l.frame.size.x, 1600.0f, 1e-3f);
    const glm::vec4 px = l.frame.toPixels(*rectOf(l, "TopRight"));
    EXPECT_NEAR(px.z, 160.0f, 1e-3f);
    EXPECT_NEAR(px.x + px.z, 1280.0f - 8.0f, 1e-3f);
    // Out-of-range values are kept within bounds.
    UiScaleSettings::of(s.ctx.runtime()).setUiScale(10.0f);
    EXPECT_FLOAT_EQ(UiScaleSettings::of(s.ctx.runtime()).uiScale(), UiScaleSettings::kMaxScale);
    // NaN compares false with both bounds, so a plain clamp would let it through and spoil each
    // later layout. The value must still be the maximum set just before.
    UiScaleSettings::of(s.ctx.runtime()).setUiScale(std::nanf(""));
    EXPECT_FLOAT_EQ(UiScaleSettings::of(s.ctx.runtime()).uiScale(), UiScaleSettings::kMaxScale);
}

TEST(UiLayout, PointerPixelsMapToCanvasUnits) {
    RuntimeTestContext ctx;
    // Half the reference size gives a scale of 0.5, so one pixel is two canvas units. Pointer
    // positions start at the top left with y down, so y is flipped as well: pixel row 0 is canvas
    // y = 720.
    const CanvasFrame f = CanvasFrame::make({1280, 720}, {640, 360}, UiScaleSettings::of(ctx.runtime()));
    const glm::vec2 topLeft = f.toCanvas({0, 0});
    const glm::vec2 bottomRight = f.toCanvas({640, 360});
    EXPECT_FLOAT_EQ(topLeft.x, 0.0f);
    EXPECT_FLOAT_EQ(topLeft.y, 720.0f);
    EXPECT_FLOAT_EQ(bottomRight.x, 1280.0f);
    EXPECT_FLOAT_EQ(bottomRight.y, 0.0f);
}

TEST(UiLayout, CanvasesSortAndSkipInactiveParts) {
    RuntimeTestContext ctx;
    Object& back = addCanvas(ctx.scene(), "Back");
    Object& front = addCanvas(ctx.scene(), "Front");
    Object& hidden = addCanvas(ctx.scene(), "Hidden");
    back.getComponent<Canvas>()->sortingOrder = 1;
    front.getComponent<Canvas>()->sortingOrder = 5;
    hidden.setActive(false);
    Object& panel = addWidget(ctx.scene(), "Panel", &front, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    addWidget(ctx.scene(), "Child", &panel, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    Object& off = addWidget(ctx.scene(), "Off", &front, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    // Active itself but below an inactive parent, so it must be left out together with that
    // parent.
    addWidget(ctx.scene(), "UnderOff", &off, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    off.setActive(false);
    const auto layouts = UiLayout::build(ctx.scene(), {1280, 720}, UiScaleSettings::of(ctx.runtime()));
    // The hidden canvas gives no layout at all, and the others come in rising sortingOrder, 1
    // before 5.
    ASSERT_EQ(layouts.size(), 2u);
    EXPECT_EQ(layouts[0].canvas->object().name(), "Back");
    EXPECT_EQ(layouts[1].canvas->object().name(), "Front");
    const auto& nodes = layouts[1].nodes;
    // Nodes are stored depth first, a parent ahead of its children. Panel is at index 1 and its
    // child at index 2.
    ASSERT_EQ(nodes.size(), 3u);
    EXPECT_EQ(nodes[1].object->name(), "Panel");
    EXPECT_EQ(nodes[2].object->name(), "Child");
    EXPECT_EQ(nodes[2].parent, 1);
    // The end is exclusive: Panel's subtree is nodes 1 and 2, so it ends at 3.
    EXPECT_EQ(nodes[1].subtreeEnd, 3);
}
