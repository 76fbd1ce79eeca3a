/*
 * Simulates banners and full-screen ads on the network's queue, clocks and random rolls. A load is
 * decided when it is requested, waits out its latency as a queued timer and ends in finishLoad,
 * which updates the object and settles the promise. A full-screen ad moves from Empty through
 * Loading, Loaded and Showing to Used and is shown at most once, while a banner can load
 * repeatedly. Showing registers the ad with the network through beginShow, and close or doDestroy
 * pairs that with endShow.
 */
#include "platform/ads/SandboxAdObjects.h"

#include "platform/core/Log.h"

namespace rc::ads {

namespace {

std::string refusal(const char* what, AdErrorCode code) {
    return std::string(what) + " refused: " + adErrorCodeName(code);
}

} // namespace

// ---------------------------------------------------------------- banner view

SandboxBannerView::SandboxBannerView(SandboxAdNetwork& network, std::string adUnitId, AdSize requested,
                                     AdSize resolved, AdPosition position)
    : network_(&network), id_(network.nextId()), adUnitId_(std::move(adUnitId)), requestedSize_(requested),
      size_(resolved), position_(position) {}

SandboxBannerView::~SandboxBannerView() {
    destroy();
}

// A comes from the callback's signature and Args from the values passed, so the two need not be
// the same types.
template <class... A, class... Args>
void SandboxBannerView::raise(std::function<void(A...)> BannerCallbacks::*member, Args... args) {
    if (!network_) return;
    network_->queue().post([weak = weak_from_this(), member, args...] {
        auto self = weak.lock();
        if (!self || self->destroyed_ || !self->network_) return;
        auto fn = self->callbacks_.*member;
        if (fn) fn(args...);
    });
}

Future<ResponseInfo> SandboxBannerView::loadAd(const AdRequest&) {
    if (!network_) return {};
    // A load that cannot start fails its future; it raises `onLoadFailed` as well unless
    // another load of this view goes on (or the view is gone).
    auto refuse = [this](AdErrorCode code, std::string message, bool raiseEvent) {
        // The message is copied into the AdError here, before the next line moves it into the
        // future.
        if (raiseEvent) raise(&BannerCallbacks::onLoadFailed, AdError{code, "rc.sandbox", message, {}});
        return failedFuture<ResponseInfo>(network_->queue(), int(code), std::move(message));
    };
    if (destroyed_) return refuse(AdErrorCode::Destroyed, "the banner view was destroyed", false);
    if (loading_) return refuse(AdErrorCode::LoadInProgress, "the banner view is already loading", false);
    if (!network_->initializeCalled())
        return refuse(AdErrorCode::Uninitialized, "MobileAds is not initialised", true);
    if (adUnitId_.empty()) return refuse(AdErrorCode::InvalidRequest, "the ad unit id is empty", true);

    loading_ = true;
    loadPromise_ = Promise<ResponseInfo>(network_->queue());
    auto outcome = network_->rollLoad(AdFormat::Banner);
    network_->queue().postAfter(outcome.latencySeconds, [weak = weak_from_this(), outcome] {
        if (auto self = weak.lock()) self->finishLoad(outcome);
    });
    return loadPromise_.future();
}

void SandboxBannerView::finishLoad(const SandboxAdNetwork::LoadOutcome& outcome) {
    // destroy clears loading_ and detach clears network_, so a timer that outlives either one
    // stops here.
    if (!loading_ || destroyed_ || !network_) return;
    loading_ = false;
    // A failed reload leaves loaded_, responseInfo_ and visible_ alone, so a banner already on
    // screen stays there.
    if (outcome.code != AdErrorCode::None) {
        logDebug("SandboxAds: banner " + adUnitId_ + " failed to load: " + outcome.message);
        raise(&BannerCallbacks::onLoadFailed, AdError{outcome.code, "rc.sandbox", outcome.message, {}});
        loadPromise_.fail(int(outcome.code), outcome.message);
        return;
    }
    responseInfo_ = network_->makeResponseInfo(AdFormat::Banner);
    loaded_ = true;
    // Each successful load arms one impression, which rendered uses up; hiding and showing the
    // same ad does not count again.
    impressionDue_ = true;
    logDebug("SandboxAds: banner " + adUnitId_ + " loaded");
    // This also overrides a hide made while the load was running.
    setVisible(true); // the network puts a loaded banner on screen by itself
    raise(&BannerCallbacks::onLoaded);
    loadPromise_.complete(responseInfo_);
}

void SandboxBannerView::setVisible(bool visible) {
    const bool before = onScreen();
    visible_ = visible;
    if (network_ && before != onScreen())
        network_->trace(AdFormat::Banner, slot_, onScreen() ? "on screen" : "off screen");
}

void SandboxBannerView::show() {
    if (destroyed_) return;
    setVisible(true);
}

void SandboxBannerView::hide() {
    if (destroyed_) return;
    setVisible(false);
}

void SandboxBannerView::destroy() {
    if (destroyed_) return;
    // This has to precede destroyed_ = true: onScreen() is false for a destroyed view, so the "off
    // screen" trace would be lost.
    setVisible(false);
    destroyed_ = true;
    loading_ = false;
    callbacks_ = {};
    loadPromise_.fail(int(AdErrorCode::Destroyed), "the banner view was destroyed");
    loadPromise_ = {};
}

void SandboxBannerView::rendered() {
    if (!onScreen() || !impressionDue_ || !network_) return;
    impressionDue_ = false;
    raise(&BannerCallbacks::onImpression);
    raise(&BannerCallbacks::onPaid, network_->paidValue(AdFormat::Banner));
}

bool SandboxBannerView::click() {
    if (!onScreen()) return false;
    raise(&BannerCallbacks::onClicked);
    raise(&BannerCallbacks::onFullScreenContentOpened);
    raise(&BannerCallbacks::onFullScreenContentClosed);
    return true;
}

// The object can outlive the network in its owner's hands. loading_ and loaded_ keep their values;
// it is the null network_ that makes raise, loadAd and finishLoad return early.
void SandboxBannerView::detach() {
    loadPromise_.abandon();
    callbacks_ = {};
    network_ = nullptr;
}

// ---------------------------------------------------------------- full-screen ads

SandboxFullScreenCore::SandboxFullScreenCore(SandboxAdNetwork& network, AdFormat format)
    : network_(&network), format_(format), id_(network.nextId()) {
    // The reward is copied from the settings at construction, so settings changed before the show
    // do not alter what this object pays.
    if (rewardedKind()) reward_ = RewardItem{network.settings().rewardType, network.settings().rewardAmount};
}

SandboxFullScreenCore::~SandboxFullScreenCore() {
    doDestroy();
}

template <class... A, class... Args>
void SandboxFullScreenCore::raise(std::function<void(A...)> FullScreenAdCallbacks::*member, Args... args) {
    if (!network_) return;
    network_->queue().post([weak = weak_from_this(), member, args...] {
        auto self = weak.lock();
        if (!self || self->state_ == State::Destroyed || !self->network_) return;
        auto fn = self->callbacks_.*member;
        if (fn) fn(args...);
    });
}

Future<ResponseInfo> SandboxFullScreenCore::doLoad(const std::string& adUnitId) {
    if (!network_) return {};
    // Unlike a banner, a full-screen ad reports a refused or failed load only through the future;
    // no callback is raised.
    auto refuse = [this](AdErrorCode code, const char* why) {
        logDebug(std::string("SandboxAds: ") + adFormatName(format_) + " " + refusal("load", code));
        return failedFuture<ResponseInfo>(network_->queue(), int(code), why);
    };
    switch (state_) {
    case State::Destroyed:
        return refuse(AdErrorCode::Destroyed, "the ad was destroyed");
    case State::Loading:
        return refuse(AdErrorCode::LoadInProgress, "the ad is already loading");
    // One successful load per object: even an ad that has not been shown yet cannot be loaded
    // again.
    case State::Loaded:
    case State::Showing:
    case State::Used:
        return refuse(AdErrorCode::AdAlreadyUsed, "the ad was already loaded; make a new ad object");
    case State::Empty:
        break;
    }
    if (!network_->initializeCalled())
        return refuse(AdErrorCode::Uninitialized, "MobileAds is not initialised");
    if (adUnitId.empty()) return refuse(AdErrorCode::InvalidRequest, "the ad unit id is empty");

    state_ = State::Loading;
    adUnitId_ = adUnitId;
    loadPromise_ = Promise<ResponseInfo>(network_->queue());
    auto outcome = network_->rollLoad(format_);
    network_->queue().postAfter(outcome.latencySeconds, [weak = weak_from_this(), outcome] {
        if (auto self = weak.lock()) self->finishLoad(outcome);
    });
    return loadPromise_.future();
}

void SandboxFullScreenCore::finishLoad(const SandboxAdNetwork::LoadOutcome& outcome) {
    // An ad destroyed during the wait is no longer Loading, so its timer ends here without
    // reviving it.
    if (state_ != State::Loading || !network_) return;
    if (outcome.code != AdErrorCode::None) {
        state_ = State::Empty; // a failed load leaves the object free for another try
        logDebug(std::string("SandboxAds: ") + adFormatName(format_) + " " + adUnitId_ +
                 " failed to load: " + outcome.message);
        loadPromise_.fail(int(outcome.code), outcome.message);
        return;
    }
    state_ = State::Loaded;
    // Age is measured on the network's clock(), while showing and closing times use realNow(); the
    // two must not be mixed.
    loadedAtClock_ = network_->clock().now();
    responseInfo_ = network_->makeResponseInfo(format_);
    logDebug(std::string("SandboxAds: ") + adFormatName(format_) + " " + adUnitId_ + " loaded");
    loadPromise_.complete(responseInfo_);
}

bool SandboxFullScreenCore::expired() const {
    if (!network_) return false;
    const double lifetime = network_->settings().format(format_).lifetimeSeconds;
    // A lifetime of 0 never expires. The limit is inclusive: loaded at 100 with a lifetime of 60,
    // the ad is good at 159 and expired at 160.
    return lifetime > 0.0 && network_->clock().now() >= loadedAtClock_ + lifetime;
}

// A true result is no promise that doShow succeeds: another ad on screen, a backgrounded app or
// the random show failure can still refuse it.
bool SandboxFullScreenCore::doCanShow() const {
    return network_ && state_ == State::Loaded && !expired();
}

// With consumes set the ad becomes Used and must be replaced; otherwise state_ is kept, so an ad
// refused in the background can be shown later. network_ must be set, since the failed future is
// built on its queue.
Future<void> SandboxFullScreenCore::refuseShow(AdErrorCode code, const std::string& message, bool consumes) {
    if (consumes) state_ = State::Used;
    logDebug(std::string("SandboxAds: ") + adFormatName(format_) + " " + adUnitId_ + " " +
             refusal("show", code));
    if (network_) network_->trace(format_, slot_, "failed to show");
    raise(&FullScreenAdCallbacks::onFullScreenContentFailed,
          AdError{code, "rc.sandbox", message, responseInfo_});
    return failedFuture<void>(network_->queue(), int(code), message);
}

Future<void> SandboxFullScreenCore::doShow(RewardCallback onReward) {
    if (!network_) return {};
    switch (state_) {
    case State::Destroyed:
        return failedFuture<void>(network_->queue(), int(AdErrorCode::Destroyed), "the ad was destroyed");
    case State::Empty:
    case State::Loading:
        return refuseShow(AdErrorCode::NotReady, "the ad has not loaded", false);
    case State::Showing:
    case State::Used:
        return refuseShow(AdErrorCode::AdAlreadyUsed, "the ad was already shown", false);
    case State::Loaded:
        break;
    }
    // Expiry is tested before the temporary obstacles, so an expired ad is used up even while
    // another ad is showing.
    if (expired()) return refuseShow(AdErrorCode::Expired, "the ad expired; load a new one", true);
    if (network_->fullScreenShowing())
        return refuseShow(AdErrorCode::AnotherAdShowing, "another full-screen ad is on screen", false);
    if (network_->runtime().appInBackground())
        return refuseShow(AdErrorCode::AppNotInForeground, "the app is in the background", false);
    // The failure roll comes last, so a show refused above does not use up a draw.
    if (network_->random().chance(network_->settings().format(format_).showFailureRate))
        return refuseShow(AdErrorCode::InternalError, "the ad failed to show", true);

    const SandboxAdSettings& s = network_->settings();
    state_ = State::Showing;
    onReward_ = std::move(onReward);
    rewardEarned_ = false;
    shownAt_ = network_->realNow();
    // -1 marks an ad that stays until close() is called. Shown at 12.0 with a delay of 5.0 it
    // closes at 17.0; a delay of 0 or less sets no timer.
    closesAt_ = s.fullScreenAutoCloseSeconds > 0.0 ? shownAt_ + s.fullScreenAutoCloseSeconds : -1.0;
    const int token = ++showToken_;
    network_->beginShow(shared_from_this());

    raise(&FullScreenAdCallbacks::onFullScreenContentOpened);
    raise(&FullScreenAdCallbacks::onImpression);
    raise(&FullScreenAdCallbacks::onPaid, network_->paidValue(format_));
    auto weak = weak_from_this();
    // The reward timer does not keep the ad open: with a reward due after 5 seconds, an ad closed
    // after 3 is Used when earnReward runs and pays nothing.
    if (rewardedKind())
        network_->queue().postAt(shownAt_ + s.rewardAfterSeconds, [weak, token] {
            if (auto self = weak.lock()) self->earnReward(token);
        });
    if (closesAt_ >= 0.0)
        network_->queue().postAt(closesAt_, [weak, token] {
            if (auto self = weak.lock(); self && self->showToken_ == token) self->close();
        });
    // Completion means the ad went on screen, not that it was closed; closing is reported by
    // onFullScreenContentClosed.
    return completedFuture<void>(network_->queue());
}

void SandboxFullScreenCore::earnReward(int token) {
    if (state_ != State::Showing || token != showToken_ || rewardEarned_ || !network_) return;
    rewardEarned_ = true;
    network_->trace(format_, slot_, "reward earned");
    // Delivery does not require the ad to be Showing still, so a reward earned just before closing
    // arrives, unless the ad is destroyed first.
    network_->queue().post([weak = weak_from_this()] {
        auto self = weak.lock();
        if (!self || self->state_ == State::Destroyed || !self->network_) return;
        auto fn = self->onReward_;
        if (fn) fn(self->reward_);
    });
}

bool SandboxFullScreenCore::close() {
    if (state_ != State::Showing || !network_) return false;
    state_ = State::Used;
    logDebug(std::string("SandboxAds: ") + adFormatName(format_) + " " + adUnitId_ + " closed" +
             (rewardedKind() && !rewardEarned_ ? " before its reward was earned" : ""));
    raise(&FullScreenAdCallbacks::onFullScreenContentClosed);
    network_->endShow(this);
    return true;
}

bool SandboxFullScreenCore::click() {
    if (state_ != State::Showing) return false;
    raise(&FullScreenAdCallbacks::onClicked);
    return true;
}

void SandboxFullScreenCore::doDestroy() {
    if (state_ == State::Destroyed) return;
    // Remembered before state_ is overwritten, because the network must be told when a showing ad
    // goes away. No closed event is delivered: the callbacks are cleared.
    const bool wasShowing = state_ == State::Showing;
    state_ = State::Destroyed;
    callbacks_ = {};
    onReward_ = {};
    loadPromise_.fail(int(AdErrorCode::Destroyed), "the ad was destroyed");
    loadPromise_ = {};
    if (wasShowing && network_) network_->endShow(this);
}

// state_ is left as it was, so loaded() can still be true; doCanShow is false because it tests
// network_ first.
void SandboxFullScreenCore::detach() {
    loadPromise_.abandon();
    callbacks_ = {};
    onReward_ = {};
    network_ = nullptr;
}

} // namespace rc::ads
