// The machine pieces and level fragments of content/pieces/machines, loaded into
// a small gameplay scene with the touch driving controls and played the way a
// player would: tapping the instruction panel's OK and the level's buttons and
// holding the on-screen gas button.
#include "flow/GameManager.h"
#include "flow/LevelFlowTypes.h"
#include "flow/Preferences.h"
#include "flow/ProgressBar.h"
#include "machines/CollisionDetector.h"
#include "machines/MachineTypesA.h"
#include "machines/MachineTypesB.h"
#include "machines/chainRoller.h"
#include "machines/counter.h"
#include "machines/crossPoint.h"
#include "machines/drillingMachine.h"
#include "platform/audio/Audio.h"
#include "platform/core/AnimationTypes.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneLoader.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/render/RenderTypes.h"
#include "platform/ui/TouchControls.h"
#include "platform/ui/Widgets.h"
#include "platform/vehicle/ControlSettings.h"
#include "platform/vehicle/EngineSound.h"
#include "platform/vehicle/VehicleTypes.h"

#include "support/RuntimeTestContext.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

using rc::Object;
using rc::test::RuntimeTestContext;

namespace {

/// The gameplay scene around one level fragment: level and game managers, the
/// HUD with the touch controls ("drivingControls"), mission bar, notices,
/// instruction panel and black screen. Level `level`'s root holds the fragment.
std::string sceneText(int level, const std::string& fragment) {
    std::string levels, roots;
    for (int i = 1; i <= 10; ++i) {
        levels += std::string(i > 1 ? ", " : "") + "{\"ref\": \"level" + std::to_string(i) + "\"}";
        std::string root = "{\"name\": \"Level" + std::to_string(i) + "\", \"id\": \"level" +
                           std::to_string(i) + "\", \"active\": false";
        if (i == level)
            root += R"(, "components": [{"type": "levelMission", "fields": {
                "fillBar": {"ref": "missionFill"}, "percentage": {"ref": "missionPercent"},
                "healthBar": {"ref": "missionBar"}, "levelInstructionText": {"ref": "instruction"},
                "workingPalyer": {"ref": "frag/machine"}, "levelPos": {"ref": "frag/start"}}}],
              "children": [{"include": "pieces/machines/)" +
                    fragment + R"(", "id": "frag"}])";
        roots += std::string(i > 1 ? ", " : "") + root + "}";
    }
    return R"({"objects": [
      {"name": "LevelManager", "id": "lm", "components": [{"type": "LevelManager", "fields": {
          "envirnment": {"ref": "env"}, "Levels": [)" +
           levels + R"(], "levelNumber": {"ref": "levelNumber"},
          "instructionPanel": {"ref": "instructionPanel"}}}]},
      {"name": "GameManager", "id": "gm", "components": [{"type": "GameManager", "fields": {
          "gamePlayControls": {"ref": "hud"}, "completePan": {"ref": "completePanel"},
          "gameOverPan": {"ref": "gameOverPanel"}, "pausePan": {"ref": "pausePanel"},
          "nextButton": {"ref": "nextButton"}, "BlackScreen": {"ref": "blackScreen"},
          "taskComplete": {"ref": "taskComplete"}, "levelCompleteSound": {"ref": "completeSound"},
          "levelFailedSound": {"ref": "failedSound"}, "bgSource": {"ref": "music"},
          "levelManager": {"ref": "lm"}}}]},
      {"name": "Environment", "id": "env", "active": false},
      {"name": "Levels", "children": [)" +
           roots + R"(]},
      {"name": "Music", "id": "music", "components": [{"type": "AudioSource", "fields": {"clip": "music"}}]},
      {"name": "Complete", "id": "completeSound", "components": [{"type": "AudioSource"}]},
      {"name": "Failed", "id": "failedSound", "components": [{"type": "AudioSource"}]},
      {"name": "Canvas", "components": [{"type": "Canvas", "fields": {"sortingOrder": 2}}], "children": [
        {"name": "HUD", "id": "hud", "components": [{"type": "RectTransform",
            "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}}], "children": [
          {"include": "pieces/machines/touch_controls.json", "id": "drivingControls"},
          {"name": "LevelNumber", "id": "levelNumber", "components": [{"type": "Text"}]},
          {"name": "Instruction", "id": "instruction", "active": false, "components": [{"type": "Text"}]},
          {"name": "MissionBar", "id": "missionBar", "active": false, "children": [
            {"name": "Fill", "id": "missionFill", "components": [{"type": "Image"}]},
            {"name": "Percent", "id": "missionPercent", "components": [{"type": "Text"}]}]}]},
        {"name": "TaskComplete", "id": "taskComplete", "active": false},
        {"name": "InstructionPanel", "id": "instructionPanel", "active": false, "children": [
          {"name": "OK", "components": [{"type": "Button", "fields": {"onClick": [{"ref": "lm", "op": "Ok"}]}}]}]},
        {"name": "Pause", "id": "pausePanel", "active": false},
        {"name": "GameOver", "id": "gameOverPanel", "active": false},
        {"name": "LevelComplete", "id": "completePanel", "active": false, "children": [
          {"name": "Next", "id": "nextButton"}]},
        {"name": "BlackScreen", "id": "blackScreen", "components": [{"type": "Image"}]}]}]})";
}

