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

Services::Services(Runtime& runtime, const std::filesystem::path& contentDir,
                   const std::filesystem::path& dataDir)
    : parts_(std::make_unique<Parts>()) {
    // The network's settings are content: a file that is not complete and right leaves the run without
    // ads (one line that names the setting), never with settings half read.
    ads::SandboxAdSettings settings;
    const auto file = contentDir / "ads_sandbox.json";
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) {
        logInfo("ads: " + file.string() + " does not exist; ads are off for this run");
    } else if (Status s = ads::SandboxAdSettings::fromFile(file, settings, true); !s) {
        logError("ads: " + s.error + "; ads are off for this run");
    } else {
        parts_->ads = std::make_unique<ads::SandboxAdNetwork>(runtime, settings);
    }
    parts_->outbox = std::make_unique<analytics::AnalyticsOutbox>(
        runtime,
        dataDir.empty() ? std::filesystem::path() : analytics::AnalyticsOutbox::defaultFile(dataDir));
    parts_->gameAnalytics = std::make_unique<analytics::OutboxGameAnalytics>(*parts_->outbox);
    parts_->firebase = std::make_unique<analytics::OutboxFirebaseAnalytics>(*parts_->outbox);
}

ads::SandboxAdNetwork* Services::ads() const {
    return parts_->ads.get();
}

Services::~Services() {
    // Newest first: the services write to the outbox, the ads report to both.
    parts_->firebase.reset();
    parts_->gameAnalytics.reset();
    parts_->outbox.reset();
    parts_->ads.reset();
}

} // namespace rc::app
