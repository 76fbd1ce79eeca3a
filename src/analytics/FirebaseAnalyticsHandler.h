// FirebaseAnalyticsHandler: the Firebase event logger of the ad layer.
//
// - created: the first handler becomes `Instance`; a later one removes itself (the
//   component only, not its object).
// - `InitializeFirebase_Analytics()` (called by `FireBaseInitializer` once the SDK's
//   dependencies are there): enables analytics collection, sets the sign-up-method
//   user property to "Google", sets the session timeout to 30 minutes and from then on
//   passes events on. It writes "Enabling data collection." and "Set user properties."
//   to the log.
// - `LogFirebaseEvent(...)`: logs a Firebase event built from the texts in the form the
//   service keeps (FirebaseEventForm.h: valid names, the texts' parts as parameters); before
//   `InitializeFirebase_Analytics()` events are dropped, not queued. The one-argument form also writes
//   "<True|False> <eventName>" to the log, the first word being the live initializer's `_firebaseInitialized`
//   (empty without one).
//
// Lives as long as the ad layer that logs through it (on a scene-surviving object).
// Scene contract: no fields.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Handle.h"

#include <string>

namespace rc {
template <class T> class TypeBuilder;
}

class FirebaseAnalyticsHandler : public rc::Component {
  public:
    /// The live handler (the first one created wins).
    static rc::Handle<FirebaseAnalyticsHandler> Instance;

    bool isInitialized = false;

    void onCreate() override;

    void InitializeFirebase_Analytics();
    void LogFirebaseEvent(const std::string& eventName);
    void LogFirebaseEvent(const std::string& eventName, const std::string& parameterName,
                          const std::string& parameterValue);

    static void describe(rc::TypeBuilder<FirebaseAnalyticsHandler>& t);
};
