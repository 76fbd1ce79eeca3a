/// GameAnalytics: the interface of the GameAnalytics service. The game reaches the live
/// one through `GameAnalytics::current()` (nullptr when the program runs without it).
///
/// - Keys: `initialize()` takes the game key and secret key from the service's settings
///   outside the game code (AnalyticsKeys.h: the environment or a local file), unless
///   `configureKeys` gave them first. Keys are never logged nor written anywhere.
/// - `initialize()`: starts the service; a second call is ignored (with a log line). Without
///   valid keys the service stays off and says so once in the log.
/// - Events are fire-and-forget: nothing is returned, nothing calls back, nothing blocks.
///   Events sent while the service is off are dropped by the service.
/// - `addBusinessEvent`: a purchase or revenue: currency (ISO 4217, e.g. "USD"), amount in
///   the currency's smallest unit (cents of USD; 64-bit), item type, item id, cart type.
/// - `addAdEvent`: an ad shown, clicked, failed, rewarded... with the ad type, the ad SDK's
///   name and the placement (our extension: the C++ SDK has none).
/// - `CustomFields`: extra fields sent with an event, as the service allows.
///
/// Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <variant>

namespace rc::analytics {

enum class AdAction { Undefined, Clicked, Show, FailedShow, RewardReceived, Request, Loaded };
enum class AdType { Undefined, Video, RewardedVideo, Playable, Interstitial, OfferWall, Banner, AppOpen };

const char* adActionName(AdAction action);
const char* adTypeName(AdType type);

using FieldValue = std::variant<int64_t, double, std::string>;
using CustomFields = std::map<std::string, FieldValue>;

class GameAnalytics {
  public:
    virtual ~GameAnalytics();
    GameAnalytics(const GameAnalytics&) = delete;
    GameAnalytics& operator=(const GameAnalytics&) = delete;

    /// The live service, or nullptr.
    static GameAnalytics* current();

    /// The build name sent with every event (e.g. "1.0.3").
    virtual void configureBuild(const std::string& build) = 0;
    virtual void configureKeys(const std::string& gameKey, const std::string& secretKey) = 0;
    virtual void initialize() = 0;
    virtual bool initialized() const = 0;

    virtual void addBusinessEvent(const std::string& currency, int64_t amount, const std::string& itemType,
                                  const std::string& itemId, const std::string& cartType,
                                  const CustomFields& fields = {}) = 0;
    virtual void addAdEvent(AdAction action, AdType type, const std::string& sdkName,
                            const std::string& placement, const CustomFields& fields = {}) = 0;

  protected:
    GameAnalytics();

  private:
    GameAnalytics* previous_ = nullptr;
};

} // namespace rc::analytics
