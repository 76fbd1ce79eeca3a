/*
 * Checks how excavator sticks, gamepad levers and on-screen buttons turn into four named input
 * axes, and how the stored settings choose between them. Some tests call the pattern mapping as a
 * pure function; most build a small panel, write layout and pattern to the preference store, move
 * sticks by pointer events and run a frame before reading the axes. The last one loads a real
 * level and follows a stick push through to the turning body. The input axes are shared with keys
 * and scripts, so the tests also check when the controls must leave them alone.
 */
#include "machines/ExcavatorControls.h"

#include "LevelStage.h"

#include "flow/Preferences.h"
#include "platform/core/Object.h"
#include "platform/core/PreferenceStore.h"
#include "platform/core/Runtime.h"
#include "platform/render/InputRouter.h"
#include "platform/ui/TouchControls.h"
#include "platform/ui/Widgets.h"
#include "support/RuntimeTestContext.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

using rc::Object;
using rc::test::RuntimeTestContext;

namespace {

// Turns an index into the axis name for failure messages, using the same order as the values
// returned by leverAxes.
const char* axisName(int a) {
    return ExcavatorControls::kAxes[size_t(a)];
}

/// The excavator's controls as in its level: two button crosses, two sticks with
/// their direction labels, a pattern label; sticks of 200 × 200 at (200, 300) and
/// (1080, 300) of a 1280 × 720 canvas, no dead zone.
struct ExcavatorPanel {
    // The order of these members matters. The stick helper runs while they are being initialised
    // and uses both the scene and the Sticks object, so those two have to be declared before left
    // and right.
    RuntimeTestContext ctx;
    rc::Scene& scene = ctx.scene();
    Object& canvas = scene.createObject("Canvas");
    // Created inactive and activated at the end of the constructor, so the controls do not start
    // before their groups, sticks and labels are set.
    Object& root = scene.createInactiveObject("ExcavatorControls", &canvas);
    Object& swingBoom = scene.createObject("SlewBoomControls", &root);
    Object& armBucket = scene.createObject("ArmBucketControls", &root);
    Object& sticksObject = scene.createInactiveObject("Sticks", &root);
    rc::Joystick* left = stick("LeftStick", {200, 300});
    rc::Joystick* right = stick("RightStick", {1080, 300});
    std::array<rc::Text*, 4> leftLabels{}, rightLabels{};
    rc::Text* pattern = scene.createObject("Pattern", &sticksObject).addComponent<rc::Text>();
    ExcavatorControls* controls = root.addComponent<ExcavatorControls>();

    ExcavatorPanel() {
        canvas.addComponent<rc::Canvas>();
        // The button texts are also the source of the stick labels expected later: a direction
        // shows the text of the button with the same axis and sign. Right on execBody with value
        // 1, for example, reads SLEW >.
        button(swingBoom, "BoomUp", "execLBow", 1, "BOOM UP");
        button(swingBoom, "BoomDown", "execLBow", -1, "BOOM DN");
        button(swingBoom, "SlewLeft", "execBody", -1, "SLEW <");
        button(swingBoom, "SlewRight", "execBody", 1, "SLEW >");
        button(armBucket, "ArmOut", "execArm", 1, "ARM UP");
        button(armBucket, "ArmIn", "execArm", -1, "ARM DN");
        button(armBucket, "BucketDown", "execHand", -1, "BUCKET DN");
        button(armBucket, "BucketUp", "execHand", 1, "BUCKET UP");
        controls->buttonGroups = {swingBoom.handle(), armBucket.handle()};
        controls->sticks = sticksObject.handle();
        controls->leftStick = left->handleAs<rc::Joystick>();
        controls->rightStick = right->handleAs<rc::Joystick>();
        // This order fixes the label indices used by the tests: 0 is up, 1 down, 2 left and 3
        // right.
        const char* directions[4] = {"Up", "Down", "Left", "Right"};
        for (size_t d = 0; d < 4; ++d) {
            leftLabels[d] = scene.createObject(directions[d], &left->object()).addComponent<rc::Text>();
            rightLabels[d] = scene.createObject(directions[d], &right->object()).addComponent<rc::Text>();
            controls->leftLabels.push_back(leftLabels[d]->handleAs<rc::Text>());
            controls->rightLabels.push_back(rightLabels[d]->handleAs<rc::Text>());
        }
        controls->patternLabel = pattern->handleAs<rc::Text>();
        controls->patternNames = {"SIMPLE", "ISO", "SAE"};
        root.setActive(true);
    }

