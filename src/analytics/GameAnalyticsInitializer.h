// GameAnalyticsInitializer: starts the GameAnalytics service when it first runs.
//
// It can also serve as the service's listener for the outcome of a tracking-
// permission request (nothing registers it on this platform): each of the four
// outcomes starts the service as well; the service itself decides what a repeated
// start does (ours ignores it with a log line).
//
// With no GameAnalytics service in the program every call does nothing.
// Scene contract: no fields; bindable ops: the four listener operations.
#pragma once

#include "platform/core/Component.h"

namespace rc {
template <class T> class TypeBuilder;
}

class GameAnalyticsInitializer : public rc::Component {
  public:
    void onFirstRun() override;

    void GameAnalyticsATTListenerNotDetermined();
    void GameAnalyticsATTListenerRestricted();
    void GameAnalyticsATTListenerDenied();
    void GameAnalyticsATTListenerAuthorized();

    static void describe(rc::TypeBuilder<GameAnalyticsInitializer>& t);

  private:
    void initializeService();
};
