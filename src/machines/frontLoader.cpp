/*
 * Turns button ops and trigger contacts into a repeated scoop-and-tip cycle, held in flags and
 * counters. `BladeDown` with a low arm opens pick mode, stone contacts then raise `count` until a
 * full load lifts itself by tweens, and a trolley contact with the arm up starts the unload
 * animation and a drop routine. `unloadItems` ends the cycle by clearing the load, so the next can
 * start. The button ops set their flags at the press, while the automatic raise sets them when
 * each joint arrives. `count` covers the current load only; `TotalCount` and `Delivered` run on
 * across loads.
 */
#include "machines/frontLoader.h"

#include "flow/GameManager.h"
#include "flow/RequiredRef.h"
#include "flow/levelMission.h"
#include "machines/VehicleLinks.h"
#include "machines/levelLoad.h"
#include "platform/core/AnimationPlayer.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Runtime.h"
#include "platform/core/TypeBuilder.h"
#include "platform/physics/MeshCollider.h"

#include <cmath>
#include <string>

namespace {
constexpr float kFirstDropWait = 0.5f; // the drop routines wait twice this before the first set
constexpr float kSecondSetWait = 1.0f;

// The joints turn about local X alone; y and z are driven to 0, so another tilt given to the
// object is lost with its first move.
glm::vec3 aboutX(float degrees) {
    return {degrees, 0.0f, 0.0f};
}
} // namespace

void frontLoader::onFirstRun() {
    if (rc::Object* buttons = requiredRef(controlBtns, *this, "controlBtns")) buttons->setActive(true);
}

// Runs only while the component is enabled: after `BladeUp` the particles keep the state of the
// last step until `BladeDown` with a low arm enables it again.
void frontLoader::fixedUpdate() {
    const bool running = vehiclelinks::throttleOf(player.get(), *this, "player", &throttleReported_) != 0.0f;
    for (const auto& p : silencerParticles)
        if (rc::Object* o = requiredRef(p, *this, "silencerParticles")) o->setActive(running);
}

// --- arm and blade

void frontLoader::rotateArm(float angle, float seconds) {
    // Starts the tween and returns at once, with no completion hook. The automatic raise needs one
    // and therefore builds its own arm tween.
    if (rc::Object* arm = requiredRef(frintBladeArm, *this, "frintBladeArm"))
        runtime().tweens().localRotate(*arm, aboutX(angle), seconds);
}

// A trigger collider lets stones pass into the blade and reports their entry, a solid one blocks
// them, so the mode has to change together with the blade's position.
void frontLoader::setBladeTrigger(bool trigger) {
    rc::Object* b = requiredRef(blade, *this, "blade");
    if (!b) return;
    if (auto* collider = b->getComponent<rc::MeshCollider>()) {
        collider->setIsTrigger(trigger);
    } else {
        rc::logError("frontLoader on " + object().path() + ": \"blade\" has no MeshCollider");
    }
}

// `armUp` holds from the press, not from the end of the move: a `BladeDown` during this second
// already takes the tipping branch.
void frontLoader::ArmUp() {
    armUp = true;
    armDown = false;
    rotateArm(armUpAngle, kJointSeconds);
}

void frontLoader::ArmDown() {
    armUp = false;
    armDown = true;
    rc::Object* b = blade.get();
    // The arm waits for the blade to level out, 2 s for both moves. `armDownAngle` is read when
    // the blade has arrived, not at the press.
    if (bladeFullDown && b) {
        runtime()
            .tweens()
            .localRotate(*b, aboutX(0.0f), kJointSeconds)
            .onComplete([self = handleAs<frontLoader>()] {
                if (frontLoader* loader = self.get()) loader->rotateArm(loader->armDownAngle, kJointSeconds);
            });
        return;
    }
    // With a tipped blade this point is reached only when `blade` is unset; the arm is then
    // lowered at once, so the missing object does not block it.
    if (bladeFullDown) reportMissingRef(*this, "blade");
    rotateArm(armDownAngle, kJointSeconds);
}

// `pickMode` and `unPickMode` are set as opposites wherever they change here. Both default to
// false, so by default no stone is taken before the first `BladeDown` with a low arm.
void frontLoader::BladeUp() {
    bladeUp = true;
    bladeDown = false;
    pickMode = false;
    unPickMode = true;
    bladeFullDown = false;
    if (rc::Object* b = requiredRef(blade, *this, "blade"))
        runtime().tweens().localRotate(*b, aboutX(bladeUpAngle), kJointSeconds);
    setEnabled(false); // only the per-step exhaust stops; contacts still arrive
    setBladeTrigger(false);
}

