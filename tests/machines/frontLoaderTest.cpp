/*
 * Plays a frontLoader through its whole working cycle: scooping stones, raising blade and arm,
 * tipping over a trolley and emptying the blade. LoaderRig builds the machine and, through
 * feedStone, fillLoad and touchTrolley, brings stones and trolleys to the blade instead of driving
 * up to them. A full load of 25 raises the joints by itself; after that the blade must be tipped
 * and a trolley touched before the unloading clip runs, and the end of that clip calls
 * unloadItems. Moves are checked just short of and just past the moment they should end.
 */
#include "machines/frontLoader.h"

#include "TaskStage.h"
#include "machines/levelLoad.h"
#include "platform/core/AnimationPlayer.h"
#include "platform/core/Runtime.h"
#include "platform/physics/MeshCollider.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using machinetest::makeBoxAt;
using machinetest::makeObject;
using rc::Object;
using rc::test::RuntimeTestContext;

namespace {

constexpr float kArmUp = -40.0f;
constexpr float kArmDown = 0.0f;
constexpr float kBladeUp = -30.0f;
constexpr float kBladeDown = 10.0f;
constexpr float kBladeTip = 60.0f;
constexpr float kUnloadSeconds = 3.0f;

// Turns a stored angle such as 320 back into -40, so that it can be compared with the raised
// angles, which are negative.
float signedX(const Object& o) {
    return rc::wrapDegrees180(o.transform().localEulerAngles().x);
}

/// A floating loader: a body with a chassis box, an arm carrying a blade with a
/// trigger mesh collider, the load and 25 stone models in the blade, an animation
/// player whose "UnLoadingItems" ends by calling `unloadItems`, and a levelLoad
/// whose eight sets are one object each.
struct LoaderRig {
    RuntimeTestContext ctx;
    machinetest::TaskStage stage{ctx};
    rc::Scene& scene = ctx.scene();
    Object& machine = makeObject(scene, "Loader");
    rc::Rigidbody& body = machinetest::makeFloatingBody(machine);
    rc::VehicleController& vehicle = machinetest::makeVehicle(machine);
    Object& arm = makeObject(scene, "Arm", &machine);
    Object& blade = makeObject(scene, "Blade", &arm);
    rc::MeshCollider* bladeCollider = blade.addComponent<rc::MeshCollider>();
    Object& cargo = makeObject(scene, "Load", &blade, false);
    Object& buttons = makeObject(scene, "LoaderButtons", nullptr, false);
    Object& smokeLeft = makeObject(scene, "SmokeLeft", &machine, false);
    Object& smokeRight = makeObject(scene, "SmokeRight", &machine, false);
    rc::AnimationPlayer* anim = machine.addComponent<rc::AnimationPlayer>();
    levelLoad* sets = makeObject(scene, "LevelLoad").addComponent<levelLoad>();
    std::vector<Object*> models;
    std::vector<Object*> setObjects;
    frontLoader* loader = nullptr;
    int stoneNumber = 0;

