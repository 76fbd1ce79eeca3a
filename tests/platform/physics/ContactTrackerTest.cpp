/*
 * Runs small physics scenes and checks which trigger and collision callbacks come out, how many,
 * and in which order. The ContactLog components of a scene append to one shared vector as they are
 * called, so the position of an entry is its place in the delivery order. One parameterised suite
 * ends the same overlap in six ways and expects the same result from each. The last two tests load
 * their content as a scene and check when bodies join the world and where Bullet's broadphase
 * keeps them.
 */
#include "platform/core/SceneManager.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/detail/BulletState.h"

#include "PhysicsTestScene.h"
#include "support/Recorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace rc;
using namespace rc::test;

namespace {

struct ContactTest : ::testing::Test {
    std::vector<std::string> log; // outlives the scene's components
    Journal journal;
    RuntimeTestContext ctx;
    Scene& scene() { return ctx.scene(); }

    // Keeps the entries that start with the prefix, in log order: rfind from position 0 can match
    // only at the very start. "Zone:" therefore selects what the zone heard and leaves out
    // "Ball:enter:Zone".
    std::vector<std::string> only(const std::string& prefix) const {
        std::vector<std::string> out;
        for (auto& e : log)
            if (e.rfind(prefix, 0) == 0) out.push_back(e);
        return out;
    }
};

} // namespace

// The zone spans x from -1 to 1 and the ball's radius is 0.25, so they overlap while its centre
// goes from -1.25 to 1.25. From x = -5 at 5 m/s that is from 0.75 s to 1.25 s, well inside the 3 s
// run.
TEST_F(ContactTest, BodyPassingThroughATriggerRaisesOneEnterStaysWhileInsideAndOneExit) {
    Object& zone = makeZone(scene(), "Zone", {0.0f, 0.0f, 0.0f}, glm::vec3(2.0f));
    zone.addComponent<ContactLog>(log);
    Object& ball = makeBall(scene(), "Ball", {-5.0f, 0.0f, 0.0f});
    ball.addComponent<ContactLog>(log);
    ball.getComponent<Rigidbody>()->setVelocity({5.0f, 0.0f, 0.0f});
    ctx.simulate(3.0);

    const auto z = only("Zone:");
    ASSERT_FALSE(z.empty());
    EXPECT_EQ(countOf(z, "Zone:enter:Ball"), 1);
    EXPECT_EQ(countOf(z, "Zone:exit:Ball"), 1);
    EXPECT_EQ(z.front(), "Zone:enter:Ball");
    EXPECT_EQ(z.back(), "Zone:exit:Ball");
    // Inside for (2 m + ball) / 5 m/s = 0.5 s: one stay per 0.02 s step.
    EXPECT_NEAR(countOf(z, "Zone:stay:Ball"), 25, 2);
    // The ball hears the same, from its side.
    const auto b = only("Ball:");
    EXPECT_EQ(countOf(b, "Ball:enter:Zone"), 1);
    EXPECT_EQ(countOf(b, "Ball:exit:Zone"), 1);
    EXPECT_EQ(countOf(b, "Ball:stay:Zone"), countOf(z, "Zone:stay:Ball"));
}

// The ball starts inside the zone and has no gravity, so it stays there. The component is disabled
// before the first step, so both its enter and its stays arrive while it is off.
TEST_F(ContactTest, DisabledComponentStillReceivesTheEnter) {
    Object& zone = makeZone(scene(), "Zone", {0.0f, 0.0f, 0.0f}, glm::vec3(2.0f));
    zone.addComponent<Recorder>(journal, "zone")->setEnabled(false);
    makeBall(scene(), "Ball", {0.0f, 0.0f, 0.0f});
    ctx.stepFrames(3);
    EXPECT_EQ(journal.count("zone.triggerEnter"), 1);
    EXPECT_GE(journal.count("zone.triggerStay"), 1);
}

