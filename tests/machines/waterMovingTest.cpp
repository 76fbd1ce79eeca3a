/*
 * Balls are sent through a trigger box of water to find out which of them fail the level, and the
 * surface's texture offset is compared with the clock. The water's own tag holds the armed state:
 * it reacts while tagged "Water" and changes to "Untagged" after the first failure. Failures are
 * counted by how often the "failed" clip plays, so the rig connects that sound and the game-over
 * panel to the game manager before its first frame. Scrolling is independent of the tag and goes
 * on after the water is disarmed.
 */
#include "machines/waterMoving.h"

#include "TaskStage.h"
#include "platform/core/Runtime.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/MeshRenderer.h"
#include "support/PlayCounter.h"

#include <gtest/gtest.h>

#include <ostream>

#include <map>
#include <memory>
#include <string>

using machinetest::makeObject;
using rc::Object;
using rc::test::RuntimeTestContext;

namespace {

/// A water surface (trigger, 6 × 1 × 6 m at the origin) and weightless balls
/// that a test sends through it.
struct WaterRig {
    RuntimeTestContext ctx;
    machinetest::TaskStage stage{ctx};
    rc::Scene& scene = ctx.scene();
    rc::test::PlayCounter plays{ctx.runtime()};
    Object& water =
        machinetest::makeBoxAt(scene, "Lake", "Water", {0.0f, 0.0f, 0.0f}, {6.0f, 1.0f, 6.0f}, true);
    rc::MeshRenderer* surface = water.addComponent<rc::MeshRenderer>();
    waterMoving* wm = water.addComponent<waterMoving>();
    Object& gameOverPanel = makeObject(scene, "GameOverPanel", nullptr, false);

    explicit WaterRig(const char* tag = "Water") {
        // The tag is replaced before the first frame, so the component never runs a frame with the
        // tag it was built with.
        water.setTag(tag);
        wm->speed = 0.25f;
        auto* failed = makeObject(scene, "Failed").addComponent<rc::AudioSource>();
        failed->clip = "failed";
        stage.gm->levelFailedSound = failed->handleAs<rc::AudioSource>();
        stage.gm->gameOverPan = gameOverPanel.handle();
        ctx.stepFrame();
    }

    /// A ball tagged `tag` starting 5 m to the side, rolling through the water.
    Object& sendThrough(const std::string& name, const std::string& tag, float z = 0.0f) {
        Object& ball = scene.createObject(name);
        ball.setTag(tag);
        ball.transform().setPosition({-6.0f, 0.0f, z});
        ball.addComponent<rc::SphereCollider>()->setRadius(0.3f);
        auto* body = ball.addComponent<rc::Rigidbody>();
        // Without gravity the ball keeps its height of y = 0, in the middle of the 1 m high
        // trigger, and needs no ground to roll on.
        body->setUseGravity(false);
        // At 6 m/s, 2.5 s cover 15 m, from x = -6 to x = 9. The water lies between x = -3 and x =
        // 3, so the ball both enters and leaves it.
        body->setVelocity({6.0f, 0.0f, 0.0f});
        ctx.simulate(2.5); // through and out the far side
        return ball;
    }
    int failures() const { return plays.plays("failed"); }
};

TEST(waterMoving, ScrollsItsTextureFromTheClockWhateverItsTag) {
    for (const char* tag : {"Water", "Untagged"}) {
        WaterRig rig(tag);
        for (int i = 0; i < 5; ++i) {
            rig.ctx.stepFrame();
            // The offset comes from the absolute time and is not summed up frame by frame. That is
            // why exact equality holds: after 2 s it would be 2 * 0.25 = 0.5.
            const float t = static_cast<float>(rig.ctx.time().time);
            EXPECT_EQ(rig.surface->mainTextureOffset(), glm::vec2(0.0f, t * 0.25f)) << tag;
        }
    }
}

TEST(waterMoving, TheFirstPlayerInFailsTheLevelOnceAndDisarmsTheWater) {
    WaterRig rig;
    rig.sendThrough("Roller", "Player");
    EXPECT_EQ(rig.failures(), 1);
    EXPECT_EQ(rig.water.tag(), "Untagged");
    EXPECT_TRUE(rig.gameOverPanel.activeSelf());
    // The z offset of 1 m gives the second ball its own lane, still well inside the water, whose
    // edge is at z = 3.
    rig.sendThrough("SecondRoller", "Player", 1.0f);
    EXPECT_EQ(rig.failures(), 1) << "only the first player fails the level";
    EXPECT_NE(rig.surface->mainTextureOffset().y, 0.0f) << "still scrolls";
}

struct EntryCase {
    const char* surfaceTag;
    const char* name;
    const char* tag;
    bool fails;
};

std::ostream& operator<<(std::ostream& os, const EntryCase& c) {
    return os << c.surfaceTag << "/" << c.name << "/" << c.tag;
}

class waterMovingEntry : public ::testing::TestWithParam<EntryCase> {};

TEST_P(waterMovingEntry, OnlyAPlayerEnteringArmedWaterFails) {
    const EntryCase& c = GetParam();
    WaterRig rig(c.surfaceTag);
    rig.sendThrough(c.name, c.tag);
    EXPECT_EQ(rig.failures(), c.fails ? 1 : 0);
    // An entry that does not fail the level must also leave the surface tag as it was, whether
    // armed or not.
    EXPECT_EQ(rig.water.tag(), c.fails ? "Untagged" : c.surfaceTag);
}

// The ball named "Player" but tagged "Untagged" shows that the tag decides and the name does not.
// The last two cases send a real player through water that is not armed.
INSTANTIATE_TEST_SUITE_P(Entries, waterMovingEntry,
                         ::testing::Values(EntryCase{"Water", "Truck", "Player", true},
                                           EntryCase{"Water", "Player", "Untagged", false},
                                           EntryCase{"Water", "Stone", "RoadParts", false},
                                           EntryCase{"Pond", "Truck", "Player", false},
                                           EntryCase{"Untagged", "Truck", "Player", false}),
                         [](const auto& p) {
                             return std::string(p.param.surfaceTag) + p.param.name + p.param.tag;
                         });

} // namespace