void frontLoader::BladeDown() {
    bladeUp = false;
    rc::Object* b = requiredRef(blade, *this, "blade");
    // Low means "not `armUp`"; `armDown` is not asked. Before the first arm button both are false,
    // and the blade can already scoop.
    if (!armUp) {
        bladeDown = true;
        bladeFullDown = false;
        // A held load keeps picking closed, so lowering the blade again cannot push `count` past
        // 25.
        pickMode = !load;
        unPickMode = load;
        if (b) runtime().tweens().localRotate(*b, aboutX(bladeDownAngle), kJointSeconds);
        setEnabled(true);
        setBladeTrigger(true);
        return;
    }
    // Tipping leaves the blade's collider and the enabled state as they were; only the pose and
    // the pick flags change.
    if (b) runtime().tweens().localRotate(*b, aboutX(bladeDownAngle2), kJointSeconds);
    bladeFullDown = true;
    pickMode = false;
    unPickMode = true;
}

// --- cargo

void frontLoader::onTriggerEnter(const rc::Contact& contact) {
    // A stone switched off by an earlier event of this same physics step is gone already.
    if (!vehiclelinks::otherIsLive(contact)) return;
    rc::Object* other = contact.otherObject();
    if (blade && other->compareTag(kStoneTag)) onStone(*other);
    // `load` is set with the 25th stone, but the automatic raise sets `armUp` only 3 s later (1 +
    // 2). A trolley entered in between is ignored unless `ArmUp` was pressed.
    if (other->compareTag(kTrolleyTag) && armUp && load) onTrolley();
}

void frontLoader::showStoneModel() {
    // `count` has already been raised for a stone just taken. With 25 entries, 24 shows
    // `stone[24]`, and the full load at 25 returns here without an error.
    if (count >= static_cast<float>(stone.size())) return;
    // `count` is a float that can also be set from outside, so it is rounded and checked again:
    // with 25 entries, 24.6 passes the first test but rounds to 25, which would be past the end.
    const float index = std::nearbyint(count);
    if (index < 0.0f || index >= static_cast<float>(stone.size())) {
        rc::logError("frontLoader on " + object().path() + ": count " + std::to_string(count) +
                     " is outside \"stone\" (" + std::to_string(stone.size()) + " entries); no model shown");
        return;
    }
    if (rc::Object* model = requiredRef(stone[size_t(index)], *this, "stone")) model->setActive(true);
    if (rc::Object* cargo = requiredRef(roadParts, *this, "roadParts")) cargo->setActive(true);
}

void frontLoader::onStone(rc::Object& stoneObject) {
    levelMission* mission = requiredRef(levelMission::instance, *this, "levelMission::instance");
    if (pickMode) {
        // Switching the stone off makes the live check in `onTriggerEnter` drop a second contact
        // from it in the same step, so it is counted once.
        stoneObject.setActive(false);
        count += 1.0f;
        TotalCount += 1.0f;
        if (mission)
            if (rc::Object* bar = requiredRef(mission->healthBar, *mission, "healthBar"))
                bar->setActive(true);
    }
    showStoneModel();
    // The exact comparison works because `count` grows from 0 in steps of 1, which a float holds
    // exactly. It comes after the increment, so the 25th stone completes its own load within this
    // call.
    if (count == kLoadSize) {
        load = true;
        unload = false;
        pickMode = false;
        unPickMode = true;
        raiseFullLoad();
    }
    if (!completeOnDelivery && TotalCount >= kCompleteCount)
        if (GameManager* gm = requiredRef(GameManager::instance, *this, "GameManager::instance"))
            gm->LevelComplete();
    if (mission) mission->UpdateMe(progress());
}

// Example with 50 stones scooped and 25 delivered: 50 without `completeOnDelivery`, (50 + 25) *
// 0.5 = 37.5 with it. The sum needs no scaling because the whole task is 100 stones.
float frontLoader::progress() const {
    return completeOnDelivery ? (TotalCount + Delivered) * 0.5f : TotalCount;
}

