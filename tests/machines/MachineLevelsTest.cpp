// The machine levels played through from their scene pieces, with real physics,
// by a scripted player that uses the same controls a player has: the driving
// input record of the vehicle, the level's on-screen buttons and axis buttons.
#include "LevelStage.h"
#include "flow/levelMission.h"
#include "machines/FrontLoader.h"
#include "machines/craneControls.h"
#include "machines/crossPoint.h"
#include "machines/frontLoader.h"
#include "machines/levelLoad.h"
#include "platform/core/AnimationPlayer.h"
#include "platform/physics/Rigidbody.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using machinetest::LevelStage;
using rc::Object;

namespace {

/// Warnings and errors of the machine layer's own components in the log.
int machineProblems(LevelStage& stage) {
    int n = 0;
    for (const auto& line : stage.ctx.log().lines()) {
        if (line.level < rc::LogLevel::Warning) continue;
        for (const char* who : {"frontLoader", "FrontLoader", "craneControls", "crossPoint", "levelLoad",
                                "AnimationPlayer", "levelMission"})
            if (line.text.rfind(std::string(who) + " on ", 0) == 0) ++n;
    }
    return n;
}

/// Drives the vehicle with its input record: forward (`throttle` > 0) or backwards
/// until `done()` holds, then brakes to a standstill. False when it timed out.
bool driveUntil(LevelStage& stage, rc::VehicleController& vehicle, float throttle,
                const std::function<bool()>& done, double maxSeconds) {
    rc::VehicleInput& in = vehicle.input();
    in = {};
    if (throttle > 0.0f) {
        in.throttle = throttle;
    } else {
        in.brake = -throttle; // from a standstill the brake drives backwards
    }
    const bool reached = stage.ctx.runUntil(done, maxSeconds);
    in = {};
    const bool forward = vehicle.forwardSpeedKmh() > 0.0f;
    if (forward) {
        in.brake = 1.0f;
    } else {
        in.throttle = 1.0f;
    }
    stage.ctx.runUntil(
        [&] { return vehicle.speedKmh() < 0.3f || (vehicle.forwardSpeedKmh() > 0.0f) != forward; }, 5.0);
    in = {};
    return reached;
}

void click(LevelStage& stage, const char* button) {
    auto* b = stage.find(button).getComponent<rc::Button>();
    ASSERT_NE(b, nullptr) << button;
    EXPECT_TRUE(b->click()) << button;
}

} // namespace

