/// BannerView: one banner ad anchored to the screen (made by `MobileAds::createBannerView`).
///
/// Life: created hidden and empty → `loadAd` → loaded: the network puts the banner on
/// screen as soon as a load completes (also when `hide` was called while it loaded; hide it
/// in `onLoaded` when it is not wanted) → `show` / `hide` any number of times → `destroy`.
/// A loaded banner may load again (a refresh): the old ad stays on screen until the new one
/// arrives; a failed refresh keeps the old one. `show` before any load only marks the view
/// visible: nothing is on screen until a load completes.
///
/// Callbacks (set with `setCallbacks`, replacing the previous set) run on the main thread
/// from the backend's queue, never inside the call that caused them, in this order per
/// load: `onLoaded` or `onLoadFailed`; then, the first time the loaded ad is on screen at a
/// rendered frame, `onImpression` followed by `onPaid`; on a click `onClicked`,
/// `onFullScreenContentOpened` (the landing page) and later `onFullScreenContentClosed`.
/// Inside a callback the game may call anything on the view, destroy it included.
///
/// `loadAd` also returns a future (error 0 with the response info, or the error), which
/// completes right after `onLoaded` / `onLoadFailed`.
///
/// Ownership: the game holds the view (shared pointer); `destroy` takes it off screen, ends
/// a pending load with `AdErrorCode::Destroyed` and stops every callback; after that every
/// call is ignored. Dropping the last pointer destroys it too. Main thread only.
#pragma once

#include "platform/ads/AdSize.h"
#include "platform/ads/AdTypes.h"
#include "platform/core/Future.h"

#include <functional>
#include <string>

namespace rc::ads {

struct BannerCallbacks {
    std::function<void()> onLoaded;
    std::function<void(const AdError&)> onLoadFailed;
    std::function<void()> onImpression;
    std::function<void()> onClicked;
    std::function<void(const AdValue&)> onPaid;
    std::function<void()> onFullScreenContentOpened;
    std::function<void()> onFullScreenContentClosed;
};

class BannerView {
  public:
    virtual ~BannerView() = default;

    virtual Future<ResponseInfo> loadAd(const AdRequest& request) = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
    virtual void destroy() = 0;
    virtual void setPosition(AdPosition position) = 0;
    virtual void setCallbacks(BannerCallbacks callbacks) = 0;
    /// The game's ad slot of this view (our extension: the network shows it on its test
    /// card and in traces, and serves the same ads whatever it is); -1 until set.
    virtual void setSlot(int slot) = 0;
    virtual int slot() const = 0;

    virtual const std::string& adUnitId() const = 0;
    /// The size on screen, dp (adaptive sizes resolved).
    virtual AdSize size() const = 0;
    virtual AdPosition position() const = 0;
    /// Marked visible (`show`, or a completed load) and not hidden since.
    virtual bool visible() const = 0;
    /// A load has completed with an ad.
    virtual bool loaded() const = 0;
    virtual bool destroyed() const = 0;
    /// Info of the last completed load (empty before).
    virtual ResponseInfo responseInfo() const = 0;
};

} // namespace rc::ads
