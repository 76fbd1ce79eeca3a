/*
 * Drives scene loading, searching and version counting through a runtime that is stepped one frame
 * at a time. The load tests share a two-entry build list whose scenes write their lifecycle events
 * into one journal, so the order of teardown and creation across a load can be compared as a
 * single string. A load is requested first and takes effect in a later step, which is why the
 * checks sit on both sides of stepFrame. The last tests build objects by hand and compare a
 * version counter before and after each change.
 */
#include "support/Recorder.h"
#include "support/RuntimeTestContext.h"

#include <gtest/gtest.h>

#include <functional>

using namespace rc;
using namespace rc::test;

namespace {

// Build list of two code-built scenes, each with one recorded object.
struct TwoScenes {
    // The builders returned by list() reach this journal through the struct's address, so the
    // struct must stay where it is for as long as a scene can be built from the list.
    Journal journal;
    std::vector<SceneEntry> list() {
        auto make = [this](std::string label) {
            // The label is captured by value because the builder runs long after make has
            // returned. It names both the object and its journal entries, so "S0" in the journal
            // always means the object in the first scene.
            return [this, label](Scene& scene, Object& holder) -> Status {
                Object& o = scene.createObject(label, &holder);
                o.addComponent<Recorder>(journal, label);
                return {};
            };
        };
        return {{"First", "", make("S0")}, {"Second", "", make("S1")}};
    }
};

} // namespace

TEST(Scene, LoadTakesEffectNextFrameWithLifecycleOrder) {
    TwoScenes s; // outlives the runtime, whose teardown still reports
    RuntimeTestContext ctx;
    ctx.runtime().scenes().setBuildList(s.list());
    // loadNow is checked for success at once, without a step; the other tests also use it to get a
    // known starting scene before they request a load.
    ASSERT_TRUE(ctx.runtime().scenes().loadNow(0));
    ctx.stepFrame();
    EXPECT_EQ(s.journal.joined(), "S0.create S0.enable S0.first");
    // Cleared so that the next comparisons hold only what the switch itself causes.
    s.journal.clear();
    ctx.runtime().scenes().loadScene("Second");
    EXPECT_EQ(s.journal.joined(), ""); // a request only
    ctx.stepFrame();
    // One step covers the whole switch: the old object is disabled and destroyed before the new
    // one is created, and the new one still gets its first event in that same frame.
    EXPECT_EQ(s.journal.joined(), "S0.disable S0.destroy S1.create S1.enable S1.first");
    EXPECT_EQ(ctx.scene().name(), "Second");
    // Indices count from zero in build list order, so "Second" is 1.
    EXPECT_EQ(ctx.scene().buildIndex(), 1);
}

TEST(Scene, RootMarkedToSurviveStaysAcrossTwoLoadsChildrenAreRefused) {
    TwoScenes s; // outlives the runtime, whose teardown still reports
    RuntimeTestContext ctx;
    ctx.runtime().scenes().setBuildList(s.list());
    ASSERT_TRUE(ctx.runtime().scenes().loadNow(0));
    Object& keeper = ctx.scene().createObject("Keeper");
    Object& child = ctx.scene().createObject("Child", &keeper);
    ctx.scene().keepAcrossLoads(keeper);
    // Marking the child is refused with a log entry, yet it survives all the same because it
    // belongs to the kept root, as the child count below shows.
    ctx.scene().keepAcrossLoads(child);
    EXPECT_TRUE(ctx.logged("only root objects can survive"));
    // Checked after each load before the object is used, so that a keeper lost in a load fails the
    // test instead of being read through a dead reference.
    Handle<Object> h = keeper.handle();
    for (int i = 0; i < 2; ++i) {
        // Goes to index 1 and then back to 0, so the keeper passes through two replacements and
        // ends in the scene it started in.
        ctx.runtime().scenes().loadScene(i == 0 ? 1 : 0);
        ctx.stepFrame();
        ASSERT_TRUE(h);
        EXPECT_EQ(h->childCount(), 1u);
    }
    // This S0 was built anew by the second load, while S1 went away with its own scene. Only the
    // marked root is carried over.
    EXPECT_EQ(ctx.scene().findObject("S0")->name(), "S0");
    EXPECT_EQ(ctx.scene().findObject("S1"), nullptr);
}