TEST(MachineLevels, LoaderLevelScoopsFourLoadsIntoTheTrolley) {
    LevelStage stage;
    rc::Status s = stage.load("pieces/machines/level4_loader.json");
    ASSERT_TRUE(s) << s.error;
    Object& machine = stage.find("Loader");
    auto* loader = machine.getComponent<frontLoader>();
    auto* vehicle = machine.getComponent<rc::VehicleController>();
    auto* anim = machine.getComponent<rc::AnimationPlayer>();
    ASSERT_TRUE(loader && vehicle && anim);
    EXPECT_TRUE(stage.find("LoaderButtons").activeSelf());
    EXPECT_TRUE(stage.find("Instruction").activeInHierarchy());
    stage.ctx.simulate(1.0); // settle on the ground
    auto z = [&] { return machine.transform().position().z; };

    for (int trip = 1; trip <= 4; ++trip) {
        SCOPED_TRACE(trip);
        if (trip > 1) {
            click(stage, "ArmDownButton");
            stage.ctx.simulate(1.1);
        }
        click(stage, "BladeDownButton");
        stage.ctx.simulate(1.1);
        ASSERT_TRUE(loader->pickMode);
        ASSERT_TRUE(driveUntil(
            stage, *vehicle, 0.5f, [&] { return loader->count == frontLoader::kLoadSize; }, 30.0))
            << "scooped " << loader->count << " at z " << z();
        EXPECT_EQ(loader->TotalCount, 25.0f * float(trip));
        EXPECT_FALSE(stage.completed()) << "the load is still in the blade";
        stage.ctx.simulate(3.3); // the blade, then the arm rise by themselves
        ASSERT_TRUE(loader->armUp);

        // To the trolley: the hull stops the loader; nothing happens until the blade tips.
        ASSERT_TRUE(driveUntil(
            stage, *vehicle, 0.6f, [&] { return z() > 32.5f && vehicle->speedKmh() < 0.5f; }, 15.0));
        EXPECT_FALSE(loader->drop);
        EXPECT_FALSE(machine.getComponent<rc::Rigidbody>()->isFrozen());
        click(stage, "BladeDownButton");
        ASSERT_TRUE(stage.ctx.runUntil([&] { return loader->drop; }, 1.5))
            << "the tipped blade missed the trolley";
        EXPECT_FALSE(stage.find("HUD").activeSelf());
        EXPECT_EQ(anim->currentState(), frontLoader::kUnloadState);
        stage.ctx.simulate(2.2);
        EXPECT_TRUE(stage.find("Heap" + std::to_string(2 * trip)).activeSelf());
        ASSERT_TRUE(stage.ctx.runUntil([&] { return loader->unload && !loader->load; }, 2.0));
        EXPECT_EQ(stage.completed(), trip == 4) << "the fourth load in the trolley completes";
        EXPECT_TRUE(stage.find("HUD").activeSelf());
        stage.ctx.simulate(1.1);
        if (trip < 4) {
            ASSERT_TRUE(driveUntil(
                stage, *vehicle, -1.0f, [&] { return z() < 1.0f; }, 30.0));
        }
    }
    for (int heap = 1; heap <= 8; ++heap)
        EXPECT_TRUE(stage.find("Heap" + std::to_string(heap)).activeSelf());
    EXPECT_EQ(machineProblems(stage), 0);
}

TEST(MachineLevels, ExcavatorLevelClearsBothRingsOfBouldersWithTheOnScreenControls) {
    LevelStage stage;
    rc::Status s = stage.load("pieces/machines/level7_excavator.json");
    ASSERT_TRUE(s) << s.error;
    Object& bucket = stage.find("Bucket");
    auto* point = bucket.getComponent<crossPoint>();
    ASSERT_NE(point, nullptr);
    EXPECT_TRUE(stage.find("SlewBoomControls").activeSelf());
    EXPECT_TRUE(stage.find("ArmBucketControls").activeSelf());
    EXPECT_TRUE(stage.find("MissionBar").activeSelf());
    stage.ctx.simulate(1.0);

    auto hold = [&](const char* button, bool held) {
        auto* b = stage.find(button).getComponent<rc::AxisButton>();
        ASSERT_NE(b, nullptr) << button;
        b->setHeld(held);
    };
    auto bucketAt = [&] {
        return glm::vec3(bucket.transform().worldMatrix() * glm::vec4(0, -0.3f, -0.35f, 1));
    };
    // Works boom and arm until the bucket skims the ground at `radius` from the slewing axis.
    auto reach = [&](float radius) {
        for (int step = 0; step < 2000; ++step) {
            const glm::vec3 p = bucketAt();
            const float r = std::hypot(p.x, p.z);
            const bool far = r > radius + 0.15f, near = r < radius - 0.15f;
            const bool high = p.y > 0.45f, low = p.y < 0.05f;
            hold("ArmOut", near);
            hold("ArmIn", far);
            hold("BoomDown", high);
            hold("BoomUp", low);
            if (!far && !near && !high && !low) break;
            stage.stepPhysics();
        }
        for (const char* b : {"ArmOut", "ArmIn", "BoomDown", "BoomUp"})
            hold(b, false);
        stage.stepPhysics();
    };
    auto slew = [&](const char* button, float untilDegrees) {
        hold(button, true);
        Object& body = stage.find("Body");
        stage.ctx.runUntil(
            [&] {
                const float a = craneControls::signedAngle(body.transform().localEulerAngles().y);
                return untilDegrees < 0.0f ? a <= untilDegrees : a >= untilDegrees;
            },
            20.0);
        hold(button, false);
        stage.stepPhysics();
    };

    reach(4.6f);
    slew("SlewLeft", -140.0f);
    slew("SlewRight", 140.0f);
    EXPECT_EQ(point->count, 50.0f);
    EXPECT_FALSE(stage.completed());
    reach(6.4f);
    slew("SlewLeft", -140.0f);
    EXPECT_EQ(point->count, 100.0f);
    EXPECT_TRUE(stage.completed());
    EXPECT_TRUE(stage.find("Rubble50").activeSelf());
    EXPECT_EQ(stage.find("Percent").getComponent<rc::Text>()->text, "100%");
    EXPECT_EQ(machineProblems(stage), 0);
}

