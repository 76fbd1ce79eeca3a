/*
 * Runs a pick-and-drop cycle from trigger contacts, with tween callbacks moving it from step to
 * step. Touching a stone attaches it, freezes the loader and starts `LoadFront`; when the arm
 * arrives, `loaded` opens the way for a drop zone to start `UnloadFront`. Leaving that zone calls
 * `Normal`, which detaches the stone and returns arm and bucket to rest. Collectable items follow
 * a shorter path: they are switched off and counted on touch. Both tasks report through
 * `showProgress` and start `lvlComplete` when their goal is reached.
 */
#include "machines/FrontLoader.h"

#include "flow/GameManager.h"
#include "flow/RequiredRef.h"
#include "flow/levelMission.h"
#include "machines/VehicleLinks.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Runtime.h"
#include "platform/core/TypeBuilder.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/vehicle/VehicleController.h"

#include <cstdio>

namespace {
/// Where a dropped stone is put in the bucket's space before it falls, metres.
constexpr glm::vec3 kDropOffset{-2.0f, 0.33f, 0.0f};

// "%g" drops trailing zeros, so a count of 3.0 is logged as "3".
std::string countText(float value) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(value));
    return buf;
}
} // namespace

void FrontLoader::fixedUpdate() {
    // The nearest vehicle at or above the bucket, not one named by a field.
    const rc::VehicleController* vehicle = object().getComponentInParent<rc::VehicleController>();
    // The flag limits the error to one line, since this runs on every physics step. Without a
    // vehicle the throttle counts as 0 and the smoke is switched off.
    if (!vehicle && !throttleReported_) {
        rc::logError("FrontLoader on " + object().path() + ": no VehicleController on it or above it");
        throttleReported_ = true;
    }
    const float throttle = vehicle ? vehiclelinks::throttleOf(*vehicle) : 0.0f;
    if (rc::Object* smoke = requiredRef(silencerParticles, *this, "silencerParticles"))
        smoke->setActive(throttle != 0.0f);
}

void FrontLoader::setLoaderFrozen(bool frozen) {
    vehiclelinks::setFrozen(Loader.get(), frozen, *this, "Loader");
}

void FrontLoader::onTriggerEnter(const rc::Contact& contact) {
    // An item switched off by an earlier event of this same physics step is gone already.
    if (!vehiclelinks::otherIsLive(contact)) return;
    rc::Object* other = contact.otherObject();
    if (other->compareTag(kCollectTag)) {
        other->setActive(false);
        count1 += 1.0f;
        rc::logInfo(countText(count1));
        if (count1 >= kCollectGoal) startRoutine(lvlComplete());
        showProgress(count1 / kCollectGoal);
    }
    if (other->compareTag(kStoneTag)) pickUp(*other);
    // `loaded` turns true only when the arm has finished its move, so a drop zone touched during
    // the lift does not start an unload.
    if (other->compareTag(kDropTag) && loaded) {
        dropped = true;
        setLoaderFrozen(true);
        UnloadFront();
    }
}

void FrontLoader::onTriggerExit(const rc::Contact& contact) {
    rc::Object* other = contact.otherObject();
    // `dropped` limits this to an exit that follows an unload; driving through the zone with an
    // empty bucket leaves arm and bucket as they are.
    if (other && other->compareTag(kDropTag) && dropped) Normal();
}

void FrontLoader::pickUp(rc::Object& picked) {
    picked.setParent(nullptr, true);
    picked.setParent(&object(), true);
    stone = picked.handle();
    // The stone is already a child of the bucket here, so the local position of `objPos` is taken
    // as a point in the bucket's space. Setting it before the reparenting would place the stone
    // relative to another parent.
    if (rc::Object* ref = requiredRef(objPos, *this, "objPos"))
        picked.transform().setLocalPosition(ref->transform().localPosition());
    picked.setTag(kPickedTag);
    setLoaderFrozen(true);
    LoadFront();
}

void FrontLoader::LoadFront() {
    rc::Object* arm = requiredRef(front, *this, "front");
    if (!arm) return;
    // The callback holds a handle instead of `this`, because the component may be gone before the
    // tween ends. Only on arrival is the loader released, the stone turned to zero local rotation
    // and `loaded` set.
    runtime()
        .tweens()
        .localRotate(*arm, {frontAngleMin, 0.0f, 0.0f}, kMoveSeconds)
        .onComplete([self = handleAs<FrontLoader>()] {
            FrontLoader* fl = self.get();
            if (!fl) return;
            fl->setLoaderFrozen(false);
            if (rc::Object* carried = fl->stone.get())
                fl->runtime().tweens().localRotate(*carried, {0, 0, 0}, 0.0f);
            fl->loaded = true;
        });
}