    explicit LoaderRig(int modelCount = 25) {
        auto* chassis = machine.addComponent<rc::BoxCollider>();
        chassis->setCenter({0.0f, 0.5f, 0.0f});
        chassis->setSize({2.0f, 1.0f, 2.5f});
        arm.transform().setLocalPosition({0.0f, 1.0f, 1.5f});
        blade.transform().setLocalPosition({0.0f, -0.5f, 1.5f});
        bladeCollider->setSize({2.0f, 0.4f, 1.0f});
        bladeCollider->setIsTrigger(true);
        for (int i = 0; i < modelCount; ++i)
            models.push_back(&makeObject(scene, "Model" + std::to_string(i), &cargo, false));

        rc::AnimationState unloading;
        unloading.name = frontLoader::kUnloadState;
        unloading.length = kUnloadSeconds;
        rc::AnimationState loading;
        loading.name = frontLoader::kLoadState;
        loading.length = 1.0f;
        // The unloading state has to stay first, because `states[0]` below is where its end is
        // hooked.
        anim->states = {unloading, loading};
        anim->setEnabled(false);

        std::vector<levelLoad::ObjectList*> lists = {&sets->load1st, &sets->load2nd, &sets->load3rd,
                                                     &sets->load4th, &sets->load5th, &sets->load6th,
                                                     &sets->load7th, &sets->load8th};
        // Set n goes into the n-th list, so setObjects[0] belongs to load1st; the tests rely on
        // this when load n must show sets 2n - 1 and 2n.
        for (size_t i = 0; i < lists.size(); ++i) {
            setObjects.push_back(&makeObject(scene, "Set" + std::to_string(i + 1), nullptr, false));
            lists[i]->push_back(setObjects.back()->handle());
        }

        loader = machine.addComponent<frontLoader>();
        loader->player = machine.handle();
        loader->frintBladeArm = arm.handle();
        loader->blade = blade.handle();
        loader->controlBtns = buttons.handle();
        loader->roadParts = cargo.handle();
        loader->armUpAngle = kArmUp;
        loader->armDownAngle = kArmDown;
        loader->bladeUpAngle = kBladeUp;
        loader->bladeDownAngle = kBladeDown;
        loader->bladeDownAngle2 = kBladeTip;
        for (Object* m : models)
            loader->stone.push_back(m->handle());
        loader->silencerParticles = {smokeLeft.handle(), smokeRight.handle()};
        // The hook is added to the player's own copy of the state, since the local one was copied
        // in above. `loader` is read through `this` when the clip ends, so the rig must stay at
        // its address.
        anim->states[0].onEnd.addListener([this](float) { loader->unloadItems(); });
        ctx.stepFrame();
    }

    void stepPhysics() { machinetest::stepPhysics(ctx); }
    bool smoking() const { return smokeLeft.activeSelf() && smokeRight.activeSelf(); }
    bool clean() const { return !smokeLeft.activeSelf() && !smokeRight.activeSelf(); }
    /// Puts a stone into the blade's volume, lets one physics step see it, then clears
    /// away a stone that was not taken. Returns whether the stone was taken.
    bool feedStone() {
        Object& s = makeBoxAt(scene, "Stone" + std::to_string(++stoneNumber), frontLoader::kStoneTag,
                              blade.transform().position(), glm::vec3(0.3f), true);
        stepPhysics();
        const bool taken = !s.activeSelf();
        if (!taken) {
            scene.destroy(s);
            stepPhysics();
        }
        return taken;
    }
    /// Scoops stones with the blade lowered until the load is full.
    void fillLoad() {
        // The blade goes down first because that turns pick mode on, and the 1.1 s let the 1 s
        // move finish.
        loader->BladeDown();
        ctx.simulate(1.1);
        // A refused stone leaves the loop through ASSERT_TRUE, which would otherwise go on with
        // `count` unchanged. The macro ends this helper only, not the calling test.
        while (loader->count < frontLoader::kLoadSize)
            ASSERT_TRUE(feedStone()) << "stone " << stoneNumber;
    }
    /// A dumper trolley zone around the blade, as if the loader had driven up to it.
    Object& touchTrolley() {
        // The zone stays in the scene unless the caller destroys the returned object.
        Object& t = makeBoxAt(scene, "Trolley", frontLoader::kTrolleyTag, blade.transform().position(),
                              glm::vec3(3.0f, 2.0f, 2.0f), true);
        stepPhysics();
        return t;
    }
};

struct Flags {
    // Cases fill this by position, so the order matters. `stepping` is the component's enabled()
    // and `trigger` the blade collider's isTrigger().
    bool armUp, armDown, bladeUp, bladeDown, pickMode, bladeFullDown, stepping, trigger;
};

Flags flagsOf(const LoaderRig& rig) {
    const frontLoader& l = *rig.loader;
    // Checked on every reading: the two mode flags are kept as exact opposites.
    EXPECT_EQ(l.unPickMode, !l.pickMode);
    return {l.armUp,    l.armDown,       l.bladeUp,   l.bladeDown,
            l.pickMode, l.bladeFullDown, l.enabled(), rig.bladeCollider->isTrigger()};
}

bool operator==(const Flags& a, const Flags& b) {
    return a.armUp == b.armUp && a.armDown == b.armDown && a.bladeUp == b.bladeUp &&
           a.bladeDown == b.bladeDown && a.pickMode == b.pickMode && a.bladeFullDown == b.bladeFullDown &&
           a.stepping == b.stepping && a.trigger == b.trigger;
}

std::ostream& operator<<(std::ostream& os, const Flags& f) {
    return os << "armUp " << f.armUp << " armDown " << f.armDown << " bladeUp " << f.bladeUp << " bladeDown "
              << f.bladeDown << " pick " << f.pickMode << " fullDown " << f.bladeFullDown << " stepping "
              << f.stepping << " trigger " << f.trigger;
}

} // namespace