    rc::Joystick* stick(const char* name, glm::vec2 centre) {
        Object& o = scene.createObject(name, &sticksObject);
        auto* r = o.addComponent<rc::RectTransform>();
        // Anchoring to the canvas origin makes the anchored position the stick's position on the
        // canvas, so the tests can pass the same numbers to the pointer calls.
        r->anchorMin = r->anchorMax = {0.0f, 0.0f};
        r->anchoredPosition = centre;
        r->sizeDelta = {200.0f, 200.0f};
        auto* j = o.addComponent<rc::Joystick>();
        // Without a dead zone the deflection is proportional to the drag: 100 pixels are full
        // travel on a 200 wide stick, and 50 pixels give exactly 0.5.
        j->deadZone = 0.0f;
        return j;
    }
    void button(Object& group, const char* name, const char* axis, float value, const char* text) {
        Object& o = scene.createObject(name, &group);
        auto* b = o.addComponent<rc::AxisButton>();
        b->axis = axis;
        b->value = value;
        scene.createObject("Label", &o).addComponent<rc::Text>()->text = text;
    }
    // Writes the settings to the store rather than to the controls, as a settings screen would,
    // and then runs one frame so that the controls pick them up.
    void choose(int layout, LeverPattern p) {
        ctx.runtime().store().setInt(PrefKeys::kExcavatorControls, layout);
        ctx.runtime().store().setInt(PrefKeys::kLeverPattern, int(p));
        ctx.stepFrame();
    }
    float axis(const char* name) { return ctx.runtime().input().get(name); }
};

} // namespace

TEST(ExcavatorControls, LeverPatternsMapEachStickDirectionOntoOneAxis) {
    // These values index the array returned by leverAxes, so their order must match that of kAxes.
    enum { kBody, kLBow, kArm, kHand };
    struct Case {
        LeverPattern pattern;
        glm::vec2 left, right;
        int axis;
        float value;
    };
    using P = LeverPattern;
    const glm::vec2 none{0.0f}, rightward{1.0f, 0.0f}, leftward{-1.0f, 0.0f}, forward{0.0f, 1.0f},
        back{0.0f, -1.0f};
    for (const Case& c : {
             // simple: the button crosses as sticks, up raises
             Case{P::Simple, rightward, none, kBody, 1.0f},
             Case{P::Simple, leftward, none, kBody, -1.0f},
             Case{P::Simple, forward, none, kLBow, 1.0f},
             Case{P::Simple, none, rightward, kHand, 1.0f},
             Case{P::Simple, none, forward, kArm, 1.0f},
             Case{P::Simple, none, back, kArm, -1.0f},
             // ISO: left = swing and arm, right = bucket and boom; forward lowers the boom
             Case{P::Iso, rightward, none, kBody, 1.0f},
             Case{P::Iso, forward, none, kArm, 1.0f},
             Case{P::Iso, back, none, kArm, -1.0f},
             Case{P::Iso, none, leftward, kHand, -1.0f},
             Case{P::Iso, none, forward, kLBow, -1.0f},
             Case{P::Iso, none, back, kLBow, 1.0f},
             // SAE: left = swing and boom, right = bucket and arm
             Case{P::Sae, leftward, none, kBody, -1.0f},
             Case{P::Sae, forward, none, kLBow, -1.0f},
             Case{P::Sae, back, none, kLBow, 1.0f},
             Case{P::Sae, none, rightward, kHand, 1.0f},
             Case{P::Sae, none, forward, kArm, 1.0f},
             Case{P::Sae, none, back, kArm, -1.0f},
         }) {
        // A case pushes one stick in one direction, and all four axes are compared. For ISO with
        // the right stick forward, execLBow must be -1 and the other three 0, which also catches a
        // direction that leaks into a second joint.
        const auto axes = ExcavatorControls::leverAxes(c.pattern, c.left, c.right);
        for (int a = 0; a < 4; ++a)
            EXPECT_FLOAT_EQ(axes[size_t(a)], a == c.axis ? c.value : 0.0f)
                << "pattern " << int(c.pattern) << " left (" << c.left.x << ", " << c.left.y << ") right ("
                << c.right.x << ", " << c.right.y << "): " << axisName(a);
    }
}

TEST(ExcavatorControls, EachPatternWorksEveryJointOnce) {
    for (LeverPattern p : {LeverPattern::Simple, LeverPattern::Iso, LeverPattern::Sae}) {
        std::array<int, 4> uses{};
        // Counts how often a pattern uses an axis. A pattern that drove the arm twice and the hand
        // never would give 1, 1, 2, 0, leaving the bucket out of reach.
        for (const ExcavatorControls::Lever& l : ExcavatorControls::levers(p))
            ++uses[size_t(l.axis)];
        EXPECT_EQ(uses, (std::array<int, 4>{1, 1, 1, 1})) << int(p);
    }
}

