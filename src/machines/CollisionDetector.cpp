/*
 * Trigger contacts decide which object is lifted and `update` does the lifting, so the two share
 * only `moveUp` and `upCommingObject`.
 */
#include "machines/CollisionDetector.h"

#include "platform/core/Object.h"
#include "platform/core/Runtime.h"
#include "platform/core/TypeBuilder.h"

void CollisionDetector::onTriggerStay(const rc::Contact& contact) {
    rc::Object* other = contact.otherObject();
    if (!other || other->name() != kRisingName) return;
    upCommingObject = other->handle();
    moveUp = true;
}

void CollisionDetector::onTriggerExit(const rc::Contact& contact) {
    rc::Object* other = contact.otherObject();
    if (!other || other->name() != kRisingName) return;
    upCommingObject.reset();
    moveUp = false;
}

void CollisionDetector::update() {
    rc::Object* rising = upCommingObject.get();
    // The height is read again every frame, so an object that sinks below 8 stops being lifted. At
    // 8 or above, a 0.02 s frame adds 0.2 units.
    if (!moveUp || !rising || rising->transform().localPosition().y < kStartHeight) return;
    rising->transform().translateLocal({0.0f, kRiseSpeed * runtime().time().deltaTime, 0.0f});
}

void CollisionDetector::describe(rc::TypeBuilder<CollisionDetector>& t) {
    t.field("moveUp", &CollisionDetector::moveUp);
    t.field("upCommingObject", &CollisionDetector::upCommingObject);
}
