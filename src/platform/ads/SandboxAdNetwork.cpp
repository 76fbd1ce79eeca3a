/*
 * Simulates an ad network in place of a real one: random draws and configured latencies decide how
 * starts and loads end, and a queue timed by the runtime's unscaled clock delivers results when
 * beginFrame drains it. Ad objects call back into the network for their load outcome and for the
 * single full-screen slot, taken with beginShow and given up with endShow. Ads handed to the game
 * are held weakly, except the full-screen ad on screen, which showing_ keeps alive. The query
 * methods copy the current state out, with banner rectangles computed from the current screen
 * size.
 */
#include "platform/ads/SandboxAdNetwork.h"

#include "platform/ads/SandboxAdObjects.h"
#include "platform/ads/SandboxConsent.h"
#include "platform/core/Log.h"

#include <algorithm>
#include <cmath>

namespace rc::ads {

namespace {

// Runs before each new ad is listed, so entries of dropped ads don't pile up. The survivors keep
// their order, which is the creation order banners() reports.
template <class T> void compact(std::vector<std::weak_ptr<T>>& list) {
    std::erase_if(list, [](const std::weak_ptr<T>& w) { return w.expired(); });
}

} // namespace

// The generator is seeded from settings_, not from the moved-from parameter, so settings_ must
// stay declared before random_ in the class.
SandboxAdNetwork::SandboxAdNetwork(Runtime& runtime, SandboxAdSettings settings, AdClock::Source clockSource)
    : runtime_(runtime), settings_(std::move(settings)), random_(settings_.seed),
      queue_([&runtime] { return runtime.time().unscaledTime; }),
      clock_(clockSource ? std::move(clockSource)
                         : AdClock::Source([&runtime] { return runtime.time().unscaledTime; })) {
    consent_ = std::make_unique<SandboxConsent>(*this);
    runtime_.addSystem(this);
    runtimeListenerId_ = runtime_.addAppStateListener([this](bool background) {
        const AppState state = background ? AppState::Background : AppState::Foreground;
        // Posted rather than called directly, so listeners hear the change during a queue drain.
        // The state is captured by value: two quick changes arrive as two calls, each with its own
        // state.
        queue_.post([this, state] {
            // Because of the copy, a listener removed during this round is still called in it.
            const auto listeners = appStateListeners_; // a listener may add or remove listeners
            for (auto& [id, fn] : listeners)
                if (fn) fn(state);
        });
    });
}

SandboxAdNetwork::~SandboxAdNetwork() {
    // Unhooks from the runtime first, so no frame hook or app-state change can arrive during the
    // teardown below.
    runtime_.removeAppStateListener(runtimeListenerId_);
    runtime_.removeSystem(this);
    // Released before the detach loops: an ad that only the network still held goes away here, and
    // the loops then reach just the ads the game holds.
    showing_.reset();
    for (auto& w : banners_)
        if (auto b = w.lock()) b->detach();
    for (auto& w : fullScreenAds_)
        if (auto a = w.lock()) a->detach();
    initPromise_.abandon();
    consent_.reset();
}

// ---------------------------------------------------------------- MobileAds

Future<InitializationStatus> SandboxAdNetwork::initialize() {
    initializeCalled_ = true;
    // A running or successful start is shared by every caller. The first call and a call after a
    // failed start fall through and begin a new one.
    if (initFuture_.pending() || initFuture_.ok()) return initFuture_;
    initPromise_ = Promise<InitializationStatus>(queue_);
    initFuture_ = initPromise_.future();
    // Outcome and latency are fixed at the call; changing settings() while the start runs affects
    // only a later start.
    const bool fails = settings_.initializeFails;
    const double latency = settings_.initializeLatencySeconds;
    queue_.postAfter(latency, [this, fails, latency] {
        if (fails) {
            logDebug("SandboxAds: start failed");
            initPromise_.fail(int(AdErrorCode::NetworkError), "the ads service could not be reached");
            return;
        }
        // Set before the promise completes, so code reacting to the completion already finds
        // initialized() true.
        initialized_ = true;
        InitializationStatus status;
        // Reports the configured latency, not a measured one.
        status.adapters["rc.sandbox.SandboxAdapter"] = AdapterStatus{true, "Sandbox ad network", latency};
        logDebug("SandboxAds: started");
        initPromise_.complete(std::move(status));
    });
    return initFuture_;
}

void SandboxAdNetwork::setRequestConfiguration(const RequestConfiguration& configuration) {
    requestConfiguration_ = configuration;
    logDebug(std::string("SandboxAds: request configuration: child-directed ") +
             requestTagName(configuration.tagForChildDirectedTreatment) + ", under age of consent " +
             requestTagName(configuration.tagForUnderAgeOfConsent) + ", same app key " +
             requestTagName(configuration.sameAppKeyEnabled) + ", max rating " +
             maxAdContentRatingName(configuration.maxAdContentRating));
}

void SandboxAdNetwork::setRaiseAdEventsOnMainThread(bool onMainThread) {
    raiseOnMainThread_ = onMainThread;
    if (!onMainThread) logWarning("SandboxAds: ad events are always raised on the main thread");
}

std::shared_ptr<BannerView> SandboxAdNetwork::createBannerView(const std::string& adUnitId, AdSize size,
                                                               AdPosition position) {
    compact(banners_);
    // The view gets both the requested size and the resolved one. Resolving happens once, here, so
    // a later setScreenSize moves the banner but does not change its dimensions.
    auto view = std::make_shared<SandboxBannerView>(*this, adUnitId, size, resolveSize(size), position);
    banners_.push_back(view);
    return view;
}

// Shared by the four full-screen factories. The list stores the common core type, and the cast
// pointer shares ownership with the returned one, so the weak entry expires when the last owner
// lets go.
template <class T> std::shared_ptr<T> SandboxAdNetwork::makeFullScreen() {
    compact(fullScreenAds_);
    auto ad = std::make_shared<T>(*this);
    fullScreenAds_.push_back(std::static_pointer_cast<SandboxFullScreenCore>(ad));
    return ad;
}

std::shared_ptr<InterstitialAd> SandboxAdNetwork::createInterstitialAd() {
    return makeFullScreen<SandboxInterstitialAd>();
}

std::shared_ptr<RewardedAd> SandboxAdNetwork::createRewardedAd() {
    return makeFullScreen<SandboxRewardedAd>();
}

std::shared_ptr<RewardedInterstitialAd> SandboxAdNetwork::createRewardedInterstitialAd() {
    return makeFullScreen<SandboxRewardedInterstitialAd>();
}

std::shared_ptr<AppOpenAd> SandboxAdNetwork::createAppOpenAd() {
    return makeFullScreen<SandboxAppOpenAd>();
}

int SandboxAdNetwork::addAppStateListener(AppStateListener listener) {
    appStateListeners_.emplace_back(nextListenerId_, std::move(listener));
    // Returns the id just stored and then advances, so ids start at 1 and a removed listener's id
    // is not handed out again.
    return nextListenerId_++;
}

void SandboxAdNetwork::removeAppStateListener(int id) {
    std::erase_if(appStateListeners_, [id](const auto& l) { return l.first == id; });
}

ConsentInformation& SandboxAdNetwork::consent() {
    return *consent_;
}

// ---------------------------------------------------------------- simulation

SandboxAdNetwork::LoadOutcome SandboxAdNetwork::rollLoad(AdFormat format) {
    // All three draws happen before any of them is looked at. A changed error or fill rate
    // therefore leaves the random sequence of later loads in step.
    const SandboxFormatSettings& f = settings_.format(format);
    ++requestCounts_[size_t(format)];
    const bool error = random_.chance(f.loadErrorRate);
    const bool fill = random_.chance(f.fillRate);
    const double jitter = random_.uniform01() * f.loadLatencyJitterSeconds;
    LoadOutcome outcome;
    // Failures wait as long as successes: with a base of 0.5 s, a jitter of 0.2 s and a draw of
    // 0.5, any outcome arrives after 0.6 s.
    outcome.latencySeconds = f.loadLatencySeconds + jitter;
    // The error is tested first, so a load that rolled both an error and no fill reports
    // NetworkError.
    if (error) {
        outcome.code = AdErrorCode::NetworkError;
        outcome.message = "the request did not reach the network";
    } else if (!fill) {
        outcome.code = AdErrorCode::NoFill;
        outcome.message = "no fill";
    }
    return outcome;
}

ResponseInfo SandboxAdNetwork::makeResponseInfo(AdFormat format) {
    // The counter runs across all formats, so the number alone already tells two responses apart.
    return ResponseInfo{std::string("sandbox-") + adFormatName(format) + "-" +
                            std::to_string(nextResponse_++),
                        settings_.adSourceName, "rc.sandbox.SandboxAdapter"};
}

AdValue SandboxAdNetwork::paidValue(AdFormat format) const {
    return AdValue{settings_.format(format).paidValueMicros, settings_.currencyCode, settings_.precision};
}

void SandboxAdNetwork::beginShow(std::shared_ptr<SandboxFullScreenCore> ad) {
    // The parameter is empty after the move, which is why the trace reads from showing_.
    showing_ = std::move(ad);
    trace(showing_->adFormat(), showing_->adSlot(), "shown");
}

void SandboxAdNetwork::endShow(const SandboxFullScreenCore* ad) {
    // Only the ad that holds the slot can free it; a call from another ad changes nothing.
    if (showing_.get() != ad) return;
    trace(showing_->adFormat(), showing_->adSlot(), "closed");
    auto last = std::move(showing_); // may be the last reference: released on return
    showing_.reset();
}

void SandboxAdNetwork::trace(const std::string& subject, const char* detail) {
    if (runtime_.tracing()) runtime_.emit("ads", subject, detail);
}

void SandboxAdNetwork::trace(AdFormat format, int slot, const char* detail) {
    // Tracing is checked first so that the subject string is built only when it will be emitted.
    if (runtime_.tracing()) runtime_.emit("ads", adSubject(format, slot), detail);
}

std::string SandboxAdNetwork::adSubject(AdFormat format, int slot) {
    return std::string(adFormatName(format)) + " " + (slot >= 0 ? std::to_string(slot) : std::string("?"));
}

AdSize SandboxAdNetwork::resolveSize(AdSize size) const {
    if (size.kind != AdSize::Kind::AnchoredAdaptive) return size;
    int w = settings_.screenWidthDp;
    int h = settings_.screenHeightDp;
    // Turns the screen to the requested orientation: a portrait banner on an 800x360 screen is
    // computed for 360x800. Other orientation values use the screen as it is.
    if ((size.orientation == AdOrientation::Portrait && w > h) ||
        (size.orientation == AdOrientation::Landscape && w < h))
        std::swap(w, h);
    // An explicit positive width is kept even if it exceeds the screen; full width, zero and
    // negative values take the screen's width.
    const int width = size.width == AdSize::kFullWidth || size.width <= 0 ? w : size.width;
    // The sandbox's adaptive rule: the standard 320x50 aspect, at least 50 dp and at most
    // 15% of the screen's height (but never less than 50) or 90 dp.
    const int maxHeight = std::max(50, std::min(90, int(h * 0.15)));
    // On a 360x800 screen 56.25 rounds to 56, under the cap of 90. On 800x360 the result 125 is
    // cut to 54, which is 15% of 360. The cap's floor of 50 also keeps std::clamp valid, since its
    // upper bound must not be below its lower one.
    const int height = std::clamp(int(std::lround(width * 50.0 / 320.0)), 50, maxHeight);
    return AdSize{AdSize::Kind::AnchoredAdaptive, width, height, size.orientation};
}

SandboxAdNetwork::Rect SandboxAdNetwork::layout(const SandboxBannerView& view) const {
    const int W = settings_.screenWidthDp;
    const int H = settings_.screenHeightDp;
    const AdSize s = view.size();
    Rect r{0, 0, s.width, s.height};
    switch (view.position()) {
    case AdPosition::Top:
        // A 320 dp banner on a 360 dp screen starts at 20. One wider than the screen gets a
        // negative x and overhangs both sides.
        r.x = (W - s.width) / 2;
        break;
    case AdPosition::Bottom:
        r.x = (W - s.width) / 2;
        r.y = H - s.height;
        break;
    case AdPosition::TopLeft:
        break;
    case AdPosition::TopRight:
        r.x = W - s.width;
        break;
    case AdPosition::BottomLeft:
        r.y = H - s.height;
        break;
    case AdPosition::BottomRight:
        r.x = W - s.width;
        r.y = H - s.height;
        break;
    case AdPosition::Center:
        r.x = (W - s.width) / 2;
        r.y = (H - s.height) / 2;
        break;
    }
    return r;
}

void SandboxAdNetwork::setScreenSize(int widthDp, int heightDp) {
    // Both values are replaced or neither is, so one bad dimension cannot leave a mixed size
    // behind.
    if (widthDp <= 0 || heightDp <= 0) {
        logWarning("SandboxAds: screen size must be positive; kept " +
                   std::to_string(settings_.screenWidthDp) + "x" + std::to_string(settings_.screenHeightDp));
        return;
    }
    settings_.screenWidthDp = widthDp;
    settings_.screenHeightDp = heightDp;
}

// ---------------------------------------------------------------- queries and commands

std::vector<SandboxAdNetwork::BannerState> SandboxAdNetwork::banners() const {
    std::vector<BannerState> out;
    for (auto& w : banners_) {
        auto b = w.lock();
        // The game may still hold a view it has destroyed, so a live pointer alone is not enough
        // to list it.
        if (!b || b->destroyed()) continue;
        out.push_back(BannerState{b->id(), b->adUnitId(), b->slot(), b->position(), layout(*b), b->loaded(),
                                  b->visible(), b->onScreen(),
                                  b->size().kind == AdSize::Kind::AnchoredAdaptive});
    }
    return out;
}

std::vector<SandboxAdNetwork::BannerState> SandboxAdNetwork::visibleBanners() const {
    auto all = banners();
    std::erase_if(all, [](const BannerState& b) { return !b.onScreen; });
    return all;
}

std::optional<SandboxAdNetwork::FullScreenState> SandboxAdNetwork::fullScreenAd() const {
    if (!showing_) return std::nullopt;
    const auto& a = *showing_;
    return FullScreenState{a.id(),       a.adFormat(),     a.unitId(),       a.adSlot(), a.shownAt(),
                           a.closesAt(), a.rewardedKind(), a.rewardEarned(), a.reward()};
}

bool SandboxAdNetwork::consentFormShowing() const {
    return consent_->formShowing();
}

bool SandboxAdNetwork::closeFullScreenAd() {
    auto ad = showing_; // keeps it alive through its close
    return ad && ad->close();
}

bool SandboxAdNetwork::clickFullScreenAd() {
    return showing_ && showing_->click();
}

bool SandboxAdNetwork::clickBanner(uint64_t id) {
    for (auto& w : banners_)
        if (auto b = w.lock(); b && b->id() == id) return b->click();
    return false;
}

bool SandboxAdNetwork::closeConsentForm() {
    return consent_->close();
}

std::optional<ConsentRequestParameters> SandboxAdNetwork::lastConsentRequest() const {
    return consent_->lastRequest();
}

// ---------------------------------------------------------------- frame hooks

void SandboxAdNetwork::beginFrame() {
    queue_.drain();
}

void SandboxAdNetwork::render() {
    const auto views = banners_; // a view may be dropped meanwhile
    for (auto& w : views)
        if (auto b = w.lock()) b->rendered();
}

} // namespace rc::ads
