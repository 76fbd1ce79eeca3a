/*
 * Ties each analytics component class to the text name that scene files use for it, so the strings
 * have to match the scene data exactly, whatever the classes are called.
 */
#include "analytics/AnalyticsTypes.h"

#include "analytics/AttPermissionRequest.h"
#include "analytics/FireBaseInitializer.h"
#include "analytics/FirebaseAnalyticsHandler.h"
#include "analytics/GameAnalyticsInitializer.h"
#include "platform/core/TypeBuilder.h"

void registerAnalyticsTypes(rc::TypeRegistry& registry) {
    registry.add<GameAnalyticsInitializer>("GameAnalyticsInitializer");
    registry.add<FireBaseInitializer>("FireBaseInitializer");
    registry.add<FirebaseAnalyticsHandler>("FirebaseAnalyticsHandler");
    registry.add<AttPermissionRequest>("AttPermissionRequest");
}
