/*
 * Feeds pointer, key and gamepad input to an InputRouter and checks what reaches buttons, sliders,
 * joysticks, custom pointer targets and input axes. Input sent to the router takes effect when the
 * frame runs, so a test sends it, steps a frame and then reads the result. A pointer stays with
 * the control it went down on until it is released or cancelled or the control goes inactive. Keys
 * and the gamepad write axes and also work on-screen controls whose KeyHint names the matching
 * binding. px() turns canvas positions into window pixels, whose y runs down.
 */
#include "RenderTestScene.h"

#include "platform/render/InputRouter.h"
#include "platform/render/KeyBindings.h"
#include "platform/render/KeyHint.h"
#include "platform/ui/PointerTarget.h"
#include "platform/ui/TouchControls.h"

#include <string>
#include <vector>

using namespace rc;
using namespace rc::test;

namespace {

/// Canvas point (1280 × 720 canvas on a 1280 × 720 viewport) as a window pixel (y down).
glm::vec2 px(float x, float y) {
    return {x, 720.0f - y};
}

/// A control that records the pointer events it gets.
class RecordingTarget : public Component, public PointerTarget {
  public:
    // Filled together with details by log(), so events[i] and details[i] describe the same call.
    std::vector<std::string> events;
    std::vector<PointerEvent> details;
    bool keyHeld = false;
    void onPointerDown(const PointerEvent& e) override { log("down", e); }
    void onPointerDrag(const PointerEvent& e) override { log("drag", e); }
    // The position decides the name: a release off the control is recorded as up-outside, which is
    // also how a press that was taken away shows up.
    void onPointerUp(const PointerEvent& e) override { log(e.inside ? "up" : "up-outside", e); }
    void onKeyHeld(bool held) override { keyHeld = held; }

  private:
    void log(const char* what, const PointerEvent& e) {
        events.push_back(what);
        details.push_back(e);
    }
};

struct RouterScene {
    RuntimeTestContext ctx;
    InputRouter router{ctx.runtime()};
    Object& canvas = addCanvas(ctx.scene());

    /// A 200 × 100 button centred at a canvas point, counting its clicks.
    Button& addButton(const std::string& name, glm::vec2 centre, int* clicks, Object* parent = nullptr) {
        // Both anchors are the parent's bottom-left corner, so centre is a plain canvas position
        // for a button on the canvas and an offset from that corner for one placed inside another
        // object.
        Object& o =
            addWidget(ctx.scene(), name, parent ? parent : &canvas, {0, 0}, {0, 0}, centre, {200, 100});
        o.addComponent<Image>();
        auto* b = o.addComponent<Button>();
        // The counter is held by pointer, so it must exist for as long as clicks can arrive; null
        // adds no listener.
        if (clicks) b->onClick.addListener([clicks](float) { ++*clicks; });
        return *b;
    }
    void frame() { ctx.stepFrame(); }
};

} // namespace

TEST(InputRouter, ButtonPressesOnDownAndClicksOnReleaseInside) {
    RouterScene s;
    int clicks = 0;
    Button& b = s.addButton("Play", {640, 360}, &clicks);
    s.router.pointerDown(0, px(640, 360));
    EXPECT_FALSE(b.pressed()) << "events wait for the frame's input phase";
    s.frame();
    EXPECT_TRUE(b.pressed());
    EXPECT_EQ(clicks, 0);
    // The button covers x 540 to 740 and y 310 to 410, so (650, 370) is still inside and the small
    // move does not cost the click.
    s.router.pointerUp(0, px(650, 370));
    s.frame();
    EXPECT_FALSE(b.pressed());
    EXPECT_EQ(clicks, 1);
}

