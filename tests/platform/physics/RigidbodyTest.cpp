/*
 * Checks how a Rigidbody moves, holds still, sleeps, and leaves or joins the simulation, by
 * stepping small scenes and comparing poses and speeds with values worked out by hand. Frames last
 * 1/60 s unless the context is given another length, while physics runs in 0.02 s steps, so a
 * number of frames is not the same number of steps. Resting bodies are expected to fall asleep
 * quickly, and several tests check what has to wake them or keep them awake.
 */
#include "platform/physics/Rigidbody.h"

#include "platform/physics/PhysicsWorld.h"

#include "PhysicsTestScene.h"

#include <gtest/gtest.h>

#include <glm/gtx/norm.hpp>

using namespace rc;
using namespace rc::test;

namespace {

struct RigidbodyTest : ::testing::Test {
    RuntimeTestContext ctx;
    Scene& scene() { return ctx.scene(); }
};

} // namespace

TEST_F(RigidbodyTest, DroppedBoxComesToRestOnTheGroundWithoutJitter) {
    makeGround(scene());
    Object& box = makeBox(scene(), "Box", {0.3f, 3.0f, -0.2f});
    auto* rb = box.getComponent<Rigidbody>();

    ctx.simulate(0.3);
    EXPECT_LT(box.transform().position().y, 2.7f) << "falls under gravity";
    ctx.simulate(2.7);
    EXPECT_NEAR(box.transform().position().y, 0.5f, 0.02f);
    EXPECT_LT(glm::length(rb->velocity()), 0.01f);

    const glm::vec3 rest = box.transform().position();
    const glm::quat restRotation = box.transform().rotation();
    ctx.simulate(5.0);
    EXPECT_LT(glm::distance(box.transform().position(), rest), 0.001f);
    // A quaternion and its negative are the same rotation, hence the absolute value of the dot
    // product.
    EXPECT_GT(std::abs(glm::dot(box.transform().rotation(), restRotation)), 0.99999f);
}

// Without a body the stone is carried along by its parent. Once ensure gives it one, physics
// drives its pose and the parent's moves no longer reach it, though it remains a child.
TEST_F(RigidbodyTest, BodyAddedUnderAMovingParentFallsOnItsOwnFromItsWorldPose) {
    Object& carrier = scene().createObject("Carrier");
    carrier.transform().setPosition({10.0f, 5.0f, 0.0f});
    Object& stone = scene().createObject("Stone", &carrier);
    stone.transform().setLocalPosition({0.0f, 0.0f, 2.0f});
    stone.addComponent<BoxCollider>()->setSize(glm::vec3(0.3f));
    auto drive = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            carrier.transform().translateWorld({0.05f, 0.0f, 0.0f});
            ctx.stepFrame();
        }
    };
    drive(10);
    const glm::vec3 start = stone.transform().position();
    Rigidbody::ensure(stone);

    // The carrier goes on moving 0.05 m a frame, so a stone still following it would be 0.1 m away
    // after these two frames.
    drive(2);
    EXPECT_LT(glm::distance(stone.transform().position(), start), 0.05f)
        << "starts where it was in the world";
    // Half a second of free fall is about 1.2 m, more than the 0.9 m asked for below.
    drive(30); // 0.5 s
    const glm::vec3 now = stone.transform().position();
    EXPECT_LT(now.y, start.y - 0.9f) << "falls";
    EXPECT_NEAR(now.x, start.x, 0.01f) << "does not follow the parent, which moved 1.6 m";
    EXPECT_EQ(stone.parent(), &carrier);
}

// The second argument is the mass for a body that ensure has to create; a body already there keeps
// its own.
TEST_F(RigidbodyTest, EnsureKeepsTheBodyThatIsThere) {
    Object& a = scene().createObject("A");
    a.addComponent<Rigidbody>()->setMass(3.0f);
    Rigidbody& same = Rigidbody::ensure(a, 0.5f);
    EXPECT_EQ(&same, a.getComponent<Rigidbody>());
    EXPECT_FLOAT_EQ(same.mass(), 3.0f);
    EXPECT_EQ(a.getComponents<Rigidbody>().size(), 1u);

    Object& b = scene().createObject("B");
    EXPECT_FLOAT_EQ(Rigidbody::ensure(b, 0.5f).mass(), 0.5f);
}

