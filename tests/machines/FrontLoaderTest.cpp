/*
 * Plays one FrontLoader through pick-up, lift, drop and return by placing trigger objects and
 * setting the loader's pose, with no driving involved. Each test builds its own BucketRig, and the
 * rig's helpers run a physics step after placing or moving something, so the component has reacted
 * by the time they return. Simulated time then carries the timed arm and bucket moves to their
 * end. Results are read from the component's state, the transforms, the frozen chassis body, and
 * the progress and completion reported by the stage.
 */
#include "machines/FrontLoader.h"

#include "flow/levelMission.h"

#include "TaskStage.h"
#include "platform/core/Runtime.h"
#include "platform/physics/MeshCollider.h"

#include <gtest/gtest.h>

#include <string>

using machinetest::makeBoxAt;
using machinetest::makeObject;
using rc::Object;
using rc::test::RuntimeTestContext;

namespace {

// Signed target angles in degrees: the arm lifts about its local x axis to -35, and the bucket
// tips about its local z axis to 70.
constexpr float kLift = -35.0f;
constexpr float kTip = 70.0f;

/// A front bucket loader floating at the origin: arm pivot `front`, bucket tilt
/// `hand`, the bucket's object with the trigger volume and FrontLoader, and the
/// carry point `objPos`. Zones are placed ahead of it and the loader is moved
/// into and out of them by setting its pose, as the physics layer allows.
struct BucketRig {
    // Members initialise in declaration order, and the later ones depend on the earlier: stage and
    // scene need ctx, and each child object needs its parent. Reordering them would use references
    // before they are bound.
    RuntimeTestContext ctx;
    machinetest::TaskStage stage{ctx};
    rc::Scene& scene = ctx.scene();
    Object& machine = makeObject(scene, "FrontBucketLoader");
    rc::Rigidbody& body = machinetest::makeFloatingBody(machine);
    rc::VehicleController& vehicle = machinetest::makeVehicle(machine);
    Object& front = makeObject(scene, "Front", &machine);
    Object& hand = makeObject(scene, "Hand", &front);
    Object& bucket = makeObject(scene, "Bucket", &hand);
    Object& objPos = makeObject(scene, "ObjPos", &bucket);
    Object& smoke = makeObject(scene, "Smoke", &machine);
    FrontLoader* fl = nullptr;
    int itemNumber = 0;

    // At the origin the bucket sits at y 1.0 - 0.5 = 0.5 and z 1.0 + 1.5 = 2.5, so its trigger
    // spans z 2.0 to 3.0. The chassis ends at z 1.25, which keeps an item placed at the bucket
    // clear of it.
    BucketRig() {
        auto* chassis = machine.addComponent<rc::BoxCollider>();
        chassis->setCenter({0.0f, 0.5f, 0.0f});
        chassis->setSize({2.0f, 1.0f, 2.5f});
        front.transform().setLocalPosition({0.0f, 1.0f, 1.0f});
        hand.transform().setLocalPosition({0.0f, -0.5f, 1.5f});
        objPos.transform().setLocalPosition({0.0f, 0.2f, 0.3f});
        auto* volume = bucket.addComponent<rc::BoxCollider>();
        volume->setSize({1.6f, 0.8f, 1.0f});
        volume->setIsTrigger(true);
        fl = bucket.addComponent<FrontLoader>();
        fl->front = front.handle();
        fl->hand = hand.handle();
        fl->objPos = objPos.handle();
        fl->Loader = machine.handle();
        fl->frontAngleMin = kLift;
        fl->handAngleMax = kTip;
        fl->silencerParticles = smoke.handle();
        // Runs the first frame only after all references and angles are set, so the component
        // never updates half wired.
        ctx.stepFrame();
    }

