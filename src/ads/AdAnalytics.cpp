#include "ads/AdAnalytics.h"

#include "analytics/FirebaseAnalyticsHandler.h"

namespace adanalytics {

int32_t low32(int64_t micros) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(micros)));
}

void reportPaid(const rc::ads::AdValue& value, const std::string& itemType, const std::string& itemId,
                const std::string& firebaseValue) {
    const int32_t amount = low32(value.valueMicros);
    if (rc::analytics::GameAnalytics* ga = rc::analytics::GameAnalytics::current())
        ga->addBusinessEvent(value.currencyCode, amount, itemType, itemId, "");
    reportFirebase("adValue.CurrencyCode = " + value.currencyCode,
                   ", adValue.Value = " + std::to_string(amount), firebaseValue);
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
