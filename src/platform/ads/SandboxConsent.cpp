/*
 * Simulates a consent service on top of the sandbox network: each request draws its outcome first,
 * then posts a delayed task to the network's queue that changes the state and settles a future. An
 * update has to succeed before a form can open, because it sets `updated_` and `privacy_`, which
 * the two form calls check. Both form calls end in `presentForm`, and `close` completes the
 * promise made there. Status changes go through `setStatus` to the preference store, from which
 * the next instance starts.
 */
#include "platform/ads/SandboxConsent.h"

#include "platform/core/Log.h"

#include <algorithm>

namespace rc::ads {

namespace {

// Maps the stored number back case by case instead of casting, so a value that is none of the
// three listed becomes `Unknown` and not an invalid enumerator.
ConsentStatus storedStatus(int value) {
    switch (value) {
    case int(ConsentStatus::NotRequired):
        return ConsentStatus::NotRequired;
    case int(ConsentStatus::Required):
        return ConsentStatus::Required;
    case int(ConsentStatus::Obtained):
        return ConsentStatus::Obtained;
    default:
        return ConsentStatus::Unknown;
    }
}

} // namespace

SandboxConsent::SandboxConsent(SandboxAdNetwork& network)
    : network_(network), alive_(std::make_shared<SandboxConsent*>(this)) {
    // Assigned directly, since going through `setStatus` would write the value just read back to
    // the store. A stored status can allow ad requests at once, but `updated_` still starts false,
    // so a form needs a new update in each run.
    status_ = storedStatus(network_.runtime().store().getInt(SandboxAdNetwork::kConsentStatusKey, 0));
}

SandboxConsent::~SandboxConsent() {
    formPromise_.abandon();
}

bool SandboxConsent::canRequestAds() const {
    return status_ == ConsentStatus::Obtained || status_ == ConsentStatus::NotRequired;
}

void SandboxConsent::setStatus(ConsentStatus status) {
    // An unchanged status costs no write to the store, so repeated updates with the same answer
    // are cheap.
    if (status == status_) return;
    status_ = status;
    PreferenceStore& store = network_.runtime().store();
    store.setInt(SandboxAdNetwork::kConsentStatusKey, int(status));
    store.save();
    logDebug(std::string("SandboxAds: consent status ") + consentStatusName(status));
}

Future<void> SandboxConsent::requestConsentInfoUpdate(const ConsentRequestParameters& parameters) {
    lastRequest_ = parameters;
    const SandboxAdSettings& s = network_.settings();
    // Drawn at the call and not in the delayed task, so the seeded sequence follows the order of
    // calls and not the order in which timers fire.
    const bool fails = network_.random().chance(s.consentUpdateErrorRate);
    std::string region = s.region;
    if (parameters.debugSettings.geography == DebugGeography::EEA) region = "EEA";
    // "NOT_EEA" is looked up in `consentFormRegions` like any other region, so it avoids the form
    // only as long as that list does not name it.
    if (parameters.debugSettings.geography == DebugGeography::NotEEA) region = "NOT_EEA";
    const bool formRegion = std::find(s.consentFormRegions.begin(), s.consentFormRegions.end(), region) !=
                            s.consentFormRegions.end();

    Promise<void> promise(network_.queue());
    network_.queue().postAfter(
        s.consentLatencySeconds, [this, alive = std::weak_ptr(alive_), promise, fails, formRegion]() mutable {
            // The task holds a raw `this`, so this check has to come before any member is touched.
            if (alive.expired()) return;
            if (fails) {
                // A failed update changes no state: the results of an earlier successful one stay
                // in force.
                promise.fail(int(ConsentErrorCode::Network), "the consent service could not be reached");
                return;
            }
            updated_ = true;
            formAvailable_ = formRegion;
            privacy_ = formRegion ? PrivacyOptionsRequirementStatus::Required
                                  : PrivacyOptionsRequirementStatus::NotRequired;
            // An answer already given survives later updates, while `NotRequired` can still turn
            // into `Required`. With the default regions, "EEA" takes `Unknown` to `Required` and
            // "OTHER" takes it to `NotRequired`.
            if (status_ != ConsentStatus::Obtained)
                setStatus(formRegion ? ConsentStatus::Required : ConsentStatus::NotRequired);
            promise.complete();
        });
    return promise.future();
}

Future<void> SandboxConsent::loadAndShowConsentFormIfRequired() {
    MainThreadQueue& q = network_.queue();
    if (formShowing_ || formLoading_)
        return failedFuture<void>(q, int(ConsentErrorCode::FormAlreadyShowing),
                                  "the consent form is already up");
    // Checked before the status, so even a stored `Obtained` fails here until an update has
    // succeeded in this run.
    if (!updated_)
        return failedFuture<void>(q, int(ConsentErrorCode::InvalidOperation),
                                  "request a consent information update first");
    if (status_ != ConsentStatus::Required) return completedFuture<void>(q);
    return presentForm();
}

Future<void> SandboxConsent::showPrivacyOptionsForm() {
    MainThreadQueue& q = network_.queue();
    if (formShowing_ || formLoading_)
        return failedFuture<void>(q, int(ConsentErrorCode::FormAlreadyShowing),
                                  "the consent form is already up");
    // The status is not consulted, so a user who has already answered can open the form again.
    // `privacy_` is `Unknown` until an update succeeds, which makes this check cover a missing
    // update too.
    if (privacy_ != PrivacyOptionsRequirementStatus::Required)
        return failedFuture<void>(q, int(ConsentErrorCode::InvalidOperation),
                                  "privacy options are not required");
    return presentForm();
}

// Callers must have ruled out a form under way, because `formPromise_` is replaced here. With the
// default settings the form appears after 0.2 s and closes itself 3.0 s later, so the future
// completes after about 3.2 s.
Future<void> SandboxConsent::presentForm() {
    const SandboxAdSettings& s = network_.settings();
    const bool fails = network_.random().chance(s.consentFormErrorRate);
    formLoading_ = true;
    formPromise_ = Promise<void>(network_.queue());
    // Identifies this one presentation; a later form or a `reset` raises the number, which turns
    // the tasks still queued for this one into no-ops.
    const int token = ++formToken_;
    network_.queue().postAfter(s.consentLatencySeconds, [this, alive = std::weak_ptr(alive_), fails, token] {
        if (alive.expired() || token != formToken_ || !formLoading_) return;
        formLoading_ = false;
        if (fails) {
            formPromise_.fail(int(ConsentErrorCode::FormUnavailable), "the consent form could not be loaded");
            return;
        }
        formShowing_ = true;
        network_.trace("consent", "form shown");
        // Read when the form appears, so a setting changed while it was loading already counts.
        const double autoClose = network_.settings().consentFormAutoCloseSeconds;
        if (autoClose > 0.0)
            network_.queue().postAfter(autoClose, [this, alive, token] {
                // A timer left over from a form closed by hand finds either a newer token or,
                // through `close`, no form on screen.
                if (!alive.expired() && token == formToken_) close();
            });
    });
    return formPromise_.future();
}

bool SandboxConsent::close() {
    // Also false while the form is still loading, as there is nothing to answer yet.
    if (!formShowing_) return false;
    formShowing_ = false;
    network_.trace("consent", "form closed");
    setStatus(ConsentStatus::Obtained);
    formPromise_.complete();
    return true;
}

void SandboxConsent::reset() {
    ++formToken_; // a form under way is forgotten
    formLoading_ = false;
    formShowing_ = false;
    formPromise_.fail(int(ConsentErrorCode::Internal), "the consent information was reset");
    formPromise_ = {};
    updated_ = false;
    formAvailable_ = false;
    privacy_ = PrivacyOptionsRequirementStatus::Unknown;
    // Set directly because the key is deleted below; `setStatus` would store a value under it
    // instead.
    status_ = ConsentStatus::Unknown;
    PreferenceStore& store = network_.runtime().store();
    store.deleteKey(SandboxAdNetwork::kConsentStatusKey);
    store.save();
}

} // namespace rc::ads