class LevelPlay {
  public:
    LevelPlay(int level, const std::string& fragment) {
        rc::TypeRegistry& types = ctx.runtime().types();
        rc::registerUiTypes(types);
        rc::registerTouchControlTypes(types);
        rc::registerAudioTypes(types);
        rc::registerPhysicsTypes(types);
        rc::registerVehicleTypes(types);
        rc::registerRenderTypes(types);
        rc::registerAnimationTypes(types);
        registerLevelFlowTypes(types);
        registerMachineTypesA(types);
        registerMachineTypesB(types);
        Preferences::Instance().Level(level);
        rc::SceneLoader loader(types, std::string(RC_SOURCE_DIR) + "/content");
        Object& holder = ctx.scene().createInactiveObject("__loading__");
        loadStatus =
            loader.loadText(sceneText(level, fragment), "machine_level_test.json", ctx.scene(), holder);
        const auto roots = holder.children();
        for (auto& r : roots)
            r->setParent(nullptr, false);
        ctx.scene().destroy(holder);
        ctx.stepFrame();
    }

    RuntimeTestContext ctx;
    rc::Status loadStatus;

    Object& find(const std::string& name) {
        Object* o = ctx.scene().findObject(name);
        EXPECT_NE(o, nullptr) << name;
        return *o;
    }
    template <class T> T& control(const std::string& name) { return *find(name).getComponent<T>(); }
    GameManager& gm() { return *GameManager::instance.get(); }
    bool completed() { return gm().levelselectioncheck; }
    bool failed() { return find("GameOver").activeSelf(); }
    /// Taps a button as the input router does (press, release inside).
    bool tap(const std::string& name) {
        Object& o = find(name);
        return o.activeInHierarchy() && o.getComponent<rc::Button>()->click();
    }
    void holdGas(bool held) { control<rc::TouchButton>("Gas").setHeld(held); }
    rc::AudioSource& sound(const std::string& name) { return control<rc::AudioSource>(name); }
    bool playing(const std::string& name) { return sound(name).isPlaying(); }
    template <class P> bool playUntil(P done, double seconds) { return ctx.runUntil(done, seconds); }
};

TEST(MachinePieces, EveryPieceLoadsIntoTheGameplayScene) {
    const char* fragments[] = {"level1_drilling.json",         "level2_chain_roller.json",
                               "level3_trailer_truck.json",    "level5_dumper_truck.json",
                               "level6_dumper_unloading.json", "level9_road_roller.json",
                               "level10_water_tank.json"};
    const int levels[] = {1, 2, 3, 5, 6, 9, 10};
    for (size_t i = 0; i < std::size(fragments); ++i) {
        LevelPlay play(levels[i], fragments[i]);
        EXPECT_TRUE(play.loadStatus) << fragments[i] << ": " << play.loadStatus.error;
        play.ctx.simulate(0.5);
        EXPECT_EQ(play.ctx.log().countAtLeast(rc::LogLevel::Error), 0) << fragments[i];
        auto* engine = play.find("EngineSound").getComponent<rc::EngineSound>();
        ASSERT_NE(engine, nullptr) << fragments[i];
        EXPECT_NE(engine->vehicle(), nullptr) << fragments[i] << ": the engine hum has its machine";
    }
}

