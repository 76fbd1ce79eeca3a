/*
 * Offers banner calls and two events as members that `describe` registers by name. The bottom-left
 * pair passes its request on to the live AdsController, and each show or hide call writes its own
 * name to the log. The two raise methods fire the matching event when something is attached to it.
 */
#include "ads/AdEventController.h"

#include "ads/AdsController.h"
#include "platform/core/Log.h"
#include "platform/core/TypeBuilder.h"

void AdEventController::raiseEnabled() {
    if (!onEnable.empty()) onEnable.invoke();
}

void AdEventController::raiseDisabled() {
    if (!onDisable.empty()) onDisable.invoke();
}

void AdEventController::Show_MrectBanner_BottomLeft() {
    // The controller is looked up at each call; when there is none, no banner is requested but the
    // log line is still written.
    if (AdsController* ads = AdsController::Instance.get()) ads->ShowBanner_MrectBottomLeft();
    rc::logInfo("Show_MrectBanner_BottomLeft");
}

void AdEventController::Hide_MrectBanner_BottomLeft() {
    if (AdsController* ads = AdsController::Instance.get()) ads->HideBanner_MrectBottomLeft();
    rc::logInfo("Hide_MrectBanner_BottomLeft");
}

void AdEventController::Show_SimpleBanner_Top() {
    rc::logInfo("Show_SimpleBanner_Top");
}

void AdEventController::Show_SimpleBanner_TopRight() {
    rc::logInfo("Show_SimpleBanner_TopRight");
}

void AdEventController::Show_SimpleBanner_TopLeft() {
    rc::logInfo("Show_SimpleBanner_TopLeft");
}

void AdEventController::Hide_SimpleBanner_Top() {
    rc::logInfo("Hide_SimpleBanner_Top");
}

void AdEventController::Hide_SimpleBanner_TopRight() {
    rc::logInfo("Hide_SimpleBanner_TopRight");
}

void AdEventController::Hide_SimpleBanner_TopLeft() {
    rc::logInfo("Hide_SimpleBanner_TopLeft");
}

// The registered names are plain strings, separate from the C++ identifiers, so renaming a method
// leaves its registered name as it was, and a new one needs its own line here.
void AdEventController::describe(rc::TypeBuilder<AdEventController>& t) {
    t.field("onEnable", &AdEventController::onEnable);
    t.field("onDisable", &AdEventController::onDisable);
    t.op("Show_MrectBanner_BottomLeft", &AdEventController::Show_MrectBanner_BottomLeft);
    t.op("Hide_MrectBanner_BottomLeft", &AdEventController::Hide_MrectBanner_BottomLeft);
    t.op("Show_SimpleBanner_Top", &AdEventController::Show_SimpleBanner_Top);
    t.op("Show_SimpleBanner_TopRight", &AdEventController::Show_SimpleBanner_TopRight);
    t.op("Show_SimpleBanner_TopLeft", &AdEventController::Show_SimpleBanner_TopLeft);
    t.op("Hide_SimpleBanner_Top", &AdEventController::Hide_SimpleBanner_Top);
    t.op("Hide_SimpleBanner_TopRight", &AdEventController::Hide_SimpleBanner_TopRight);
    t.op("Hide_SimpleBanner_TopLeft", &AdEventController::Hide_SimpleBanner_TopLeft);
}
