#include "support/Recorder.h"
#include "support/RuntimeTestContext.h"

#include <gtest/gtest.h>

using namespace rc;
using namespace rc::test;

namespace {

// Activates another object from its first run: the activated object must start in the same phase.
class Activator : public Component {
  public:
    Activator(Journal& j, Handle<Object> t) : journal(j), target(std::move(t)) {}
    void onFirstRun() override {
        journal.entries.push_back("X.first");
        if (auto* t = target.get()) t->setActive(true);
    }
    Journal& journal;
    Handle<Object> target;
};

} // namespace

TEST(Lifecycle, CreatedBeforeFirstRunAndFrameCallbacksInOrder) {
    Journal j; // outlives the runtime, whose teardown still reports
    RuntimeTestContext ctx;
    Object& a = ctx.scene().createObject("A");
    a.addComponent<Recorder>(j, "A", true);
    EXPECT_EQ(j.joined(), "A.create A.enable"); // created at once on an active object
    ctx.stepFrame();
    // first frame: start phase, no physics step owed yet (1/60 < 0.02), update, late
    EXPECT_EQ(j.joined(), "A.create A.enable A.first A.update A.late");
}

TEST(Lifecycle, InactiveObjectIsCreatedAtFirstActivationEvenWhenComponentDisabled) {
    Journal j; // outlives the runtime, whose teardown still reports
    RuntimeTestContext ctx;
    Object& a = ctx.scene().createInactiveObject("A");
    auto* r = a.addComponent<Recorder>(j, "A");
    r->setEnabled(false);
    ctx.stepFrame();
    EXPECT_EQ(j.joined(), "");
    a.setActive(true);
    EXPECT_EQ(j.joined(), "A.create"); // disabled: created, not enabled, no first run
    ctx.stepFrame();
    EXPECT_EQ(j.joined(), "A.create");
    r->setEnabled(true);
    ctx.stepFrame();
    EXPECT_EQ(j.joined(), "A.create A.enable A.first");
}

TEST(Lifecycle, FirstRunThatActivatesObjectsStartsThemInTheSamePhase) {
    Journal j; // outlives the runtime, whose teardown still reports
    RuntimeTestContext ctx;
    Object& late = ctx.scene().createInactiveObject("Late");
    late.addComponent<Recorder>(j, "L", true);
    Object& x = ctx.scene().createObject("X");
    x.addComponent<Activator>(j, late.handle());
    ctx.stepFrame();
    EXPECT_EQ(j.joined(), "X.first L.create L.enable L.first L.update L.late");
}

TEST(Lifecycle, DeactivationDisablesAndReactivationEnablesWithoutSecondCreateOrFirstRun) {
    Journal j; // outlives the runtime, whose teardown still reports
    RuntimeTestContext ctx;
    Object& parent = ctx.scene().createObject("P");
    Object& child = ctx.scene().createObject("C", &parent);
    child.addComponent<Recorder>(j, "C");
    ctx.stepFrame();
    j.clear();
    parent.setActive(false);
    EXPECT_FALSE(child.activeInHierarchy());
    EXPECT_TRUE(child.activeSelf());
    parent.setActive(true);
    ctx.stepFrame();
    EXPECT_EQ(j.joined(), "C.disable C.enable");
}

TEST(Lifecycle, DestroyIsDeferredToTheEndOfTheFrameAndHandlesEmpty) {
    Journal j; // outlives the runtime, whose teardown still reports
    RuntimeTestContext ctx;
    Object& a = ctx.scene().createObject("A");
    Object& b = ctx.scene().createObject("B", &a);
    b.addComponent<Recorder>(j, "B");
    Handle<Object> ha = a.handle(), hb = b.handle();
    ctx.stepFrame();
    j.clear();
    ctx.scene().destroy(a);
    EXPECT_TRUE(ha);
    EXPECT_TRUE(a.isDestroying());
    ctx.stepFrame();
    EXPECT_FALSE(ha);
    EXPECT_FALSE(hb);
    EXPECT_EQ(j.joined(), "B.disable B.destroy");
}

TEST(Lifecycle, ContactsReachDisabledComponentsButNotInactiveObjects) {
    Journal j; // outlives the runtime, whose teardown still reports
    RuntimeTestContext ctx;
    Object& a = ctx.scene().createObject("A");
    auto* r = a.addComponent<Recorder>(j, "A");
    r->setEnabled(false);
    j.clear();
    Contact c;
    a.sendTriggerEnter(c);
    a.sendCollisionEnter(c);
    EXPECT_EQ(j.joined(), "A.triggerEnter A.collisionEnter");
    a.setActive(false);
    a.sendTriggerEnter(c);
    EXPECT_EQ(j.count("A.triggerEnter"), 1);
}

TEST(Lifecycle, PhysicsStepsFollowGameTimeAndStopAtTimeScaleZero) {
    Journal j; // outlives the runtime, whose teardown still reports
    RuntimeTestContext ctx;
    ctx.scene().createObject("A").addComponent<Recorder>(j, "A", true);
    ctx.simulate(1.0);
    EXPECT_NEAR(j.count("A.fixed"), 50, 1); // 0.02 s steps
    j.clear();
    ctx.runtime().setTimeScale(0.0f);
    ctx.simulate(1.0);
    EXPECT_EQ(j.count("A.fixed"), 0);
    EXPECT_EQ(j.count("A.update"), 60);
}
