/*
 * Brings Firebase up in two stages: onCreate() claims Instance and starts an asynchronous
 * dependency check, and the callback of that check starts the SDK and then the analytics handler.
 * The status and the started flag stay on the component for others to read.
 */
#include "analytics/FireBaseInitializer.h"

#include "analytics/FirebaseAnalyticsHandler.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/core/TypeBuilder.h"

rc::Handle<FireBaseInitializer> FireBaseInitializer::Instance;

void FireBaseInitializer::onCreate() {
    if (!Instance.empty()) return;
    // Claimed before the check starts, so an initializer created while the answer is pending
    // returns above and starts no second check.
    Instance = handleAs<FireBaseInitializer>();
    if (!object().parent()) scene().keepAcrossLoads(object());
    OnFireBase();
}

void FireBaseInitializer::OnFireBase() {
    rc::analytics::FirebaseAnalytics* firebase = rc::analytics::FirebaseAnalytics::current();
    if (!firebase) {
        rc::logWarning("FireBaseInitializer: the program runs without Firebase; Firebase stays off");
        return;
    }
    firebase->checkAndFixDependencies().onCompletion(
        [self = handleAs<FireBaseInitializer>()](const rc::Future<rc::analytics::DependencyStatus>& check) {
            // The answer can arrive after this component is gone, so the callback goes through a
            // handle and stops on null.
            FireBaseInitializer* initializer = self.get();
            if (!initializer) return;
            // A null result means the check gave no status; it counts as UnavailableOther and
            // takes the error path.
            const rc::analytics::DependencyStatus* status = check.result();
            initializer->_dependencyStatus =
                status ? *status : rc::analytics::DependencyStatus::UnavailableOther;
            if (initializer->_dependencyStatus == rc::analytics::DependencyStatus::Available) {
                initializer->InitializeFirebase();
            } else {
                rc::logError(std::string("Could not resolve all Firebase dependencies: ") +
                             rc::analytics::dependencyStatusName(initializer->_dependencyStatus));
            }
        });
}

void FireBaseInitializer::InitializeFirebase() {
    if (rc::analytics::FirebaseAnalytics* firebase = rc::analytics::FirebaseAnalytics::current())
        firebase->initialize();
    _firebaseInitialized = true;
    if (FirebaseAnalyticsHandler* handler = FirebaseAnalyticsHandler::Instance.get())
        handler->InitializeFirebase_Analytics();
}

void FireBaseInitializer::describe(rc::TypeBuilder<FireBaseInitializer>&) {}