    void stepPhysics() { machinetest::stepPhysics(ctx); }
    /// A static trigger of `tag` around the bucket, as a stone or an item lying there.
    Object& itemAtBucket(const std::string& tag) {
        // The running number keeps names distinct when a test places several items with the same
        // tag.
        Object& item = scene.createObject(tag + std::to_string(++itemNumber));
        item.setTag(tag);
        item.transform().setPosition(bucket.transform().position());
        auto* mesh = item.addComponent<rc::MeshCollider>();
        mesh->setSize(glm::vec3(0.4f));
        mesh->setIsTrigger(true);
        // Overlaps are found by the physics step, so the pick-up or collection has already
        // happened when the item is returned. Callers may check it at once.
        stepPhysics();
        return item;
    }
    /// The drop point: a trigger tagged "position1" that the bucket (not the chassis)
    /// reaches with the loader at z 6.
    Object& dropPoint() {
        // The box spans z 8.0 to 11.0. With the loader at z 6 the lowered bucket's trigger covers
        // 8.0 to 9.0 and overlaps it, while the chassis ends at 7.25. At z 0 the bucket is well
        // short of it.
        return makeBoxAt(scene, "DropPoint", FrontLoader::kDropTag, {0.0f, 1.0f, 9.5f}, {4.0f, 4.0f, 3.0f},
                         true);
    }
    void moveLoaderTo(float z) {
        machine.transform().setPosition({0.0f, 0.0f, z});
        stepPhysics();
    }
    // Wrapping makes the angle signed, so a lift read back as 325 compares as -35.
    static float x(const Object& o) { return rc::wrapDegrees180(o.transform().localEulerAngles().x); }
    static float z(const Object& o) { return rc::wrapDegrees180(o.transform().localEulerAngles().z); }
    // Matches the whole text of a line anywhere in the log so far, so "24" is not found inside a
    // longer message.
    bool loggedLine(const std::string& text) {
        for (const auto& line : ctx.log().lines())
            if (line.text == text) return true;
        return false;
    }
};

} // namespace

TEST(FrontLoader, LiftCarryDropAndReturn) {
    BucketRig rig;
    rig.dropPoint();
    Object& stone = rig.itemAtBucket(FrontLoader::kStoneTag);

    // Picked up: a child of the bucket at the carry point, never to be picked again.
    EXPECT_EQ(stone.parent(), &rig.bucket);
    EXPECT_EQ(stone.transform().localPosition(), rig.objPos.transform().localPosition());
    EXPECT_TRUE(stone.compareTag("Untagged"));
    EXPECT_EQ(rig.fl->stone.get(), &stone);
    EXPECT_TRUE(rig.body.isFrozen());
    // Turns the stone on purpose, so that the zero yaw checked after the lift proves the component
    // straightened it.
    stone.transform().setLocalEulerAngles({0, 25, 0});

    // Driving into the drop point while the arm still lifts does nothing.
    rig.ctx.simulate(1.0);
    rig.moveLoaderTo(6.0f);
    EXPECT_FALSE(rig.fl->isDropped());
    rig.moveLoaderTo(0.0f);
    // The lift needs about two seconds: 1.0 before the detour and 1.05 after it, plus the physics
    // steps of the two moves.
    rig.ctx.simulate(1.05);
    EXPECT_NEAR(BucketRig::x(rig.front), kLift, 0.01f);
    EXPECT_TRUE(rig.fl->isLoaded());
    EXPECT_FALSE(rig.body.isFrozen());
    EXPECT_NEAR(stone.transform().localEulerAngles().y, 0.0f, 1e-3f);

    // Carried into the drop point: the bucket tips and the stone falls out.
    rig.moveLoaderTo(6.0f);
    EXPECT_TRUE(rig.fl->isDropped());
    EXPECT_FALSE(rig.fl->isLoaded());
    EXPECT_TRUE(rig.body.isFrozen());
    EXPECT_EQ(rig.fl->count, 1);
    EXPECT_EQ(rig.stage.shownPercent(), "25%"); // one drop of the four
    EXPECT_NEAR(stone.transform().localPosition().x, -2.0f, 1e-3f);
    EXPECT_NEAR(stone.transform().localPosition().y, 0.33f, 1e-3f);
    // The stone was created without a Rigidbody, so finding one here shows that the drop added it.
    // Without it the stone could not fall.
    ASSERT_NE(stone.getComponent<rc::Rigidbody>(), nullptr);
    // Height is taken after the drop has shifted the stone, so the later comparison measures the
    // fall alone.
    const float startY = stone.transform().position().y;
    rig.ctx.simulate(2.05);
    EXPECT_LT(stone.transform().position().y, startY - 1.0f);
    EXPECT_NEAR(BucketRig::z(rig.hand), kTip, 0.01f);
    EXPECT_FALSE(rig.body.isFrozen());

    // Leaving the drop point brings arm and bucket back; then the bucket is empty.
    rig.moveLoaderTo(0.0f);
    // The stone is detached as soon as the bucket leaves, before the arm moves back, so it stays
    // behind instead of travelling with the bucket.
    EXPECT_EQ(stone.parent(), nullptr);
    // Brackets the two-second return: still marked as dropped after 1.9 s, cleared by 2.1 s.
    rig.ctx.simulate(1.9);
    EXPECT_TRUE(rig.fl->isDropped());
    rig.ctx.simulate(0.2);
    EXPECT_FALSE(rig.fl->isDropped());
    EXPECT_NEAR(BucketRig::x(rig.front), 0.0f, 0.01f);
    EXPECT_NEAR(BucketRig::z(rig.hand), 0.0f, 0.01f);
    EXPECT_FALSE(stone.getComponent<rc::MeshCollider>()->isTrigger());
    EXPECT_TRUE(rig.fl->stone.empty());
    EXPECT_FALSE(rig.stage.completed());
    EXPECT_EQ(rig.stage.problemsOf("FrontLoader"), 0);
}