// The sensor has no Rigidbody of its own and attaches to the one of its parent, the truck. A pair
// is reported to the collider's object and to its body's object, once if they are the same. So the
// truck hears two enters, for its sphere and for the sensor's box, and the sensor only its own.
TEST_F(ContactTest, EventsReachTheColliderObjectAndItsBodyObjectOncePerPair) {
    Object& zone = makeZone(scene(), "StayArea", {0.0f, 0.0f, 0.0f}, glm::vec3(4.0f));
    zone.addComponent<ContactLog>(log);
    Object& truck = makeBall(scene(), "Truck", {0.0f, 0.0f, 0.0f}, 0.5f);
    truck.addComponent<ContactLog>(log);
    Object& sensor = scene().createObject("Sensor", &truck);
    auto* sensorBox = sensor.addComponent<BoxCollider>();
    sensorBox->setIsTrigger(true);
    sensor.addComponent<ContactLog>(log);
    ctx.stepFrames(3);

    EXPECT_EQ(sensorBox->attachedRigidbody(), truck.getComponent<Rigidbody>());
    // Pairs: (truck's sphere, zone) and (sensor, zone).
    EXPECT_EQ(countOf(log, "StayArea:enter:Truck"), 1);
    EXPECT_EQ(countOf(log, "StayArea:enter:Sensor"), 1);
    EXPECT_EQ(countOf(log, "Truck:enter:StayArea"), 2) << "its own collider's pair and the sensor's";
    EXPECT_EQ(countOf(log, "Sensor:enter:StayArea"), 1);
    EXPECT_EQ(countOf(log, "Sensor:enter:Truck") + countOf(log, "Truck:enter:Sensor"), 0)
        << "a body's own colliders do not meet";
}

struct EndOfOverlap {
    const char* name;
    std::function<void(Object& ball)> apply;
};

class EndOfOverlapTest : public ContactTest, public ::testing::WithParamInterface<EndOfOverlap> {};

// Only the zone logs here, so the last entry is the last thing it heard. The ball reference must
// not be used after apply, which may destroy the object; the exit still has to carry its name.
TEST_P(EndOfOverlapTest, RaisesOneExit) {
    Object& zone = makeZone(scene(), "Zone", {0.0f, 0.0f, 0.0f}, glm::vec3(2.0f));
    zone.addComponent<ContactLog>(log);
    Object& ball = makeBall(scene(), "Ball", {0.0f, 0.0f, 0.0f});
    ctx.stepFrames(5);
    ASSERT_EQ(countOf(log, "Zone:enter:Ball"), 1);

    GetParam().apply(ball);
    ctx.stepFrames(10);
    EXPECT_EQ(countOf(log, "Zone:exit:Ball"), 1);
    EXPECT_EQ(log.back(), "Zone:exit:Ball") << "no stays after the exit";
}