TEST(MachinePieces, LevelOneDriveToTheSpotThenDrillTheRoad) {
    LevelPlay play(1, "level1_drilling.json");
    ASSERT_TRUE(play.loadStatus) << play.loadStatus.error;
    EXPECT_TRUE(play.find("InstructionPanel").activeSelf());
    EXPECT_TRUE(play.tap("OK"));
    play.holdGas(true);
    ASSERT_TRUE(play.playUntil(
        [] { return drillingMachine::instance && drillingMachine::instance->drillingdrag; }, 20.0))
        << "reached the spot";
    play.holdGas(false);
    ASSERT_TRUE(play.playUntil([&] { return play.find("DrillButton").activeInHierarchy(); }, 6.0));
    EXPECT_FALSE(play.playing("DrillSound"));
    ProgressBar& bar = play.control<ProgressBar>("DrillBar");
    EXPECT_EQ(bar.currCount, 0) << "nothing counts before the bit touches the rock";
    EXPECT_TRUE(play.tap("DrillButton"));
    play.ctx.stepFrames(2);
    EXPECT_TRUE(play.playing("DrillSound")) << "the drill hammers while it moves";
    // A stroke of the bit into the rock takes 2.3 s and counts one.
    play.ctx.simulate(4.0);
    EXPECT_EQ(bar.currCount, 2);
    EXPECT_FALSE(play.completed());
    EXPECT_TRUE(play.playUntil([&] { return play.completed(); }, 40.0)) << "drilled the road";
    EXPECT_EQ(bar.currCount, bar.totalObjects);
}

/// The chain roller driven to its stop zone and held there until its roller buttons show.
void driveChainRollerToTheZone(LevelPlay& play) {
    EXPECT_TRUE(play.tap("OK"));
    play.holdGas(true);
    ASSERT_TRUE(play.playUntil(
        [] { return chainRoller::instance && chainRoller::instance->ChainRollerSpeed; }, 20.0));
    ASSERT_TRUE(play.playUntil([&] { return play.find("BladeButtons").activeInHierarchy(); }, 3.0));
}

TEST(MachinePieces, LevelTwoOnlyTheLoweredRollerCrushesTheStones) {
    for (bool rollerDown : {false, true}) {
        LevelPlay play(2, "level2_chain_roller.json");
        ASSERT_TRUE(play.loadStatus) << play.loadStatus.error;
        driveChainRollerToTheZone(play);
        if (rollerDown) {
            EXPECT_TRUE(play.tap("BladeDown"));
        }
        play.holdGas(true); // the controls were hidden during the stop, which let go of the gas
        const bool done = play.playUntil([&] { return play.completed(); }, 40.0);
        const float crushed = play.control<crossPoint>("CrushZone").count;
        EXPECT_EQ(done, rollerDown) << "roller down: " << rollerDown;
        EXPECT_EQ(crushed, rollerDown ? 100.0f : 0.0f) << "roller down: " << rollerDown;
    }
}

TEST(MachinePieces, TheChainRollersSirenWailsWhileItsLightsAreOn) {
    LevelPlay play(2, "level2_chain_roller.json");
    ASSERT_TRUE(play.loadStatus) << play.loadStatus.error;
    EXPECT_TRUE(play.tap("OK"));
    Object& lights = play.find("SirenLights");
    rc::AudioSource& engine = play.sound("EngineSound");
    const float idleGain = play.find("EngineSound").getComponent<rc::EngineSound>()->idleGain;
    play.ctx.simulate(0.5);
    EXPECT_FALSE(play.playing("SirenSound"));
    EXPECT_NEAR(engine.gain, idleGain, 0.05f) << "idling before the drive";
    play.holdGas(true);
    play.ctx.simulate(1.0);
    EXPECT_TRUE(lights.activeSelf());
    EXPECT_TRUE(play.playing("SirenSound"));
    EXPECT_TRUE(engine.isPlaying());
    EXPECT_GT(engine.gain, idleGain + 0.2f) << "the engine works under throttle";
    // The controller sets the lights every frame from the throttle (and the touch controls'
    // run-down leaves a trace of throttle once the gas is let go): switch them off here, with
    // the gas held, and the siren stops at once and wails again as the controller turns them on.
    for (int round = 1; round <= 2; ++round) {
        lights.setActive(false);
        EXPECT_FALSE(play.playing("SirenSound")) << round;
        play.ctx.stepFrame();
        EXPECT_TRUE(lights.activeSelf()) << round;
        EXPECT_TRUE(play.playing("SirenSound")) << "on again with the lights, round " << round;
    }
}

