/*
 * Records business and ad events, and the start of the service, in the outbox instead of sending
 * them. `initialize` picks the keys, checks their form and decides once whether the service is on.
 * Each event then collects its own problems and passes through `write`, which adds the "not
 * initialised" reason when the service is off. Build and keys therefore have to be configured
 * before `initialize`.
 */
#include "platform/analytics/OutboxGameAnalytics.h"

#include "platform/analytics/FirebaseRules.h"
#include "platform/core/Log.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace rc::analytics {

namespace {

// The byte count equals the character count here, since anything but ASCII letters and digits is
// refused.
bool isKeyText(const std::string& key, size_t length) {
    if (key.size() != length) return false;
    for (char c : key)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    return true;
}

// The map is sorted by key, so the JSON fields come out in key order, whatever order the caller
// added them in. Each value keeps its type.
nlohmann::ordered_json fieldsJson(const CustomFields& fields) {
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    for (const auto& entry : fields) {
        const std::string& key = entry.first; // lambdas cannot capture structured bindings on clang 14
        std::visit([&j, &key](const auto& v) { j[key] = v; }, entry.second);
    }
    return j;
}

void textProblems(const char* what, const std::string& text, size_t minLength, size_t maxLength,
                  std::vector<std::string>& out) {
    // Malformed text gets this one reason, as its characters cannot be counted reliably.
    if (!isValidUtf8(text)) {
        out.push_back(std::string(what) + " is not valid UTF-8");
        return;
    }
    const size_t n = utf8Length(text);
    // The callers pass a minimum of 0 or 1, so falling short of it can only mean empty.
    if (n < minLength) out.push_back(std::string(what) + " is empty");
    if (n > maxLength)
        out.push_back(std::string(what) + " is longer than " + std::to_string(maxLength) + " characters");
}

} // namespace

OutboxGameAnalytics::OutboxGameAnalytics(AnalyticsOutbox& outbox, KeySources keySources)
    : outbox_(outbox), sources_(std::move(keySources)) {}

OutboxGameAnalytics::~OutboxGameAnalytics() = default;

// Only stores the keys; their form is checked in `initialize`, and a call after that has no effect
// on the service.
void OutboxGameAnalytics::configureKeys(const std::string& gameKey, const std::string& secretKey) {
    configured_ = GameAnalyticsKeys{gameKey, secretKey, "configured"};
}

void OutboxGameAnalytics::initialize() {
    if (initializeCalled_) {
        logInfo("GameAnalytics: already initialised; the repeated call is ignored");
        return;
    }
    // Set before the keys are looked at, so a start that fails for lack of keys also counts as the
    // one call.
    initializeCalled_ = true;
    // Configured keys win; the outside sources are read only when there are none.
    const GameAnalyticsKeys keys = configured_.present() ? configured_ : loadGameAnalyticsKeys(sources_);
    std::vector<std::string> reasons;
    if (!keys.present()) {
        reasons.push_back(std::string("no game key and secret key: set ") + kGameKeyVariable + " and " +
                          kSecretKeyVariable + ", or write them to " +
                          (sources_.settingsFile.empty() ? std::string("the local analytics settings file")
                                                         : sources_.settingsFile.string()));
    } else if (!isKeyText(keys.gameKey, 32) || !isKeyText(keys.secretKey, 40)) {
        reasons.push_back(
            "the keys from " + keys.source +
            " are not a 32-character game key and a 40-character secret key of letters and digits");
    }
    // At most one reason exists at this point, either missing keys or wrong form, so `front()` in
    // the warning below is the whole explanation.
    initialized_ = reasons.empty();
    nlohmann::ordered_json fields;
    fields["build"] = build_;
    // Only the origin of the keys goes into the record, never their text.
    fields["keysFrom"] = keys.source;
    // No keys is how a developer's machine is: said once, quietly. Keys of the wrong form need fixing.
    if (!keys.present())
        logInfo("analytics: keys not set, records go to the outbox only");
    else if (!initialized_)
        logWarning("GameAnalytics: not started: " + reasons.front());
    // Appended directly rather than through `write`, so a failed start is not reported to
    // `noteRefused` and does not get the "not initialised" reason on top.
    outbox_.append("gameanalytics", "initialize", "", fields, reasons);
}

void OutboxGameAnalytics::write(const std::string& kind, const std::string& name,
                                const nlohmann::ordered_json& fields, std::vector<std::string> reasons) {
    // Taken before the state reason is added, to tell a good event sent while the service is off
    // from one with faults of its own.
    const bool onlyOff = reasons.empty() && !initialized_;
    if (!initialized_) reasons.insert(reasons.begin(), "GameAnalytics is not initialised");
    outbox_.noteRefused(outbox_.append("gameanalytics", kind, name, fields, reasons), onlyOff);
}

void OutboxGameAnalytics::addBusinessEvent(const std::string& currency, int64_t amount,
                                           const std::string& itemType, const std::string& itemId,
                                           const std::string& cartType, const CustomFields& fields) {
    std::vector<std::string> reasons;
    // The size test and the A to Z test together refuse "usd", "US" and an empty text.
    const bool currencyOk = currency.size() == 3 && std::all_of(currency.begin(), currency.end(),
                                                                [](char c) { return c >= 'A' && c <= 'Z'; });
    if (!currencyOk) reasons.push_back("currency is not three capital letters (ISO 4217)");
    textProblems("item type", itemType, 1, 64, reasons);
    textProblems("item id", itemId, 1, 64, reasons);
    // The minimum of 0 makes the cart type optional, while item type and id need at least one
    // character.
    textProblems("cart type", cartType, 0, 32, reasons);
    nlohmann::ordered_json j;
    j["currency"] = currency;
    j["amount"] = amount;
    j["itemType"] = itemType;
    j["itemId"] = itemId;
    j["cartType"] = cartType;
    if (!fields.empty()) j["fields"] = fieldsJson(fields);
    // Type "coins" and id "pack_1" give the record name "coins:pack_1".
    write("business", itemType + ":" + itemId, j, std::move(reasons));
}

void OutboxGameAnalytics::addAdEvent(AdAction action, AdType type, const std::string& sdkName,
                                     const std::string& placement, const CustomFields& fields) {
    std::vector<std::string> reasons;
    if (action == AdAction::Undefined) reasons.push_back("ad action is undefined");
    if (type == AdType::Undefined) reasons.push_back("ad type is undefined");
    // An empty placement is accepted, unlike an empty SDK name; the record's name then ends in a
    // colon.
    if (sdkName.empty()) reasons.push_back("ad SDK name is empty");
    if (!isValidUtf8(sdkName) || !isValidUtf8(placement))
        reasons.push_back("ad SDK name or placement is not valid UTF-8");
    nlohmann::ordered_json j;
    j["action"] = adActionName(action);
    j["adType"] = adTypeName(type);
    j["sdkName"] = sdkName;
    j["placement"] = placement;
    if (!fields.empty()) j["fields"] = fieldsJson(fields);
    const std::string name =
        std::string(adActionName(action)) + ":" + adTypeName(type) + ":" + sdkName + ":" + placement;
    write("ad", name, j, std::move(reasons));
}

} // namespace rc::analytics
