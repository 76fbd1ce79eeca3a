// Script: repeat blocks unrolled at parse time, and awaits that wait on what a
// player can see — an object shown or hidden, a text, a position — found by
// root path, bare name or a path from a name.
#include "app/Script.h"

#include "platform/core/Object.h"
#include "platform/core/Runtime.h"
#include "platform/render/InputRouter.h"
#include "platform/ui/Widgets.h"

#include "support/DocTable.h"
#include "support/RuntimeTestContext.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

using rc::app::Script;

namespace {

/// The words that the `log` commands of a parsed script would print, in order.
std::vector<std::string> logged(const Script& s) {
    std::vector<std::string> out;
    // Only log commands are looked at, and only their first argument, so the texts given to this
    // helper log single words.
    for (const auto& c : s.commands())
        if (c.verb == "log") out.push_back(c.args[0]);
    return out;
}

/// A script text and the start of the message it is refused with.
struct Refusal {
    const char* text;
    const char* error;
};
// The array is taken by reference so that its length is deduced and the loop needs no count. A
// text that is accepted by mistake ends the helper at the ASSERT, and the cases after it are not
// tried.
template <size_t N> void expectRefused(const Refusal (&cases)[N]) {
    for (const Refusal& c : cases) {
        Script s;
        rc::Status st = Script::parse(c.text, s);
        ASSERT_FALSE(st) << c.text;
        EXPECT_NE(st.error.find(c.error), std::string::npos) << c.text << " gave: " << st.error;
    }
}

// Runs a script against a test runtime one frame at a time. The usual order is to create the
// objects, load() the text, then play(), with the log and the script's own state checked at the
// end.
struct ScriptRun : ::testing::Test {
    rc::test::RuntimeTestContext ctx;
    Script script;

    // A failed parse leaves only this helper, not the test that called it, so the test goes on and
    // fails again further down.
    void load(const std::string& text) {
        rc::Status s = Script::parse(text, script);
        ASSERT_TRUE(s) << s.error;
        // Script times count from the moment of loading. A test that loads several scripts in a
        // row needs this, because the clock of the shared context keeps running.
        script.startAt(ctx.time().unscaledTime);
    }
    /// Frames until the script has finished (at most `seconds`): `before` and `after` run around its
    /// update in every frame.
    template <class B, class A = void (*)()>
    void play(
        double seconds, B before, A after = [] {}) {
        // One frame runs as: before, script update, after, then the step that moves the clock. So
        // the script sees a change made by `before` in the same frame, and `after` sees what the
        // script did about it. The default type for `after` is a plain function pointer, which the
        // empty lambda converts to.
        const double end = ctx.time().unscaledTime + seconds;
        // The loop can also end because the time is up, so a test that needs the script to be done
        // has to check finished() itself.
        while (!script.finished() && ctx.time().unscaledTime < end) {
            before();
            script.update(ctx.runtime());
            after();
            ctx.stepFrame();
        }
    }
    // Counts errors and anything more severe. An await that runs out of time adds one, so 0 means
    // that each wait was met.
    int errors() { return ctx.log().countAtLeast(rc::LogLevel::Error); }
};

} // namespace

TEST(ScriptParse, RepeatBlocksUnrollInOrderAndNest) {
    struct Case {
        const char* text;
        std::vector<std::string> logs;
    };
    // In the nested case the inner block gives b twice for each outer pass, so the list is x, then
    // a b b, then a b b, then y: 1 + 2 * 3 + 1 = 8 words. A count of 0 is allowed and drops the
    // block, and an empty block is allowed too.
    const Case cases[] = {
        {"repeat 3\nafter 1 log a\nend\n", {"a", "a", "a"}},
        {"after 0 log x\nrepeat 2\n  after 0 log a\n  repeat 2 # inner\n    after 0 log b\n  end\nend\nafter "
         "0 log y",
         {"x", "a", "b", "b", "a", "b", "b", "y"}},
        {"repeat 0\nafter 0 log a\nend\nafter 0 log b", {"b"}},
        {"repeat 1\nend\nafter 0 log b", {"b"}},
    };
    for (const Case& c : cases) {
        Script s;
        rc::Status st = Script::parse(c.text, s);
        ASSERT_TRUE(st) << c.text << ": " << st.error;
        EXPECT_EQ(logged(s), c.logs) << c.text;
    }
    // The unrolled commands keep the line of their source, for error messages.
    Script s;
    ASSERT_TRUE(Script::parse("repeat 2\nafter 0 log a\nend", s));
    ASSERT_EQ(s.commands().size(), 2u);
    EXPECT_EQ(s.commands()[1].line, 2);
}