// The cases differ in what goes away: the whole object, the collider alone, or the body alone with
// its collider still enabled. MovedAway keeps everything and puts the ball at x = 9, far beyond
// the 1.25 m where contact ends.
INSTANTIATE_TEST_SUITE_P(
    Ways, EndOfOverlapTest,
    ::testing::Values(EndOfOverlap{"ObjectDeactivated", [](Object& b) { b.setActive(false); }},
                      EndOfOverlap{"ColliderDisabled",
                                   [](Object& b) { b.getComponent<SphereCollider>()->setEnabled(false); }},
                      EndOfOverlap{"ObjectDestroyed", [](Object& b) { b.scene().destroy(b); }},
                      EndOfOverlap{"ColliderDestroyed",
                                   [](Object& b) { b.scene().destroy(*b.getComponent<SphereCollider>()); }},
                      EndOfOverlap{"BodyDisabled",
                                   [](Object& b) { b.getComponent<Rigidbody>()->setEnabled(false); }},
                      EndOfOverlap{"MovedAway",
                                   [](Object& b) {
                                       b.transform().setPosition({9.0f, 0.0f, 0.0f});
                                   }}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(ContactTest, ReEnabledColliderEntersAgain) {
    Object& zone = makeZone(scene(), "Zone", {0.0f, 0.0f, 0.0f}, glm::vec3(2.0f));
    zone.addComponent<ContactLog>(log);
    Object& ball = makeBall(scene(), "Ball", {0.0f, 0.0f, 0.0f});
    ctx.stepFrames(3);
    // No step runs between the two calls, so the collider is back before physics looks again. The
    // interruption must still show as an exit and a second enter, not as one unbroken overlap.
    ball.setActive(false);
    ball.setActive(true);
    ctx.stepFrames(3);
    EXPECT_EQ(countOf(log, "Zone:enter:Ball"), 2);
    EXPECT_EQ(countOf(log, "Zone:exit:Ball"), 1);
}

// Four balls start at x = -3 with the same speed and reach the zone together at x = -1.25, after
// 0.35 s. At z = -3, -1, 1 and 3 they are within the zone's ±5 and too far apart to touch each
// other. The names are not in alphabetical order, so sorting by name would fail.
TEST_F(ContactTest, SimultaneousEntersComeInCreationOrder) {
    Object& zone = makeZone(scene(), "Zone", {0.0f, 0.0f, 0.0f}, {2.0f, 2.0f, 10.0f});
    zone.addComponent<ContactLog>(log);
    const char* names[] = {"Mike", "Alpha", "Zulu", "Bravo"};
    for (int i = 0; i < 4; ++i) {
        Object& b = makeBall(scene(), names[i], {-3.0f, 0.0f, -3.0f + 2.0f * float(i)});
        b.getComponent<Rigidbody>()->setVelocity({5.0f, 0.0f, 0.0f});
    }
    ctx.simulate(1.0);
    std::vector<std::string> enters;
    for (auto& e : log)
        if (e.find(":enter:") != std::string::npos) enters.push_back(e);
    EXPECT_EQ(enters, (std::vector<std::string>{"Zone:enter:Mike", "Zone:enter:Alpha", "Zone:enter:Zulu",
                                                "Zone:enter:Bravo"}));
}

// The 1 m box at y = 3 has its bottom 2.5 m above the ground, which gives sqrt(2 · 9.81 · 2.5) =
// 7.0 m/s. ContactLog overwrites lastSpeed on each hit, so the value belongs to the first impact
// only because there is exactly one.
TEST_F(ContactTest, LandingRaisesOneCollisionEnterOnBothSidesWithTheImpactSpeed) {
    Object& ground = makeGround(scene());
    ground.addComponent<ContactLog>(log);
    Object& box = makeBox(scene(), "Box", {0.0f, 3.0f, 0.0f});
    auto* boxLog = box.addComponent<ContactLog>(log);
    ctx.simulate(4.0);
    EXPECT_EQ(countOf(log, "Ground:hit:Box"), 1);
    EXPECT_EQ(countOf(log, "Box:hit:Ground"), 1);
    // Fell 2.5 m: about 7 m/s at impact.
    EXPECT_NEAR(boxLog->lastSpeed, 7.0f, 0.5f);
}

// Three things overlap at the origin: a zone and a wall without bodies, and the Lift box, whose
// body is set to Static before the first step. A pair needs at least one side that is not static,
// so the zone hears nothing.
TEST_F(ContactTest, StaticCollidersNeverMeet) {
    Object& zone = makeZone(scene(), "Zone", {0.0f, 0.0f, 0.0f}, glm::vec3(2.0f));
    zone.addComponent<ContactLog>(log);
    Object& wall = scene().createObject("Wall");
    wall.addComponent<BoxCollider>();
    Object& kinematic = makeBox(scene(), "Lift", {0.0f, 0.0f, 0.0f});
    kinematic.getComponent<Rigidbody>()->setBodyType(BodyType::Static);
    ctx.stepFrames(5);
    EXPECT_TRUE(log.empty());
}

// The lift is 0.5 m wide and the zone spans x from 2.5 to 3.5, so they overlap while the lift's
// centre is between 2.25 and 3.75, about fifteen of the 0.1 m moves.
TEST_F(ContactTest, KinematicBodyTriggersZonesItIsMovedThrough) {
    Object& zone = makeZone(scene(), "Zone", {3.0f, 0.0f, 0.0f}, glm::vec3(1.0f));
    zone.addComponent<ContactLog>(log);
    Object& lift = makeBox(scene(), "Lift", {0.0f, 0.0f, 0.0f}, 0.5f);
    auto* rb = lift.getComponent<Rigidbody>();
    rb->setKinematic(true);
    for (int i = 0; i < 60; ++i) {
        rb->movePosition({0.1f * float(i), 0.0f, 0.0f});
        ctx.stepFrame();
    }
    EXPECT_EQ(countOf(log, "Zone:enter:Lift"), 1);
    EXPECT_EQ(countOf(log, "Zone:exit:Lift"), 1);
    // The last target is 0.1 · 59 = 5.9; the tolerance leaves room for one move that no physics
    // step has carried out yet.
    EXPECT_NEAR(lift.transform().position().x, 5.9f, 0.11f);
}

// The zone reaches from y = -0.5 to 2.5 and the box settles from 1 to 0.5, so it is inside from
// the start. Stays must go on, one per step, after it falls asleep, and setting its transform must
// end the overlap although it sleeps.
TEST_F(ContactTest, SleepingBodyInsideATriggerKeepsStayingUntilItIsMovedOut) {
    makeGround(scene());
    Object& zone = makeZone(scene(), "Zone", {0.0f, 1.0f, 0.0f}, glm::vec3(3.0f));
    zone.addComponent<ContactLog>(log);
    Object& box = makeBox(scene(), "Box", {0.0f, 1.0f, 0.0f});
    ctx.simulate(4.0);
    ASSERT_TRUE(box.getComponent<Rigidbody>()->isSleeping());
    const int stays = countOf(log, "Zone:stay:Box");
    ctx.stepFrames(30); // 0.5 s: 25 steps
    EXPECT_EQ(countOf(log, "Zone:stay:Box") - stays, 25);

    box.transform().setPosition({10.0f, 0.5f, 0.0f});
    ctx.stepFrames(3);
    EXPECT_EQ(countOf(log, "Zone:enter:Box"), 1);
    EXPECT_EQ(countOf(log, "Zone:exit:Box"), 1);
    EXPECT_EQ(log.back(), "Zone:exit:Box");
}

// The box is already asleep when the zone is made, so the enter has to come from the new collider
// and not from any motion. Growing the zone from 3 m to 4 m keeps the box inside and must continue
// the same overlap.
TEST_F(ContactTest, ZoneAppearingAroundASleepingBodyMeetsItAndKeepsItWhenReshaped) {
    makeGround(scene());
    Object& box = makeBox(scene(), "Box", {0.0f, 0.5f, 0.0f});
    ctx.simulate(4.0);
    ASSERT_TRUE(box.getComponent<Rigidbody>()->isSleeping());
    Object& zone = makeZone(scene(), "Zone", {0.0f, 1.0f, 0.0f}, glm::vec3(3.0f));
    zone.addComponent<ContactLog>(log);
    ctx.stepFrames(3);
    EXPECT_EQ(countOf(log, "Zone:enter:Box"), 1);

    zone.getComponent<BoxCollider>()->setSize(glm::vec3(4.0f));
    ctx.stepFrames(3);
    EXPECT_EQ(countOf(log, "Zone:exit:Box"), 0);
    EXPECT_EQ(log.back(), "Zone:stay:Box");
    EXPECT_TRUE(box.getComponent<Rigidbody>()->isSleeping()) << "nothing woke it";
}

TEST(LoadedScene, ItsBodiesJoinWhileItLoadsAndItsFirstStepsGoAsForContentMadeInPlace) {
    // Resting and falling boxes, a zone around one of them: made by a scene load, the world
    // takes them in (and finds their pairs) during the load; nothing is reported until the first
    // step, and from then on the run is the one of the same content made in place.
    struct Run {
        std::vector<std::string> log; // outlives the runtime's components
        std::vector<std::string> logBeforeStep;
        bool simulatedBeforeStep = false;
        glm::vec3 resting{0.0f}, falling{0.0f};
    };
    // Each call uses a fresh runtime, so the two runs share nothing. The body pointers are filled
    // in by make, so they can be read only after the load or the direct call.
    auto run = [](bool byLoad) {
        Run r;
        RuntimeTestContext ctx;
        Rigidbody* resting = nullptr;
        Rigidbody* falling = nullptr;
        // Both ways create the same content in the same order; only the parent differs. Falling
        // stands at x = 3, outside the zone that ends at x = 1, so of the two boxes only Resting
        // enters it.
        auto make = [&](Scene& scene, Object* parent) {
            makeGround(scene, 0.0f, parent).addComponent<ContactLog>(r.log);
            Object& a = makeBox(scene, "Resting", {0.0f, 0.5f, 0.0f}, 1.0f, 1.0f, parent);
            a.addComponent<ContactLog>(r.log);
            resting = a.getComponent<Rigidbody>();
            Object& b = makeBox(scene, "Falling", {3.0f, 2.0f, 0.0f}, 1.0f, 1.0f, parent);
            b.addComponent<ContactLog>(r.log);
            falling = b.getComponent<Rigidbody>();
            makeZone(scene, "Zone", {0.0f, 0.5f, 0.0f}, glm::vec3(2.0f), parent)
                .addComponent<ContactLog>(r.log);
        };
        if (byLoad) {
            ctx.runtime().scenes().setBuildList({{"Boxes", "", [&](Scene& scene, Object& holder) -> Status {
                                                      make(scene, &holder);
                                                      return {};
                                                  }}});
            EXPECT_TRUE(ctx.runtime().scenes().loadNow(0));
        } else {
            make(ctx.scene(), nullptr);
        }
        r.simulatedBeforeStep = resting->isSimulated() && falling->isSimulated();
        r.logBeforeStep = r.log;
        ctx.simulate(2.0);
        r.resting = resting->object().transform().position();
        r.falling = falling->object().transform().position();
        return r;
    };
    const Run loaded = run(true);
    const Run inPlace = run(false);
    EXPECT_TRUE(loaded.simulatedBeforeStep) << "joined while loading";
    EXPECT_FALSE(inPlace.simulatedBeforeStep) << "joins at the first step";
    EXPECT_TRUE(loaded.logBeforeStep.empty());
    EXPECT_EQ(countOf(loaded.log, "Zone:enter:Resting"), 1);
    EXPECT_EQ(countOf(loaded.log, "Falling:hit:Ground"), 1);
    // Exact equality is meant, for the positions as well as for the order of log entries: both
    // runs must take the same steps.
    EXPECT_EQ(loaded.log, inPlace.log);
    EXPECT_EQ(loaded.resting, inPlace.resting);
    EXPECT_EQ(loaded.falling, inPlace.falling);
}

TEST(LoadedScene, WhatRestsStaysInTheBroadphasesTreeOfStillObjectsWhileWhatFallsMoves) {
    // Ten boxes resting on the ground and one falling onto it, made by a scene load; one frame is
    // one physics step. The broadphase keeps two trees, of still and of moving proxies: what came
    // with the load goes to the still one during the load, and a resting box stays there through
    // the steps that settle it (moving it out and back costs a step a tree rebuild per box).
    RuntimeTestContext ctx({}, 0.02);
    Rigidbody* falling = nullptr;
    std::vector<Rigidbody*> resting;
    ctx.runtime().scenes().setBuildList(
        {{"Boxes", "", [&](Scene& scene, Object& holder) -> Status {
              makeGround(scene, 0.0f, &holder);
              // The boxes stand 2 m apart with 1 m edges, and the falling one drops at z = 4, so
              // no box touches another.
              for (int i = 0; i < 10; ++i)
                  resting.push_back(makeBox(scene, "Resting" + std::to_string(i),
                                            {2.0f * float(i), 0.5f, 0.0f}, 1.0f, 1.0f, &holder)
                                        .getComponent<Rigidbody>());
              falling = makeBox(scene, "Falling", {0.0f, 3.0f, 4.0f}, 1.0f, 1.0f, &holder)
                            .getComponent<Rigidbody>();
              return {};
          }}});
    ASSERT_TRUE(ctx.runtime().scenes().loadNow(0));
    PhysicsWorld* world = PhysicsWorld::find(ctx.runtime());
    ASSERT_NE(world, nullptr);
    const btDbvtBroadphase& broadphase = world->state().broadphase;
    EXPECT_EQ(broadphase.m_sets[btDbvtBroadphase::DYNAMIC_SET].m_leaves, 0) << "after the load";
    // Twelve proxies: the ground, the ten resting boxes and the falling one.
    EXPECT_EQ(broadphase.m_sets[btDbvtBroadphase::FIXED_SET].m_leaves, 12);
    for (int step = 1; step <= 10; ++step) {
        ctx.stepFrame();
        // A step hands the broadphase the bounds where the last one left its bodies: the falling
        // box's first move shows from the second step on.
        EXPECT_EQ(broadphase.m_sets[btDbvtBroadphase::DYNAMIC_SET].m_leaves, step == 1 ? 0 : 1)
            << "step " << step;
    }
    // Ten steps of 0.02 s are 0.2 s of free fall, about 0.2 m down from y = 3.
    EXPECT_LT(falling->object().transform().position().y, 2.9f) << "it falls";
    for (Rigidbody* r : resting) {
        EXPECT_TRUE(r->isSleeping()) << r->object().name();
        EXPECT_NEAR(r->object().transform().position().y, 0.5f, 1e-4f) << r->object().name();
    }
}
