/*
 * Turns ad events into calls on two independent analytics services. A paid event goes to both: its
 * amount is converted to the currency's smallest unit for GameAnalytics, while Firebase gets the
 * micro-units as text. Each service is looked up anew at every call, so a missing one is passed
 * over without holding back the other.
 */
#include "ads/AdAnalytics.h"

#include "analytics/FirebaseAnalyticsHandler.h"

namespace adanalytics {

int minorUnitDigits(const std::string& currency) {
    static const char* const kNone[] = {"BIF", "CLP", "DJF", "GNF", "ISK", "JPY", "KMF", "KRW",
                                        "PYG", "RWF", "UGX", "VND", "VUV", "XAF", "XOF", "XPF"};
    static const char* const kThree[] = {"BHD", "IQD", "JOD", "KWD", "LYD", "OMR", "TND"};
    // Codes are compared exactly, in upper case; one found in neither list gets 2 digits.
    for (const char* c : kNone)
        if (currency == c) return 0;
    for (const char* c : kThree)
        if (currency == c) return 3;
    return 2;
}

// For USD `per` is 10000, for JPY 1000000. Division truncates towards zero and `rest` keeps the
// sign, so halves round away from zero: 15000 USD micros give 2, -15000 give -2, and 14999 give 1.
int64_t minorUnits(int64_t micros, const std::string& currency) {
    int64_t per = 1;
    for (int i = minorUnitDigits(currency); i < 6; ++i)
        per *= 10;
    const int64_t whole = micros / per, rest = micros % per;
    if (rest * 2 >= per) return whole + 1;
    if (rest * 2 <= -per) return whole - 1;
    return whole;
}

void reportPaid(const rc::ads::AdValue& value, const std::string& itemType, const std::string& itemId,
                const std::string& firebaseValue) {
    if (rc::analytics::GameAnalytics* ga = rc::analytics::GameAnalytics::current())
        ga->addBusinessEvent(value.currencyCode, minorUnits(value.valueMicros, value.currencyCode), itemType,
                             itemId, "", {{"valueMicros", value.valueMicros}});
    reportFirebase("adValue.CurrencyCode = " + value.currencyCode,
                   ", adValue.Value = " + std::to_string(value.valueMicros), firebaseValue);
}

void reportAdEvent(rc::analytics::AdAction action, rc::analytics::AdType type, const std::string& sdkName,
                   const std::string& placement) {
    if (rc::analytics::GameAnalytics* ga = rc::analytics::GameAnalytics::current())
        ga->addAdEvent(action, type, sdkName, placement);
}

void reportFirebase(const std::string& eventName, const std::string& parameterName,
                    const std::string& parameterValue) {
    if (FirebaseAnalyticsHandler* firebase = FirebaseAnalyticsHandler::Instance.get())
        firebase->LogFirebaseEvent(eventName, parameterName, parameterValue);
}

} // namespace adanalytics
