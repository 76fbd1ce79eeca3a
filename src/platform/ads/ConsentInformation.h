/// ConsentInformation: the user's consent for personalised ads, kept by the consent
/// service (reached through `MobileAds::consent`).
///
/// The usual flow at each start:
///     consent.requestConsentInfoUpdate(params)   // asks the service what this user needs
///       → consent.loadAndShowConsentFormIfRequired()   // shows the form when required
///       → consent.canRequestAds()
///
/// - `consentStatus()` starts as the status remembered from the last run (`Unknown` on a
///   first run) and changes when an update or a form completes. The service remembers it
///   across runs.
/// - `requestConsentInfoUpdate`: completes after the service answered; error
///   `ConsentErrorCode::Network` when it could not be reached (the status stays as it was).
/// - `loadAndShowConsentFormIfRequired`: when the status is `Required`, shows the form and
///   completes when the user has closed it (the status is then `Obtained`: the user made a
///   choice); otherwise completes at once. Errors: `InvalidOperation` before any update
///   in this run, `FormUnavailable` when the form could not be loaded,
///   `FormAlreadyShowing`.
/// - `canRequestAds()`: the status is `Obtained` or `NotRequired`.
/// - `privacyOptionsRequirementStatus()`: whether the game must offer a privacy-options
///   entry point (known after an update); `showPrivacyOptionsForm` shows the form again.
/// - `reset()`: forgets the remembered status (for testing).
///
/// Futures complete on the main thread from the backend's queue. Main thread only.
#pragma once

#include "platform/core/Future.h"

#include <string>
#include <vector>

namespace rc::ads {

enum class ConsentStatus { Unknown = 0, NotRequired = 1, Required = 2, Obtained = 3 };
enum class PrivacyOptionsRequirementStatus { Unknown = 0, NotRequired = 1, Required = 2 };
/// Pretends the device is in a geography, for testing the flow.
enum class DebugGeography { Disabled, EEA, NotEEA };

enum class ConsentErrorCode : int {
    None = 0,
    Internal = 1,
    Network = 2,
    InvalidOperation = 3,
    FormUnavailable = 4,
    FormAlreadyShowing = 5,
};

const char* consentStatusName(ConsentStatus status);

struct ConsentDebugSettings {
    DebugGeography geography = DebugGeography::Disabled;
    std::vector<std::string> testDeviceIds;
};

struct ConsentRequestParameters {
    bool tagForUnderAgeOfConsent = false;
    ConsentDebugSettings debugSettings;
};

class ConsentInformation {
  public:
    virtual ~ConsentInformation() = default;

    virtual Future<void> requestConsentInfoUpdate(const ConsentRequestParameters& parameters) = 0;
    virtual Future<void> loadAndShowConsentFormIfRequired() = 0;
    virtual Future<void> showPrivacyOptionsForm() = 0;
    virtual ConsentStatus consentStatus() const = 0;
    virtual bool canRequestAds() const = 0;
    virtual PrivacyOptionsRequirementStatus privacyOptionsRequirementStatus() const = 0;
    /// A form exists for this user (known after an update).
    virtual bool isConsentFormAvailable() const = 0;
    virtual void reset() = 0;
};

} // namespace rc::ads
