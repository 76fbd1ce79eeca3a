// A collider moved only by its transform, while every body involved stands still, passes down
// through another collider and back up to just above it, cycle after cycle (a drill bit going
// into the road). Each pass ends in an exit, and the next one starts with a new enter.
//
// The way back up leaves the other collider through the side it entered, after the overlap
// had turned the other way round (deeper than half way), and the top of the path stays a
// hand's breadth above the other collider, so the broadphase keeps the pair: only the
// narrow phase can tell that they no longer touch.
#include "platform/physics/PhysicsWorld.h"

#include "PhysicsTestScene.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

using namespace rc;
using namespace rc::test;

namespace {

enum class Mover {
    TriggerChild,    ///< trigger collider on a child of a resting body, moved by its local position
    SolidChild,      ///< solid collider on a child of a resting body (a part of the body's shape)
    StaticTrigger,   ///< trigger collider without a body, moved by its position
    KinematicTrigger ///< trigger collider of a kinematic body, moved by its position
};
enum class Fixed {
    StaticTrigger, ///< trigger collider without a body
    StaticSolid,   ///< solid collider without a body
    RestingBody    ///< a dynamic box asleep on the ground
};

struct Case {
    const char* name;
    Mover mover;
    Fixed fixed;
    friend void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }
};

constexpr float kAtX = 3.0f;
constexpr float kTopY = 1.42f;    ///< mover's centre at the top: its bottom 0.12 m above the fixed box
constexpr float kBottomY = 0.42f; ///< mover's centre at the bottom: below the fixed box's centre
const glm::vec3 kMoverSize{1.2f, 0.6f, 1.2f};
constexpr int kFramesPerStroke = 60;
constexpr int kCycles = 3;

class MovedColliderTest : public ::testing::TestWithParam<Case> {
  protected:
    std::vector<std::string> log; // outlives the scene's components
    RuntimeTestContext ctx;
    Scene& scene() { return ctx.scene(); }

    Object& makeFixed(Fixed kind) {
        const glm::vec3 at{kAtX, 0.5f, 0.0f};
        Object* fixed = nullptr;
        switch (kind) {
        case Fixed::StaticTrigger:
            fixed = &makeZone(scene(), "Fixed", at, glm::vec3(1.0f));
            break;
        case Fixed::StaticSolid:
            fixed = &scene().createObject("Fixed");
            fixed->transform().setPosition(at);
            fixed->addComponent<BoxCollider>();
            break;
        case Fixed::RestingBody:
            fixed = &makeBox(scene(), "Fixed", at, 1.0f, 100.0f);
            break;
        }
        fixed->addComponent<ContactLog>(log);
        return *fixed;
    }

    /// Returns the object whose position the strokes set, and where its parent is.
    Object& makeMover(Mover kind, Object*& carrier) {
        carrier = nullptr;
        Object* mover = nullptr;
        const glm::vec3 top{kAtX, kTopY, 0.0f};
        if (kind == Mover::TriggerChild || kind == Mover::SolidChild) {
            carrier = &makeBox(scene(), "Carrier", {0.0f, 0.5f, 0.0f}, 1.0f, 100.0f);
            mover = &scene().createObject("Mover", carrier);
            mover->transform().setLocalPosition(top - glm::vec3(0.0f, 0.5f, 0.0f));
        } else {
            mover = &scene().createObject("Mover");
            mover->transform().setPosition(top);
        }
        auto* box = mover->addComponent<BoxCollider>();
        box->setSize(kMoverSize);
        box->setIsTrigger(kind != Mover::SolidChild);
        if (kind == Mover::KinematicTrigger) mover->addComponent<Rigidbody>()->setKinematic(true);
        mover->addComponent<ContactLog>(log);
        return *mover;
    }

    /// Moves the mover's centre from one height to another over one stroke, a step each frame.
    void stroke(Object& mover, const Object* carrier, float fromY, float toY) {
        for (int f = 1; f <= kFramesPerStroke; ++f) {
            const float y = fromY + (toY - fromY) * float(f) / float(kFramesPerStroke);
            if (carrier) {
                const glm::vec3 world{kAtX, y, 0.0f};
                mover.transform().setLocalPosition(world - carrier->transform().position());
            } else {
                mover.transform().setPosition({kAtX, y, 0.0f});
            }
            ctx.stepFrame();
        }
    }
};

} // namespace

TEST_P(MovedColliderTest, EveryPassThroughIsOneEnterAndOneExit) {
    const Case& c = GetParam();
    makeGround(scene());
    Object& fixed = makeFixed(c.fixed);
    Object* carrier = nullptr;
    Object& mover = makeMover(c.mover, carrier);
    ctx.simulate(4.0);
    const Object* resting = carrier ? carrier : (c.fixed == Fixed::RestingBody ? &fixed : nullptr);
    if (resting) {
        ASSERT_TRUE(resting->getComponent<Rigidbody>()->isSleeping()) << "the body is at rest";
    }
    ASSERT_EQ(countOf(log, "Fixed:enter:Mover"), 0) << "apart at the start";

    for (int cycle = 1; cycle <= kCycles; ++cycle) {
        stroke(mover, carrier, kTopY, kBottomY);
        EXPECT_EQ(countOf(log, "Fixed:enter:Mover"), cycle) << "down, cycle " << cycle;
        EXPECT_EQ(countOf(log, "Fixed:exit:Mover"), cycle - 1) << "down, cycle " << cycle;
        stroke(mover, carrier, kBottomY, kTopY);
        EXPECT_EQ(countOf(log, "Fixed:exit:Mover"), cycle) << "up, cycle " << cycle;
    }
    EXPECT_EQ(countOf(log, "Mover:enter:Fixed"), kCycles) << "the mover hears the same";
    EXPECT_EQ(countOf(log, "Mover:exit:Fixed"), kCycles);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back().find(":stay:"), std::string::npos) << "apart at the end";
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, MovedColliderTest,
    ::testing::Values(Case{"TriggerChildThroughStaticTrigger", Mover::TriggerChild, Fixed::StaticTrigger},
                      Case{"TriggerChildThroughStaticSolid", Mover::TriggerChild, Fixed::StaticSolid},
                      Case{"SolidChildThroughStaticTrigger", Mover::SolidChild, Fixed::StaticTrigger},
                      Case{"StaticTriggerThroughRestingBody", Mover::StaticTrigger, Fixed::RestingBody},
                      Case{"KinematicTriggerThroughRestingBody", Mover::KinematicTrigger, Fixed::RestingBody},
                      Case{"KinematicTriggerThroughStaticTrigger", Mover::KinematicTrigger,
                           Fixed::StaticTrigger}),
    [](const auto& p) { return std::string(p.param.name); });