TEST(InputRouter, DisabledButtonNeitherPressesNorClicks) {
    struct Case {
        const char* name;
        void (*disable)(Button&);
    };
    // Each way of switching off is applied before the press, so the pointer must find nothing to
    // take hold of.
    const Case cases[] = {
        {"not interactable", [](Button& b) { b.interactable = false; }},
        {"component disabled", [](Button& b) { b.setEnabled(false); }},
        {"object inactive", [](Button& b) { b.object().setActive(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RouterScene s;
        int clicks = 0;
        Button& b = s.addButton("Play", {640, 360}, &clicks);
        c.disable(b);
        s.router.pointerDown(0, px(640, 360));
        s.frame();
        EXPECT_FALSE(b.pressed());
        s.router.pointerUp(0, px(640, 360));
        s.frame();
        EXPECT_EQ(clicks, 0);
    }
}

TEST(InputRouter, PressFollowsThePointerAndReleaseOutsideDoesNotClick) {
    RouterScene s;
    int clicks = 0;
    Button& b = s.addButton("Play", {640, 360}, &clicks);
    s.router.pointerDown(0, px(640, 360));
    // Both events are handled in one frame, in order: x = 900 is past the right edge at 740, so
    // the button has already stopped showing as pressed when the frame ends.
    s.router.pointerMove(0, px(900, 360));
    s.frame();
    EXPECT_FALSE(b.pressed());
    // Coming back inside presses the button again, as the pointer still belongs to it.
    s.router.pointerMove(0, px(700, 380));
    s.frame();
    EXPECT_TRUE(b.pressed());
    s.router.pointerMove(0, px(640, 600));
    s.router.pointerUp(0, px(640, 600));
    s.frame();
    EXPECT_FALSE(b.pressed());
    EXPECT_EQ(clicks, 0);
}

TEST(InputRouter, TopmostElementTakesThePointer) {
    RouterScene s;
    int clicks = 0;
    s.addButton("Play", {640, 360}, &clicks);
    // A later sibling covering the button blocks it while it takes rays.
    Object& cover = addWidget(s.ctx.scene(), "Cover", &s.canvas, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    auto* image = cover.addComponent<Image>();
    s.router.tap(px(640, 360));
    s.frame();
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(s.router.hitTest(px(640, 360)).element, &cover);
    // The cover is hit but has no control, so the pointer stops there instead of passing to the
    // button beneath.
    EXPECT_EQ(s.router.hitTest(px(640, 360)).control, nullptr);
    image->raycastTarget = false;
    s.router.tap(px(640, 360));
    s.frame();
    EXPECT_EQ(clicks, 1);
    // A canvas sorted above wins over everything below it.
    image->raycastTarget = true;
    Object& top = addCanvas(s.ctx.scene(), "Top");
    top.getComponent<Canvas>()->sortingOrder = 10;
    int topClicks = 0;
    s.addButton("Ok", {640, 360}, &topClicks, &top);
    s.router.tap(px(640, 360));
    s.frame();
    EXPECT_EQ(topClicks, 1);
    EXPECT_EQ(clicks, 1);
}

TEST(InputRouter, ChildOfAButtonPassesThePointerToIt) {
    RouterScene s;
    int clicks = 0;
    Button& b = s.addButton("Play", {640, 360}, &clicks);
    Object& icon = addWidget(s.ctx.scene(), "Icon", &b.object(), {0, 0}, {0, 0}, {30, 50}, {40, 40});
    icon.addComponent<Image>();
    // The label is a later sibling over the whole button, yet the icon is the element found below,
    // so the text does not catch the pointer.
    Object& label = addWidget(s.ctx.scene(), "Label", &b.object(), {0, 0}, {1, 1}, {0, 0}, {0, 0});
    label.addComponent<Text>()->text = "Play";
    // The icon's centre is the button's corner (540, 310) plus (30, 50), which is (570, 360).
    EXPECT_EQ(s.router.hitTest(px(570, 360)).element, &icon);
    EXPECT_EQ(s.router.hitTest(px(570, 360)).control, &b);
    s.router.tap(px(570, 360));
    s.frame();
    EXPECT_EQ(clicks, 1);
}

TEST(InputRouter, SliderFollowsTheDrag) {
    RouterScene s;
    Object& o = addWidget(s.ctx.scene(), "Volume", &s.canvas, {0, 0}, {0, 0}, {640, 360}, {400, 40});
    auto* slider = o.addComponent<Slider>();
    std::vector<float> changes;
    slider->onValueChanged.addListener([&](float v) { changes.push_back(v); });
    // The slider spans x 440 to 840: 540 gives 100 / 400 = 0.25, 740 gives 0.75, and 1000 lies
    // past the end and is clamped to 1.
    s.router.pointerDown(0, px(540, 360));
    s.frame();
    EXPECT_NEAR(slider->value(), 0.25f, 1e-4f);
    s.router.pointerMove(0, px(740, 500)); // vertical drift does not matter
    s.frame();
    EXPECT_NEAR(slider->value(), 0.75f, 1e-4f);
    s.router.pointerMove(0, px(1000, 360));
    s.router.pointerUp(0, px(1000, 360));
    s.frame();
    EXPECT_FLOAT_EQ(slider->value(), 1.0f);
    // One change per new value: the release at the same place as the last move adds no fourth.
    ASSERT_EQ(changes.size(), 3u);
    EXPECT_FLOAT_EQ(changes.back(), 1.0f);
    slider->interactable = false;
    s.router.tap(px(440, 360));
    s.frame();
    EXPECT_FLOAT_EQ(slider->value(), 1.0f);
}

TEST(InputRouter, PointerTargetGetsDownDragAndUpInCanvasUnits) {
    RouterScene s;
    Object& o = addWidget(s.ctx.scene(), "Wheel", &s.canvas, {0, 0}, {0, 0}, {200, 200}, {200, 200});
    auto* t = o.addComponent<RecordingTarget>();
    s.router.setViewportSize({640, 360}); // half size: pixels are half a canvas unit
    // Window y runs down, so 360 - 100 is 100 pixels above the bottom edge; at two canvas units
    // per pixel this is canvas point (200, 200).
    s.router.pointerDown(3, {100, 360 - 100});
    s.router.pointerMove(3, {110, 360 - 100});
    s.router.pointerMove(3, {300, 360 - 100}); // far outside, still delivered
    s.router.pointerUp(3, {300, 360 - 100});
    s.frame();
    ASSERT_EQ(t->events, (std::vector<std::string>{"down", "drag", "drag", "up-outside"}));
    EXPECT_EQ(t->details[0].pointerId, 3);
    EXPECT_FLOAT_EQ(t->details[0].position.x, 200.0f);
    EXPECT_FLOAT_EQ(t->details[0].position.y, 200.0f);
    EXPECT_FLOAT_EQ(t->details[0].rect.x, 100.0f);
    EXPECT_FLOAT_EQ(t->details[0].rect.z, 200.0f);
    EXPECT_TRUE(t->details[0].inside);
    EXPECT_FLOAT_EQ(t->details[1].delta.x, 20.0f);
    // 300 pixels is canvas x 600, beyond the control's right edge at 300, so the event arrives
    // with inside false.
    EXPECT_FALSE(t->details[2].inside);
}

TEST(InputRouter, ControlGoingInactiveLetsGoWithoutAClick) {
    RouterScene s;
    int clicks = 0;
    Button& b = s.addButton("Play", {640, 360}, &clicks);
    Object& o = addWidget(s.ctx.scene(), "Stick", &s.canvas, {0, 0}, {0, 0}, {200, 200}, {200, 200});
    auto* t = o.addComponent<RecordingTarget>();
    s.router.pointerDown(0, px(640, 360));
    s.router.pointerDown(1, px(200, 200));
    s.frame();
    EXPECT_TRUE(b.pressed());
    // Both controls go while their pointers are down. The next frame must let go of them, and the
    // target hears of it as a release outside, so it is not left believing it is held.
    b.object().setActive(false);
    o.setActive(false);
    s.frame();
    EXPECT_FALSE(b.pressed());
    EXPECT_EQ(t->events, (std::vector<std::string>{"down", "up-outside"}));
    // The button is back before the finger lifts, yet the press was already dropped, so this
    // release has nothing to click.
    b.object().setActive(true);
    s.router.pointerUp(0, px(640, 360));
    s.frame();
    EXPECT_EQ(clicks, 0);
}

TEST(InputRouter, CancelReleasesPointersWithoutClicks) {
    RouterScene s;
    int clicks = 0;
    Button& b = s.addButton("Play", {640, 360}, &clicks);
    s.router.pointerDown(0, px(640, 360));
    s.frame();
    // The release that follows belongs to no press any more, even though it is over the button.
    s.router.cancelPointers();
    s.router.pointerUp(0, px(640, 360));
    s.frame();
    EXPECT_FALSE(b.pressed());
    EXPECT_EQ(clicks, 0);
}

// --- keyboard and gamepad

TEST(InputRouter, KeyWDrivesVerticalAndShowsTheGasControlPressed) {
    RouterScene s;
    Object& gas = addWidget(s.ctx.scene(), "GasButton", &s.canvas, {1, 0}, {1, 0}, {-100, 100}, {120, 120});
    gas.addComponent<Image>();
    auto* target = gas.addComponent<RecordingTarget>();
    // The hint ties the control to a key binding by name. A PointerTarget is told through
    // onKeyHeld, while a Button such as the brake shows itself pressed.
    gas.addComponent<KeyHint>()->keyBinding = "Gas";
    Object& brakeButton =
        addWidget(s.ctx.scene(), "Brake", &s.canvas, {0, 0}, {0, 0}, {100, 100}, {120, 120});
    auto* brake = brakeButton.addComponent<Button>();
    brakeButton.addComponent<KeyHint>()->keyBinding = "Brake";
    InputAxes& axes = s.ctx.runtime().input();

    s.router.keyDown(Key::W);
    s.frame();
    EXPECT_FLOAT_EQ(axes.get("Vertical"), 1.0f);
    EXPECT_TRUE(gas.getComponent<KeyHint>()->held());
    EXPECT_TRUE(target->keyHeld);
    EXPECT_FALSE(brake->pressed());

    s.router.keyDown(Key::Down); // brake too: they cancel out
    s.frame();
    EXPECT_FLOAT_EQ(axes.get("Vertical"), 0.0f);
    EXPECT_TRUE(brake->pressed());

    s.router.keyUp(Key::W);
    s.frame();
    EXPECT_FLOAT_EQ(axes.get("Vertical"), -1.0f);
    EXPECT_FALSE(target->keyHeld);

    s.router.keyUp(Key::Down);
    // The frame after the last release writes the axis back to 0. Later frames with no key down do
    // not write it, which is why 0.4 survives below.
    s.frame();
    EXPECT_FLOAT_EQ(axes.get("Vertical"), 0.0f);
    EXPECT_FALSE(brake->pressed());

    // Idle keys leave the axis to others (touch controls, scripts).
    axes.set("Vertical", 0.4f);
    s.frame();
    EXPECT_FLOAT_EQ(axes.get("Vertical"), 0.4f);
}

TEST(InputRouter, EveryDrivingAndExcavatorKeyDrivesItsAxis) {
    struct Case {
        Key key;
        const char* axis;
        float value;
    };
    const Case cases[] = {
        {Key::W, "Vertical", 1},      {Key::Up, "Vertical", 1},      {Key::S, "Vertical", -1},
        {Key::Down, "Vertical", -1},  {Key::A, "Horizontal", -1},    {Key::Left, "Horizontal", -1},
        {Key::D, "Horizontal", 1},    {Key::Right, "Horizontal", 1}, {Key::Space, "Handbrake", 1},
        {Key::LeftShift, "Boost", 1}, {Key::RightShift, "Boost", 1}, {Key::Q, "execBody", -1},
        {Key::E, "execBody", 1},      {Key::R, "execLBow", 1},       {Key::F, "execLBow", -1},
        {Key::T, "execArm", 1},       {Key::G, "execArm", -1},       {Key::Y, "execHand", 1},
        {Key::H, "execHand", -1},
    };
    // One scene serves all cases, so each key is released and a frame run before the next;
    // otherwise keys sharing an axis, such as W and S, would act together.
    RouterScene s;
    for (const Case& c : cases) {
        s.router.keyDown(c.key);
        s.frame();
        EXPECT_FLOAT_EQ(s.ctx.runtime().input().get(c.axis), c.value) << KeyBindings::keyName(c.key);
        s.router.keyUp(c.key);
        s.frame();
        EXPECT_FLOAT_EQ(s.ctx.runtime().input().get(c.axis), 0.0f) << KeyBindings::keyName(c.key);
    }
}

TEST(InputRouter, HintedButtonIsPressedWhileItsKeyIsHeldAndClicksOnRelease) {
    RouterScene s;
    int clicks = 0;
    Button& drill = s.addButton("DrillButton", {640, 100}, &clicks);
    drill.object().addComponent<KeyHint>()->keyBinding = "Work";
    s.router.keyDown(Key::Enter);
    s.frame();
    EXPECT_TRUE(drill.pressed());
    EXPECT_EQ(clicks, 0);
    // Holding the key for another frame must not click; the click belongs to the release.
    s.frame();
    EXPECT_EQ(clicks, 0);
    s.router.keyUp(Key::Enter);
    s.frame();
    EXPECT_FALSE(drill.pressed());
    EXPECT_EQ(clicks, 1);
    // A press and release between two frames still works the control.
    s.router.keyDown(Key::Enter);
    // The first frame shows the press and the next one the release, so the click comes a frame
    // later than the key events.
    s.router.keyUp(Key::Enter);
    s.frame();
    EXPECT_TRUE(drill.pressed());
    s.frame();
    EXPECT_EQ(clicks, 2);
    // A key held while the control is hidden does not click it.
    s.router.keyDown(Key::Enter);
    s.frame();
    drill.object().setActive(false);
    s.router.keyUp(Key::Enter);
    s.frame();
    EXPECT_EQ(clicks, 2);
}

TEST(InputRouter, EscapeClicksTheTopmostPauseOrBackButton) {
    RouterScene s;
    int pause = 0, close = 0, back = 0;
    s.addButton("PauseButton", {1200, 680}, &pause);
    Object& panelCanvas = addCanvas(s.ctx.scene(), "PausePanel");
    panelCanvas.getComponent<Canvas>()->sortingOrder = 5;
    Button& closeButton = s.addButton("CloseButton", {640, 200}, &close, &panelCanvas);
    // On the same top canvas but under another name: if Escape took this one, close would stay at
    // 0.
    s.addButton("SomethingElse", {640, 400}, nullptr, &panelCanvas);

    s.router.keyDown(Key::Escape);
    // Escape clicks on the way down, unlike a hinted button, which clicks on release.
    s.frame();
    EXPECT_EQ(close, 1);
    EXPECT_EQ(pause, 0);
    s.router.keyUp(Key::Escape);
    s.frame();
    EXPECT_EQ(close, 1) << "one click per press";

    // A button that is not interactable is passed over, so the search reaches the pause button on
    // the canvas below.
    closeButton.interactable = false;
    s.router.keyDown(Key::Escape);
    s.router.keyUp(Key::Escape);
    s.frame();
    EXPECT_EQ(pause, 1);

    // With the panel hidden, the canvas with order 3 is on top, so P picks its back button and not
    // the pause button.
    panelCanvas.setActive(false);
    Object& sub = addCanvas(s.ctx.scene(), "Levels");
    sub.getComponent<Canvas>()->sortingOrder = 3;
    s.addButton("BackButton", {100, 680}, &back, &sub);
    s.router.keyDown(Key::P);
    s.frame();
    EXPECT_EQ(back, 1);
    EXPECT_EQ(pause, 1);
}

TEST(InputRouter, GamepadDrivesAxesAndPressesControls) {
    RouterScene s;
    Object& gas = addWidget(s.ctx.scene(), "GasButton", &s.canvas, {1, 0}, {1, 0}, {-100, 100}, {120, 120});
    auto* hint = gas.addComponent<KeyHint>();
    hint->keyBinding = "Gas";
    int pause = 0;
    s.addButton("PauseButton", {1200, 680}, &pause);
    InputAxes& axes = s.ctx.runtime().input();

    GamepadState pad;
    pad.connected = true;
    pad.axes[size_t(GamepadAxis::LeftX)] = 0.6f; // past the dead zone: (0.6 - 0.2) / 0.8
    pad.axes[size_t(GamepadAxis::RightTrigger)] = 1.0f;
    s.router.setGamepad(pad);
    s.frame();
    EXPECT_NEAR(axes.get("Horizontal"), 0.5f, 1e-5f);
    EXPECT_FLOAT_EQ(axes.get("Vertical"), 1.0f);
    EXPECT_TRUE(hint->held());

    pad.axes[size_t(GamepadAxis::LeftX)] = 0.1f; // inside the dead zone
    pad.axes[size_t(GamepadAxis::RightTrigger)] = 0.0f;
    pad.buttons[size_t(GamepadButton::Start)] = true;
    s.router.setGamepad(pad);
    s.frame();
    // Start is still down in this second frame, so a held button is shown not to click again.
    s.frame();
    EXPECT_FLOAT_EQ(axes.get("Horizontal"), 0.0f);
    EXPECT_FLOAT_EQ(axes.get("Vertical"), 0.0f);
    EXPECT_FALSE(hint->held());
    EXPECT_EQ(pause, 1) << "Start clicks once per press";

    // The Start flag stays set throughout: disconnecting counts as letting go, so reconnecting
    // with it down is a new press and clicks again.
    pad.connected = false;
    s.router.setGamepad(pad);
    s.frame();
    pad.connected = true;
    s.router.setGamepad(pad);
    s.frame();
    EXPECT_EQ(pause, 2);
}

TEST(InputRouter, TwoFingersWorkTwoJoysticksAtOnce) {
    RouterScene s;
    auto stick = [&](const char* name, glm::vec2 centre) {
        Object& o = addWidget(s.ctx.scene(), name, &s.canvas, {0, 0}, {0, 0}, centre, {200, 200});
        o.addComponent<Image>();
        auto* j = o.addComponent<Joystick>();
        // With no dead zone the value is the offset over the radius: 50 / 100 = 0.5 for the left
        // stick.
        j->deadZone = 0.0f;
        return j;
    };
    Joystick* left = stick("LeftStick", {200, 300});
    Joystick* right = stick("RightStick", {1080, 300});
    s.router.pointerDown(1, px(200, 300));
    s.router.pointerDown(2, px(1080, 300));
    s.router.pointerMove(1, px(200, 350));  // finger 1 halfway up
    s.router.pointerMove(2, px(1380, 300)); // finger 2 past the rim to the right
    s.frame();
    EXPECT_NEAR(left->horizontal(), 0.0f, 1e-5f);
    EXPECT_NEAR(left->vertical(), 0.5f, 1e-5f);
    EXPECT_NEAR(right->horizontal(), 1.0f, 1e-5f) << "clamped at its radius";
    EXPECT_NEAR(right->vertical(), 0.0f, 1e-5f);
    // x = 250 is over the left stick and 830 to the left of the right stick's centre, so the right
    // one reads -1 and the left one is unmoved.
    s.router.pointerMove(2, px(250, 300)); // a finger dragged over the other stick still works its own
    s.frame();
    EXPECT_NEAR(left->vertical(), 0.5f, 1e-5f);
    EXPECT_NEAR(right->horizontal(), -1.0f, 1e-5f);
    s.router.pointerUp(1, px(200, 350));
    s.frame();
    EXPECT_EQ(left->vertical(), 0.0f) << "let go, back to the centre";
    EXPECT_TRUE(right->held());
    s.router.pointerUp(2, px(250, 300));
    s.frame();
    EXPECT_EQ(right->horizontal(), 0.0f);
}

TEST(InputRouter, GamepadDpadAndRightStickAreKeptAsLevers) {
    RouterScene s;
    GamepadState pad;
    pad.connected = true;
    pad.buttons[size_t(GamepadButton::DpadLeft)] = true;
    pad.buttons[size_t(GamepadButton::DpadUp)] = true;
    pad.axes[size_t(GamepadAxis::RightY)] = -0.6f; // pulled back past the dead zone: (0.6 - 0.2) / 0.8
    s.router.setGamepad(pad);
    s.frame();
    InputAxes& axes = s.ctx.runtime().input();
    // Left is -1 and up is +1; the stick keeps its sign through the dead zone, so -0.6 gives -0.5.
    EXPECT_FLOAT_EQ(axes.get(InputRouter::kPadDpadX), -1.0f);
    EXPECT_FLOAT_EQ(axes.get(InputRouter::kPadDpadY), 1.0f);
    EXPECT_FLOAT_EQ(axes.get(InputRouter::kPadRightX), 0.0f);
    EXPECT_NEAR(axes.get(InputRouter::kPadRightY), -0.5f, 1e-5f);
    EXPECT_FLOAT_EQ(axes.get("execBody"), 0.0f) << "the levers reach the joints only through a lever pattern";
}

TEST(InputRouter, ReleasingAllKeysLetsGoOfAxesAndControls) {
    RouterScene s;
    Object& gas = addWidget(s.ctx.scene(), "GasButton", &s.canvas, {1, 0}, {1, 0}, {-100, 100}, {120, 120});
    auto* hint = gas.addComponent<KeyHint>();
    hint->keyBinding = "Gas";
    s.router.keyDown(Key::W);
    s.router.keyDown(Key::Q);
    s.frame();
    EXPECT_TRUE(s.router.keyHeld(Key::W));
    // Does the work of a key-up for both held keys at once: the next frame returns their axes to 0
    // and lets go of the hinted control.
    s.router.releaseKeys();
    s.frame();
    EXPECT_FALSE(s.router.keyHeld(Key::W));
    EXPECT_FLOAT_EQ(s.ctx.runtime().input().get("Vertical"), 0.0f);
    EXPECT_FLOAT_EQ(s.ctx.runtime().input().get("execBody"), 0.0f);
    EXPECT_FALSE(hint->held());
}