TEST(MachinePieces, LevelThreeTheTruckWaitsForOkThenItsDragLevelsTheRidgesOfTheRoadUp) {
    LevelPlay play(3, "level3_trailer_truck.json");
    ASSERT_TRUE(play.loadStatus) << play.loadStatus.error;
    Object& truck = play.find("TrailerTruck");
    // The fallen rocks: the first 8 lie on the road up, the other 8 on the road down.
    auto rocksLeft = [&](int first, int last) {
        int n = 0;
        for (int i = first; i <= last; ++i)
            n += play.ctx.scene().findObject("Rock" + std::to_string(i)) != nullptr;
        return n;
    };
    ASSERT_EQ(rocksLeft(1, 16), 16);
    const float z0 = truck.transform().position().z;
    play.holdGas(true);
    play.ctx.simulate(1.0);
    EXPECT_NEAR(truck.transform().position().z, z0, 0.05f) << "held until the instructions are confirmed";
    EXPECT_TRUE(play.tap("OK"));
    // Up the first road onto the turning pad (the drag trails 14 m behind the cab):
    // its 25 ridges are half of the job, the other road's wait.
    ASSERT_TRUE(play.playUntil([&] { return truck.transform().position().z > 158.0f; }, 40.0));
    EXPECT_EQ(play.control<crossPoint>("Drag").count, 50.0f)
        << "every ridge of the first road levelled by the drag";
    EXPECT_EQ(rocksLeft(1, 8), 0) << "the blade in front swept the rocks off the road up";
    EXPECT_EQ(rocksLeft(9, 16), 8) << "the other road's rocks still lie there";
    EXPECT_FALSE(play.completed());
}

TEST(MachinePieces, LevelThreeOnlyTheTrucksBladeSweepsTheRocksAway) {
    // Without its blade the truck runs over the rocks and pushes them about, and
    // every one stays on the road.
    LevelPlay play(3, "level3_trailer_truck.json");
    ASSERT_TRUE(play.loadStatus) << play.loadStatus.error;
    play.find("Destroyer").setName("Blade");
    Object& truck = play.find("TrailerTruck");
    EXPECT_TRUE(play.tap("OK"));
    play.holdGas(true);
    ASSERT_TRUE(play.playUntil([&] { return truck.transform().position().z > 140.0f; }, 40.0));
    for (int i = 1; i <= 8; ++i)
        EXPECT_NE(play.ctx.scene().findObject("Rock" + std::to_string(i)), nullptr) << "Rock" << i;
}

TEST(MachinePieces, LevelFiveTheLoadIsTippedOnlyOverTheSpot) {
    // Driven up the road, round the pad and down onto the tipping spot, the truck
    // completes nothing; raised there, it does.
    LevelPlay play(5, "level5_dumper_truck.json");
    ASSERT_TRUE(play.loadStatus) << play.loadStatus.error;
    play.ctx.simulate(0.1);
    EXPECT_TRUE(play.find("RockPile").activeSelf());
    Object& truck = play.find("DumperTruck");
    auto hold = [&](const char* button, bool held) { play.control<rc::TouchButton>(button).setHeld(held); };
    auto at = [&] { return truck.transform().position(); };
    // Up the haul road, stopped at the turning pad, round it on full lock at a crawl.
    play.holdGas(true);
    ASSERT_TRUE(play.playUntil([&] { return at().z > 110.0f; }, 30.0));
    play.holdGas(false);
    hold("Handbrake", true);
    play.ctx.simulate(2.0);
    hold("Handbrake", false);
    hold("GradualGas", true);
    ASSERT_TRUE(play.playUntil([&] { return at().z > 124.0f; }, 20.0));
    hold("GradualGas", false);
    hold("Handbrake", true);
    play.ctx.simulate(1.5);
    hold("Handbrake", false);
    hold("Right", true);
    hold("GradualGas", true);
    ASSERT_TRUE(play.playUntil([&] { return at().x > 8.0f && at().z < 124.3f; }, 20.0));
    hold("Right", false);
    hold("GradualGas", false);
    // Down the other road onto the spot.
    play.holdGas(true);
    ASSERT_TRUE(play.playUntil([&] { return at().z < 44.0f; }, 30.0));
    play.holdGas(false);
    hold("Brake", true);
    play.ctx.simulate(0.8);
    hold("Brake", false);
    play.ctx.simulate(2.0);
    EXPECT_NEAR(at().x, 12.6f, 1.5f) << "on the road down";
    EXPECT_FALSE(play.completed()) << "standing at the spot is not tipping";
    EXPECT_FALSE(play.find("MissionBar").activeSelf());
    EXPECT_TRUE(play.tap("Raise"));
    // Raised over the spot, the load pours out onto it piece by piece: the bar
    // shows and rises with each piece; the level completes when the last has landed.
    ASSERT_TRUE(play.playUntil([&] { return play.find("MissionBar").activeSelf(); }, 3.0)) << "never tipped";
    const rc::Image& fill = *play.find("MissionBar").children().front()->getComponent<rc::Image>();
    std::vector<float> fills;
    ASSERT_TRUE(play.playUntil(
        [&] {
            if (fills.empty() || fill.fillAmount() != fills.back()) fills.push_back(fill.fillAmount());
            return play.completed();
        },
        6.0))
        << "the load never landed";
    EXPECT_GE(fills.size(), 20u);
    EXPECT_TRUE(std::is_sorted(fills.begin(), fills.end()));
    EXPECT_NEAR(fills.back(), 1.0f, 1e-4f);
    EXPECT_TRUE(play.find("Tipped54").activeSelf()) << "the heap lies on the spot";
}