TEST(Scene, AsyncLoadHoldsAtNineTenthsUntilActivationIsAllowed) {
    TwoScenes s; // outlives the runtime, whose teardown still reports
    RuntimeTestContext ctx;
    ctx.runtime().scenes().setBuildList(s.list());
    ASSERT_TRUE(ctx.runtime().scenes().loadNow(0));
    auto op = ctx.runtime().scenes().loadSceneAsync("Second");
    // Set before any frame has run, so the load has no chance to activate early.
    op->allowSceneActivation = false;
    float last = 0.0f;
    // Progress may only rise and must stay at or below 0.9 while activation is held back. Thirty
    // frames are enough for it to arrive there and then wait.
    for (int i = 0; i < 30; ++i) {
        ctx.stepFrame();
        EXPECT_GE(op->progress, last);
        EXPECT_LE(op->progress, 0.9f);
        last = op->progress;
    }
    EXPECT_FLOAT_EQ(op->progress, 0.9f);
    EXPECT_FALSE(op->isDone);
    EXPECT_EQ(ctx.scene().name(), "First");
    // From here a single step must finish the operation: progress goes to 1, isDone is set and the
    // scene is switched.
    op->allowSceneActivation = true;
    ctx.stepFrame();
    EXPECT_TRUE(op->isDone);
    EXPECT_FLOAT_EQ(op->progress, 1.0f);
    EXPECT_EQ(ctx.scene().name(), "Second");
}

TEST(Scene, AFailedLoadKeepsTheCurrentSceneAndNamesTheProblem) {
    TwoScenes s; // outlives the runtime, whose teardown still reports
    RuntimeTestContext ctx;
    auto list = s.list();
    // The builder fails without creating anything, and its message must reach the log unchanged.
    list.push_back(
        {"Broken", "", [](Scene&, Object&) { return Status::failure("broken.json: Root: field x: bad"); }});
    ctx.runtime().scenes().setBuildList(list);
    ASSERT_TRUE(ctx.runtime().scenes().loadNow(0));
    ctx.runtime().scenes().loadScene("Broken");
    ctx.stepFrame();
    // The first scene must still be current with its object in place, so a failed build may not
    // cost the running scene.
    EXPECT_EQ(ctx.scene().name(), "First");
    EXPECT_NE(ctx.scene().findObject("S0"), nullptr);
    EXPECT_TRUE(ctx.logged("broken.json: Root: field x: bad"));
    // An unknown name is reported by the request itself, with no step in between, unlike a builder
    // failure, which shows only once the load is carried out.
    ctx.runtime().scenes().loadScene("Nowhere");
    EXPECT_TRUE(ctx.logged("\"Nowhere\" is not in the build list"));
}

TEST(Scene, RoutinesAndTweensEndWithTheirScene) {
    TwoScenes s; // outlives the runtime, whose teardown still reports
    RuntimeTestContext ctx;
    ctx.runtime().scenes().setBuildList(s.list());
    ASSERT_TRUE(ctx.runtime().scenes().loadNow(0));
    Object* o = ctx.scene().findObject("S0");
    // Three seconds is far longer than the few frames stepped here, so the tween cannot run out by
    // itself and only the end of the scene can remove it.
    ctx.runtime().tweens().localMove(*o, {5, 0, 0}, 3.0f);
    struct Looper : Component {
        // Never returns, so this routine too can end only from outside.
        Routine loop() {
            for (;;)
                co_await NextFrame{};
        }
    };
    auto* l = o->addComponent<Looper>();
    l->startRoutine(l->loop());
    ctx.stepFrames(2);
    ctx.runtime().scenes().loadScene(1);
    ctx.stepFrames(2);
    // The second scene starts no routine or tween, so both counts must be exactly zero.
    EXPECT_EQ(ctx.runtime().routines().liveCount(), 0u);
    EXPECT_EQ(ctx.runtime().tweens().activeCount(), 0u);
}

