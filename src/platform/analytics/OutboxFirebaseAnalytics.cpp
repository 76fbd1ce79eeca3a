/*
 * Turns each analytics call into a JSON record in the outbox and keeps the settings that the
 * accepted calls would leave behind. Calls on events, properties and settings first collect their
 * rule problems, then go through `write`, which adds the reasons that come from the backend's own
 * state. The dependency check is the one delayed step: it waits in a queue that `beginFrame`
 * drains.
 */
#include "platform/analytics/OutboxFirebaseAnalytics.h"

#include "platform/analytics/FirebaseRules.h"
#include "platform/core/Log.h"

#include <nlohmann/json.hpp>

namespace rc::analytics {

// The queue runs on unscaled time, so a dependency check still completes while the game's time
// scale is 0.
OutboxFirebaseAnalytics::OutboxFirebaseAnalytics(AnalyticsOutbox& outbox, SandboxFirebaseSettings settings)
    : outbox_(outbox), settings_(settings),
      queue_([&outbox] { return outbox.runtime().time().unscaledTime; }) {
    outbox_.runtime().addSystem(this);
}

OutboxFirebaseAnalytics::~OutboxFirebaseAnalytics() {
    outbox_.runtime().removeSystem(this);
}

Future<DependencyStatus> OutboxFirebaseAnalytics::checkAndFixDependencies() {
    Promise<DependencyStatus> promise(queue_);
    // The status is copied now, so changing `settings()` later does not affect a check already
    // under way.
    const DependencyStatus status = settings_.dependencyStatus;
    queue_.postAfter(settings_.dependencyCheckSeconds,
                     [this, alive = std::weak_ptr(alive_), promise, status]() mutable {
                         // `alive_` expires with the backend, so a callback that outlives it does
                         // not touch `this`.
                         if (alive.expired()) return;
                         nlohmann::ordered_json j;
                         j["status"] = dependencyStatusName(status);
                         // The record goes in before the promise completes, so whatever the
                         // waiting code logs comes after it.
                         outbox_.append("firebase", "dependencyCheck", "", j, {});
                         promise.complete(status);
                     });
    return promise.future();
}

void OutboxFirebaseAnalytics::initialize() {
    if (initialized_) return;
    initialized_ = true;
    outbox_.append("firebase", "initialize", "", nlohmann::ordered_json::object(), {});
}

void OutboxFirebaseAnalytics::write(const std::string& kind, const std::string& name,
                                    const nlohmann::ordered_json& fields, std::vector<std::string> reasons,
                                    bool collected) {
    // `onlyOff` must be worked out before the state reasons are added: it tells the outbox that
    // the record itself was fine and only the service's state refused it. A well-formed event sent
    // before `initialize` gives true; one named "1x" gives false.
    const bool onlyOff = reasons.empty() && (!initialized_ || (collected && !collectionEnabled_));
    if (collected && !collectionEnabled_) reasons.insert(reasons.begin(), "analytics collection is disabled");
    // Inserted last at the front, so this reason leads, then disabled collection, then the rule
    // problems.
    if (!initialized_) reasons.insert(reasons.begin(), "Firebase Analytics is not initialised");
    outbox_.noteRefused(outbox_.append("firebase", kind, name, fields, reasons), onlyOff);
}

void OutboxFirebaseAnalytics::doLogEvent(const std::string& name, std::vector<Parameter> parameters) {
    auto reasons = firebaseEventProblems(name, parameters);
    nlohmann::ordered_json j;
    j["name"] = name;
    nlohmann::ordered_json params = nlohmann::ordered_json::array();
    for (const Parameter& p : parameters) {
        nlohmann::ordered_json entry;
        entry["name"] = p.name;
        // The visit stores each value with its own type, so an integer stays an integer in the
        // JSON.
        std::visit([&entry](const auto& v) { entry["value"] = v; }, p.value);
        params.push_back(std::move(entry));
    }
    j["params"] = std::move(params);
    write("event", name, j, std::move(reasons), true);
}

void OutboxFirebaseAnalytics::setUserProperty(const std::string& name, const std::string& value) {
    auto reasons = firebaseUserPropertyProblems(name, value);
    // Only an accepted property is remembered. This has to come before `write`, which takes the
    // reasons by move.
    if (initialized_ && collectionEnabled_ && reasons.empty()) userProperties_[name] = value;
    nlohmann::ordered_json j;
    j["name"] = name;
    j["value"] = value;
    write("userProperty", name, j, std::move(reasons), true);
}

void OutboxFirebaseAnalytics::setAnalyticsCollectionEnabled(bool enabled) {
    if (initialized_) collectionEnabled_ = enabled;
    nlohmann::ordered_json j;
    j["name"] = "analyticsCollectionEnabled";
    j["value"] = enabled;
    // Settings pass false for `collected`, so they stay valid while collection is off; otherwise
    // turning it back on would be marked as refused.
    write("setting", "analyticsCollectionEnabled", j, {}, false);
}

void OutboxFirebaseAnalytics::setSessionTimeoutDuration(int64_t milliseconds) {
    std::vector<std::string> reasons;
    if (milliseconds < 0) reasons.push_back("session timeout is negative");
    // Zero is accepted; a negative value leaves the previous timeout in place.
    if (initialized_ && reasons.empty()) sessionTimeoutMs_ = milliseconds;
    nlohmann::ordered_json j;
    j["name"] = "sessionTimeoutDuration";
    j["value"] = milliseconds;
    write("setting", "sessionTimeoutDuration", j, std::move(reasons), false);
}

void OutboxFirebaseAnalytics::setConsent(const std::map<ConsentType, ConsentState>& consent) {
    nlohmann::ordered_json value = nlohmann::ordered_json::object();
    // Only the types the caller gave are written, and any state other than Granted reads "denied".
    for (auto& [type, state] : consent)
        value[consentTypeName(type)] = state == ConsentState::Granted ? "granted" : "denied";
    nlohmann::ordered_json j;
    j["name"] = "consent";
    j["value"] = value;
    write("setting", "consent", j, {}, false);
}

} // namespace rc::analytics