struct HeldBody {
    const char* name;
    void (*hold)(Rigidbody&);
};

class HeldBodyTest : public RigidbodyTest, public ::testing::WithParamInterface<HeldBody> {};

// At its new place the block's top face is at y = 3.5, so the 1 m box dropped from 5 comes to rest
// at 4. That shows the collider has moved too, beyond what position() reports.
TEST_P(HeldBodyTest, DoesNotFallAndAPoseSetOnItsTransformTakesEffectInPhysicsAtOnce) {
    makeGround(scene());
    Object& block = makeBox(scene(), "Block", {0.0f, 2.0f, 0.0f});
    auto* rb = block.getComponent<Rigidbody>();
    GetParam().hold(*rb);
    ctx.simulate(0.5);
    EXPECT_NEAR(block.transform().position().y, 2.0f, 1e-4f);

    block.transform().setPosition({5.0f, 3.0f, 1.0f});
    ctx.stepFrames(2);
    EXPECT_LT(glm::distance(rb->position(), glm::vec3(5.0f, 3.0f, 1.0f)), 1e-4f);
    EXPECT_LT(glm::distance(block.transform().position(), glm::vec3(5.0f, 3.0f, 1.0f)), 1e-4f);

    Object& dropped = makeBox(scene(), "Dropped", {5.0f, 5.0f, 1.0f});
    ctx.simulate(2.0);
    EXPECT_NEAR(dropped.transform().position().y, 4.0f, 0.03f) << "lands on the block at its new place";
}

INSTANTIATE_TEST_SUITE_P(Holds, HeldBodyTest,
                         ::testing::Values(HeldBody{"Frozen", [](Rigidbody& r) { r.freezeAll(); }},
                                           HeldBody{"Kinematic", [](Rigidbody& r) { r.setKinematic(true); }}),
                         [](const auto& p) { return std::string(p.param.name); });

// Unfrozen, 50 N on the 1 kg block for 0.5 s would carry it more than 6 m. The scene has no
// ground, so after releaseAll the block falls about 1.2 m in 0.5 s, to about y = 0.8.
TEST_F(RigidbodyTest, FrozenBodyIgnoresForcesUntilReleased) {
    Object& block = makeBox(scene(), "Block", {0.0f, 2.0f, 0.0f});
    auto* rb = block.getComponent<Rigidbody>();
    rb->freezeAll();
    EXPECT_TRUE(rb->isFrozen());
    for (int i = 0; i < 30; ++i) {
        rb->addForce({50.0f, 0.0f, 0.0f});
        rb->addTorque({0.0f, 5.0f, 0.0f});
        ctx.stepFrame();
    }
    EXPECT_LT(glm::distance(block.transform().position(), glm::vec3(0.0f, 2.0f, 0.0f)), 1e-4f);

    rb->releaseAll();
    ctx.simulate(0.5);
    EXPECT_LT(block.transform().position().y, 1.0f);
}

TEST_F(RigidbodyTest, LinearDragDecaysVelocityExponentially) {
    Object& ball = makeBall(scene(), "Ball", {0.0f, 10.0f, 0.0f});
    auto* rb = ball.getComponent<Rigidbody>();
    rb->setLinearDrag(1.0f);
    rb->setVelocity({10.0f, 0.0f, 0.0f});
    // Stops by fixedTime and not by a count of frames, since the decay goes with the physics
    // steps; the small margin absorbs rounding in the summed time. After 1 s at drag 1 the speed
    // is 10 · e^-1, about 3.7 m/s.
    ctx.runUntil([&] { return ctx.time().fixedTime >= 1.0 - 1e-6; }, 2.0);
    EXPECT_NEAR(glm::length(rb->velocity()), 10.0f * std::exp(-1.0f), 0.1f);
    EXPECT_NEAR(ball.transform().position().y, 10.0f, 1e-4f) << "no gravity for this ball";
}