void FrontLoader::UnloadFront() {
    // Cleared first, so another drop contact cannot unload the same stone again before the next
    // `LoadFront` completes.
    loaded = false;
    if (rc::Object* bucket = requiredRef(hand, *this, "hand")) {
        runtime()
            .tweens()
            .localRotate(*bucket, {0.0f, 0.0f, handAngleMax}, kMoveSeconds)
            .onComplete([self = handleAs<FrontLoader>()] {
                if (FrontLoader* fl = self.get()) fl->setLoaderFrozen(false);
            });
    }
    if (rc::Object* carried = requiredRef(stone, *this, "stone")) {
        // The stone is still a child of the bucket, so the offset applies in that space. It is
        // placed before a Rigidbody is ensured, so that physics takes over from the drop point.
        runtime().tweens().localMove(*carried, kDropOffset, 0.0f);
        rc::Rigidbody::ensure(*carried);
    }
    count += 1;
    if (count >= kDropGoal) startRoutine(lvlComplete());
    showProgress(static_cast<float>(count) / static_cast<float>(kDropGoal));
}

void FrontLoader::showProgress(float share) {
    // The bar shows a percentage: the share of the task done, not the raw count
    // (four drops would otherwise fill it to 4%); of the whole job where a level sets both tasks.
    if (taskTotal > 0.0f) share = (static_cast<float>(count) + count1) / taskTotal;
    if (levelMission* mission = requiredRef(levelMission::instance, *this, "levelMission::instance"))
        mission->UpdateMe(share * 100.0f);
}

void FrontLoader::Normal() {
    // Detached before the bucket turns back, otherwise the stone would swing along with its
    // parent.
    if (rc::Object* carried = requiredRef(stone, *this, "stone")) carried->setParent(nullptr, true);
    if (rc::Object* bucket = requiredRef(hand, *this, "hand"))
        runtime().tweens().localRotate(*bucket, {0, 0, 0}, kMoveSeconds);
    rc::Object* arm = requiredRef(front, *this, "front");
    if (!arm) return;
    runtime()
        .tweens()
        .localRotate(*arm, {0, 0, 0}, kMoveSeconds)
        .onComplete([self = handleAs<FrontLoader>()] {
            FrontLoader* fl = self.get();
            if (!fl) return;
            // The cycle closes only when the arm is back at rest: until then `dropped` stays set
            // and the stone's collider is not made solid. `stone` is reset last because the
            // collider step still needs it.
            fl->dropped = false;
            if (rc::Object* carried = fl->stone.get()) {
                if (auto* collider = carried->getComponent<rc::MeshCollider>()) {
                    collider->setIsTrigger(false);
                } else {
                    rc::logError("FrontLoader on " + fl->object().path() + ": the dropped stone " +
                                 carried->path() + " has no MeshCollider");
                }
            }
            fl->stone.reset();
        });
}

rc::Routine FrontLoader::lvlComplete() {
    co_await rc::WaitSeconds{kCompleteDelay};
    // Looked up after the delay, so the manager that is present at that moment gets the call.
    if (GameManager* gm = scene().findComponent<GameManager>()) {
        gm->LevelComplete();
    } else {
        rc::logError("FrontLoader on " + object().path() + ": the scene has no active GameManager");
    }
}

void FrontLoader::describe(rc::TypeBuilder<FrontLoader>& t) {
    t.field("front", &FrontLoader::front);
    t.field("hand", &FrontLoader::hand);
    t.field("objPos", &FrontLoader::objPos);
    t.field("Loader", &FrontLoader::Loader);
    t.field("stone", &FrontLoader::stone);
    t.field("frontAngleMin", &FrontLoader::frontAngleMin);
    t.field("handAngleMax", &FrontLoader::handAngleMax);
    t.field("count1", &FrontLoader::count1);
    t.field("count", &FrontLoader::count);
    t.field("taskTotal", &FrontLoader::taskTotal);
    t.field("silencerParticles", &FrontLoader::silencerParticles);
    t.op("LoadFront", &FrontLoader::LoadFront);
    t.op("UnloadFront", &FrontLoader::UnloadFront);
    t.op("Normal", &FrontLoader::Normal);
}
