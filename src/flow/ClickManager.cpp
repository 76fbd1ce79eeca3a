#include "flow/ClickManager.h"

#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/core/TypeBuilder.h"

rc::Handle<ClickManager> ClickManager::instance;

void ClickManager::onFirstRun() {
    instance = handleAs<ClickManager>();
    scene().keepAcrossLoads(object());
}

void ClickManager::Btn_Click_Audio() {
    if (rc::AudioSource* source = btnClick.get()) {
        source->play();
        return;
    }
    rc::logError("ClickManager on \"" + object().path() + "\" has no btnClick sound");
}

void ClickManager::describe(rc::TypeBuilder<ClickManager>& t) {
    t.field("btnClick", &ClickManager::btnClick);
    t.op("Btn_Click_Audio", &ClickManager::Btn_Click_Audio);
}