TEST_F(RigidbodyTest, FastSmallBodyDoesNotTunnelThroughAThinFloor) {
    Object& floor = scene().createObject("Floor");
    floor.addComponent<BoxCollider>()->setSize({20.0f, 0.05f, 20.0f});
    Object& pellet = scene().createObject("Pellet");
    pellet.transform().setPosition({0.0f, 3.0f, 0.0f});
    pellet.addComponent<SphereCollider>()->setRadius(0.05f);
    auto* rb = pellet.addComponent<Rigidbody>();
    rb->setVelocity({0.0f, -30.0f, 0.0f}); // 0.3 m per sub-step: six times the floor's thickness
    ctx.simulate(1.0);
    EXPECT_GT(pellet.transform().position().y, 0.0f);
    EXPECT_LT(pellet.transform().position().y, 0.5f);
}

// After 0.5 s the box falls at about 4.9 m/s. With that speed it would drop about 0.16 m in the
// two frames after it rejoins and end below 3.9; from rest it barely moves. The ground has no
// Rigidbody, so bodyCount is 0 while the box is out.
TEST_F(RigidbodyTest, DisabledBodyLeavesTheSimulationAndRejoinsAtRest) {
    makeGround(scene());
    Object& box = makeBox(scene(), "Box", {0.0f, 5.0f, 0.0f});
    auto* rb = box.getComponent<Rigidbody>();
    ctx.simulate(0.5);
    ASSERT_LT(rb->velocity().y, -3.0f);
    box.setActive(false);
    EXPECT_FALSE(rb->isSimulated());
    EXPECT_EQ(PhysicsWorld::of(ctx.runtime()).bodyCount(), 0u);
    box.transform().setPosition({2.0f, 4.0f, 0.0f});
    box.setActive(true);
    ctx.stepFrames(2);
    EXPECT_TRUE(rb->isSimulated());
    EXPECT_NEAR(box.transform().position().x, 2.0f, 1e-4f);
    EXPECT_GT(box.transform().position().y, 3.9f) << "rejoins at rest, not with its old speed";
}

TEST_F(RigidbodyTest, ABodyAtRestSleepsWithinAFewStepsAndWakesWhenSomethingLandsOnIt) {
    makeGround(scene());
    Object& box = makeBox(scene(), "Box", {0.0f, 0.5f, 0.0f});
    auto* rb = box.getComponent<Rigidbody>();
    ctx.simulate(0.1);
    EXPECT_TRUE(rb->isSleeping()) << "resting from the start: asleep after a few steps, not two seconds";

    makeBox(scene(), "Falling", {0.0f, 3.0f, 0.0f});
    bool woke = false;
    // Stops at the first frame that finds the box awake, because it falls asleep again later. The
    // upper box falls 1.5 m in about 0.55 s, well inside the 120 frames.
    for (int i = 0; i < 120 && !woke; ++i) {
        ctx.stepFrame();
        woke = !rb->isSleeping();
    }
    EXPECT_TRUE(woke) << "a box landing on it wakes it";
    ctx.simulate(3.0);
    EXPECT_TRUE(rb->isSleeping()) << "and both come to rest again";
    EXPECT_NEAR(box.transform().position().y, 0.5f, 0.02f);
}