// Unlike `BladeUp` this leaves the component enabled and the blade a trigger, so the exhaust keeps
// following the throttle. Without a blade the chain ends here and the arm is not raised.
void frontLoader::raiseFullLoad() {
    rc::Object* b = requiredRef(blade, *this, "blade");
    if (!b) return;
    runtime()
        .tweens()
        .localRotate(*b, aboutX(bladeUpAngle), kJointSeconds)
        .onComplete([self = handleAs<frontLoader>()] {
            if (frontLoader* loader = self.get()) loader->onFullLoadBladeRaised();
        });
}

void frontLoader::onFullLoadBladeRaised() {
    bladeUp = true;
    bladeDown = false;
    rc::Object* arm = requiredRef(frintBladeArm, *this, "frintBladeArm");
    if (!arm) return;
    runtime()
        .tweens()
        .localRotate(*arm, aboutX(armUpAngle), kAutoArmSeconds)
        .onComplete([self = handleAs<frontLoader>()] {
            // `armUp` opens the trolley check in `onTriggerEnter`, so it is set only once the arm
            // is really at the top.
            if (frontLoader* loader = self.get()) {
                loader->armUp = true;
                loader->armDown = false;
            }
        });
}

void frontLoader::onTrolley() {
    rc::logInfo("TotalCount==25");
    vehiclelinks::setFrozen(&object(), true, *this, "(own body)");
    GameManager* gm = requiredRef(GameManager::instance, *this, "GameManager::instance");
    if (gm)
        if (rc::Object* controls = requiredRef(gm->gamePlayControls, *gm, "gamePlayControls"))
            controls->setActive(false);
    // The caller has already checked `load`, so the tipped blade decides whether unloading starts.
    if (!load || !bladeFullDown) return;
    // `drop` marks a real tipping; `unloadItems` reads it to tell a delivery from a call that
    // tipped nothing.
    drop = true;
    if (rc::Object* p = requiredRef(player, *this, "player")) {
        if (auto* anim = p->getComponent<rc::AnimationPlayer>()) {
            anim->setEnabled(true);
            anim->play(kUnloadState);
        } else {
            rc::logError("frontLoader on " + object().path() + ": \"player\" has no AnimationPlayer");
        }
    }
    // Load n = `TotalCount` / 25 shows sets 2n - 1 and 2n: 75 is the third load, with `load5` and
    // `load6`. Other totals play the animation but show no set.
    if (TotalCount == 25.0f) {
        startRoutine(Drop1st());
    } else if (TotalCount == 50.0f) {
        startRoutine(Drop2nd());
    } else if (TotalCount == 75.0f) {
        startRoutine(Drop3rd());
    } else if (TotalCount == 100.0f) {
        startRoutine(Drop4th());
    }
}

rc::Routine frontLoader::dropSets(void (levelLoad::*first)(), void (levelLoad::*second)()) {
    co_await rc::WaitSeconds{kFirstDropWait};
    co_await rc::WaitSeconds{kFirstDropWait};
    // The instance is looked up after each wait, since it may have changed meanwhile. If it is
    // missing, that set is skipped and the routine goes on.
    if (levelLoad* sets = requiredRef(levelLoad::instance, *this, "levelLoad::instance")) (sets->*first)();
    co_await rc::WaitSeconds{kSecondSetWait};
    if (levelLoad* sets = requiredRef(levelLoad::instance, *this, "levelLoad::instance")) (sets->*second)();
}

// A plain function, not a coroutine: it passes on the routine made by `dropSets` and adds no step
// or wait. The other three do the same.
rc::Routine frontLoader::Drop1st() {
    return dropSets(&levelLoad::load1, &levelLoad::load2);
}
rc::Routine frontLoader::Drop2nd() {
    return dropSets(&levelLoad::load3, &levelLoad::load4);
}
rc::Routine frontLoader::Drop3rd() {
    return dropSets(&levelLoad::load5, &levelLoad::load6);
}
rc::Routine frontLoader::Drop4th() {
    return dropSets(&levelLoad::load7, &levelLoad::load8);
}

