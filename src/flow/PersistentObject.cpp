/*
 * Hands the component's whole object to its scene on first run.
 */
#include "flow/PersistentObject.h"

#include "platform/core/Scene.h"
#include "platform/core/TypeBuilder.h"

void PersistentObject::onFirstRun() {
    scene().keepAcrossLoads(object());
}

void PersistentObject::describe(rc::TypeBuilder<PersistentObject>&) {}
