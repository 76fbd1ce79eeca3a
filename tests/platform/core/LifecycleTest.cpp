#include "platform/core/SceneManager.h"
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

// Loads a scene at once from its first run, as a loading screen's last step may.
class LoaderOnFirstRun : public Component {
  public:
    explicit LoaderOnFirstRun(Journal& j) : journal(j) {}
    void onFirstRun() override {
        journal.entries.push_back("Loader.first");
        runtime().scenes().loadNow(1);
    }
    Journal& journal;
};

// No frame callbacks of its own: the frame loop stops visiting it.
class Quiet : public Component {};

// Writes how many children its object still lists when it is destroyed.
class ChildCounter : public Component {
  public:
    explicit ChildCounter(Journal& j) : journal(j) {}
    void onDestroy() override {
        journal.entries.push_back("P.destroy children=" + std::to_string(object().childCount()));
    }
    Journal& journal;
};

std::string updatesOf(const Journal& j) {
    std::string out;
    for (auto& e : j.entries)
        if (e.size() > 7 && e.compare(e.size() - 7, 7, ".update") == 0) out += (out.empty() ? "" : " ") + e;
    return out;
}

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

TEST(Lifecycle, FrameCallbacksKeepCreationOrderWhileOtherComponentsComeAndGo) {
    Journal j; // outlives the runtime, whose teardown still reports
    RuntimeTestContext ctx;
    Scene& scene = ctx.scene();
    Object& a = scene.createObject("A");
    a.addComponent<Quiet>();
    a.addComponent<Recorder>(j, "A", true);
    Object& b = scene.createObject("B");
    b.addComponent<Recorder>(j, "B", true);
    scene.createObject("I").addComponent<Quiet>();
    auto* c = scene.createObject("C").addComponent<Recorder>(j, "C", true);
    ctx.stepFrames(2);
    scene.destroy(b);
    c->setEnabled(false);
    ctx.stepFrames(3);
    j.clear();
    scene.createObject("D").addComponent<Recorder>(j, "D", true);
    a.addComponent<Recorder>(j, "A2", true);
    ctx.stepFrame();
    EXPECT_EQ(updatesOf(j), "A.update D.update A2.update") << j.joined();
    c->setEnabled(true); // out of the frame loop for three frames: still in it
    j.clear();
    ctx.stepFrame();
    EXPECT_EQ(updatesOf(j), "A.update C.update D.update A2.update") << j.joined();
}

TEST(Lifecycle, DestroyingAParentDestroysEveryChildFirstOnce) {
    Journal j; // outlives the runtime, whose teardown still reports
    RuntimeTestContext ctx;
    Object& p = ctx.scene().createObject("P");
    p.addComponent<ChildCounter>(j);
    for (int i = 0; i < 3; ++i) {
        Object& ch = ctx.scene().createObject("C" + std::to_string(i), &p);
        ch.addComponent<Recorder>(j, "C" + std::to_string(i));
        ctx.scene().createObject("G", &ch).addComponent<Recorder>(j, "G" + std::to_string(i));
    }
    Object& keep = ctx.scene().createObject("Keep");
    ctx.stepFrame();
    j.clear();
    ctx.scene().destroy(p);
    ctx.stepFrame();
    EXPECT_EQ(j.joined(),
              "G0.disable G0.destroy C0.disable C0.destroy G1.disable G1.destroy C1.disable C1.destroy "
              "G2.disable G2.destroy C2.disable C2.destroy P.destroy children=0");
    ASSERT_EQ(ctx.scene().roots().size(), 1u);
    EXPECT_EQ(ctx.scene().roots()[0].get(), &keep);
}

TEST(Lifecycle, AFirstRunThatLoadsASceneAtOnceStartsTheNewSceneAndNoneOfTheOld) {
    // Scene 0: the loader, then two more waiting for their first run behind it; its load destroys
    // them at once. Scene 1's components start in the same start phase.
    Journal j; // outlives the runtime, whose teardown still reports
    RuntimeTestContext ctx;
    ctx.runtime().scenes().setBuildList(
        {{"Old", "",
          [&](Scene& scene, Object& holder) -> Status {
              scene.createObject("Loader", &holder).addComponent<LoaderOnFirstRun>(j);
              scene.createObject("A", &holder).addComponent<Recorder>(j, "A");
              scene.createObject("B", &holder).addComponent<Recorder>(j, "B");
              return {};
          }},
         {"New", "", [&](Scene& scene, Object& holder) -> Status {
              scene.createObject("N", &holder).addComponent<Recorder>(j, "N");
              return {};
          }}});
    ASSERT_TRUE(ctx.runtime().scenes().loadNow(0));
    j.clear();
    ctx.stepFrame();
    EXPECT_EQ(j.joined(), "Loader.first A.disable A.destroy B.disable B.destroy N.create N.enable N.first");
    ctx.stepFrame();
    EXPECT_EQ(j.joined(), "Loader.first A.disable A.destroy B.disable B.destroy N.create N.enable N.first");
}