TEST(frontLoader, ButtonsMoveTheJointsAndSetTheModeFlags) {
    using Op = void (frontLoader::*)();
    struct Case {
        const char* name;
        bool load;
        std::vector<Op> ops;
        Flags expected;
        float armAngle, bladeAngle;
    };
    // The arm decides what BladeDown means. With the arm down it lowers the blade to 10 to scoop,
    // and picks unless there is a load; with the arm up it tips to 60, setting bladeFullDown and
    // leaving bladeDown clear. BladeUp switches off the component and the collider's trigger, and
    // a tip does not bring them back, which is why the third case ends with both off. ArmDown
    // after a tip returns the blade to 0, not to 10.
    const Case cases[] = {
        {"blade down scoops",
         false,
         {&frontLoader::BladeDown},
         {false, false, false, true, true, false, true, true},
         0.0f,
         kBladeDown},
        {"blade down with a load does not pick",
         true,
         {&frontLoader::BladeDown},
         {false, false, false, true, false, false, true, true},
         0.0f,
         kBladeDown},
        {"blade down with the arm up tips",
         false,
         {&frontLoader::BladeUp, &frontLoader::ArmUp, &frontLoader::BladeDown},
         {true, false, false, false, false, true, false, false},
         kArmUp,
         kBladeTip},
        {"blade up clears the tip and pick mode",
         false,
         {&frontLoader::BladeDown, &frontLoader::ArmUp, &frontLoader::BladeDown, &frontLoader::BladeUp},
         {true, false, true, false, false, false, false, false},
         kArmUp,
         kBladeUp},
        {"arm down keeps the tip flag",
         false,
         {&frontLoader::ArmUp, &frontLoader::BladeDown, &frontLoader::ArmDown},
         {false, true, false, false, false, true, true, true},
         kArmDown,
         0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoaderRig rig;
        rig.loader->load = c.load;
        for (Op op : c.ops) {
            (rig.loader->*op)();
            rig.ctx.simulate(1.05);
        }
        rig.ctx.simulate(1.0); // an arm-down after a tip takes 2 s
        EXPECT_EQ(flagsOf(rig), c.expected);
        EXPECT_NEAR(signedX(rig.arm), c.armAngle, 0.01f);
        EXPECT_NEAR(signedX(rig.blade), c.bladeAngle, 0.01f);
        EXPECT_EQ(rig.stage.problemsOf("frontLoader"), 0);
    }
}

TEST(frontLoader, ExhaustFollowsTheThrottleAndFreezesFromBladeUpToTheNextScoop) {
    LoaderRig rig;
    rig.vehicle.input().throttle = 1.0f;
    rig.stepPhysics();
    EXPECT_TRUE(rig.smoking());
    rig.loader->BladeUp();
    rig.vehicle.input().throttle = 0.0f;
    // BladeUp has disabled the component, so nothing reacts to the throttle going to zero.
    rig.ctx.simulate(0.5);
    EXPECT_TRUE(rig.smoking()); // frozen in its last state
    rig.loader->ArmUp();
    rig.loader->BladeDown(); // a tip does not switch the steps back on
    rig.ctx.simulate(0.5);
    EXPECT_TRUE(rig.smoking());
    // No time passes between these presses, so ArmDown has to clear armUp at once for the
    // BladeDown to count as a scoop and switch the steps back on.
    rig.loader->ArmDown();
    rig.loader->BladeDown();
    rig.stepPhysics();
    EXPECT_TRUE(rig.clean());
}

TEST(frontLoader, ArmDownAfterATipBringsTheBladeBackFirstTwoSecondsEachTime) {
    LoaderRig rig;
    rig.loader->ArmUp();
    rig.loader->BladeDown();
    rig.ctx.simulate(1.1);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        rig.loader->ArmDown();
        // At 0.95 s the blade is still on its way from 60 to 0 and the arm has not left its raised
        // angle; at 1.05 s the blade is back, and at 2.05 s the arm is down too.
        rig.ctx.simulate(0.95);
        EXPECT_NEAR(signedX(rig.arm), kArmUp, 0.01f); // the blade goes first
        EXPECT_GT(signedX(rig.blade), 0.0f);
        rig.ctx.simulate(0.1);
        EXPECT_NEAR(signedX(rig.blade), 0.0f, 0.01f);
        rig.ctx.simulate(1.0);
        EXPECT_NEAR(signedX(rig.arm), kArmDown, 0.01f);
        EXPECT_TRUE(rig.loader->bladeFullDown);
        rig.loader->ArmUp();
        rig.ctx.simulate(1.05);
        // ArmDown leaves bladeFullDown set, so the next round again takes the two-stage way. Only
        // the angle has to be put back by hand; pressing BladeDown would set the flag anew and
        // hide whether it had lasted.
        rig.blade.transform().setLocalEulerAngles({kBladeTip, 0, 0});
    }
}