TEST(ScriptParse, BadBlocksAndConditionsNameTheirLine) {
    const Refusal cases[] = {
        {"end", "line 1: end without repeat"},
        {"after 0 log a\nrepeat 2\nafter 0 log a", "line 2: repeat without end"},
        {"repeat\nend", "line 1: repeat <times"},
        {"repeat two\nend", "line 1: repeat <times"},
        {"repeat -1\nend", "line 1: repeat <times"},
        {"repeat 1001\nend", "line 1: repeat <times"},
        {"repeat 2\nend now", "line 2: end takes nothing"},
        {"repeat 1000\nrepeat 1000\nafter 0 log a\nend\nend", "line 5: the repeats make more than"},
        {"await 5 Loader z >", "line 1: await <timeout> <object path>"},
        {"await 5 Loader w > 3", "line 1: await <timeout> <object path>"},
        {"await 5 Loader z = 3", "line 1: await <timeout> <object path>"},
        {"await 5 Loader z > far", "line 1: position \"far\" is not a number"},
        {"await 5 Loader text", "line 1: await <timeout> <object path>"},
        {"await 5 Loader inactive now", "line 1: await <timeout> <object path>"},
        {"await 5 Loader Hand", "line 1: await <timeout> <object path>"},
    };
    expectRefused(cases);
}

TEST_F(ScriptRun, PositionAwaitEndsInTheFirstFrameThePositionIsPast) {
    struct Case {
        const char* condition;
        float step; ///< metres a frame along the axis
        int axis;
        float reached; ///< the position when the await ends
    };
    // The comparison is strict, so landing exactly on the limit is not enough. With steps of 0.25
    // along z, the eighth frame reaches 2.0 and the wait goes on; the ninth reaches 2.25 and ends
    // it. The steps are powers of two, so the sums are exact.
    const Case cases[] = {
        {"z > 2", 0.25f, 2, 2.25f}, {"x < -1", -0.5f, 0, -1.5f}, {"y > 0.5", 0.5f, 1, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.condition);
        rc::Object& mover = ctx.scene().createObject("Mover");
        // The fixture's script is shared by the cases, so the finished one is replaced before the
        // next text is loaded.
        script = Script();
        load(std::string("await 10 Mover ") + c.condition + "\n");
        float reachedAt = 0.0f;
        play(5.0, [&] {
            glm::vec3 p = mover.transform().position();
            p[c.axis] += c.step;
            mover.transform().setPosition(p);
            // Written before the script's update, so once the script finishes this still holds the
            // position of the frame that ended the wait.
            reachedAt = p[c.axis];
        });
        EXPECT_TRUE(script.finished());
        EXPECT_FLOAT_EQ(reachedAt, c.reached);
        ctx.scene().destroy(mover);
        // A destroyed object is gone only when the frame has run. Without this step the next case
        // could find the old Mover by name.
        ctx.stepFrame();
    }
    EXPECT_EQ(errors(), 0);
}

