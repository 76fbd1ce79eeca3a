// AnalyticsTypes: registers the analytics start-up component types for scene files.
#pragma once

namespace rc {
class TypeRegistry;
}

/// Adds "GameAnalyticsInitializer", "FireBaseInitializer", "FirebaseAnalyticsHandler"
/// and "AttPermissionRequest".
void registerAnalyticsTypes(rc::TypeRegistry& registry);
