/*
 * Keeps track of the current Firebase backend and gives names to two of the service's enums. Each
 * instance remembers the one it replaced, which forms a stack linked through `previous_`, and puts
 * it back when destroyed.
 */
#include "platform/analytics/FirebaseAnalytics.h"

namespace rc::analytics {

namespace {
// The innermost live Firebase backend; backends nest like scopes (tests).
FirebaseAnalytics* gCurrentFirebase = nullptr;
} // namespace

FirebaseAnalytics::FirebaseAnalytics() : previous_(gCurrentFirebase) {
    // With A alive, creating B makes B current, and destroying B makes A current again. This
    // relies on instances ending in the reverse order of their creation.
    gCurrentFirebase = this;
}

FirebaseAnalytics::~FirebaseAnalytics() {
    if (gCurrentFirebase == this) gCurrentFirebase = previous_;
}

FirebaseAnalytics* FirebaseAnalytics::current() {
    return gCurrentFirebase;
}

const char* dependencyStatusName(DependencyStatus status) {
    switch (status) {
    case DependencyStatus::Available:
        return "Available";
    case DependencyStatus::UnavailableDisabled:
        return "UnavailableDisabled";
    case DependencyStatus::UnavailableInvalid:
        return "UnavailableInvalid";
    case DependencyStatus::UnavailableMissing:
        return "UnavailableMissing";
    case DependencyStatus::UnavailablePermission:
        return "UnavailablePermission";
    case DependencyStatus::UnavailableUpdateRequired:
        return "UnavailableUpdateRequired";
    case DependencyStatus::UnavailableUpdating:
        return "UnavailableUpdating";
    case DependencyStatus::UnavailableOther:
        return "UnavailableOther";
    }
    // Reached only by a number cast to the enum that matches no enumerator; the switch has no
    // default, so compilers can warn when a new enumerator lacks a case.
    return "UnavailableOther";
}

// These names start in lower case, unlike the enumerators, so the two spellings are not
// interchangeable.
const char* consentTypeName(ConsentType type) {
    switch (type) {
    case ConsentType::AdStorage:
        return "adStorage";
    case ConsentType::AnalyticsStorage:
        return "analyticsStorage";
    case ConsentType::AdUserData:
        return "adUserData";
    case ConsentType::AdPersonalization:
        return "adPersonalization";
    }
    return "unknown";
}

} // namespace rc::analytics
