/*
 * Keeps no state and exposes no fields; its first run requests the load.
 */
#include "flow/SceneLoad.h"

#include "platform/core/Runtime.h"
#include "platform/core/TypeBuilder.h"

void SceneLoad::onFirstRun() {
    runtime().scenes().loadScene(kNextScene);
}

void SceneLoad::describe(rc::TypeBuilder<SceneLoad>&) {}