TEST(frontLoader, StoneContactsCountOnlyInPickModeButAlwaysShowTheModel) {
    LoaderRig rig;
    EXPECT_TRUE(rig.buttons.activeSelf()); // shown when it first ran
    // Pick mode is still off here: the stone is refused and not counted, yet model 0 appears,
    // because the model shown is the one at index `count`, still 0.
    EXPECT_FALSE(rig.feedStone());
    EXPECT_EQ(rig.loader->count, 0.0f);
    EXPECT_TRUE(rig.models[0]->activeSelf());
    EXPECT_TRUE(rig.cargo.activeSelf());
    EXPECT_FALSE(rig.stage.healthBar.activeSelf());
    EXPECT_EQ(rig.stage.shownPercent(), "0%");

    rig.loader->BladeDown();
    rig.ctx.simulate(1.1);
    // Counting comes before showing: the first taken stone makes count 1 and shows model 1, and
    // stone 24 shows model 24, the last of 25.
    EXPECT_TRUE(rig.feedStone());
    EXPECT_EQ(rig.loader->count, 1.0f);
    EXPECT_EQ(rig.loader->TotalCount, 1.0f);
    EXPECT_TRUE(rig.models[1]->activeSelf());
    EXPECT_TRUE(rig.stage.healthBar.activeSelf());
    EXPECT_EQ(rig.stage.shownPercent(), "1%");
    for (int i = 2; i <= 24; ++i)
        ASSERT_TRUE(rig.feedStone());
    EXPECT_TRUE(rig.models[24]->activeSelf());
    EXPECT_FALSE(rig.loader->load);
    EXPECT_EQ(rig.stage.problemsOf("frontLoader"), 0);
}

