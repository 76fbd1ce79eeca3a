/// SandboxAdObjects: the sandbox network's banner views and full-screen ads (internal to
/// the sandbox backend; the game sees only BannerView.h and FullScreenAd.h).
///
/// Every object keeps a pointer to its network, cleared by `detach` when the network goes
/// away. Events are posted to the network's queue with a weak reference to the object, so
/// an event of a destroyed or dropped object is never delivered; the callback set is read
/// when the event is delivered, and the callback is called through a copy, so a callback may
/// replace the set or destroy the object.
#pragma once

#include "platform/ads/BannerView.h"
#include "platform/ads/FullScreenAd.h"
#include "platform/ads/SandboxAdNetwork.h"

#include <memory>
#include <string>

namespace rc::ads {

class SandboxBannerView final : public BannerView, public std::enable_shared_from_this<SandboxBannerView> {
  public:
    SandboxBannerView(SandboxAdNetwork& network, std::string adUnitId, AdSize requested, AdSize resolved,
                      AdPosition position);
    ~SandboxBannerView() override;

    Future<ResponseInfo> loadAd(const AdRequest& request) override;
    void show() override;
    void hide() override;
    void destroy() override;
    void setPosition(AdPosition position) override { position_ = position; }
    void setCallbacks(BannerCallbacks callbacks) override { callbacks_ = std::move(callbacks); }
    void setSlot(int slot) override { slot_ = slot; }
    int slot() const override { return slot_; }
    const std::string& adUnitId() const override { return adUnitId_; }
    AdSize size() const override { return size_; }
    AdPosition position() const override { return position_; }
    bool visible() const override { return visible_; }
    bool loaded() const override { return loaded_; }
    bool destroyed() const override { return destroyed_; }
    ResponseInfo responseInfo() const override { return responseInfo_; }

    // --- network side
    uint64_t id() const { return id_; }
    bool onScreen() const { return loaded_ && visible_ && !destroyed_; }
    /// A frame was rendered: the first time a newly loaded ad is on screen it is an impression.
    void rendered();
    bool click();
    void detach();

  private:
    void finishLoad(const SandboxAdNetwork::LoadOutcome& outcome);
    void setVisible(bool visible);
    template <class... A, class... Args>
    void raise(std::function<void(A...)> BannerCallbacks::*member, Args... args);

    SandboxAdNetwork* network_;
    uint64_t id_;
    std::string adUnitId_;
    AdSize requestedSize_;
    AdSize size_;
    AdPosition position_;
    int slot_ = -1;
    BannerCallbacks callbacks_;
    Promise<ResponseInfo> loadPromise_;
    ResponseInfo responseInfo_;
    bool loading_ = false;
    bool loaded_ = false;
    bool visible_ = false;
    bool destroyed_ = false;
    bool impressionDue_ = false;
};

/// The shared logic of the four full-screen kinds.
class SandboxFullScreenCore : public std::enable_shared_from_this<SandboxFullScreenCore> {
  public:
    SandboxFullScreenCore(SandboxAdNetwork& network, AdFormat format);
    virtual ~SandboxFullScreenCore();
    SandboxFullScreenCore(const SandboxFullScreenCore&) = delete;
    SandboxFullScreenCore& operator=(const SandboxFullScreenCore&) = delete;

    Future<ResponseInfo> doLoad(const std::string& adUnitId);
    bool doCanShow() const;
    Future<void> doShow(RewardCallback onReward);
    void doDestroy();

    // --- network side
    uint64_t id() const { return id_; }
    AdFormat adFormat() const { return format_; }
    int adSlot() const { return slot_; }
    const std::string& unitId() const { return adUnitId_; }
    bool rewardedKind() const {
        return format_ == AdFormat::Rewarded || format_ == AdFormat::RewardedInterstitial;
    }
    bool rewardEarned() const { return rewardEarned_; }
    RewardItem reward() const { return reward_; }
    double shownAt() const { return shownAt_; }
    double closesAt() const { return closesAt_; }
    /// Takes the ad off screen (close button, script, timer).
    bool close();
    bool click();
    void detach();

  protected:
    enum class State { Empty, Loading, Loaded, Showing, Used, Destroyed };

    SandboxAdNetwork* network_;
    AdFormat format_;
    uint64_t id_;
    State state_ = State::Empty;
    int slot_ = -1;
    std::string adUnitId_;
    ResponseInfo responseInfo_;
    FullScreenAdCallbacks callbacks_;
    RewardItem reward_;

  private:
    void finishLoad(const SandboxAdNetwork::LoadOutcome& outcome);
    Future<void> refuseShow(AdErrorCode code, const std::string& message, bool consumes);
    void earnReward(int showToken);
    bool expired() const;
    template <class... A, class... Args>
    void raise(std::function<void(A...)> FullScreenAdCallbacks::*member, Args... args);

    Promise<ResponseInfo> loadPromise_;
    RewardCallback onReward_;
    double loadedAtClock_ = 0.0;
    double shownAt_ = 0.0;
    double closesAt_ = -1.0;
    int showToken_ = 0;
    bool rewardEarned_ = false;
};

/// Glue from one public full-screen interface to the shared core.
template <class Interface> class SandboxFullScreenAd : public Interface, public SandboxFullScreenCore {
  public:
    SandboxFullScreenAd(SandboxAdNetwork& network, AdFormat format)
        : SandboxFullScreenCore(network, format) {}
    AdFormat format() const override { return format_; }
    Future<ResponseInfo> load(const std::string& adUnitId, const AdRequest&) override {
        return doLoad(adUnitId);
    }
    bool loaded() const override { return state_ == State::Loaded || state_ == State::Showing; }
    bool canShow() const override { return doCanShow(); }
    void setCallbacks(FullScreenAdCallbacks callbacks) override { callbacks_ = std::move(callbacks); }
    void setSlot(int slot) override { slot_ = slot; }
    int slot() const override { return slot_; }
    void destroy() override { doDestroy(); }
    bool destroyed() const override { return state_ == State::Destroyed; }
    const std::string& adUnitId() const override { return adUnitId_; }
    ResponseInfo responseInfo() const override { return responseInfo_; }
};

class SandboxInterstitialAd final : public SandboxFullScreenAd<InterstitialAd> {
  public:
    explicit SandboxInterstitialAd(SandboxAdNetwork& n) : SandboxFullScreenAd(n, AdFormat::Interstitial) {}
    Future<void> show() override { return doShow({}); }
};

class SandboxAppOpenAd final : public SandboxFullScreenAd<AppOpenAd> {
  public:
    explicit SandboxAppOpenAd(SandboxAdNetwork& n) : SandboxFullScreenAd(n, AdFormat::AppOpen) {}
    Future<void> show() override { return doShow({}); }
};

class SandboxRewardedAd final : public SandboxFullScreenAd<RewardedAd> {
  public:
    explicit SandboxRewardedAd(SandboxAdNetwork& n) : SandboxFullScreenAd(n, AdFormat::Rewarded) {}
    RewardItem rewardItem() const override { return reward_; }
    Future<void> show(RewardCallback onReward) override { return doShow(std::move(onReward)); }
};

class SandboxRewardedInterstitialAd final : public SandboxFullScreenAd<RewardedInterstitialAd> {
  public:
    explicit SandboxRewardedInterstitialAd(SandboxAdNetwork& n)
        : SandboxFullScreenAd(n, AdFormat::RewardedInterstitial) {}
    RewardItem rewardItem() const override { return reward_; }
    Future<void> show(RewardCallback onReward) override { return doShow(std::move(onReward)); }
};

} // namespace rc::ads
