/*
 * Runs the load as two chained coroutines: a short timed wait, then a loop that updates the bar
 * once a frame until the load is done or has failed.
 */
#include "flow/LoadingScreen.h"

#include "flow/RequiredRef.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/TypeBuilder.h"

void LoadingScreen::onFirstRun() {
    startRoutine(StartLoading());
}

rc::Routine LoadingScreen::StartLoading() {
    co_await rc::WaitSeconds{kFirstWaitSeconds};
    startRoutine(Loading());
}

rc::Routine LoadingScreen::Loading() {
    co_await rc::NextFrame{};
    requiredRef(fill, *this, "fill"); // reported once; the load goes on without a bar
    auto load = runtime().scenes().loadSceneAsync(kGameScene);
    // Set before the first poll, so the scene cannot switch until the loop releases it.
    load->allowSceneActivation = false;
    while (!load->isDone) {
        if (load->failed) {
            // Not in the build list: nothing will ever arrive, so stop polling.
            rc::logError(std::string("LoadingScreen: loading \"") + kGameScene + "\" failed");
            co_return;
        }
        // The handle is resolved on each pass, so a missing bar is skipped without stopping the
        // load.
        if (rc::Image* bar = fill.get()) bar->setFillAmount(load->progress);
        if (load->progress >= kActivationProgress) load->allowSceneActivation = true;
        co_await rc::NextFrame{};
    }
}

void LoadingScreen::describe(rc::TypeBuilder<LoadingScreen>& t) {
    t.field("fill", &LoadingScreen::fill);
}
