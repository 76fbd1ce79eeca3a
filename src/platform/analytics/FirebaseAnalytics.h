/// FirebaseAnalytics: the interface of the Firebase Analytics service. The game reaches
/// the live one through `FirebaseAnalytics::current()` (nullptr without it).
///
/// Start-up, as on the phone:
///     fb.checkAndFixDependencies().onCompletion([](const rc::Future<DependencyStatus>& f) {
///         if (f.result() && *f.result() == DependencyStatus::Available) fb.initialize();
///     });
/// The continuation runs on the main thread from the backend's queue (Future.h), never
/// inside the call.
///
/// - Events (`logEvent`), user properties and settings are fire-and-forget. Names and values
///   are passed on exactly as given; the service applies its own rules (event and parameter
///   names of 1 to 40 letters, digits and underscores starting with a letter, no reserved
///   prefix "firebase_", "google_" or "ga_", string values up to 100 characters, user
///   property names up to 24 and values up to 36 characters) and drops what breaks them.
/// - Events logged before `initialize()` or while collection is disabled are dropped.
/// - `setSessionTimeoutDuration`: milliseconds of inactivity that end a session.
///
/// Main thread only.
#pragma once

#include "platform/core/Future.h"

#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace rc::analytics {

/// Whether the service's dependencies are there (on a phone: the platform services).
enum class DependencyStatus {
    Available,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailablePermission,
    UnavailableUpdateRequired,
    UnavailableUpdating,
    UnavailableOther,
};

/// "Available", "UnavailableOther"... (the enumerator's name).
const char* dependencyStatusName(DependencyStatus status);

using ParameterValue = std::variant<int64_t, double, std::string>;

struct Parameter {
    std::string name;
    ParameterValue value;
};

enum class ConsentType { AdStorage, AnalyticsStorage, AdUserData, AdPersonalization };
enum class ConsentState { Granted, Denied };

const char* consentTypeName(ConsentType type);

/// The predefined user property of how the user signed up.
inline constexpr const char* kUserPropertySignUpMethod = "sign_up_method";

class FirebaseAnalytics {
  public:
    virtual ~FirebaseAnalytics();
    FirebaseAnalytics(const FirebaseAnalytics&) = delete;
    FirebaseAnalytics& operator=(const FirebaseAnalytics&) = delete;

    /// The live service, or nullptr.
    static FirebaseAnalytics* current();

    virtual Future<DependencyStatus> checkAndFixDependencies() = 0;
    virtual void initialize() = 0;
    virtual bool initialized() const = 0;

    void logEvent(const std::string& name) { doLogEvent(name, {}); }
    void logEvent(const std::string& name, const std::string& parameterName, const std::string& value) {
        doLogEvent(name, {Parameter{parameterName, value}});
    }
    void logEvent(const std::string& name, const std::string& parameterName, const char* value) {
        doLogEvent(name, {Parameter{parameterName, std::string(value ? value : "")}});
    }
    void logEvent(const std::string& name, const std::string& parameterName, int64_t value) {
        doLogEvent(name, {Parameter{parameterName, value}});
    }
    void logEvent(const std::string& name, const std::string& parameterName, int value) {
        doLogEvent(name, {Parameter{parameterName, int64_t(value)}});
    }
    void logEvent(const std::string& name, const std::string& parameterName, double value) {
        doLogEvent(name, {Parameter{parameterName, value}});
    }
    void logEvent(const std::string& name, std::vector<Parameter> parameters) {
        doLogEvent(name, std::move(parameters));
    }

    virtual void setUserProperty(const std::string& name, const std::string& value) = 0;
    virtual void setAnalyticsCollectionEnabled(bool enabled) = 0;
    virtual void setSessionTimeoutDuration(int64_t milliseconds) = 0;
    virtual void setConsent(const std::map<ConsentType, ConsentState>& consent) = 0;

  protected:
    FirebaseAnalytics();
    /// Every `logEvent` overload ends here, with the parameters in the caller's order.
    virtual void doLogEvent(const std::string& name, std::vector<Parameter> parameters) = 0;

  private:
    FirebaseAnalytics* previous_ = nullptr;
};

} // namespace rc::analytics