// An empty bucket entering the zone must not count as a drop, and leaving it must not start the
// return move, which belongs to a drop.
TEST(FrontLoader, LeavingTheDropPointWithoutADropDoesNothing) {
    BucketRig rig;
    rig.dropPoint();
    rig.moveLoaderTo(6.0f);
    rig.moveLoaderTo(0.0f);
    rig.ctx.simulate(2.1);
    EXPECT_FALSE(rig.fl->isDropped());
    EXPECT_EQ(rig.fl->count, 0);
    EXPECT_FALSE(rig.body.isFrozen());
}

TEST(FrontLoader, ASecondStoneWhileCarryingIsPickedUpToo) {
    BucketRig rig;
    Object& first = rig.itemAtBucket(FrontLoader::kStoneTag);
    rig.ctx.simulate(2.1);
    ASSERT_TRUE(rig.fl->isLoaded());
    Object& second = rig.itemAtBucket(FrontLoader::kStoneTag);
    // The stone field holds just the latest pick-up, while the earlier stone stays parented to the
    // bucket. The second pick-up also freezes the body and runs the lift time again.
    EXPECT_EQ(rig.fl->stone.get(), &second);
    EXPECT_EQ(first.parent(), &rig.bucket);
    EXPECT_EQ(second.parent(), &rig.bucket);
    EXPECT_TRUE(rig.body.isFrozen());
    rig.ctx.simulate(2.1);
    EXPECT_FALSE(rig.body.isFrozen());
}

TEST(FrontLoader, EachDropFillsAQuarterOfTheBarAndTheFourthCompletesATenthOfASecondLater) {
    BucketRig rig;
    rig.dropPoint();
    for (int drop = 1; drop <= 4; ++drop) {
        SCOPED_TRACE(drop);
        rig.itemAtBucket(FrontLoader::kStoneTag);
        rig.ctx.simulate(2.1);
        rig.moveLoaderTo(6.0f);
        EXPECT_EQ(rig.stage.shownPercent(), std::to_string(25 * drop) + "%");
        // Checks at 0.05 s and 0.15 s after the drop bracket the 0.1 s completion delay. For the
        // first three drops both must find the level unfinished.
        rig.ctx.simulate(0.05);
        EXPECT_FALSE(rig.stage.completed());
        rig.ctx.simulate(0.1);
        EXPECT_EQ(rig.stage.completed(), drop == 4);
        // With the 0.15 s already spent, the tip gets 2.15 s to finish before the loader leaves;
        // the 2.1 s after leaving then cover the return, so the next stone meets an empty, lowered
        // bucket.
        rig.ctx.simulate(2.0);
        rig.moveLoaderTo(0.0f);
        rig.ctx.simulate(2.1);
    }
}

