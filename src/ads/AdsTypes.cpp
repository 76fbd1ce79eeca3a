/*
 * Binds each ad component class to the name scene files use for it, so changing a string here
 * breaks scenes that still use the old one.
 */
#include "ads/AdsTypes.h"

#include "ads/AdEventController.h"
#include "ads/AdmobManager.h"
#include "ads/AdsController.h"
#include "ads/ConsentController.h"
#include "ads/RewardedCounter.h"
#include "platform/core/TypeBuilder.h"

void registerAdsTypes(rc::TypeRegistry& registry) {
    registry.add<AdsController>("AdsController");
    registry.add<AdmobManager>("AdmobManager");
    registry.add<ConsentController>("ConsentController");
    registry.add<AdEventController>("AdEventController");
    registry.add<RewardedCounter>("RewardedCounter");
}
