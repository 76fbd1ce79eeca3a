/*
 * Gathers consent as a chain of asynchronous completions: refresh, permission check, then the form
 * if ads are still not allowed. The caller's callback is held in a shared pointer that the lambdas
 * pass along, and each path calls it once and ends. The service is looked up again at each step,
 * not kept across the waits.
 */
#include "ads/ConsentController.h"

#include "platform/ads/MobileAds.h"
#include "platform/core/TypeBuilder.h"

#include <memory>
#include <utility>

std::function<void()> ConsentController::Showform;

namespace {
constexpr const char* kNoService = "the program runs without an ads service";

/// Shows the form when the service requires one; completes `done` with its outcome.
void showFormIfRequired(const std::shared_ptr<ConsentController::Completion>& done) {
    rc::ads::MobileAds* ads = rc::ads::MobileAds::current();
    if (!ads) {
        (*done)(std::string(kNoService));
        return;
    }
    ads->consent().loadAndShowConsentFormIfRequired().onCompletion([done](const rc::Future<void>& form) {
        if (form.error() != 0) {
            (*done)(form.errorMessage());
            return;
        }
        // Listeners are told before `done` runs, so they act before the caller moves on.
        if (ConsentController::Showform) ConsentController::Showform();
        (*done)(std::nullopt);
    });
}
} // namespace

void ConsentController::GatherConsent(Completion done) {
    rc::ads::MobileAds* ads = rc::ads::MobileAds::current();
    if (!ads) {
        if (done) done(std::string(kNoService));
        return;
    }
    // An empty callback is replaced by one that does nothing, because calling an empty
    // `std::function` throws.
    auto shared = std::make_shared<Completion>(done ? std::move(done) : Completion([](const auto&) {}));
    rc::ads::ConsentRequestParameters parameters;
    parameters.tagForUnderAgeOfConsent = false;
    ads->consent()
        .requestConsentInfoUpdate(parameters)
        .onCompletion([shared](const rc::Future<void>& update) {
            if (update.error() != 0) {
                (*shared)(update.errorMessage());
                return;
            }
            rc::ads::MobileAds* now = rc::ads::MobileAds::current();
            // If the service has gone by now, control falls through to the form step, which
            // reports `kNoService`.
            if (now && now->consent().canRequestAds()) {
                (*shared)(std::nullopt);
                return;
            }
            showFormIfRequired(shared);
        });
}

bool ConsentController::CanRequestAds() const {
    rc::ads::MobileAds* ads = rc::ads::MobileAds::current();
    return ads && ads->consent().canRequestAds();
}

void ConsentController::describe(rc::TypeBuilder<ConsentController>&) {}
