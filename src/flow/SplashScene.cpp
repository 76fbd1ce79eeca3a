#include "flow/SplashScene.h"

#include "platform/core/Runtime.h"
#include "platform/core/TypeBuilder.h"

void SplashScene::onFirstRun() {
    startRoutine(lateStart());
}

rc::Routine SplashScene::lateStart() {
    co_await rc::WaitSeconds{kSplashSeconds};
    // The scene manager keeps the load running; activation is allowed from the start.
    auto load = runtime().scenes().loadSceneAsync(kNextScene);
    load->allowSceneActivation = true;
}

void SplashScene::describe(rc::TypeBuilder<SplashScene>&) {}