TEST_F(ScriptRun, TextAndInactiveAwaitsWaitForWhatIsShown) {
    rc::Object& bar = ctx.scene().createObject("Bar");
    rc::Object& percent = ctx.scene().createObject("Percent", &bar);
    auto* text = percent.addComponent<rc::Text>();
    text->setText("25 %");
    bar.setActive(false); // the right text, but not shown yet
    rc::Object& controls = ctx.scene().createObject("Controls");
    // A text condition takes in the blank and the percent sign up to the end of the line. The log
    // after each await has a delay of 0, so it runs in the frame in which the wait ends and marks
    // that frame.
    load(
        "await 5 Bar/Percent text 25 %\nafter 0 log shown\nawait 5 Bar/Percent text 50 %\nafter 0 log fifty\n"
        "await 5 Controls inactive\nafter 0 log hidden\n");
    int frame = 0;
    int shownAt = -1, fiftyAt = -1, hiddenAt = -1;
    play(
        5.0,
        [&] {
            // Counted before the update, so a change made here and the log line it leads to carry
            // the same frame number.
            ++frame;
            if (frame == 10) bar.setActive(true);
            if (frame == 20) text->setText("50 %");
            if (frame == 30) controls.setActive(false);
        },
        [&] {
            // A logged line stays in the log, so the check for a negative value keeps the first
            // frame and ignores the later ones.
            if (shownAt < 0 && ctx.logged("script: shown")) shownAt = frame;
            if (fiftyAt < 0 && ctx.logged("script: fifty")) fiftyAt = frame;
            if (hiddenAt < 0 && ctx.logged("script: hidden")) hiddenAt = frame;
        });
    EXPECT_TRUE(script.finished());
    // The label held the right text from the first frame, but its parent was inactive until frame
    // 10.
    EXPECT_EQ(shownAt, 10) << "only a shown text counts";
    EXPECT_EQ(fiftyAt, 20);
    EXPECT_EQ(hiddenAt, 30);
    EXPECT_EQ(errors(), 0);
}

TEST_F(ScriptRun, APathFromANameFindsTheChildInTheActiveMatch) {
    // Two machines with a hand; the stone sits in the second one's.
    rc::Object& first = ctx.scene().createObject("Machine1");
    // The inner call makes the Arm and returns it as the parent of the Hand, which gives
    // Machine1/Arm/Hand.
    ctx.scene().createObject("Hand", &ctx.scene().createObject("Arm", &first));
    rc::Object& second = ctx.scene().createObject("Machine2");
    rc::Object& hand = ctx.scene().createObject("Hand", &ctx.scene().createObject("Arm", &second));
    rc::Object& ground = ctx.scene().createObject("Ground");
    rc::Object& stone = ctx.scene().createObject("Stone", &ground);
    // Both hands exist, but the stone still lies under Ground, so a name that matches is not
    // enough without the child below it.
    EXPECT_EQ(rc::app::findPath(ctx.runtime(), "Hand/Stone"), nullptr);
    // With both machines active, the match in the one made first is returned.
    EXPECT_EQ(rc::app::findPath(ctx.runtime(), "Arm/Hand"), first.find("Arm/Hand"));
    stone.setParent(&hand);
    // The first machine has a Hand without a Stone, so the search must go on to the next Hand
    // instead of giving up at the first.
    EXPECT_EQ(rc::app::findPath(ctx.runtime(), "Hand/Stone"), &stone);
    EXPECT_EQ(rc::app::findPath(ctx.runtime(), "Machine2/Arm/Hand/Stone"), &stone) << "root paths as before";
    first.setActive(false);
    EXPECT_EQ(rc::app::findPath(ctx.runtime(), "Arm/Hand"), &hand) << "an active match comes first";

    // The stone stays active throughout. The wait ends because the path no longer leads to an
    // object once the stone is back under Ground, so "inactive" also covers an object that is not
    // found.
    load("await 5 Hand/Stone inactive\nafter 0 log dropped\n");
    int frame = 0;
    play(2.0, [&] {
        if (++frame == 6) stone.setParent(&ground);
    });
    EXPECT_TRUE(script.finished());
    // The count stops at 6 because the script finishes in the same frame in which the stone is
    // moved.
    EXPECT_EQ(frame, 6);
    EXPECT_TRUE(ctx.logged("script: dropped"));
}

TEST_F(ScriptRun, AnAwaitThatTimesOutSaysWhatItWaitedForAndTheScriptGoesOn) {
    ctx.scene().createObject("Loader");
    // The Loader stays at the origin, so the condition cannot come true and the wait uses up its
    // whole second. The 3 seconds given to play() leave room for the command after it.
    load("await 1 Loader z > 32.5\nafter 0 log on\n");
    play(3.0, [] {});
    EXPECT_TRUE(script.finished());
    EXPECT_TRUE(ctx.logged("script line 1: \"Loader\" not at z > 32.5 after 1.000000 s"));
    EXPECT_TRUE(ctx.logged("script: on"));
    // The timeout is logged as an error, but it does not stop the script.
    EXPECT_EQ(errors(), 1);
}

