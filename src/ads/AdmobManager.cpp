#include "ads/AdmobManager.h"

#include "platform/core/TypeBuilder.h"

void AdmobManager::describe(rc::TypeBuilder<AdmobManager>& t) {
    t.field("_TestMode", &AdmobManager::_TestMode);
    t.field("canShowAppOpen", &AdmobManager::canShowAppOpen);
}
