// AdsTypes: registers the ad layer's component types for scene files.
#pragma once

namespace rc {
class TypeRegistry;
}

/// Adds "AdsController", "AdmobManager", "ConsentController", "AdEventController" and
/// "RewardedCounter".
void registerAdsTypes(rc::TypeRegistry& registry);