TEST_F(ScriptRun, RepeatedCommandsKeepTheirSpacing) {
    load("repeat 3\nafter 0.5 log tick\nend\n");
    std::vector<double> at;
    play(
        5.0, [] {},
        [&] {
            // The list length doubles as the number of ticks already seen, so a time is added only
            // in a frame where the count has grown.
            if (size_t(ctx.log().count("script: tick")) > at.size()) at.push_back(ctx.time().unscaledTime);
        });
    ASSERT_EQ(at.size(), 3u);
    // A command runs in the first frame at or after it is due, so a gap may be off by up to one
    // frame of 1/60 s. The tiny extra term allows for rounding.
    EXPECT_NEAR(at[1] - at[0], 0.5, 1.0 / 60.0 + 1e-9);
    EXPECT_NEAR(at[2] - at[1], 0.5, 1.0 / 60.0 + 1e-9);
}

TEST(ScriptParse, BadValuesAndTimesAreRefusedWithTheirLineAndReason) {
    // The rows separate a text that is not a number, a number that is not finite, and a finite one
    // outside its limits: "1e308" reads correctly and fails only on the range. For `at` and
    // `frame`, the reason names both the offending line and the earlier one it conflicts with.
    const Refusal cases[] = {
        {"after 1e308 quit", "line 1: seconds 1e308 is out of range (0 to 86400)"},
        {"after inf quit", "line 1: seconds \"inf\" is not finite"},
        {"at nan quit", "line 1: seconds \"nan\" is not finite"},
        {"after 2s quit", "line 1: seconds \"2s\" is not a number"},
        {"after -1 quit", "line 1: seconds -1 is out of range"},
        {"after 0 hold Gas 1e308", "line 1: hold seconds 1e308 is out of range"},
        {"after 0 hold Gas long", "line 1: hold seconds \"long\" is not a number"},
        {"after 0 axis steer full", "line 1: axis value \"full\" is not a number"},
        {"after 0 axis steer 2", "line 1: axis value 2 is out of range (-1 to 1)"},
        {"after 0 steer Truck 1 2 Left", "line 1: steer off | steer <object> <x> <z>"},
        {"after 0 steer Truck east 2 Left Right", "line 1: steer x \"east\" is not a number"},
        {"after 0 steer-keys Truck 1 2 A", "line 1: steer-keys takes 5 argument(s), not 4"},
        {"after 0 steer-keys Truck 1 2 A Wheel", "line 1: unknown key \"Wheel\""},
        {"after 0 accel 0 x 0", "line 1: acceleration (g) \"x\" is not a number"},
        {"after 0 frame-time 0", "line 1: frame time must be above 0"},
        {"after 0 pointer down 1.5 10 10", "line 1: pointer id 1.5 is not a whole number"},
        {"after 0 pointer press 0 10 10", "line 1: pointer down|move|up"},
        {"after 0 key down Meta", "line 1: unknown key \"Meta\""},
        {"after 0 gamepad on 0101 0 0 0 0 0 0", "line 1: gamepad off | gamepad on <15 digits"},
        {"after 0 gamepad on 000000000000000 0 0 0 0 0 2", "line 1: gamepad axis 2 is out of range"},
        {"after 0 jump Loader", "line 1: unknown command \"jump\""},
        {"after 0 click", "line 1: click takes 1 argument(s), not 0"},
        {"after 0 hold Gas", "line 1: hold takes 2 argument(s), not 1"},
        {"after 0 log a\nsoon 1 quit", "line 2: a command starts with at, after, frame or await"},
        {"at 5 log a\nat 4 log b", "line 2: at 4 comes before the at of line 1 (times go backwards)"},
        {"frame 10 log a\nframe 9 log b",
         "line 2: frame 9 comes before frame 10 of line 1 (times go backwards)"},
        {"frame 0 log a", "line 1: frame 0 is out of range"},
        {"frame 2.5 log a", "line 1: frame 2.5 is not a whole number"},
        {"await 5 Loader moved > 5 from start", "line 1: no \"remember start ...\" before this line"},
        {"after 0 remember start Loader\nawait 5 Loader moved > far from start",
         "line 2: distance \"far\" is not a number"},
        {"end", "line 1: end without repeat (to end the run: after <seconds> end)"},
    };
    expectRefused(cases);
    Script good;
    // These are the accepted edges: -1 for an axis, 86400 seconds for a hold, and two commands at
    // the same time or in the same frame. The second "at 1" follows an "after 0.5" and is still
    // accepted, because an `at` is compared with the `at` before it.
    EXPECT_TRUE(Script::parse("at 1 log a\nafter 0.5 log b\nat 1 log c\nframe 3 log d\nframe 3 log e\n"
                              "after 0 axis steer -1\nafter 0 hold Gas 86400\nafter 0 remember here Loader\n"
                              "await 1 Loader moved < 0.5 from here\nafter 0 gamepad off\nafter 0 end\n",
                              good));
}