TEST(Scene, LookupsOfActiveObjectsSkipInactiveSubtreesAndKeepHierarchyOrder) {
    Journal j; // outlives the runtime, whose teardown still reports
    RuntimeTestContext ctx;
    Scene& scene = ctx.scene();
    Object& a = scene.createObject("A");
    Object& off = scene.createInactiveObject("Off", &a);
    Object& deep = scene.createObject("Deep", &off); // active itself, under an inactive parent
    deep.setTag("Stone");
    auto* hidden = deep.addComponent<Recorder>(j, "D");
    Object& b = scene.createObject("B");
    b.setTag("Stone");
    auto* shown = scene.createObject("C", &b).addComponent<Recorder>(j, "C");
    // Added last although its object comes first in the hierarchy. A search that followed the
    // order of adding would return D and C ahead of it.
    auto* first = a.addComponent<Recorder>(j, "A");
    EXPECT_EQ(scene.findComponent<Recorder>(), first);
    EXPECT_EQ(scene.findComponents<Recorder>(), (std::vector<Recorder*>{first, shown}));
    // Passing true includes inactive objects. D falls between A and C because Deep lies below A,
    // and B is a later root.
    EXPECT_EQ(scene.findComponents<Recorder>(true), (std::vector<Recorder*>{first, hidden, shown}));
    EXPECT_EQ(scene.findWithTag("Stone"), std::vector<Object*>{&b});
    // Switching on the parent alone brings Deep back into the searches, since Deep was never
    // switched off itself.
    off.setActive(true);
    EXPECT_EQ(scene.findWithTag("Stone"), (std::vector<Object*>{&deep, &b}));
    EXPECT_EQ(scene.findComponents<Recorder>(), (std::vector<Recorder*>{first, hidden, shown}));
}

TEST(Scene, StructureVersionMovesWithNewObjectsComponentsAndTagsOnly) {
    Journal j; // outlives the runtime, whose teardown still reports
    RuntimeTestContext ctx;
    Scene& scene = ctx.scene();
    Object& b = scene.createObject("B", &scene.createObject("A"));
    struct Case {
        const char* what;
        std::function<void()> change;
        bool moves;
    };
    // The cases run in order on one scene, and the destroying case must stay last because the
    // others still use b. Renaming, moving, toggling and destroying are expected to leave this
    // counter alone.
    const Case cases[] = {
        {"an object created", [&] { scene.createObject("C", &b); }, true},
        {"an inactive object created", [&] { scene.createInactiveObject("D"); }, true},
        {"a component added", [&] { b.addComponent<Recorder>(j, "B"); }, true},
        {"a tag set", [&] { b.setTag("Stone"); }, true},
        {"an object switched off and on", [&] { b.setActive(false), b.setActive(true); }, false},
        {"an object renamed and moved",
         [&] {
             b.setName("E"), b.transform().setPosition({1, 2, 3});
         },
         false},
        {"an object destroyed", [&] { scene.destroy(b), ctx.stepFrame(); }, false},
    };
    for (const Case& c : cases) {
        // Read afresh for each case, so a case is judged only by its own change.
        const uint64_t before = scene.structureVersion();
        c.change();
        EXPECT_EQ(scene.structureVersion() != before, c.moves) << c.what;
    }
}

TEST(Scene, ItsShapeChangesWithWhatASearchByNameCanSeeAndOnlyThen) {
    RuntimeTestContext ctx;
    Scene& scene = ctx.scene();
    Object& a = scene.createObject("A");
    Object& b = scene.createObject("B", &a);
    struct Case {
        const char* what;
        std::function<void()> change;
        bool reshapes;
    };
    // Order matters here. "set inactive again" changes nothing only because the case before it
    // already switched b off, and b is gone after the last case. Unlike the structure version,
    // this counter moves on renaming, activation, re-parenting and destruction, but not on a tag.
    const Case cases[] = {
        {"made", [&] { scene.createObject("C"); }, true},
        {"made inactive", [&] { scene.createInactiveObject("D", &a); }, true},
        {"renamed", [&] { b.setName("B2"); }, true},
        {"set inactive", [&] { b.setActive(false); }, true},
        {"set inactive again", [&] { b.setActive(false); }, false},
        {"set active", [&] { b.setActive(true); }, true},
        {"re-parented", [&] { b.setParent(nullptr, true); }, true},
        {"moved",
         [&] {
             b.transform().setPosition({1.0f, 2.0f, 3.0f});
         },
         false},
        {"tagged", [&] { b.setTag("Player"); }, false},
        {"destroyed (at the end of the frame)",
         [&] {
             // Destruction waits for the end of the frame, so the step has to come before the
             // versions are compared.
             scene.destroy(b);
             ctx.stepFrame();
         },
         true},
    };
    for (const Case& c : cases) {
        const uint64_t before = scene.shapeVersion();
        c.change();
        EXPECT_EQ(scene.shapeVersion() != before, c.reshapes) << c.what;
    }
}
