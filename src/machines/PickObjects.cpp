/*
 * Reacts to a pick-up object's contacts in two levels, each handler checking the other party's
 * name and the current level before acting.
 */
#include "machines/PickObjects.h"

#include "flow/Preferences.h"
#include "flow/ProgressBar.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/core/TypeBuilder.h"

void PickObjects::onCollisionEnter(const rc::Contact& contact) {
    rc::Object* other = contact.otherObject();
    if (!other || other->name() != kDestroyerName || Preferences::Instance().Level() != kDestroyerLevel)
        return;
    // Destroys the object carrying this component; the one it touched stays.
    scene().destroy(object());
}

void PickObjects::onTriggerEnter(const rc::Contact& contact) {
    rc::Object* other = contact.otherObject();
    if (!other || other->name() != kFinalName || Preferences::Instance().Level() != kFinalLevel) return;
    if (ProgressBar* bar = scene().findComponent<ProgressBar>()) {
        bar->Progress(kCompleteValue);
    } else {
        // A missing bar is logged with the object's path, and play continues.
        rc::logError("PickObjects on " + object().path() + ": the scene has no active ProgressBar");
    }
}

// Empty because the class has only constants, no fields to register.
void PickObjects::describe(rc::TypeBuilder<PickObjects>&) {}