TEST(MachineLevels, FrontBucketLoaderLevelCarriesThreeStonesThenCollectsTheSpill) {
    LevelStage stage;
    rc::Status s = stage.load("pieces/machines/level8_front_bucket_loader.json");
    ASSERT_TRUE(s) << s.error;
    Object& machine = stage.find("FrontBucketLoader");
    auto* vehicle = machine.getComponent<rc::VehicleController>();
    auto* fl = stage.find("Hand").getComponent<FrontLoader>();
    ASSERT_TRUE(vehicle && fl);
    stage.ctx.simulate(1.0);
    auto z = [&] { return machine.transform().position().z; };

    // Stones lie in the lane to the crusher: the first is met driving forward, the
    // others by the bucket as the loader backs away from the crusher.
    auto picked = [&] { return !fl->stone.empty(); };
    Object& spill = stage.find("Spill");
    for (int drop = 1; drop <= 3; ++drop) {
        SCOPED_TRACE(drop);
        if (!picked()) {
            ASSERT_TRUE(driveUntil(stage, *vehicle, 0.5f, picked, 20.0)) << "no pick-up, at z " << z();
        }
        Object& stone = *fl->stone.get();
        EXPECT_TRUE(stone.compareTag("Untagged"));
        ASSERT_TRUE(stage.ctx.runUntil([&] { return fl->isLoaded(); }, 2.5));
        ASSERT_TRUE(driveUntil(
            stage, *vehicle, 0.6f, [&] { return fl->isDropped(); }, 20.0))
            << "no drop, at z " << z();
        EXPECT_EQ(fl->count, drop);
        EXPECT_EQ(spill.activeSelf(), drop == 3) << "the crusher spills with the third stone in";
        stage.ctx.simulate(2.1); // the bucket tips; the stone falls into the crusher
        ASSERT_TRUE(driveUntil(
            stage, *vehicle, -0.6f, [&] { return z() < 24.0f; }, 10.0));
        ASSERT_TRUE(stage.ctx.runUntil([&] { return !fl->isDropped(); }, 2.5));
        EXPECT_EQ(stone.parent(), nullptr);
        EXPECT_GT(stone.transform().position().z, 30.3f); // inside the crusher's walls, on the pile
        EXPECT_LT(stone.transform().position().y, 2.5f);
        if (drop < 3) {
            ASSERT_TRUE(driveUntil(
                stage, *vehicle, -1.0f, [&] { return picked() || z() < 1.0f; }, 30.0));
        }
    }
    // Backing out down the middle of the lane, the lowered bucket picks up the lumps
    // there (a third of the spill); the level waits for the rest.
    EXPECT_EQ(fl->count1, 0.0f);
    ASSERT_TRUE(driveUntil(
        stage, *vehicle, -1.0f, [&] { return z() < 3.0f; }, 30.0));
    stage.ctx.simulate(0.2);
    EXPECT_GE(fl->count1, 6.0f);
    EXPECT_LT(fl->count1, 25.0f);
    EXPECT_EQ(stage.find("Percent").getComponent<rc::Text>()->text,
              levelMission::percentText(100.0f * (3.0f + fl->count1) / 28.0f));
    EXPECT_FALSE(stage.completed());
    EXPECT_EQ(machineProblems(stage), 0);
}
