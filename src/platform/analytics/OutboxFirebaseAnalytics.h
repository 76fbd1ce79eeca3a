/// OutboxFirebaseAnalytics: the Firebase Analytics backend of desktop, headless and test
/// runs.
///
/// Instead of sending, it appends every call's record to an AnalyticsOutbox (service
/// "firebase"): "dependencyCheck" (status, when the check completes), "initialize",
/// "event" (name, params: a list of {name, value} in the caller's order, values as
/// given: text, integer or number), "userProperty" (name, value) and "setting" (name
/// "analyticsCollectionEnabled", "sessionTimeoutDuration" in milliseconds, or "consent").
///
/// Records the real service would drop are still written exactly as the game built them,
/// marked invalid with the reasons (FirebaseRules.h; also: not initialised; collection
/// disabled, for events and user properties) and counted for the outbox's one summary line.
///
/// The dependency check completes after `dependencyCheckSeconds` of real time with the
/// configured status, through the backend's queue, drained in `beginFrame` (it registers
/// itself as a RuntimeSystem with the outbox's runtime).
///
/// Lifetime: within the outbox's and the runtime's. Main thread only.
#pragma once

#include "platform/analytics/AnalyticsOutbox.h"
#include "platform/analytics/FirebaseAnalytics.h"

#include <map>
#include <string>

namespace rc::analytics {

struct SandboxFirebaseSettings {
    DependencyStatus dependencyStatus = DependencyStatus::Available;
    double dependencyCheckSeconds = 0.5; ///< real seconds
};

class OutboxFirebaseAnalytics final : public FirebaseAnalytics, public RuntimeSystem {
  public:
    explicit OutboxFirebaseAnalytics(AnalyticsOutbox& outbox, SandboxFirebaseSettings settings = {});
    ~OutboxFirebaseAnalytics() override;

    Future<DependencyStatus> checkAndFixDependencies() override;
    void initialize() override;
    bool initialized() const override { return initialized_; }
    void setUserProperty(const std::string& name, const std::string& value) override;
    void setAnalyticsCollectionEnabled(bool enabled) override;
    void setSessionTimeoutDuration(int64_t milliseconds) override;
    void setConsent(const std::map<ConsentType, ConsentState>& consent) override;

    SandboxFirebaseSettings& settings() { return settings_; }
    bool collectionEnabled() const { return collectionEnabled_; }
    int64_t sessionTimeoutMilliseconds() const { return sessionTimeoutMs_; }
    /// The user properties set so far (last value per name).
    const std::map<std::string, std::string>& userProperties() const { return userProperties_; }

    void beginFrame() override { queue_.drain(); }

  protected:
    void doLogEvent(const std::string& name, std::vector<Parameter> parameters) override;

  private:
    void write(const std::string& kind, const std::string& name, const nlohmann::ordered_json& fields,
               std::vector<std::string> reasons, bool collected);

    AnalyticsOutbox& outbox_;
    SandboxFirebaseSettings settings_;
    MainThreadQueue queue_;
    bool initialized_ = false;
    bool collectionEnabled_ = true;
    int64_t sessionTimeoutMs_ = 30 * 60 * 1000;
    std::map<std::string, std::string> userProperties_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace rc::analytics
