/*
 * Checks the mission progress bar: its text and fill, the stage events that fire once, the set-up
 * done on its first run, and which mission becomes the shared instance. The fixture builds
 * everything under an inactive holder, so a test can fill in the component's fields before start()
 * brings it to life. Settings read on the first run must therefore be made between constructing
 * the fixture and calling start().
 */
#include "flow/levelMission.h"

#include "FlowTestKit.h"
#include "platform/core/Object.h"
#include "platform/ui/Widgets.h"
#include "support/RuntimeTestContext.h"

#include <gtest/gtest.h>

#include <vector>

#include <glm/gtc/quaternion.hpp>

using flowtest::makeObject;
using rc::test::RuntimeTestContext;

namespace {

struct MissionScene {
    RuntimeTestContext ctx;
    // Members initialise in declaration order, so the holder must come after ctx and before the
    // three components made under it.
    rc::Object* holder = &ctx.scene().createInactiveObject("Hud");
    levelMission* mission = makeObject(ctx.scene(), "Mission", holder).addComponent<levelMission>();
    rc::Image* bar = makeObject(ctx.scene(), "Fill", holder).addComponent<rc::Image>();
    rc::Text* label = makeObject(ctx.scene(), "Percent", holder).addComponent<rc::Text>();

    MissionScene() {
        mission->fillBar = bar->handleAs<rc::Image>();
        mission->percentage = label->handleAs<rc::Text>();
    }
    // Activates the holder and runs one frame, after which the first-run work is expected to be
    // done.
    void start() {
        holder->setActive(true);
        ctx.stepFrame();
    }
};

} // namespace

// Exact halves round to the even neighbour: 12.5 gives 12, 2.5 gives 2, but 13.5 gives 14. The
// text is capped at 100% yet not at zero, and -0.2 must show no minus sign. The fill uses the
// unrounded value over 100, held to 0..1, so 99.5 reads "100%" with a fill of 0.995.
TEST(levelMission, UpdateMeShowsTheRoundedPercentageAndFillsTheBar) {
    const struct {
        float value;
        const char* text;
        float fill;
    } cases[] = {
        {12.5f, "12%", 0.125f}, {2.5f, "2%", 0.025f},   {99.5f, "100%", 0.995f}, {150.0f, "100%", 1.0f},
        {40.0f, "40%", 0.4f},   {13.5f, "14%", 0.135f}, {0.4f, "0%", 0.004f},    {-10.0f, "-10%", 0.0f},
        {-0.2f, "0%", 0.0f},    {0.0f, "0%", 0.0f},
    };
    MissionScene scene;
    scene.start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        scene.mission->UpdateMe(c.value);
        EXPECT_EQ(scene.label->text, c.text);
        EXPECT_FLOAT_EQ(scene.bar->fillAmount(), c.fill);
    }
}

// With a stage at 10 percent, the values 3.6, 7.1, 10.7 run the events on the third one; 14.3 and
// 100 do not run them again. A value of exactly 10 counts as reached, and a stage percent of 0
// turns the events off.
TEST(levelMission, TheStageEventsRunOnceAtTheFirstValueAtOrAboveTheirPercent) {
    const struct {
        float stagePercent;
        std::vector<float> values;
        int runs;  ///< how often the stage's events ran
        int after; ///< the number of values shown when they first ran (0: never)
    } cases[] = {
        {10.0f, {3.6f, 7.1f, 10.7f, 14.3f, 100.0f}, 1, 3},
        {10.0f, {3.6f, 10.0f}, 1, 2},
        {10.0f, {3.6f, 7.1f}, 0, 0},
        {0.0f, {50.0f, 100.0f}, 0, 0}, // a level without a second phase
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stagePercent << " after " << c.values.size());
        MissionScene scene;
        scene.mission->stagePercent = c.stagePercent;
        int runs = 0, shown = 0, after = 0;
        std::string labelAtRun;
        scene.mission->onStage.addListener([&](float) {
            if (++runs == 1) after = shown;
            // Read inside the listener, because later values overwrite the label.
            labelAtRun = scene.label->text;
        });
        scene.start();
        for (float v : c.values) {
            // Counted before the call, so a listener running inside UpdateMe sees a count that
            // includes the current value.
            ++shown;
            scene.mission->UpdateMe(v);
        }
        EXPECT_EQ(runs, c.runs);
        EXPECT_EQ(after, c.after);
        if (c.after > 0) {
            // The count is one-based: 3 picks values[2], here 10.7.
            EXPECT_EQ(labelAtRun, levelMission::percentText(c.values[size_t(c.after - 1)]))
                << "the bar shows the value before the stage starts";
        }
    }
}

TEST(levelMission, UpdateMeRefusesNotANumber) {
    MissionScene scene;
    scene.start();
    scene.mission->UpdateMe(40.0f);
    // The refused value must leave the earlier 40% on the label.
    scene.mission->UpdateMe(std::nanf(""));
    EXPECT_EQ(scene.label->text, "40%");
    EXPECT_TRUE(scene.ctx.logged("not a number"));
}

TEST(levelMission, FirstRunStagesTheLevel) {
    MissionScene scene;
    rc::Scene& s = scene.ctx.scene();
    rc::Object& on = makeObject(s, "On", scene.holder, false);
    rc::Object& off = makeObject(s, "Off", scene.holder);
    rc::Object& both = makeObject(s, "OnThenOff", scene.holder, false);
    rc::Object& player = makeObject(s, "Loader", scene.holder, false);
    // The parent's offset and quarter turn make the start's world pose differ from its local one,
    // so copying local values to the player would fail the checks below.
    rc::Object& startParent = makeObject(s, "Spawn", scene.holder);
    startParent.transform().setLocalPosition({10.0f, 0.0f, 0.0f});
    startParent.transform().setLocalEulerAngles({0.0f, 90.0f, 0.0f});
    rc::Object& start = makeObject(s, "Start", &startParent);
    start.transform().setLocalPosition({0.0f, 1.0f, 5.0f});
    rc::Text* instruction = makeObject(s, "Instruction", scene.holder, false).addComponent<rc::Text>();

    scene.mission->levelObjectsOn = {on.handle(), both.handle()};
    scene.mission->levelObjectsOff = {off.handle(), both.handle()};
    scene.mission->workingPalyer = player.handle();
    scene.mission->levelPos = start.handle();
    scene.mission->levelInstructionText = instruction->handleAs<rc::Text>();
    scene.start();

    EXPECT_EQ(levelMission::instance.get(), scene.mission);
    EXPECT_TRUE(on.activeSelf());
    EXPECT_FALSE(off.activeSelf());
    EXPECT_FALSE(both.activeSelf()); // switched on, then off
    EXPECT_TRUE(player.activeSelf());
    const glm::vec3 p = player.transform().position(), want = start.transform().position();
    EXPECT_NEAR(glm::distance(p, want), 0.0f, 1e-4f);
    // A quaternion and its negative describe the same rotation, so the absolute dot product is
    // compared with 1.
    EXPECT_NEAR(std::abs(glm::dot(player.transform().rotation(), start.transform().rotation())), 1.0f, 1e-5f);
    EXPECT_TRUE(instruction->object().activeSelf());
}

TEST(levelMission, FirstLiveMissionBarStaysTheInstance) {
    MissionScene scene;
    scene.start();
    auto* second = makeObject(scene.ctx.scene(), "Second", nullptr).addComponent<levelMission>();
    // Gives the second mission a frame in which it could have claimed the instance.
    scene.ctx.stepFrame();
    EXPECT_EQ(levelMission::instance.get(), scene.mission);
    EXPECT_NE(levelMission::instance.get(), second);
}
