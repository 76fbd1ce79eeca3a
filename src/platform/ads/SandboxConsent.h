/// SandboxConsent: the sandbox network's consent service (internal to the sandbox backend;
/// the game sees ConsentInformation.h).
///
/// - An update answers after `consentLatencySeconds` (real time): a network error by
///   `consentUpdateErrorRate`; else a user in one of `consentFormRegions` (the debug
///   geography, when set, replaces the settings' region: "EEA" or "NOT_EEA") must answer
///   the form (`Required`, unless already `Obtained`); anyone else `NotRequired`.
/// - The form loads in `consentLatencySeconds` (fails by `consentFormErrorRate`), then is on
///   screen until `close()` (the user's choice, or by itself after
///   `consentFormAutoCloseSeconds`); closing makes the status `Obtained`.
/// - Every status change is stored in the preference store at once (`save()`), so the
///   next run starts with it.
#pragma once

#include "platform/ads/ConsentInformation.h"
#include "platform/ads/SandboxAdNetwork.h"

#include <optional>

namespace rc::ads {

class SandboxConsent final : public ConsentInformation {
  public:
    explicit SandboxConsent(SandboxAdNetwork& network);
    ~SandboxConsent() override;

    Future<void> requestConsentInfoUpdate(const ConsentRequestParameters& parameters) override;
    Future<void> loadAndShowConsentFormIfRequired() override;
    Future<void> showPrivacyOptionsForm() override;
    ConsentStatus consentStatus() const override { return status_; }
    bool canRequestAds() const override;
    PrivacyOptionsRequirementStatus privacyOptionsRequirementStatus() const override { return privacy_; }
    bool isConsentFormAvailable() const override { return formAvailable_; }
    void reset() override;

    bool formShowing() const { return formShowing_; }
    bool close();
    std::optional<ConsentRequestParameters> lastRequest() const { return lastRequest_; }

  private:
    Future<void> presentForm();
    void setStatus(ConsentStatus status);

    SandboxAdNetwork& network_;
    ConsentStatus status_ = ConsentStatus::Unknown;
    PrivacyOptionsRequirementStatus privacy_ = PrivacyOptionsRequirementStatus::Unknown;
    bool formAvailable_ = false;
    bool updated_ = false;
    bool formLoading_ = false;
    bool formShowing_ = false;
    int formToken_ = 0;
    Promise<void> formPromise_;
    std::optional<ConsentRequestParameters> lastRequest_;
    /// Guards queued tasks against running after this object is gone.
    std::shared_ptr<SandboxConsent*> alive_;
};

} // namespace rc::ads
