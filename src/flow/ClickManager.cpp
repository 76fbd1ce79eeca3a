/*
 * Plays the `btnClick` source on request; the first run overwrites the static `instance` with a
 * handle to this component.
 */
#include "flow/ClickManager.h"

#include "flow/RequiredRef.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/core/TypeBuilder.h"

rc::Handle<ClickManager> ClickManager::instance;

void ClickManager::onFirstRun() {
    instance = handleAs<ClickManager>();
    scene().keepAcrossLoads(object());
}

void ClickManager::Btn_Click_Audio() {
    // When `requiredRef` yields no source, the click is silent.
    if (rc::AudioSource* source = requiredRef(btnClick, *this, "btnClick")) source->play();
}

void ClickManager::describe(rc::TypeBuilder<ClickManager>& t) {
    t.field("btnClick", &ClickManager::btnClick);
    t.op("Btn_Click_Audio", &ClickManager::Btn_Click_Audio);
}
