/// OutboxGameAnalytics: the GameAnalytics backend of desktop, headless and test runs.
///
/// Instead of sending, it appends every call's record to an AnalyticsOutbox (service
/// "gameanalytics"): "initialize" (with the build and where the keys came from, never the
/// keys), "business" (currency, amount, itemType, itemId, cartType, fields) and "ad"
/// (action, adType, sdkName, placement, fields). The record's name is the event id the
/// service would build ("itemType:itemId"; "action:adType:sdkName:placement").
///
/// Where the service would reject a record, it is still written exactly as given, marked
/// invalid with the reasons and counted for the outbox's one summary line: events while the
/// service is not initialised; a currency that is not three capital letters; an item type
/// or id that is empty or longer than 64 characters; a cart type longer than 32; an
/// undefined ad action or type; an empty ad SDK name. `initialize` without keys leaves the service off
/// with one info line, "analytics: keys not set, records go to the outbox only" (the
/// initialise record says where keys go); keys of the wrong form (32 and 40 letters and
/// digits) leave it off with one warning, never their text.
///
/// Lifetime: within the outbox's. Main thread only.
#pragma once

#include "platform/analytics/AnalyticsKeys.h"
#include "platform/analytics/AnalyticsOutbox.h"
#include "platform/analytics/GameAnalytics.h"

namespace rc::analytics {

class OutboxGameAnalytics final : public GameAnalytics {
  public:
    explicit OutboxGameAnalytics(AnalyticsOutbox& outbox, KeySources keySources = KeySources::system());
    ~OutboxGameAnalytics() override;

    void configureBuild(const std::string& build) override { build_ = build; }
    void configureKeys(const std::string& gameKey, const std::string& secretKey) override;
    void initialize() override;
    bool initialized() const override { return initialized_; }

    void addBusinessEvent(const std::string& currency, int64_t amount, const std::string& itemType,
                          const std::string& itemId, const std::string& cartType,
                          const CustomFields& fields = {}) override;
    void addAdEvent(AdAction action, AdType type, const std::string& sdkName, const std::string& placement,
                    const CustomFields& fields = {}) override;

  private:
    void write(const std::string& kind, const std::string& name, const nlohmann::ordered_json& fields,
               std::vector<std::string> reasons);

    AnalyticsOutbox& outbox_;
    KeySources sources_;
    GameAnalyticsKeys configured_;
    std::string build_;
    bool initialized_ = false;
    bool initializeCalled_ = false;
};

} // namespace rc::analytics