TEST(frontLoader, TheTwentyFifthStoneRaisesTheBladeThenTheArm) {
    // The 25th stone raises count to 25, an index that does not exist with 25 models (0 to 24).
    // That must pass without a logged problem, while a 26th model must be shown.
    for (int modelCount : {25, 26}) {
        SCOPED_TRACE(modelCount);
        LoaderRig rig(modelCount);
        rig.fillLoad();
        if (modelCount > 25) {
            EXPECT_TRUE(rig.models[25]->activeSelf()); // entry 25 only when there is one
        }
        EXPECT_EQ(rig.stage.problemsOf("frontLoader"), 0);
        EXPECT_TRUE(rig.loader->load);
        EXPECT_FALSE(rig.loader->pickMode);
        EXPECT_TRUE(rig.loader->unPickMode);
        // Counted from the last stone, the checks fall at 0.95, 1.05, 2.9 and 3.05 s: the blade is
        // up at about 1 s and the arm at about 3 s, and neither flag may be set before its move is
        // done.
        rig.ctx.simulate(0.95);
        EXPECT_FALSE(rig.loader->bladeUp);
        rig.ctx.simulate(0.1);
        EXPECT_TRUE(rig.loader->bladeUp);
        EXPECT_FALSE(rig.loader->bladeDown);
        EXPECT_NEAR(signedX(rig.blade), kBladeUp, 0.01f);
        EXPECT_FALSE(rig.loader->armUp);
        rig.ctx.simulate(1.85);
        EXPECT_FALSE(rig.loader->armUp);
        rig.ctx.simulate(0.15);
        EXPECT_TRUE(rig.loader->armUp);
        EXPECT_FALSE(rig.loader->armDown);
        EXPECT_NEAR(signedX(rig.arm), kArmUp, 0.01f);
    }
}

TEST(frontLoader, AFurtherStoneAtAFullLoadStartsTheRaiseAgain) {
    LoaderRig rig;
    rig.fillLoad();
    rig.ctx.simulate(3.2);
    // The joints are lowered by hand while the flags still say raised, so only a raise that really
    // runs again can bring the angles back.
    rig.blade.transform().setLocalEulerAngles({kBladeDown, 0, 0});
    rig.arm.transform().setLocalEulerAngles({kArmDown, 0, 0});
    EXPECT_FALSE(rig.feedStone()); // pick mode is off: nothing is taken
    EXPECT_EQ(rig.loader->count, frontLoader::kLoadSize);
    rig.ctx.simulate(1.05);
    EXPECT_NEAR(signedX(rig.blade), kBladeUp, 0.01f);
    rig.ctx.simulate(2.05);
    EXPECT_NEAR(signedX(rig.arm), kArmUp, 0.01f);
}

TEST(frontLoader, ATrolleyContactUnloadsOnlyWithTheBladeTipped) {
    LoaderRig rig;
    rig.fillLoad();
    rig.ctx.simulate(3.2); // blade, then arm up
    ASSERT_TRUE(rig.loader->armUp);

    // With a load and the arm up, the contact already stops the machine and hides the controls;
    // the clip waits because the blade is not tipped.
    Object& first = rig.touchTrolley();
    EXPECT_TRUE(rig.ctx.logged("TotalCount==25"));
    EXPECT_TRUE(rig.body.isFrozen());
    EXPECT_FALSE(rig.stage.controls.activeSelf());
    EXPECT_FALSE(rig.anim->enabled());
    EXPECT_FALSE(rig.loader->drop);
    rig.ctx.simulate(2.5);
    EXPECT_FALSE(rig.setObjects[0]->activeSelf());
    rig.scene.destroy(first);

    rig.loader->BladeDown(); // tip the blade over the trolley
    EXPECT_TRUE(rig.loader->bladeFullDown);
    rig.ctx.simulate(1.05);
    rig.touchTrolley();
    EXPECT_TRUE(rig.loader->drop);
    EXPECT_TRUE(rig.anim->enabled());
    EXPECT_EQ(rig.anim->currentState(), frontLoader::kUnloadState);
    // Checks at 0.95, 1.05, 1.9 and 2.1 s after the touch bracket the two sets of the first load,
    // due at 1 s and 2 s.
    rig.ctx.simulate(0.95);
    EXPECT_FALSE(rig.setObjects[0]->activeSelf());
    rig.ctx.simulate(0.1);
    EXPECT_TRUE(rig.setObjects[0]->activeSelf());
    rig.ctx.simulate(0.85);
    EXPECT_FALSE(rig.setObjects[1]->activeSelf());
    rig.ctx.simulate(0.2);
    EXPECT_TRUE(rig.setObjects[1]->activeSelf());
    EXPECT_FALSE(rig.setObjects[2]->activeSelf());

    rig.ctx.simulate(1.0); // "UnLoadingItems" ends and calls unloadItems
    const frontLoader& l = *rig.loader;
    // `count` is the present load and starts over, while TotalCount keeps adding up over the
    // loads.
    EXPECT_EQ(l.count, 0.0f);
    EXPECT_EQ(l.TotalCount, 25.0f);
    EXPECT_FALSE(l.load);
    EXPECT_TRUE(l.unload);
    EXPECT_FALSE(l.drop);
    EXPECT_FALSE(rig.cargo.activeSelf());
    EXPECT_TRUE(rig.buttons.activeSelf());
    EXPECT_TRUE(l.bladeUp);
    EXPECT_FALSE(l.bladeFullDown);
    EXPECT_FALSE(l.pickMode);
    EXPECT_TRUE(l.armUp); // the player lowers the arm before scooping again
    EXPECT_FALSE(rig.bladeCollider->isTrigger());
    EXPECT_EQ(rig.anim->currentState(), frontLoader::kLoadState);
    EXPECT_FALSE(rig.body.isFrozen());
    EXPECT_TRUE(rig.stage.controls.activeSelf());
    for (Object* model : rig.models)
        EXPECT_FALSE(model->activeSelf()) << "the load's models left the blade with it";
    EXPECT_EQ(rig.stage.problemsOf("frontLoader"), 0);
}