// At the top of a throw the speed passes through zero, which must not be taken for rest. v²/2g
// gives rises of 0.05, 0.43 and 0.82 m for the three speeds, and the longest flight takes about
// 0.8 s of the 1.5 s watched. Each throw starts from a sleeping body, so setVelocity has to wake
// it.
TEST_F(RigidbodyTest, ABodyThrownUpDoesNotSleepAtTheTopOfItsFlight) {
    makeGround(scene());
    Object& box = makeBox(scene(), "Box", {0.0f, 0.5f, 0.0f});
    auto* rb = box.getComponent<Rigidbody>();
    for (float speed : {1.0f, 2.9f, 4.0f}) { // tops at different moments between two steps
        ctx.simulate(0.5);
        ASSERT_TRUE(rb->isSleeping());
        rb->setVelocity({0.0f, speed, 0.0f});
        float highest = 0.0f;
        for (int i = 0; i < 90; ++i) {
            ctx.stepFrame();
            highest = std::max(highest, box.transform().position().y);
            if (box.transform().position().y > 0.55f) {
                ASSERT_FALSE(rb->isSleeping()) << "in the air at " << speed;
            }
        }
        EXPECT_NEAR(highest, 0.5f + speed * speed / (2.0f * 9.81f), 0.1f) << speed;
        EXPECT_NEAR(box.transform().position().y, 0.5f, 0.02f) << "landed again after a throw at " << speed;
    }
}

// The box sleeps on the crate, so losing its support has to wake it, or it would hang in the air.
// With its 0.5 m edge it rests on the ground at y = 0.25.
TEST_F(RigidbodyTest, BoxesRestingOnABodyThatLeavesTheSimulationFall) {
    makeGround(scene());
    Object& crate = makeBox(scene(), "Crate", {0.0f, 0.5f, 0.0f});
    Object& box = makeBox(scene(), "Box", {0.0f, 1.5f, 0.0f}, 0.5f);
    ctx.simulate(1.0);
    ASSERT_TRUE(box.getComponent<Rigidbody>()->isSleeping());
    crate.getComponent<Rigidbody>()->setEnabled(false);
    crate.getComponent<BoxCollider>()->setEnabled(false);
    ctx.simulate(1.5);
    EXPECT_NEAR(box.transform().position().y, 0.25f, 0.02f) << "falls to the ground once the crate is gone";
}

TEST(RigidbodyJoining, ABodyThatJoinsAtRestOnSomethingSleepsAfterItsFirstStepOnlyIfThatStepLeftItStill) {
    // Alone on the ground it sleeps right after that step; on top of another body it sleeps
    // with its island, at the next step (when Bullet sees the whole island still).
    struct Case {
        const char* what;
        glm::vec3 position;
        glm::vec3 velocity;
        bool below;           ///< a second box under it, at rest on the ground
        int asleepAfterSteps; ///< 0: still awake after two steps
    };
    const Case cases[] = {
        {"at rest on the ground", {0.0f, 0.5f, 0.0f}, glm::vec3(0.0f), false, 1},
        {"at rest on a box", {0.0f, 1.5f, 0.0f}, glm::vec3(0.0f), true, 2},
        {"at rest in the air", {0.0f, 3.0f, 0.0f}, glm::vec3(0.0f), false, 0},
        {"sliding along the ground", {0.0f, 0.5f, 0.0f}, {2.0f, 0.0f, 0.0f}, false, 0},
    };
    for (const Case& c : cases) {
        RuntimeTestContext ctx({}, 0.02); // one physics step a frame
        makeGround(ctx.scene());
        if (c.below) makeBox(ctx.scene(), "Below", {0.0f, 0.5f, 0.0f});
        auto* rb = makeBox(ctx.scene(), "Box", c.position).getComponent<Rigidbody>();
        rb->setVelocity(c.velocity);
        for (int step = 1; step <= 2; ++step) {
            ctx.stepFrame();
            // With asleepAfterSteps at 2 the body must be awake after step 1 and asleep after step
            // 2; with 0 it must be awake both times.
            const bool asleep = c.asleepAfterSteps > 0 && step >= c.asleepAfterSteps;
            EXPECT_EQ(rb->isSleeping(), asleep) << c.what << ", after step " << step;
        }
        if (c.asleepAfterSteps == 0) {
            // One step of gravity adds about 0.2 m/s, so the box in the air is well past this
            // limit after two steps.
            EXPECT_GT(glm::length(rb->velocity()), 0.1f) << c.what << ": moving";
        } else {
            EXPECT_NEAR(rb->object().transform().position().y, c.position.y, 0.01f) << c.what << ": stays";
        }
    }
}
