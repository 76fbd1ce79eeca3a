/// RequestConfiguration: the global settings every later ad request carries
/// (`MobileAds::setRequestConfiguration`). Settings left `Unspecified` are not sent.
#pragma once

#include <string>
#include <vector>

namespace rc::ads {

/// A three-state request tag.
enum class RequestTag { Unspecified, False, True };

/// The most mature content the ads may show.
enum class MaxAdContentRating { Unspecified, G, PG, T, MA };

struct RequestConfiguration {
    /// Treat the requests as directed at children.
    RequestTag tagForChildDirectedTreatment = RequestTag::Unspecified;
    /// Treat the user as under the age of consent.
    RequestTag tagForUnderAgeOfConsent = RequestTag::Unspecified;
    /// Share data between apps of the same publisher (honoured on iOS).
    RequestTag sameAppKeyEnabled = RequestTag::Unspecified;
    MaxAdContentRating maxAdContentRating = MaxAdContentRating::Unspecified;
    /// Devices that always get test ads.
    std::vector<std::string> testDeviceIds;

    friend bool operator==(const RequestConfiguration&, const RequestConfiguration&) = default;
};

const char* requestTagName(RequestTag tag);
const char* maxAdContentRatingName(MaxAdContentRating rating);

} // namespace rc::ads