TEST(ScriptDoc, TheDocumentListsEveryCommand) {
    const auto documented =
        rc::test::docTableFirstWords(std::string(RC_SOURCE_DIR) + "/docs/scripts.md", "## Commands");
    // Equality fails both for a command that is not documented and for a documented one that no
    // longer exists.
    EXPECT_EQ(documented, Script::commandWords());
}

TEST_F(ScriptRun, EndLetsGoOfEverythingHeldAndEndsTheScriptAtItsMoment) {
    rc::Object& gas = ctx.scene().createObject("Gas");
    auto* button = gas.addComponent<rc::Button>();
    rc::Object& brake = ctx.scene().createObject("Brake");
    auto* brakeButton = brake.addComponent<rc::Button>();
    // The press is never released by the script, and the hold would last until 10 seconds, so both
    // are still active when the end comes after 1 second. The log after the end is there to show
    // that nothing later runs.
    load(
        "after 0 press Gas\nafter 0 hold Brake 10\nafter 0 axis steer 0.5\nafter 1 end\nafter 0 log never\n");
    int frames = 0;
    bool heldBeforeEnd = false;
    play(5.0, [&] {
        ++frames;
        // Overwritten in each frame until the end, so the value kept is from the frame in which
        // the script is about to end. The false of the first frame, before the script has pressed
        // anything, does not matter.
        if (!script.ended()) heldBeforeEnd = button->pressed() && brakeButton->pressed();
    });
    EXPECT_TRUE(heldBeforeEnd);
    EXPECT_TRUE(script.ended());
    EXPECT_TRUE(script.finished());
    EXPECT_FALSE(button->pressed());
    EXPECT_FALSE(brakeButton->pressed());
    EXPECT_EQ(ctx.runtime().input().get("steer"), 0.0f);
    // The first frame runs at 0 seconds and the clock moves by 1/60 s after each one, so the frame
    // at 1 second is number 61.
    EXPECT_EQ(frames, 61) << "one second of frames, then the end";
    EXPECT_FALSE(ctx.logged("script: never"));
    EXPECT_EQ(errors(), 0);
}

