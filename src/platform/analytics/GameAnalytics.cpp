/*
 * Keeps the pointer to the live backend and turns the ad enums into the texts used in records.
 * Constructing a backend makes it current and destroying it brings back the one before, so
 * backends must be destroyed in reverse order of construction.
 */
#include "platform/analytics/GameAnalytics.h"

namespace rc::analytics {

namespace {
// The innermost live GameAnalytics backend; backends nest like scopes (tests).
GameAnalytics* gCurrentGameAnalytics = nullptr;
} // namespace

// With A built and then B, `current()` gives B, whose `previous_` is A; destroying B gives A
// again, and destroying A gives nullptr.
GameAnalytics::GameAnalytics() : previous_(gCurrentGameAnalytics) {
    gCurrentGameAnalytics = this;
}

GameAnalytics::~GameAnalytics() {
    if (gCurrentGameAnalytics == this) gCurrentGameAnalytics = previous_;
}

GameAnalytics* GameAnalytics::current() {
    return gCurrentGameAnalytics;
}

const char* adActionName(AdAction action) {
    switch (action) {
    case AdAction::Undefined:
        return "undefined";
    case AdAction::Clicked:
        return "clicked";
    case AdAction::Show:
        return "show";
    case AdAction::FailedShow:
        return "failedShow";
    case AdAction::RewardReceived:
        return "rewardReceived";
    case AdAction::Request:
        return "request";
    case AdAction::Loaded:
        return "loaded";
    }
    // Reached only by a value outside the enumerators, such as a cast integer.
    return "undefined";
}

const char* adTypeName(AdType type) {
    switch (type) {
    case AdType::Undefined:
        return "undefined";
    case AdType::Video:
        return "video";
    case AdType::RewardedVideo:
        return "rewardedVideo";
    case AdType::Playable:
        return "playable";
    case AdType::Interstitial:
        return "interstitial";
    case AdType::OfferWall:
        return "offerWall";
    case AdType::Banner:
        return "banner";
    case AdType::AppOpen:
        return "appOpen";
    }
    return "undefined";
}

} // namespace rc::analytics
