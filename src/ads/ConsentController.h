// ConsentController: the consent step in front of the ads SDK, on top of the ads
// platform's consent service (`rc::ads::MobileAds::consent()`).
//
// `GatherConsent(done)`:
//   1. refreshes the user's consent information (under age of consent: false; no
//      debug geography);
//   2. a failed refresh completes with its error message;
//   3. when ads may be requested after the refresh, completes with no error;
//   4. otherwise loads the consent form and shows it if the service requires one:
//      a form error completes with the form's message; a form that closes without
//      error raises the class-wide `Showform` notification and completes with no
//      error, so the SDK can start in the same run.
// `done` runs exactly once, on the main thread: from the consent service's
// completions, or at once (inside the call) with an error when the program has no ads
// service.
//
// `CanRequestAds()`: the consent status is obtained or not required (false with no
// ads service). The status is remembered across runs by the consent service.
//
// Lives on the ad layer's object; the ad manager reaches it through `_consentController`.
// Scene contract: no fields.
#pragma once

#include "platform/core/Component.h"

#include <functional>
#include <optional>
#include <string>

namespace rc {
template <class T> class TypeBuilder;
}

class ConsentController : public rc::Component {
  public:
    /// No error text: gathering succeeded; otherwise what failed.
    using Completion = std::function<void(const std::optional<std::string>& error)>;

    /// Raised when the consent form closed without error (nothing in the game listens).
    static std::function<void()> Showform;

    void GatherConsent(Completion done);
    bool CanRequestAds() const;

    static void describe(rc::TypeBuilder<ConsentController>& t);
};
