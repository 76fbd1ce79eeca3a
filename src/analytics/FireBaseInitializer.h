// FireBaseInitializer: starts Firebase for the run.
//
// When created:
//   1. if a live initializer exists already (a reloaded scene brought another), it
//      does nothing more;
//   2. otherwise it becomes `Instance`; when its object is a root, the object survives
//      scene loads;
//   3. `OnFireBase()` asks the Firebase SDK to check (and where it can, fix) its
//      dependencies; the answer comes back later on the main thread;
//   4. the answer is kept in `_dependencyStatus`. Available: `InitializeFirebase()`
//      starts the SDK, sets `_firebaseInitialized` and calls
//      `InitializeFirebase_Analytics()` on the live `FirebaseAnalyticsHandler` (if any).
//      Anything else: "Could not resolve all Firebase dependencies: <status name>" goes
//      to the error log and Firebase stays off for the run. Nothing is retried.
// With no Firebase SDK in the program, a warning says so and Firebase stays off.
//
// Scene contract: no fields.
#pragma once

#include "platform/analytics/FirebaseAnalytics.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"

namespace rc {
template <class T> class TypeBuilder;
}

class FireBaseInitializer : public rc::Component {
  public:
    /// The live initializer (the first one created wins).
    static rc::Handle<FireBaseInitializer> Instance;

    rc::analytics::DependencyStatus _dependencyStatus = rc::analytics::DependencyStatus::UnavailableOther;
    bool _firebaseInitialized = false;

    void onCreate() override;

    static void describe(rc::TypeBuilder<FireBaseInitializer>& t);

  private:
    void OnFireBase();
    void InitializeFirebase();
};
