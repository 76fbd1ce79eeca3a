/*
 * Lets machine controllers reach components on other objects through null-tolerant helpers. Each
 * looks up its component, logs the gap against the calling controller and field if something is
 * absent, and otherwise passes the request on. The stop-zone functions work as a pair:
 * stayAreaOf() filters a contact, and finishAtStayArea() takes the zone it returned.
 */
#include "machines/VehicleLinks.h"

#include "flow/GameManager.h"
#include "flow/RequiredRef.h"
#include "platform/core/Component.h"
#include "platform/core/Contact.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/physics/Rigidbody.h"
#include "platform/vehicle/FollowCamera.h"
#include "platform/vehicle/VehicleController.h"

namespace vehiclelinks {

// The caller owns the flag, so it has to outlive the call to silence later ones. With a null
// `reported`, every call logs.
void reportMissing(const rc::Component& owner, const char* field, bool* reported) {
    if (reported && *reported) return;
    reportMissingRef(owner, field);
    if (reported) *reported = true;
}

namespace {
// For an object that is set but has no `what` component, as opposed to a reference that is not set
// at all.
void reportLacking(const rc::Component& owner, const char* field, const char* what, bool* reported) {
    if (reported && *reported) return;
    rc::logError(owner.typeName() + " on " + owner.object().path() + ": \"" + field + "\" has no " + what);
    if (reported) *reported = true;
}
} // namespace

// Both kinds of gap share one flag, so after either is logged the other stays silent too.
rc::VehicleController* vehicleOn(rc::Object* carrier, const rc::Component& owner, const char* field,
                                 bool* reported) {
    if (!carrier) {
        reportMissing(owner, field, reported);
        return nullptr;
    }
    auto* vehicle = carrier->getComponent<rc::VehicleController>();
    if (!vehicle) reportLacking(owner, field, "VehicleController", reported);
    return vehicle;
}

float speedOf(const rc::VehicleController& vehicle) {
    return vehicle.speedKmh();
}
float throttleOf(const rc::VehicleController& vehicle) {
    return vehicle.throttleInput();
}

float throttleOf(rc::Object* carrier, const rc::Component& owner, const char* field, bool* reported) {
    rc::VehicleController* vehicle = vehicleOn(carrier, owner, field, reported);
    // A missing vehicle reads as zero throttle, so callers need no null check.
    return vehicle ? throttleOf(*vehicle) : 0.0f;
}

void frameFollowCamera(rc::Object* cameraCarrier, float distance, float height, const rc::Component& owner,
                       const char* field) {
    if (!cameraCarrier) {
        reportMissing(owner, field);
        return;
    }
    auto* camera = cameraCarrier->getComponent<rc::FollowCamera>();
    if (!camera) {
        reportLacking(owner, field, "FollowCamera", nullptr);
        return;
    }
    camera->distance = distance;
    camera->height = height;
}

void setFrozen(rc::Object* carrier, bool frozen, const rc::Component& owner, const char* field) {
    if (!carrier) {
        reportMissing(owner, field);
        return;
    }
    auto* body = carrier->getComponent<rc::Rigidbody>();
    if (!body) {
        reportLacking(owner, field, "Rigidbody", nullptr);
        return;
    }
    frozen ? body->freezeAll() : body->releaseAll();
}

void setActive(const rc::Handle<rc::Object>& target, bool active, const rc::Component& owner,
               const char* field, bool* reported) {
    if (rc::Object* o = target.get()) {
        o->setActive(active);
    } else {
        reportMissing(owner, field, reported);
    }
}

bool otherIsLive(const rc::Contact& contact) {
    rc::Object* other = contact.otherObject();
    if (!other || !other->activeInHierarchy()) return false;
    rc::Component* collider = contact.otherCollider.get();
    // A contact without a collider handle counts as live; the object's active state alone decides
    // then.
    return !collider || collider->enabled();
}

rc::Object* stayAreaOf(const rc::Contact& contact, const char* tag) {
    rc::Object* other = contact.otherObject();
    if (!other || other->name() != kStayAreaName || !other->compareTag(tag)) return nullptr;
    return otherIsLive(contact) ? other : nullptr;
}

void finishAtStayArea(rc::Object& zone, const rc::Component& machine) {
    // Goes first so that a second contact with this zone in the same step fails otherIsLive() and
    // does not complete the level again.
    zone.setActive(false);
    // "(own body)" fills the field name's place in the log, since the body is the machine's own
    // and not a reference field.
    setFrozen(&machine.object(), true, machine, "(own body)");
    if (GameManager* gm = GameManager::instance.get()) {
        gm->LevelComplete();
    } else {
        rc::logError(machine.typeName() + " on " + machine.object().path() +
                     ": no GameManager to complete the level");
    }
}

} // namespace vehiclelinks
