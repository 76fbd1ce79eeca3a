/*
 * Drives the truck from engine callbacks, two bound ops and timed routines. The first run prepares
 * the level, and on level 6 it ends by setting `unloadingCam`, the flag that makes `DumperUp`
 * start the unloading routine beside the body's own movement. The tipping moves are chained
 * through tween completion, so the second joint starts once the first has arrived. A stop zone
 * contact freezes the truck and either hands over to `onTipped` or finishes the level.
 */
#include "machines/dumperTruck.h"

#include "flow/GameManager.h"
#include "flow/Preferences.h"
#include "machines/VehicleLinks.h"
#include "platform/core/AnimationPlayer.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Runtime.h"
#include "platform/core/TypeBuilder.h"
#include "platform/physics/Rigidbody.h"

#include <string>

using vehiclelinks::setActive;

void dumperTruck::onFirstRun() {
    vehiclelinks::frameFollowCamera(followCamera.get(), Distance, Height, *this, "followCamera");
    startRoutine(startDelay());
}

rc::Routine dumperTruck::startDelay() {
    co_await rc::WaitSeconds{0.01f};
    // The level is read after the wait, not at the first run. Levels other than 5 and 6 need no
    // set-up and leave the routine here.
    const int level = Preferences::Instance().Level();
    if (level == 5) setActive(fracturedObjectL4, true, *this, "fracturedObjectL4");
    if (level != 6) co_return;
    setActive(boxColliderOn, true, *this, "boxColliderOn");
    setActive(fracturedObjectL6, true, *this, "fracturedObjectL6");
    setActive(dumperControls, true, *this, "dumperControls");
    setActive(unloadCamera, true, *this, "unloadCamera");
    // `unloadCamera` is already on during this wait, so `followCamera` goes off without a gap
    // between the two. A `DumperUp` pressed before the flag below is set moves the body but
    // releases no pieces.
    co_await rc::WaitSeconds{0.1f};
    setActive(followCamera, false, *this, "followCamera");
    unloadingCam = true;
}

void dumperTruck::fixedUpdate() {
    const bool throttling =
        vehiclelinks::throttleOf(player.get(), *this, "player", &throttleReported_) != 0.0f;
    setActive(exhaust, throttling, *this, "exhaust", &exhaustReported_);
}

void dumperTruck::turn(const rc::Handle<rc::Object>& pivot, const char* field, float angleX, float seconds,
                       std::function<void()> then) {
    // A missing pivot also drops `then`: without `dumperTrailer`, `DumperUp` does not move the
    // door either.
    rc::Object* target = pivot.get();
    if (!target) {
        vehiclelinks::reportMissing(*this, field);
        return;
    }
    auto tween = runtime().tweens().localRotate(*target, {angleX, 0.0f, 0.0f}, seconds);
    // The last move of a chain passes nullptr, and calling an empty std::function would throw.
    if (then) tween.onComplete(std::move(then));
}

void dumperTruck::DumperUp() {
    if (unloadingCam) startRoutine(delayLevel6());
    // The callback holds a handle instead of `this`, because the truck may be gone when the tween
    // ends two seconds later.
    auto self = handleAs<dumperTruck>();
    turn(dumperTrailer, "dumperTrailer", trailerAngle, kRaiseSeconds, [self] {
        if (dumperTruck* truck = self.get())
            truck->turn(truck->dumperDoor, "dumperDoor", truck->trailerDoorAngle, kDoorSeconds, nullptr);
    });
}

// Runs the chain of `DumperUp` backwards: the door is shut before the body starts to sink, 3 s in
// all.
void dumperTruck::DumperDown() {
    auto self = handleAs<dumperTruck>();
    turn(dumperDoor, "dumperDoor", 0.0f, kDoorSeconds, [self] {
        if (dumperTruck* truck = self.get())
            truck->turn(truck->dumperTrailer, "dumperTrailer", 0.0f, kRaiseSeconds, nullptr);
    });
}

rc::Routine dumperTruck::delayLevel6() {
    co_await rc::WaitSeconds{0.1f};
    if (rc::Object* cam = unloadCamera.get()) {
        if (auto* anim = cam->getComponent<rc::AnimationPlayer>()) {
            anim->setEnabled(true);
        } else {
            rc::logError("dumperTruck on " + object().path() + ": \"unloadCamera\" has no AnimationPlayer");
        }
    } else {
        vehiclelinks::reportMissing(*this, "unloadCamera");
    }
    co_await rc::WaitSeconds{5.0f};
    // The list is read afresh after every wait: code may have changed it meanwhile.
    for (size_t i = 0;; ++i) {
        if (i >= ObjectL6.size()) break;
        if (rc::Object* piece = ObjectL6[i].get()) {
            rc::Rigidbody::ensure(*piece, kPieceMass);
        } else {
            rc::logError("dumperTruck on " + object().path() + ": \"ObjectL6\" entry " + std::to_string(i) +
                         " is not set; skipped");
        }
        // The wait stands outside the branch, so an unset entry still uses its turn: entry i is
        // due about 5.1 + 0.1 * i s after the start, entry 10 at about 6.1 s.
        co_await rc::WaitSeconds{0.1f};
    }
}

void dumperTruck::onTriggerEnter(const rc::Contact& contact) {
    rc::Object* zone = vehiclelinks::stayAreaOf(contact, kStayAreaTag);
    if (!zone) return;
    if (onTipped.empty()) {
        vehiclelinks::finishAtStayArea(*zone, *this);
        return;
    }
    // The zone goes off and the body is frozen before the event runs, so the listeners of
    // `onTipped` find the truck already stopped.
    zone->setActive(false);
    vehiclelinks::setFrozen(&object(), true, *this, "(own body)");
    onTipped.invoke();
}

void dumperTruck::describe(rc::TypeBuilder<dumperTruck>& t) {
    t.field("followCamera", &dumperTruck::followCamera);
    t.field("Distance", &dumperTruck::Distance);
    t.field("Height", &dumperTruck::Height);
    t.field("unloadCamera", &dumperTruck::unloadCamera);
    t.field("player", &dumperTruck::player);
    t.field("dumperControls", &dumperTruck::dumperControls);
    t.field("exhaust", &dumperTruck::exhaust);
    t.field("dumperTrailer", &dumperTruck::dumperTrailer);
    t.field("dumperDoor", &dumperTruck::dumperDoor);
    t.field("trailerAngle", &dumperTruck::trailerAngle);
    t.field("trailerDoorAngle", &dumperTruck::trailerDoorAngle);
    t.field("fracturedObjectL4", &dumperTruck::fracturedObjectL4);
    t.field("fracturedObjectL6", &dumperTruck::fracturedObjectL6);
    t.field("ObjectL6", &dumperTruck::ObjectL6);
    t.field("boxColliderOn", &dumperTruck::boxColliderOn);
    t.field("onTipped", &dumperTruck::onTipped);
    t.op("DumperUp", &dumperTruck::DumperUp);
    t.op("DumperDown", &dumperTruck::DumperDown);
}
