// SplashScene: the launch scene's one behaviour. When it first runs it waits
// 2.5 s of game time and then loads the scene at build position 1 (the menu)
// asynchronously, letting it activate as soon as it is ready.
#pragma once

#include "platform/core/Component.h"

namespace rc {
template <class T> class TypeBuilder;
}

class SplashScene : public rc::Component {
  public:
    static constexpr float kSplashSeconds = 2.5f;
    static constexpr int kNextScene = 1;

    void onFirstRun() override;

    static void describe(rc::TypeBuilder<SplashScene>& t);

  private:
    rc::Routine lateStart();
};