TEST_F(ScriptRun, SteerHoldsTheSideOfThePointUntilItLiesAheadAndOffLetsGo) {
    // A toy machine: 6 m/s along its heading, which turns 60 degrees a second towards
    // the side held; started facing +z, it is steered onto a point on either side
    // or straight ahead, and passes within half a metre of it: by its on-screen
    // controls (`steer`) and by the keys A and D (`steer-keys`).
    struct Case {
        float x;
        const char* first; ///< the control held at the start ("" for neither)
        bool keys;
    };
    // The target is 30 m ahead along z. At 12 m to the side it lies about 22 degrees off the
    // starting heading, so the machine has to turn towards it and then let go; at 0 neither side
    // should be held at the start.
    const Case cases[] = {{12.0f, "Right", false}, {-12.0f, "Left", false}, {0.0f, "", false},
                          {12.0f, "Right", true},  {-12.0f, "Left", true},  {0.0f, "", true}};
    rc::InputRouter router(ctx.runtime());
    for (const Case& c : cases) {
        const std::string what = std::to_string(c.x) + (c.keys ? " keys" : " controls");
        // The log keeps the lines of earlier cases, so the text is different for each case;
        // otherwise the wait for "started" would be met by an old line.
        SCOPED_TRACE(what);
        rc::Object& machine = ctx.scene().createObject("Machine");
        rc::Object& left = ctx.scene().createObject("Left");
        rc::Object& right = ctx.scene().createObject("Right");
        auto* leftButton = left.addComponent<rc::Button>();
        auto* rightButton = right.addComponent<rc::Button>();
        // Both ways of steering are read through the same two helpers, so the toy machine does not
        // need to know which one is in use.
        auto leftHeld = [&] { return c.keys ? router.keyHeld(rc::Key::A) : leftButton->pressed(); };
        auto rightHeld = [&] { return c.keys ? router.keyHeld(rc::Key::D) : rightButton->pressed(); };
        script = Script();
        // The log line comes 0.05 seconds after the steering begins, which gives the first press a
        // few frames to take effect before it is sampled. Passing z = 30 then ends the wait and
        // the steering is switched off.
        load(std::string("after 0 ") + (c.keys ? "steer-keys" : "steer") + " Machine " + std::to_string(c.x) +
             " 30 " + (c.keys ? "A D" : "Left Right") + "\nafter 0.05 log started " + what + "\n" +
             "await 20 Machine z > 30\nafter 0 steer off\n");
        float yaw = 0.0f, closest = 1e9f;
        std::string firstHeld = "?";
        play(20.0, [&] {
            const float dt = float(ctx.time().deltaTime);
            // Sampled once. The "?" means not sampled yet, which must differ from the empty text
            // that stands for neither side held.
            if (firstHeld == "?" && ctx.logged("script: started " + what))
                firstHeld = leftHeld() ? "Left" : rightHeld() ? "Right" : "";
            // At 60 frames a second this is 1 degree a frame. A positive turn about y swings +z
            // towards +x, so holding right heads for positive x, and holding both sides cancels
            // out.
            yaw += 60.0f * dt * (float(rightHeld()) - float(leftHeld()));
            machine.transform().setRotation(glm::quat(glm::radians(glm::vec3(0.0f, yaw, 0.0f))));
            // The rotation is set first, so the step of 6 m/s, or 0.1 m a frame, already follows
            // the new heading.
            machine.transform().setPosition(machine.transform().position() +
                                            machine.transform().forward() * 6.0f * dt);
            const glm::vec3 p = machine.transform().position();
            closest = std::min(closest, glm::length(glm::vec2(p.x - c.x, p.z - 30.0f)));
        });
        ctx.stepFrame(); // the keys' last events are queued until the frame runs
        EXPECT_TRUE(script.finished());
        EXPECT_EQ(firstHeld, c.first);
        EXPECT_LT(closest, 0.5f);
        EXPECT_FALSE(leftHeld() || rightHeld()) << "steer off lets go of both";
        // The next case uses the same three names, so these objects have to be gone before its
        // script looks them up.
        for (rc::Object* o : {&machine, &left, &right})
            ctx.scene().destroy(*o);
        ctx.stepFrame();
    }
    EXPECT_EQ(errors(), 0);
}

TEST_F(ScriptRun, MovedAwaitComparesWithThePositionRememberedEarlier) {
    rc::Object& loader = ctx.scene().createObject("Loader");
    loader.transform().setPosition({10.0f, 0.0f, 0.0f});
    // The second await still compares with "start", although "there" has been remembered in
    // between: names are kept apart, and a later one does not replace an earlier one.
    load("after 0 remember start Loader\nawait 10 Loader moved > 5 from start\nafter 0 log far\n"
         "after 0 remember there Loader\nawait 10 Loader moved < 1 from start\nafter 0 log back\n");
    std::vector<float> loggedAt;
    int frame = 0;
    play(
        10.0,
        [&] {
            // Out along x by 0.5 m a frame for 20 frames, then back.
            const float step = ++frame <= 20 ? 0.5f : -0.5f;
            loader.transform().setPosition(loader.transform().position() + glm::vec3(step, 0.0f, 0.0f));
        },
        [&] {
            // Both messages share one counter, so the list holds the position at "far" and then
            // the position at "back".
            if (size_t(ctx.log().count("script: far") + ctx.log().count("script: back")) > loggedAt.size())
                loggedAt.push_back(loader.transform().position().x);
        });
    // Remembered at 10.5 (after the first step): more than 5 m out at 16, less than 1 m back at 11.
    EXPECT_EQ(loggedAt, (std::vector<float>{16.0f, 11.0f}));
    EXPECT_EQ(errors(), 0);
}

