#include "ads/AdsTypes.h"

#include "ads/AdmobManager.h"
#include "ads/AdsController.h"
#include "platform/core/TypeBuilder.h"

void registerAdsTypes(rc::TypeRegistry& registry) {
    registry.add<AdsController>("AdsController");
    registry.add<AdmobManager>("AdmobManager");
}
