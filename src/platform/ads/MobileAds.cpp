#include "platform/ads/MobileAds.h"

namespace rc::ads {

namespace {
// The innermost live ads backend; backends nest like scopes (tests may make several).
MobileAds* gCurrentMobileAds = nullptr;
} // namespace

MobileAds::MobileAds() : previous_(gCurrentMobileAds) {
    gCurrentMobileAds = this;
}

MobileAds::~MobileAds() {
    if (gCurrentMobileAds == this) gCurrentMobileAds = previous_;
}

MobileAds* MobileAds::current() {
    return gCurrentMobileAds;
}

} // namespace rc::ads