TEST(ExcavatorControls, TheStoredLayoutShowsButtonsOrSticksAndTakesEffectAtOnce) {
    ExcavatorPanel p;
    p.ctx.stepFrame();
    EXPECT_TRUE(p.swingBoom.activeSelf()) << "buttons by default";
    EXPECT_FALSE(p.sticksObject.activeSelf());
    p.choose(ExcavatorControls::kSticks, LeverPattern::Iso); // chosen in the settings meanwhile
    EXPECT_FALSE(p.swingBoom.activeSelf());
    EXPECT_FALSE(p.armBucket.activeSelf());
    EXPECT_TRUE(p.sticksObject.activeSelf());
    // Both the store and the visible groups are checked without another frame, so the toggle has
    // to save and apply the layout itself.
    p.controls->ToggleLayout();
    EXPECT_EQ(p.ctx.runtime().store().getInt(PrefKeys::kExcavatorControls), ExcavatorControls::kButtons);
    EXPECT_TRUE(p.swingBoom.activeSelf());
    p.ctx.runtime().store().setInt(PrefKeys::kExcavatorControls, 7); // a damaged value
    p.ctx.stepFrame();
    EXPECT_TRUE(p.swingBoom.activeSelf()) << "anything else reads as the buttons";
}

TEST(ExcavatorControls, StickLabelsNameTheButtonsOfThePattern) {
    ExcavatorPanel p;
    p.choose(ExcavatorControls::kSticks, LeverPattern::Iso);
    // ISO maps left forward to execArm with +1, and the button with that axis and value is
    // labelled ARM UP.
    EXPECT_EQ(p.leftLabels[0]->text, "ARM UP");
    EXPECT_EQ(p.leftLabels[3]->text, "SLEW >");
    EXPECT_EQ(p.rightLabels[0]->text, "BOOM DN") << "forward lowers the boom";
    EXPECT_EQ(p.rightLabels[2]->text, "BUCKET DN");
    EXPECT_EQ(p.pattern->text, "ISO");
    p.choose(ExcavatorControls::kSticks, LeverPattern::Simple);
    EXPECT_EQ(p.leftLabels[0]->text, "BOOM UP");
    // The same labels must be rewritten when the pattern changes: in the simple pattern right back
    // is execArm with -1, hence ARM DN.
    EXPECT_EQ(p.rightLabels[1]->text, "ARM DN");
    EXPECT_EQ(p.pattern->text, "SIMPLE");
}

TEST(ExcavatorControls, SticksDriveTheAxesUntilReleasedAndLeaveThemToTheButtonsThen) {
    ExcavatorPanel p;
    p.choose(ExcavatorControls::kSticks, LeverPattern::Sae);
    // The sticks get different pointer ids, like two thumbs on the screen, so that they can be
    // held and released separately.
    p.left->pointerDown(1, {200, 300});
    p.left->pointerDrag(1, {200, 400}); // full forward: boom down in SAE
    p.right->pointerDown(2, {1080, 300});
    // 50 pixels left of the centre over 100 pixels of travel gives -0.5, which SAE sends to
    // execHand.
    p.right->pointerDrag(2, {1030, 300}); // half left: bucket in at half
    p.ctx.stepFrame();
    EXPECT_FLOAT_EQ(p.axis("execLBow"), -1.0f);
    EXPECT_FLOAT_EQ(p.axis("execHand"), -0.5f);
    EXPECT_FLOAT_EQ(p.axis("execArm"), 0.0f);
    p.left->pointerUp(1);
    p.right->pointerUp(2);
    // The frame after the release has to write 0 once; otherwise the joint would keep moving at
    // the last value.
    p.ctx.stepFrame();
    EXPECT_FLOAT_EQ(p.axis("execLBow"), 0.0f) << "released, back to 0";
    EXPECT_FLOAT_EQ(p.axis("execHand"), 0.0f);
    p.ctx.runtime().input().set("execLBow", 1.0f); // a key or a script sets it meanwhile
    // If centred sticks wrote 0 on every frame, they would wipe out the value just set and the
    // buttons could not work the joint.
    p.ctx.stepFrame();
    EXPECT_FLOAT_EQ(p.axis("execLBow"), 1.0f) << "centred sticks write nothing";
}

TEST(ExcavatorControls, TheGamepadLeversFollowThePatternInEitherLayout) {
    ExcavatorPanel p;
    p.choose(ExcavatorControls::kButtons, LeverPattern::Iso);
    rc::InputAxes& input = p.ctx.runtime().input();
    // The pad axes are set directly on the input, standing in for a connected gamepad. In ISO,
    // left forward is execArm +1, and right back turns -1 into execLBow +1.
    input.set(rc::InputRouter::kPadDpadY, 1.0f);   // left lever forward: arm out in ISO
    input.set(rc::InputRouter::kPadRightY, -1.0f); // right lever back: boom up in ISO
    p.ctx.stepFrame();
    EXPECT_FLOAT_EQ(p.axis("execArm"), 1.0f);
    EXPECT_FLOAT_EQ(p.axis("execLBow"), 1.0f);
    p.left->pointerDown(1, {200, 300});
    // A drag of 100 pixels to the right would be a full swing, execBody 1, if this stick counted.
    p.left->pointerDrag(1, {300, 300}); // a hidden stick in the buttons layout: ignored
    // With the pad back at rest, any value still found on the axes would have to come from the
    // hidden stick or be left over from the frame before.
    input.set(rc::InputRouter::kPadDpadY, 0.0f);
    input.set(rc::InputRouter::kPadRightY, 0.0f);
    p.ctx.stepFrame();
    EXPECT_FLOAT_EQ(p.axis("execArm"), 0.0f);
    EXPECT_FLOAT_EQ(p.axis("execBody"), 0.0f);
}

