/*
 * Passes game events on to Firebase once isInitialized is set. InitializeFirebase_Analytics() sets
 * that flag, and both LogFirebaseEvent() forms test it before they turn their texts into valid
 * names and send them. The SDK is looked up through current() on each use and not kept, and an
 * event that finds none is dropped.
 */
#include "analytics/FirebaseAnalyticsHandler.h"

#include "analytics/FireBaseInitializer.h"
#include "analytics/FirebaseEventForm.h"
#include "platform/analytics/FirebaseAnalytics.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/TypeBuilder.h"

#include <cstdint>

rc::Handle<FirebaseAnalyticsHandler> FirebaseAnalyticsHandler::Instance;

namespace {
// 30 min x 60 s x 1000 ms = 1,800,000 ms.
constexpr int64_t kSessionTimeoutMilliseconds = 30 * 60 * 1000;
constexpr const char* kSignUpMethod = "Google";
} // namespace

void FirebaseAnalyticsHandler::onCreate() {
    if (Instance.empty()) {
        Instance = handleAs<FirebaseAnalyticsHandler>();
    } else if (Instance.get() != this) {
        scene().destroy(*this);
    }
}

void FirebaseAnalyticsHandler::InitializeFirebase_Analytics() {
    rc::analytics::FirebaseAnalytics* firebase = rc::analytics::FirebaseAnalytics::current();
    if (!firebase) {
        rc::logWarning("FirebaseAnalyticsHandler: the program runs without Firebase; events are dropped");
        return;
    }
    rc::logInfo("Enabling data collection.");
    firebase->setAnalyticsCollectionEnabled(true);
    rc::logInfo("Set user properties.");
    firebase->setUserProperty(rc::analytics::kUserPropertySignUpMethod, kSignUpMethod);
    firebase->setSessionTimeoutDuration(kSessionTimeoutMilliseconds);
    // Set last, so no event goes out before collection, the user property and the timeout are in
    // place; without Firebase the early return above leaves it false.
    isInitialized = true;
}

void FirebaseAnalyticsHandler::LogFirebaseEvent(const std::string& eventName) {
    std::string started;
    if (FireBaseInitializer* initializer = FireBaseInitializer::Instance.get())
        started = initializer->_firebaseInitialized ? "True" : "False";
    // Written ahead of the isInitialized test, so events that are then dropped still show in the
    // log.
    rc::logInfo(started + " " + eventName);
    if (!isInitialized) return;
    if (rc::analytics::FirebaseAnalytics* firebase = rc::analytics::FirebaseAnalytics::current())
        firebase->logEvent(firebaseName(eventName));
}

void FirebaseAnalyticsHandler::LogFirebaseEvent(const std::string& eventName,
                                                const std::string& parameterName,
                                                const std::string& parameterValue) {
    if (!isInitialized) return;
    if (rc::analytics::FirebaseAnalytics* firebase = rc::analytics::FirebaseAnalytics::current()) {
        // The service drops names that break its rules; what the texts say goes as valid names and values.
        FirebaseEvent event = firebaseEventForm(eventName, parameterName, parameterValue);
        firebase->logEvent(event.name, std::move(event.parameters));
    }
}

void FirebaseAnalyticsHandler::describe(rc::TypeBuilder<FirebaseAnalyticsHandler>&) {}