void frontLoader::unloadItems() {
    // Must be read before the flags are cleared below, or no load would count as delivered.
    const bool delivered = drop && load;
    unload = true;
    drop = false;
    load = false;
    // Only the load counter restarts. `TotalCount` stays, so the next full load ends at 50 and
    // selects the next pair of sets.
    count = 0.0f;
    if (rc::Object* cargo = requiredRef(roadParts, *this, "roadParts")) cargo->setActive(false);
    // The load has left the blade: its stone models go with it and come back one by one
    // with the next load (left shown, they would fill the blade from its first stone on).
    for (const auto& model : stone)
        if (rc::Object* m = model.get()) m->setActive(false);
    if (rc::Object* buttons = requiredRef(controlBtns, *this, "controlBtns")) buttons->setActive(true);
    // Moves the blade only. `armUp` stays set, so the arm has to be lowered before `BladeDown`
    // opens pick mode again.
    BladeUp();
    bladeUp = true;
    bladeDown = false;
    bladeFullDown = false;
    rc::Object* p = requiredRef(player, *this, "player");
    if (p) {
        if (auto* anim = p->getComponent<rc::AnimationPlayer>()) {
            anim->play(kLoadState);
        } else {
            rc::logError("frontLoader on " + object().path() + ": \"player\" has no AnimationPlayer");
        }
        vehiclelinks::setFrozen(p, false, *this, "player");
    }
    if (GameManager* gm = requiredRef(GameManager::instance, *this, "GameManager::instance"))
        if (rc::Object* controls = requiredRef(gm->gamePlayControls, *gm, "gamePlayControls"))
            controls->setActive(true);
    if (!delivered) return;
    // The load is in the trolley (and the bar, with the controls, in view again).
    Delivered += kLoadSize;
    // Without the option, `onStone` has already handled progress and completion; only the
    // delivered total is kept here.
    if (!completeOnDelivery) return;
    // `Delivered` was raised first, so the bar includes this load: after the third, (75 + 75) *
    // 0.5 = 75; after the fourth, 100, shown before the level completes.
    if (levelMission* mission = requiredRef(levelMission::instance, *this, "levelMission::instance"))
        mission->UpdateMe(progress());
    if (Delivered >= kCompleteCount)
        if (GameManager* gm = requiredRef(GameManager::instance, *this, "GameManager::instance"))
            gm->LevelComplete();
}

// The strings are the names used by the scene, so renaming one breaks its binding, while renaming
// the C++ member does not. The state flags and counters are registered too and can start with
// other values than the defaults.
void frontLoader::describe(rc::TypeBuilder<frontLoader>& t) {
    t.field("player", &frontLoader::player);
    t.field("frintBladeArm", &frontLoader::frintBladeArm);
    t.field("blade", &frontLoader::blade);
    t.field("controlBtns", &frontLoader::controlBtns);
    t.field("armUpAngle", &frontLoader::armUpAngle);
    t.field("armDownAngle", &frontLoader::armDownAngle);
    t.field("bladeUpAngle", &frontLoader::bladeUpAngle);
    t.field("bladeDownAngle", &frontLoader::bladeDownAngle);
    t.field("bladeDownAngle2", &frontLoader::bladeDownAngle2);
    t.field("silencerParticles", &frontLoader::silencerParticles);
    t.field("armUpBtn", &frontLoader::armUpBtn);
    t.field("armDownBtn", &frontLoader::armDownBtn);
    t.field("bladeUpBtn", &frontLoader::bladeUpBtn);
    t.field("bladeDownBtn", &frontLoader::bladeDownBtn);
    t.field("armUp", &frontLoader::armUp);
    t.field("armDown", &frontLoader::armDown);
    t.field("bladeUp", &frontLoader::bladeUp);
    t.field("bladeDown", &frontLoader::bladeDown);
    t.field("pickMode", &frontLoader::pickMode);
    t.field("unPickMode", &frontLoader::unPickMode);
    t.field("bladeFullDown", &frontLoader::bladeFullDown);
    t.field("drop", &frontLoader::drop);
    t.field("load", &frontLoader::load);
    t.field("unload", &frontLoader::unload);
    t.field("stone", &frontLoader::stone);
    t.field("roadParts", &frontLoader::roadParts);
    t.field("count", &frontLoader::count);
    t.field("TotalCount", &frontLoader::TotalCount);
    t.field("Delivered", &frontLoader::Delivered);
    t.field("completeOnDelivery", &frontLoader::completeOnDelivery);
    t.op("ArmUp", &frontLoader::ArmUp);
    t.op("ArmDown", &frontLoader::ArmDown);
    t.op("BladeUp", &frontLoader::BladeUp);
    t.op("BladeDown", &frontLoader::BladeDown);
    t.op("unloadItems", &frontLoader::unloadItems);
}
