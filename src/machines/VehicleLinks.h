// VehicleLinks: what the machine controllers ask of the vehicle, the camera and
// the physics body, in one place, with the missing-reference reports they share.
//
// Every function takes the objects as the scene gives them (possibly empty) and
// reports a missing piece as a logged error naming the controller and its field
// (`owner`, `field`), then does nothing, so a scene with a gap keeps running.
// Calls made every frame or physics step pass a `reported` flag of their own: the
// gap is then logged once, not fifty times a second.
#pragma once

#include "platform/core/Handle.h"

#include <string>

namespace rc {
class Component;
class Object;
class Rigidbody;
class VehicleController;
struct Contact;
} // namespace rc

namespace vehiclelinks {

/// The vehicle controller on `carrier`; nullptr (and an error naming `field`) when there is none.
rc::VehicleController* vehicleOn(rc::Object* carrier, const rc::Component& owner, const char* field,
                                 bool* reported = nullptr);

/// The throttle input of the vehicle controller on `carrier` (0 when there is none).
float throttleOf(rc::Object* carrier, const rc::Component& owner, const char* field,
                 bool* reported = nullptr);

/// Speed reading of the vehicle controller (its own unit, km/h).
float speedOf(const rc::VehicleController& vehicle);
float throttleOf(const rc::VehicleController& vehicle);

/// Sets the third-person follow distance and height of the vehicle camera on `cameraCarrier`.
void frameFollowCamera(rc::Object* cameraCarrier, float distance, float height, const rc::Component& owner,
                       const char* field);

/// Locks every position and rotation axis of the body on `carrier` (true), or none (false).
void setFrozen(rc::Object* carrier, bool frozen, const rc::Component& owner, const char* field);

/// Activates or deactivates `target` (a missing one is reported, naming `field`).
void setActive(const rc::Handle<rc::Object>& target, bool active, const rc::Component& owner,
               const char* field, bool* reported = nullptr);

/// Logs "<Type> on <path>: \"<field>\" is not set" unless `*reported` (then sets it).
void reportMissing(const rc::Component& owner, const char* field, bool* reported = nullptr);

/// Whether the other party of a contact is still there: its object active and its
/// collider enabled. A zone switched off by an earlier event of the same physics
/// step (a machine touching it with two colliders) is stale and does not count again.
bool otherIsLive(const rc::Contact& contact);

/// The name of a level's stop zone; each level tags its own ("StayAreaL1", ...).
inline constexpr const char* kStayAreaName = "StayArea";

/// The stop zone a contact reached: the other party is a live "StayArea" tagged `tag`;
/// nullptr otherwise.
rc::Object* stayAreaOf(const rc::Contact& contact, const char* tag);

/// A drive that ends at its stop zone: the zone goes, the machine's own body is held
/// and the level completes.
void finishAtStayArea(rc::Object& zone, const rc::Component& machine);

} // namespace vehiclelinks
