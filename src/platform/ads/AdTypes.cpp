/*
 * Turns the enums of the ads interfaces into fixed text through one switch per enum. Each function
 * returns a string literal, so callers never free the result and may keep the pointer. The
 * switches have no default label, which lets compilers warn when a new enumerator lacks a case;
 * values outside the enum fall through to the final return.
 */
#include "platform/ads/AdTypes.h"
#include "platform/ads/AdSize.h"
#include "platform/ads/ConsentInformation.h"
#include "platform/ads/RequestConfiguration.h"

namespace rc::ads {

const char* adErrorCodeName(AdErrorCode code) {
    switch (code) {
    case AdErrorCode::None:
        return "None";
    case AdErrorCode::InternalError:
        return "InternalError";
    case AdErrorCode::InvalidRequest:
        return "InvalidRequest";
    case AdErrorCode::NetworkError:
        return "NetworkError";
    case AdErrorCode::NoFill:
        return "NoFill";
    case AdErrorCode::Uninitialized:
        return "Uninitialized";
    case AdErrorCode::LoadInProgress:
        return "LoadInProgress";
    case AdErrorCode::AdAlreadyUsed:
        return "AdAlreadyUsed";
    case AdErrorCode::NotReady:
        return "NotReady";
    case AdErrorCode::Expired:
        return "Expired";
    case AdErrorCode::Destroyed:
        return "Destroyed";
    case AdErrorCode::AnotherAdShowing:
        return "AnotherAdShowing";
    case AdErrorCode::AppNotInForeground:
        return "AppNotInForeground";
    }
    // Reached by an int cast to the enum without a matching code, such as 13, as the listed codes
    // run from 0 to 12.
    return "Unknown";
}

// These names start in lower case, unlike the error and position names, so comparisons with them
// must match that case.
const char* adFormatName(AdFormat format) {
    switch (format) {
    case AdFormat::Banner:
        return "banner";
    case AdFormat::Interstitial:
        return "interstitial";
    case AdFormat::Rewarded:
        return "rewarded";
    case AdFormat::RewardedInterstitial:
        return "rewardedInterstitial";
    case AdFormat::AppOpen:
        return "appOpen";
    }
    return "unknown";
}

const char* adPositionName(AdPosition position) {
    switch (position) {
    case AdPosition::Top:
        return "Top";
    case AdPosition::Bottom:
        return "Bottom";
    case AdPosition::TopLeft:
        return "TopLeft";
    case AdPosition::TopRight:
        return "TopRight";
    case AdPosition::BottomLeft:
        return "BottomLeft";
    case AdPosition::BottomRight:
        return "BottomRight";
    case AdPosition::Center:
        return "Center";
    }
    return "Unknown";
}

// Three states, not a boolean: an unset tag reads "unspecified", which differs from an explicit
// "false" and from the "unknown" fallback.
const char* requestTagName(RequestTag tag) {
    switch (tag) {
    case RequestTag::Unspecified:
        return "unspecified";
    case RequestTag::False:
        return "false";
    case RequestTag::True:
        return "true";
    }
    return "unknown";
}

const char* maxAdContentRatingName(MaxAdContentRating rating) {
    switch (rating) {
    case MaxAdContentRating::Unspecified:
        return "unspecified";
    case MaxAdContentRating::G:
        return "G";
    case MaxAdContentRating::PG:
        return "PG";
    case MaxAdContentRating::T:
        return "T";
    case MaxAdContentRating::MA:
        return "MA";
    }
    return "unknown";
}

const char* consentStatusName(ConsentStatus status) {
    switch (status) {
    case ConsentStatus::Unknown:
        return "Unknown";
    case ConsentStatus::NotRequired:
        return "NotRequired";
    case ConsentStatus::Required:
        return "Required";
    case ConsentStatus::Obtained:
        return "Obtained";
    }
    // The same text as for ConsentStatus::Unknown, so the name alone does not tell an out-of-range
    // value from that status.
    return "Unknown";
}

} // namespace rc::ads