TEST(ExcavatorControls, HidingTheControlsLetsGoOfTheAxes) {
    ExcavatorPanel p;
    p.choose(ExcavatorControls::kSticks, LeverPattern::Simple);
    p.left->pointerDown(1, {200, 300});
    p.left->pointerDrag(1, {100, 300});
    p.ctx.stepFrame();
    EXPECT_FLOAT_EQ(p.axis("execBody"), -1.0f);
    // No frame runs between this and the check, so the axis must be cleared during deactivation
    // itself. Otherwise it would stay at -1 with no active control left to release it.
    p.root.setActive(false); // the level ends
    EXPECT_FLOAT_EQ(p.axis("execBody"), 0.0f);
}

TEST(ExcavatorControls, TheExcavatorLevelSwitchesToSticksThatSwingTheBody) {
    machinetest::LevelStage stage;
    rc::Status s = stage.load("pieces/machines/level7_excavator.json");
    // Stops here with the loader's message if the level did not load, because the lookups below
    // depend on its objects.
    ASSERT_TRUE(s) << s.error;
    stage.ctx.simulate(0.5);
    Object& swingBoom = stage.find("SlewBoomControls");
    Object& sticks = stage.find("Sticks");
    EXPECT_TRUE(swingBoom.activeInHierarchy()) << "the buttons by default";
    EXPECT_FALSE(sticks.activeInHierarchy());

    auto* toggle = stage.find("LayoutToggle").getComponent<rc::Button>();
    ASSERT_NE(toggle, nullptr);
    // Goes through the button's own click, so the wiring stored in the level is tested along with
    // the toggle.
    toggle->click(); // USE STICKS
    stage.ctx.stepFrame();
    EXPECT_FALSE(swingBoom.activeInHierarchy());
    ASSERT_TRUE(sticks.activeInHierarchy());
    EXPECT_EQ(stage.ctx.runtime().store().getInt(PrefKeys::kExcavatorControls), ExcavatorControls::kSticks);
    // Returns a placeholder when the object or its text is absent, so that the comparison fails
    // with a readable message instead of dereferencing null.
    auto labelOf = [&](const char* stickName, const char* direction) {
        Object* o = stage.find(stickName).find(direction);
        const rc::Text* t = o ? o->getComponent<rc::Text>() : nullptr;
        return t ? t->text : std::string("(none)");
    };
    EXPECT_EQ(labelOf("LeftStick", "Up"), "BOOM UP") << "the simple pattern";
    EXPECT_EQ(labelOf("RightStick", "Right"), "BUCKET UP");

    // The left stick pushed fully right swings the body right, as SLEW > does.
    auto* stick = stage.find("LeftStick").getComponent<rc::Joystick>();
    ASSERT_NE(stick, nullptr);
    Object& body = stage.find("Body");
    const float before = body.transform().localEulerAngles().y;
    const glm::vec4 rect = stick->object().getComponent<rc::RectTransform>()->canvasRect();
    // The level decides where the stick lies, so its centre is worked out from the rectangle, read
    // as x, y, width and height.
    const glm::vec2 centre{rect.x + rect.z * 0.5f, rect.y + rect.w * 0.5f};
    stick->pointerDown(1, centre);
    // A full width is twice the distance from centre to edge, so the push reaches full deflection
    // whatever size the stick has.
    stick->pointerDrag(1, centre + glm::vec2(rect.z, 0.0f));
    stage.ctx.simulate(0.5);
    // Wraps the difference into -180 to 180 so that passing 0 does not spoil it: from 350 to 10
    // degrees, -340 + 540 = 200, and 200 - 180 = 20. Adding 540 also keeps the argument positive,
    // as fmod keeps the sign of its first operand.
    float turned = std::fmod(body.transform().localEulerAngles().y - before + 540.0f, 360.0f) - 180.0f;
    EXPECT_GT(turned, 10.0f) << "0.5 s at 0.8 degrees a step, the way SLEW > turns it";
    stick->pointerUp(1);
    stage.ctx.stepFrame();
    EXPECT_FLOAT_EQ(stage.ctx.runtime().input().get("execBody"), 0.0f);
}
