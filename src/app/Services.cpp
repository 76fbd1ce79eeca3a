#include "app/Services.h"

#include "platform/ads/SandboxAdNetwork.h"
#include "platform/analytics/AnalyticsOutbox.h"
#include "platform/analytics/OutboxFirebaseAnalytics.h"
#include "platform/analytics/OutboxGameAnalytics.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"

namespace rc::app {

struct Services::Parts {
    std::unique_ptr<ads::SandboxAdNetwork> ads;
    std::unique_ptr<analytics::AnalyticsOutbox> outbox;
    std::unique_ptr<analytics::OutboxGameAnalytics> gameAnalytics;
    std::unique_ptr<analytics::OutboxFirebaseAnalytics> firebase;
};

Services::Services(Runtime& runtime, const std::filesystem::path& contentDir, const std::filesystem::path& dataDir)
    : parts_(std::make_unique<Parts>()) {
    ads::SandboxAdSettings settings;
    const auto file = contentDir / "ads_sandbox.json";
    std::error_code ec;
    if (std::filesystem::exists(file, ec)) {
        if (Status s = ads::SandboxAdSettings::fromFile(file, settings); !s) logError(s.error);
    }
    parts_->ads = std::make_unique<ads::SandboxAdNetwork>(runtime, settings);
    parts_->outbox = std::make_unique<analytics::AnalyticsOutbox>(
        runtime, dataDir.empty() ? std::filesystem::path() : analytics::AnalyticsOutbox::defaultFile(dataDir));
    parts_->gameAnalytics = std::make_unique<analytics::OutboxGameAnalytics>(*parts_->outbox);
    parts_->firebase = std::make_unique<analytics::OutboxFirebaseAnalytics>(*parts_->outbox);
}

Services::~Services() {
    // Newest first: the services write to the outbox, the ads report to both.
    parts_->firebase.reset();
    parts_->gameAnalytics.reset();
    parts_->outbox.reset();
    parts_->ads.reset();
}

} // namespace rc::app