TEST(frontLoader, TheTrolleyIgnoresALoaderWithoutALoadOrWithTheArmDown) {
    LoaderRig rig;
    rig.touchTrolley();
    rig.loader->ArmUp();
    rig.ctx.simulate(1.05);
    rig.touchTrolley();
    EXPECT_FALSE(rig.body.isFrozen());
    EXPECT_TRUE(rig.stage.controls.activeSelf());
    EXPECT_FALSE(rig.ctx.logged("TotalCount=="));
}

TEST(frontLoader, TheHundredthStoneCompletesAndEveryLaterContactCompletesAgain) {
    LoaderRig rig;
    for (int loadNumber = 1; loadNumber <= 4; ++loadNumber) {
        SCOPED_TRACE(loadNumber);
        rig.loader->BladeDown();
        rig.ctx.simulate(1.1);
        // Stops at 24 so that the stone completing the load can be checked alone, with the music
        // armed just before it.
        while (rig.loader->count < frontLoader::kLoadSize - 1.0f)
            ASSERT_TRUE(rig.feedStone());
        EXPECT_FALSE(rig.stage.completed());
        rig.stage.armMusic();
        ASSERT_TRUE(rig.feedStone());
        EXPECT_EQ(rig.stage.completed(), loadNumber == 4);
        EXPECT_EQ(rig.stage.musicStopped(), loadNumber == 4);
        if (loadNumber == 4) break;
        rig.ctx.simulate(3.2);
        rig.loader->BladeDown();
        rig.ctx.simulate(1.05);
        rig.scene.destroy(rig.touchTrolley());
        rig.ctx.simulate(kUnloadSeconds + 0.1);
        EXPECT_EQ(rig.setObjects[size_t(2 * loadNumber - 1)]->activeSelf(), true);
        // unloadItems cleared bladeFullDown, so the arm comes straight down in 1 s. It has to be
        // down, or the next BladeDown would tip instead of scoop.
        rig.loader->ArmDown();
        rig.ctx.simulate(1.05);
    }
    EXPECT_EQ(rig.loader->TotalCount, 100.0f);
    EXPECT_EQ(rig.stage.shownPercent(), "100%");
    // The label and the music are reset so that the checks below can only pass when the further
    // contact, itself refused, completes the level again.
    rig.stage.percent->setText("");
    rig.stage.armMusic();
    EXPECT_FALSE(rig.feedStone());
    EXPECT_TRUE(rig.stage.musicStopped());
    EXPECT_EQ(rig.stage.shownPercent(), "100%");

    // The fourth load still goes to the trolley: its sets are 7 and 8.
    rig.ctx.simulate(3.2);
    rig.loader->BladeDown();
    rig.ctx.simulate(1.05);
    rig.touchTrolley();
    rig.ctx.simulate(2.1);
    EXPECT_TRUE(rig.setObjects[6]->activeSelf());
    EXPECT_TRUE(rig.setObjects[7]->activeSelf());
}

