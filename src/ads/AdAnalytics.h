// AdAnalytics: how the ad layer reports ad revenue and ad shows.
//
// GameAnalytics is called directly (skipped when the program has none); Firebase
// goes through `FirebaseAnalyticsHandler::Instance` (skipped when there is no live
// handler; the handler itself drops events until Firebase is up). Every text is
// passed on exactly as the caller built it: dashboards read them.
//
// Paid values arrive in micro-units as 64-bit integers and stay 64-bit: Firebase gets the
// micro-units, GameAnalytics business events the amount in the currency's smallest unit
// (`minorUnits`: cents of USD), with the exact micro-units as the custom field
// "valueMicros".
#pragma once

#include "platform/ads/AdTypes.h"
#include "platform/analytics/GameAnalytics.h"

#include <cstdint>
#include <string>

namespace adanalytics {

/// Digits after the decimal point of a currency's smallest unit (ISO 4217; 2 for most).
int minorUnitDigits(const std::string& currency);
/// `micros` (millionths of the currency) in its smallest unit, rounded to the nearest.
int64_t minorUnits(int64_t micros, const std::string& currency);

/// A paid event: the GameAnalytics business event (currency, amount in the smallest unit,
/// `itemType`, `itemId`, cart type "") and the Firebase event ("adValue.CurrencyCode = " +
/// code, ", adValue.Value = " + micro-units, `firebaseValue`).
void reportPaid(const rc::ads::AdValue& value, const std::string& itemType, const std::string& itemId,
                const std::string& firebaseValue);

/// A GameAnalytics ad event.
void reportAdEvent(rc::analytics::AdAction action, rc::analytics::AdType type, const std::string& sdkName,
                   const std::string& placement);

/// A Firebase event with one text parameter.
void reportFirebase(const std::string& eventName, const std::string& parameterName,
                    const std::string& parameterValue);

} // namespace adanalytics
