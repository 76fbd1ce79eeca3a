// AdAnalytics: how the ad layer reports ad revenue and ad shows.
//
// GameAnalytics is called directly (skipped when the program has none); Firebase
// goes through `FirebaseAnalyticsHandler::Instance` (skipped when there is no live
// handler; the handler itself drops events until Firebase is up). Every text is
// passed on exactly as the caller built it: dashboards read them.
//
// Paid values arrive in micro-units as 64-bit integers; every record carries the
// value cut to its low 32 bits (`low32`), in decimal where text is needed.
#pragma once

#include "platform/ads/AdTypes.h"
#include "platform/analytics/GameAnalytics.h"

#include <cstdint>
#include <string>

namespace adanalytics {

/// The low 32 bits of `micros`, as a signed 32-bit integer.
int32_t low32(int64_t micros);

/// A paid event: the GameAnalytics business event (currency, amount, `itemType`,
/// `itemId`, cart type "") and the Firebase event ("adValue.CurrencyCode = " + code,
/// ", adValue.Value = " + amount, `firebaseValue`).
void reportPaid(const rc::ads::AdValue& value, const std::string& itemType, const std::string& itemId,
                const std::string& firebaseValue);

/// A GameAnalytics ad event.
void reportAdEvent(rc::analytics::AdAction action, rc::analytics::AdType type, const std::string& sdkName,
                   const std::string& placement);

/// A Firebase event with one text parameter.
void reportFirebase(const std::string& eventName, const std::string& parameterName,
                    const std::string& parameterValue);

} // namespace adanalytics