// Tipped where it starts, the load lands on the lane and counts nothing; backed
// down the lane onto the bed first, it fills the bed and completes the level.
TEST(MachinePieces, LevelSixBackOntoTheSpreadingBedThenTip) {
    for (const bool backedOn : {false, true}) {
        LevelPlay play(6, "level6_dumper_unloading.json");
        ASSERT_TRUE(play.loadStatus) << play.loadStatus.error;
        ASSERT_TRUE(play.playUntil([&] { return play.find("DumpButtons").activeInHierarchy(); }, 0.5));
        play.ctx.simulate(0.2);
        EXPECT_FALSE(play.find("FollowCamera").activeSelf()) << "the unloading camera took over";
        Object& truck = play.find("DumperTruck");
        auto hold = [&](const char* button, bool held) {
            play.control<rc::TouchButton>(button).setHeld(held);
        };
        if (backedOn) {
            EXPECT_TRUE(play.tap("Gear")); // reverse
            play.holdGas(true);
            ASSERT_TRUE(play.playUntil([&] { return truck.transform().position().z < 10.0f; }, 20.0));
            play.holdGas(false);
            hold("Handbrake", true);
            play.ctx.simulate(2.0);
            hold("Handbrake", false);
            hold("GradualGas", true);
            ASSERT_TRUE(play.playUntil([&] { return truck.transform().position().z < 0.5f; }, 20.0));
            hold("GradualGas", false);
            hold("Handbrake", true);
            play.ctx.simulate(1.5);
            hold("Handbrake", false);
        }
        EXPECT_TRUE(play.tap("Raise"));
        crossPoint& bed = play.control<crossPoint>("SpreadPoint");
        play.ctx.simulate(6.0);
        EXPECT_EQ(bed.count > 0.0f, backedOn) << "the first pieces are falling";
        EXPECT_LT(bed.count, 100.0f);
        EXPECT_EQ(play.playUntil([&] { return play.completed(); }, 12.0), backedOn)
            << "backed on: " << backedOn;
    }
}