TEST(frontLoader,
     CompletingOnDeliveryEachStoneCountsHalfScoopedAndHalfInTheTrolleyAndTheFourthLoadInCompletes) {
    LoaderRig rig;
    rig.loader->completeOnDelivery = true;
    for (int loadNumber = 1; loadNumber <= 4; ++loadNumber) {
        SCOPED_TRACE(loadNumber);
        rig.loader->BladeDown();
        rig.ctx.simulate(1.1);
        while (rig.loader->count < frontLoader::kLoadSize)
            ASSERT_TRUE(rig.feedStone());
        // Scooped: each stone of the load half a percent more (12.5% a load, halves shown to even).
        const char* const scooped[] = {"12%", "38%", "62%", "88%"};
        // The percentage is the mean of stones scooped and stones delivered: at the second load
        // (50 + 25) / 2 = 37.5 shows as 38%, and at the third (75 + 50) / 2 = 62.5 shows as 62%.
        EXPECT_EQ(rig.stage.shownPercent(), scooped[loadNumber - 1]);
        EXPECT_FALSE(rig.stage.completed()) << "the load is still in the blade";
        rig.ctx.simulate(3.2);
        rig.loader->BladeDown();
        rig.ctx.simulate(1.05);
        rig.scene.destroy(rig.touchTrolley());
        // At 2.9 s both sets are visible but the 3 s clip is still running, so Delivered must not
        // have moved; the next 0.2 s pass its end, where unloadItems runs and the load is added.
        rig.ctx.simulate(kUnloadSeconds - 0.1);
        EXPECT_TRUE(rig.setObjects[size_t(2 * loadNumber - 1)]->activeSelf());
        EXPECT_FALSE(rig.stage.completed()) << "the unloading has not ended yet";
        EXPECT_EQ(rig.loader->Delivered, 25.0f * float(loadNumber - 1));
        rig.ctx.simulate(0.2);
        EXPECT_EQ(rig.loader->Delivered, 25.0f * float(loadNumber));
        EXPECT_EQ(rig.stage.shownPercent(), std::to_string(25 * loadNumber) + "%");
        EXPECT_EQ(rig.stage.completed(), loadNumber == 4);
        rig.loader->ArmDown();
        rig.ctx.simulate(1.05);
    }
    EXPECT_EQ(rig.loader->TotalCount, 100.0f);
    EXPECT_EQ(rig.stage.problemsOf("frontLoader"), 0);
}

TEST(frontLoader, ScoopsTheStonesItIsDrivenThrough) {
    LoaderRig rig;
    rig.loader->BladeDown();
    rig.ctx.simulate(1.1);
    // Read after the blade has come down, so the row lies in line with its lowered position.
    const glm::vec3 bladeAt = rig.blade.transform().position();
    std::vector<Object*> row;
    // The last stone lies 2 + 5 × 1.5 = 9.5 ahead; at a speed of 4 for 3 s the loader covers about
    // 12 and passes all six.
    for (int i = 0; i < 6; ++i)
        row.push_back(&makeBoxAt(rig.scene, "Stone", frontLoader::kStoneTag,
                                 bladeAt + glm::vec3(0, 0, 2.0f + 1.5f * i), glm::vec3(0.3f), false));
    rig.body.setVelocity({0.0f, 0.0f, 4.0f});
    rig.ctx.simulate(3.0);
    for (Object* s : row)
        EXPECT_FALSE(s->activeSelf());
    EXPECT_EQ(rig.loader->count, 6.0f);
    EXPECT_EQ(rig.loader->TotalCount, 6.0f);
}
