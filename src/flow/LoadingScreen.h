// LoadingScreen: the loading panel. When it first runs (the panel is shown) it
// loads "GamePlay" asynchronously with activation held back, shows the load's
// progress on `fill`, and allows the activation once the load reports 0.9, so
// the bar never shows more than 0.9 before the scene switches.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/ui/Widgets.h"

namespace rc {
template <class T> class TypeBuilder;
}

class LoadingScreen : public rc::Component {
  public:
    static constexpr const char* kGameScene = "GamePlay";
    static constexpr float kFirstWaitSeconds = 0.01f;
    static constexpr float kActivationProgress = 0.9f;

    rc::Handle<rc::Image> fill;

    void onFirstRun() override;

    static void describe(rc::TypeBuilder<LoadingScreen>& t);

  private:
    rc::Routine StartLoading();
    rc::Routine Loading();
};