TEST(MachinePieces, LevelNineRollTheStripForwardAndBackOrSinkInThePond) {
    {
        LevelPlay play(9, "level9_road_roller.json");
        ASSERT_TRUE(play.loadStatus) << play.loadStatus.error;
        Object& roller = play.find("RoadRoller");
        counter& drum = play.control<counter>("FrontDrum");
        // One way over the strip presses each of its 25 patches once.
        play.holdGas(true);
        ASSERT_TRUE(play.playUntil([&] { return roller.transform().position().z > 63.0f; }, 40.0));
        play.holdGas(false);
        EXPECT_EQ(drum.count, 25.0f);
        EXPECT_FALSE(play.completed()) << "one pass is not the job";
        // Three more passes, back, forward and back again.
        rc::TouchButton& brake = play.control<rc::TouchButton>("Brake");
        for (int pass = 2; pass <= 4; ++pass) {
            const bool back = pass % 2 == 0;
            (back ? brake : play.control<rc::TouchButton>("Gas")).setHeld(true);
            play.playUntil(
                [&] {
                    return play.completed() || (back ? roller.transform().position().z < 11.0f
                                                     : roller.transform().position().z > 63.0f);
                },
                60.0);
            (back ? brake : play.control<rc::TouchButton>("Gas")).setHeld(false);
        }
        EXPECT_TRUE(play.completed());
        EXPECT_GE(drum.count, 100.0f);
        EXPECT_FALSE(play.failed());
    }
    {
        LevelPlay play(9, "level9_road_roller.json");
        play.holdGas(true);
        play.ctx.simulate(4.0);
        play.control<rc::TouchButton>("Left").setHeld(true);
        EXPECT_TRUE(play.playUntil([&] { return play.failed(); }, 20.0)) << "steered into the pond";
        EXPECT_FALSE(play.completed());
    }
}

TEST(MachinePieces, LevelTenSprayTheDustOfTheRoadUp) {
    LevelPlay play(10, "level10_water_tank.json");
    ASSERT_TRUE(play.loadStatus) << play.loadStatus.error;
    EXPECT_FALSE(play.find("Spray").activeSelf());
    for (int round = 1; round <= 2; ++round) {
        EXPECT_TRUE(play.tap("SprayOn"));
        play.ctx.stepFrame();
        EXPECT_TRUE(play.playing("SpraySound")) << "the water runs while it sprays, round " << round;
        EXPECT_TRUE(play.tap("SprayOff"));
        play.ctx.stepFrame();
        EXPECT_FALSE(play.playing("SpraySound")) << round;
    }
    // Driven dry, the truck settles nothing; sprayed, every patch it passes.
    Object& truck = play.find("WaterTankTruck");
    play.holdGas(true);
    ASSERT_TRUE(play.playUntil([&] { return truck.transform().position().z > 20.0f; }, 20.0));
    EXPECT_EQ(play.control<crossPoint>("Spray").count, 0.0f);
    play.holdGas(false);
    play.control<rc::TouchButton>("Brake").setHeld(true);
    ASSERT_TRUE(play.playUntil([&] { return truck.transform().position().z < 2.0f; }, 30.0));
    play.control<rc::TouchButton>("Brake").setHeld(false);
    EXPECT_TRUE(play.tap("SprayOn"));
    play.holdGas(true);
    // Up the road to the turning pad: the 26 patches of the way up, not the way down.
    ASSERT_TRUE(play.playUntil([&] { return truck.transform().position().z > 128.0f; }, 30.0));
    EXPECT_EQ(play.control<crossPoint>("Spray").count, 52.0f);
    EXPECT_FALSE(play.completed());
}

TEST(MachinePieces, LevelTenTheSiteGateSlidesOpenAsTheTruckComesUpToIt) {
    // The gate across the foot of the road slides aside, off the road, when the
    // sensor ahead of the truck reaches it, so the truck drives straight through;
    // without the sensor's detector the closed gate stops it.
    for (const bool detector : {true, false}) {
        SCOPED_TRACE(detector ? "with the detector" : "without it");
        LevelPlay play(10, "level10_water_tank.json");
        ASSERT_TRUE(play.loadStatus) << play.loadStatus.error;
        if (!detector) play.control<CollisionDetector>("GateSensor").setEnabled(false);
        Object& truck = play.find("WaterTankTruck");
        Object& gate = play.find("UpComing");
        const float closedX = gate.transform().position().x;
        EXPECT_NEAR(closedX, 0.0f, 0.01f) << "closed across the road";
        play.holdGas(true);
        const bool through = play.playUntil([&] { return truck.transform().position().z > 20.0f; }, 15.0);
        EXPECT_EQ(through, detector);
        const float gateRight = gate.transform().position().x + 4.3f; // its right edge
        if (detector) {
            EXPECT_LT(gateRight, -4.15f) << "clear of the road (its left kerb)";
            EXPECT_NEAR(truck.transform().position().x, 0.0f, 0.3f) << "the truck kept its line";
        } else {
            EXPECT_EQ(gate.transform().position().x, closedX);
            EXPECT_LT(truck.transform().position().z, 12.2f);
        }
    }
}

} // namespace