TEST_F(ScriptRun, ANameIsSearchedForOnceWhileItsObjectLivesAndAgainWhenItIsGone) {
    rc::Object* loader = &ctx.scene().createObject("Loader");
    ctx.scene().createObject("Arm", loader);
    // Neither position can pass 100, so both awaits run their full second, which gives the search
    // counter many frames to stay still in.
    load("await 1 Arm z > 100\nafter 0 log next\nawait 1 Loader/Arm z > 100\n");
    struct Seen {
        int64_t frame;
        size_t searches;
    };
    std::vector<Seen> seen;
    play(
        2.5,
        [&] {
            // The replacement is made in the same frame, so the second path can be found again as
            // soon as the old object is gone. The local pointer has to move to the new object,
            // since the old one is about to die.
            if (ctx.time().frameCount == 90) {
                ctx.scene().destroy(*loader); // gone at the end of this frame
                loader = &ctx.scene().createObject("Loader");
                ctx.scene().createObject("Arm", loader);
            }
        },
        [&] {
            seen.push_back({ctx.time().frameCount, script.searches()});
        });
    ASSERT_GE(seen.size(), 120u);
    // The index is the frame of the run, from 0. The checks step over 60 and 90, the frames where
    // the await and the object change, so they do not depend on which side of the change the new
    // search falls.
    EXPECT_EQ(seen[0].searches, 1u) << "found in the first frame";
    EXPECT_EQ(seen[59].searches, 1u) << "and kept for the whole await";
    EXPECT_EQ(seen[61].searches, 2u) << "a new path is a new search";
    EXPECT_EQ(seen[89].searches, 2u);
    EXPECT_EQ(seen[91].searches, 3u) << "the kept arm is gone: searched once again";
    EXPECT_EQ(seen.back().searches, 3u);
    EXPECT_EQ(errors(), 2) << "both awaits time out";
}

TEST_F(ScriptRun, ANameWhoseObjectIsHiddenIsSearchedForAgainOnlyWhenTheSceneChanges) {
    // Two panels of one name, both hidden (as each level keeps its own under an inactive root):
    // the wait must notice whichever is shown first, on the frame it is shown.
    rc::Object& first = ctx.scene().createInactiveObject("Level1");
    // Both roots are inactive, so their panels are found by name but do not count as shown.
    rc::Object& second = ctx.scene().createInactiveObject("Level2");
    ctx.scene().createObject("Panel", &first);
    ctx.scene().createObject("Panel", &second);
    load("await 5 Panel\nafter 0 log shown\n");
    struct Seen {
        int frame;
        size_t searches;
    };
    std::vector<Seen> seen;
    int frame = 0;
    int shownAt = -1;
    play(
        5.0,
        [&] {
            ++frame;
            if (frame == 20) ctx.scene().createObject("Unrelated"); // a change: one more search
            // The second panel is shown, not the first, so a wait that held on to its first match
            // would miss it.
            if (frame == 40) second.setActive(true);
        },
        [&] {
            seen.push_back({frame, script.searches()});
            if (shownAt < 0 && ctx.logged("script: shown")) shownAt = frame;
        });
    // The script finishes in frame 40, which is stored at index 39, so 40 entries are just enough
    // for the checks below.
    ASSERT_GE(seen.size(), 40u);
    EXPECT_EQ(seen[0].searches, 1u) << "searched in the first frame";
    EXPECT_EQ(seen[18].searches, 1u) << "nothing changed: not searched again";
    EXPECT_EQ(seen[19].searches, 2u) << "an object was made: searched once more";
    EXPECT_EQ(seen[38].searches, 2u);
    // Showing an object counts as a scene change just as making one does, and this third search is
    // the one that finds the panel.
    EXPECT_EQ(seen[39].searches, 3u);
    EXPECT_EQ(shownAt, 40) << "the second panel is found on the frame it is shown";
    EXPECT_EQ(errors(), 0);
}
