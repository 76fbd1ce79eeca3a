// ClickManager: the button-click sound. When it first runs it becomes
// `ClickManager::instance` (the newest one always wins) and keeps its object
// alive across scene loads; menu buttons bind `Btn_Click_Audio`.
#pragma once

#include "platform/audio/Audio.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"

namespace rc {
template <class T> class TypeBuilder;
}

class ClickManager : public rc::Component {
  public:
    static rc::Handle<ClickManager> instance;

    rc::Handle<rc::AudioSource> btnClick;

    void onFirstRun() override;

    void Btn_Click_Audio();

    static void describe(rc::TypeBuilder<ClickManager>& t);
};
