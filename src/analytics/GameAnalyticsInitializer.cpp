/*
 * Funnels the component's first run and the four permission outcomes into initializeService(), so
 * the service is started whatever the answer was. No state is kept here, so each call that finds a
 * service asks it to start again.
 */
#include "analytics/GameAnalyticsInitializer.h"

#include "platform/analytics/GameAnalytics.h"
#include "platform/core/TypeBuilder.h"

void GameAnalyticsInitializer::onFirstRun() {
    initializeService();
}

void GameAnalyticsInitializer::GameAnalyticsATTListenerNotDetermined() {
    initializeService();
}

void GameAnalyticsInitializer::GameAnalyticsATTListenerRestricted() {
    initializeService();
}

void GameAnalyticsInitializer::GameAnalyticsATTListenerDenied() {
    initializeService();
}

void GameAnalyticsInitializer::GameAnalyticsATTListenerAuthorized() {
    initializeService();
}

void GameAnalyticsInitializer::initializeService() {
    // Looked up on each call, so a service that was absent at the first run can still be started
    // by a later listener call.
    if (rc::analytics::GameAnalytics* ga = rc::analytics::GameAnalytics::current()) ga->initialize();
}

void GameAnalyticsInitializer::describe(rc::TypeBuilder<GameAnalyticsInitializer>& t) {
    // These strings are the names by which the operations are bound, so they must stay the same if
    // a method is renamed.
    t.op("GameAnalyticsATTListenerNotDetermined",
         &GameAnalyticsInitializer::GameAnalyticsATTListenerNotDetermined);
    t.op("GameAnalyticsATTListenerRestricted", &GameAnalyticsInitializer::GameAnalyticsATTListenerRestricted);
    t.op("GameAnalyticsATTListenerDenied", &GameAnalyticsInitializer::GameAnalyticsATTListenerDenied);
    t.op("GameAnalyticsATTListenerAuthorized", &GameAnalyticsInitializer::GameAnalyticsATTListenerAuthorized);
}