TEST(FrontLoader, TheTwentyFifthCollectedItemCompletesAndEachLaterOneAgain) {
    BucketRig rig;
    for (int i = 1; i <= 24; ++i) {
        Object& item = rig.itemAtBucket(FrontLoader::kCollectTag);
        ASSERT_FALSE(item.activeSelf());
        EXPECT_EQ(item.parent(), nullptr); // collected, never carried
        // With no task total set, one item is worth 100 / 25 = 4 percent, so the 24th shows 96%.
        EXPECT_EQ(rig.stage.shownPercent(), std::to_string(4 * i) + "%");
    }
    EXPECT_TRUE(rig.loggedLine("24"));
    rig.ctx.simulate(0.5);
    EXPECT_FALSE(rig.stage.completed());

    rig.itemAtBucket(FrontLoader::kCollectTag);
    EXPECT_EQ(rig.fl->count1, 25.0f);
    EXPECT_TRUE(rig.loggedLine("25"));
    rig.ctx.simulate(0.05);
    EXPECT_FALSE(rig.stage.completed());
    rig.ctx.simulate(0.1);
    EXPECT_TRUE(rig.stage.completed());

    // The level already counts as completed, so that flag cannot reveal a second completion. The
    // music stopping again is used as the sign instead.
    rig.stage.armMusic();
    rig.itemAtBucket(FrontLoader::kCollectTag);
    rig.ctx.simulate(0.05);
    EXPECT_FALSE(rig.stage.musicStopped());
    rig.ctx.simulate(0.1);
    EXPECT_TRUE(rig.stage.musicStopped());
    // Collecting leaves the carrying state alone: no drop is counted, no stone is held and the
    // chassis stays free to drive.
    EXPECT_EQ(rig.fl->count, 0);
    EXPECT_TRUE(rig.fl->stone.empty());
    EXPECT_FALSE(rig.body.isFrozen());
}

TEST(FrontLoader, WithATaskTotalTheBarCountsDropsAndItemsTogetherAndTheItemsComplete) {
    // Three stones carried to the drop point, then 25 items collected: 28 units of one bar.
    BucketRig rig;
    // With the total set, a drop is worth 1/28 of the bar instead of a quarter, and an item 1/28
    // instead of 4 percent. After three drops the first item therefore shows 4/28, about 14
    // percent.
    rig.fl->taskTotal = 28.0f;
    rig.dropPoint();
    for (int drop = 1; drop <= 3; ++drop) {
        SCOPED_TRACE(drop);
        rig.itemAtBucket(FrontLoader::kStoneTag);
        rig.ctx.simulate(2.1);
        rig.moveLoaderTo(6.0f);
        EXPECT_EQ(rig.stage.shownPercent(), levelMission::percentText(100.0f * float(drop) / 28.0f));
        rig.ctx.simulate(2.0);
        rig.moveLoaderTo(0.0f);
        rig.ctx.simulate(2.1);
    }
    for (int i = 1; i <= 25; ++i) {
        rig.itemAtBucket(FrontLoader::kCollectTag);
        EXPECT_EQ(rig.stage.shownPercent(), levelMission::percentText(100.0f * float(3 + i) / 28.0f)) << i;
        // Waits longer than the 0.1 s completion delay after each item, so a completion triggered
        // too early would show up at the item that caused it.
        rig.ctx.simulate(0.2);
        EXPECT_EQ(rig.stage.completed(), i == 25) << i;
    }
    EXPECT_EQ(rig.stage.shownPercent(), "100%");
}

TEST(FrontLoader, AStoneNeverCountsAsAnItem) {
    BucketRig rig;
    rig.itemAtBucket(FrontLoader::kStoneTag);
    EXPECT_EQ(rig.fl->count1, 0.0f);
}

TEST(FrontLoader, ExhaustFollowsTheNearestVehicleAboveTheBucketNotTheLoaderField) {
    BucketRig rig;
    Object& other = makeObject(rig.scene, "OtherMachine");
    machinetest::makeFloatingBody(other);
    rc::VehicleController& otherVehicle = machinetest::makeVehicle(other);
    // Points the Loader field at a different machine under full throttle. Smoke staying off proves
    // that the field does not choose the vehicle; the rig's own vehicle, an ancestor of the
    // bucket, then switches it on and off.
    rig.fl->Loader = other.handle();
    otherVehicle.input().throttle = 1.0f;
    rig.stepPhysics();
    EXPECT_FALSE(rig.smoke.activeSelf());
    rig.vehicle.input().throttle = 0.3f;
    rig.stepPhysics();
    EXPECT_TRUE(rig.smoke.activeSelf());
    rig.vehicle.input().throttle = 0.0f;
    rig.stepPhysics();
    EXPECT_FALSE(rig.smoke.activeSelf());
}
