/*
 * Turns the ad network's current state into a list of drawing steps and a list of tap targets, and
 * plays both back. layout() builds the two lists together from the same rectangles, and does so
 * afresh for each paint and each pointer press, so no layout is kept between frames. Order matters
 * in both lists: elements are painted first to last, targets are searched last to first. Painting
 * and pressing both run syncScreen() first, because layout() reads banner rectangles in the
 * network's dp. A press keeps a copy of its target in presses_, and the matching release hands
 * that copy to act(), which calls the network.
 */
#include "platform/render/AdOverlay.h"

#include "platform/render/Renderer.h"

#include <algorithm>
#include <cmath>

namespace rc {

namespace {

using Kind = AdOverlay::Element::Kind;

// Screens in dp across their shorter side: a small phone, and the smallest tablet.
constexpr float kPhoneShortSideDp = 360.0f;
constexpr float kTabletShortSideDp = 600.0f;
// Long side over short side: phones in landscape are at least 16:9; tablets and desktop
// windows are 16:10 or squarer.
constexpr float kPhoneAspect = 1.7f;
// Must stay below kPhoneAspect: shortSideDp() divides by the difference of the two.
constexpr float kTabletAspect = 1.6f;
const glm::vec4 kPaper{0.97f, 0.95f, 0.89f, 1.0f};
const glm::vec4 kInk{0.13f, 0.14f, 0.16f, 1.0f};
const glm::vec4 kMuted{0.36f, 0.37f, 0.40f, 1.0f};
const glm::vec4 kBadge{1.0f, 0.80f, 0.18f, 1.0f};
const glm::vec4 kCover{0.05f, 0.06f, 0.08f, 0.93f};
const glm::vec4 kAccent{0.16f, 0.45f, 0.85f, 1.0f};
const glm::vec4 kQuiet{0.82f, 0.82f, 0.80f, 1.0f};
const glm::vec4 kWhite{1.0f, 1.0f, 1.0f, 1.0f};

// Rectangles here are x, y, width, height. All four edges count as inside, so a point on an edge
// shared by two rectangles is in both.
bool inside(const glm::vec4& r, const glm::vec2& p) {
    return p.x >= r.x && p.y >= r.y && p.x <= r.x + r.z && p.y <= r.y + r.w;
}

/// `text` with each "{key}" replaced.
std::string fillIn(std::string text, const std::string& key, const std::string& value) {
    // The search goes on behind the inserted value, so a value that itself contains the key is not
    // expanded again and the loop ends.
    for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size()))
        text.replace(at, key.size(), value);
    return text;
}

std::string secondsText(double seconds) {
    // Rounds up, so 2.2 s left reads "3" and "0" appears only when the time has run out. The small
    // subtraction keeps a rounding error from showing a second too many: 3.0000001 reads "3", not
    // "4". Times already past give "0".
    return std::to_string(std::max(0, int(std::ceil(seconds - 1e-6))));
}

void fill(AdOverlay::Layout& out, const glm::vec4& rect, const glm::vec4& color, float radius = 0.0f) {
    AdOverlay::Element e;
    e.kind = Kind::Fill;
    e.rect = rect;
    e.color = color;
    e.radius = radius;
    out.elements.push_back(std::move(e));
}

void text(AdOverlay::Layout& out, std::string words, const glm::vec4& rect, float pixelSize,
          const glm::vec4& color, bool bold = false, TextAlign align = TextAlign::Center) {
    AdOverlay::Element e;
    e.kind = Kind::Text;
    e.rect = rect;
    e.color = color;
    e.text = std::move(words);
    e.pixelSize = pixelSize;
    e.align = align;
    e.bold = bold;
    out.elements.push_back(std::move(e));
}

/// The "Test Ad" badge in the top-left corner of `area`; returns its rectangle.
glm::vec4 badge(AdOverlay::Layout& out, const glm::vec4& area, float d, const std::string& words) {
    // The height is 18 dp unless the area is too low for it: a 50 dp banner has 48 dp inside its
    // frame, so 18 wins over 44. The width is 30% of the area, at most 64 dp, which leaves room
    // for the title beside it in low banners.
    const float h = std::min(area.w - 4.0f * d, 18.0f * d);
    const glm::vec4 r{area.x + 3.0f * d, area.y + 3.0f * d, std::min(area.z * 0.3f, 64.0f * d), h};
    fill(out, r, kBadge, 3.0f * d);
    text(out, words, r, h * 0.62f, kInk, true);
    return r;
}

// Returns a reference into `t`, so the result is valid only as long as those texts are. Banner
// leaves the switch and shares the final return with any value outside the enum.
const std::string& formatTitle(const ads::SandboxAdTexts& t, ads::AdFormat format) {
    switch (format) {
    case ads::AdFormat::Interstitial:
        return t.interstitial;
    case ads::AdFormat::Rewarded:
        return t.rewarded;
    case ads::AdFormat::RewardedInterstitial:
        return t.rewardedInterstitial;
    case ads::AdFormat::AppOpen:
        return t.appOpen;
    case ads::AdFormat::Banner:
        break;
    }
    return t.banner;
}

// A negative slot number is shown as "?".
std::string slotText(const ads::SandboxAdTexts& t, int slot) {
    return t.slot + " " + (slot >= 0 ? std::to_string(slot) : std::string("?"));
}

} // namespace

// Passes the viewport size on at once, so the network has a screen size in dp before the first
// paint or press. Without an input router that waits for the first paint.
AdOverlay::AdOverlay(Runtime& runtime, ads::SandboxAdNetwork& network, Renderer* renderer, InputRouter* input)
    : runtime_(runtime), network_(network), renderer_(renderer), input_(input) {
    if (renderer_) renderer_->addOverlay(this);
    if (input_) {
        input_->setOverlay(this);
        syncScreen(input_->viewportSize());
    }
}

AdOverlay::~AdOverlay() {
    if (renderer_) renderer_->removeOverlay(this);
    if (input_) input_->setOverlay(nullptr);
}

// The old renderer is still called here to take the overlay off, so it has to be alive during the
// swap.
void AdOverlay::setRenderer(Renderer* renderer) {
    if (renderer_) renderer_->removeOverlay(this);
    renderer_ = renderer;
    if (renderer_) renderer_->addOverlay(this);
}

// Blends linearly between the two device sizes by aspect: 1920 x 1080 (1.78) gives 360, 1280 x 800
// (1.6) gives 600, and an aspect of 1.65 lies halfway and gives 480. The lower bound of 1 on the
// short side avoids a division by zero for an empty size.
float AdOverlay::shortSideDp(const glm::ivec2& size) {
    const float lo = float(std::max(1, std::min(size.x, size.y)));
    const float aspect = float(std::max(size.x, size.y)) / lo;
    const float t = std::clamp((aspect - kTabletAspect) / (kPhoneAspect - kTabletAspect), 0.0f, 1.0f);
    return kTabletShortSideDp + (kPhoneShortSideDp - kTabletShortSideDp) * t;
}

// For 1920 x 1080 this is 1080 / 360 = 3. A 480 x 270 window would get 0.75 and is raised to 1, so
// it counts as 480 x 270 dp.
float AdOverlay::pixelsPerDp(const glm::ivec2& size) {
    return std::max(1.0f, float(std::min(size.x, size.y)) / shortSideDp(size));
}

void AdOverlay::syncScreen(const glm::ivec2& size) {
    // A framebuffer without area leaves the network at the last usable size.
    if (size.x <= 0 || size.y <= 0) return;
    const float d = pixelsPerDp(size);
    const int w = std::max(1, int(std::lround(size.x / d))), h = std::max(1, int(std::lround(size.y / d)));
    const ads::SandboxAdSettings& s = network_.settings();
    // This runs on every paint and press, so the network is told only when the rounded dp size
    // changes; 1920 x 1080 at 3 pixels per dp is 640 x 360.
    if (s.screenWidthDp != w || s.screenHeightDp != h) network_.setScreenSize(w, h);
}

AdOverlay::Layout AdOverlay::layout(const glm::ivec2& size) const {
    Layout out;
    out.pixelsPerDp = pixelsPerDp(size);
    // Banners are laid out even while something modal covers them, so their targets stay in the
    // list; overlayPointerDown() discards a hit on one in that case.
    for (const auto& banner : network_.visibleBanners())
        addBanner(out, banner);
    if (auto ad = network_.fullScreenAd()) addFullScreen(out, size, *ad);
    if (network_.consentFormShowing()) addConsent(out, size);
    return out;
}

void AdOverlay::addBanner(Layout& out, const ads::SandboxAdNetwork::BannerState& b) const {
    const ads::SandboxAdTexts& t = network_.settings().texts;
    const float d = out.pixelsPerDp;
    const glm::vec4 r{b.rect.x * d, b.rect.y * d, b.rect.width * d, b.rect.height * d};
    fill(out, r, kInk);
    // One dp of the ink fill stays visible on each side as a frame.
    const glm::vec4 inner{r.x + d, r.y + d, r.z - 2.0f * d, r.w - 2.0f * d};
    fill(out, inner, kPaper);
    const glm::vec4 mark = badge(out, inner, d, t.testAd);
    const bool mrec = b.rect.width == 300 && b.rect.height == 250;
    // The adaptive flag is tested first, so an adaptive banner that happens to measure 300 x 250
    // is still named adaptive.
    const std::string& name = b.adaptive ? t.adaptiveBanner : mrec ? t.mediumRectangle : t.banner;
    const std::string title = name + " " + std::to_string(b.rect.width) + "\u00d7" +
                              std::to_string(b.rect.height) + " \u00b7 " + slotText(t, b.slot);
    // At the limit of 90 dp, the inside is 88 dp high; the badge and its gaps take 25 and the
    // bottom margin 6, which leaves 57 dp, or 28.5 for each line.
    if (b.rect.height >= 90) {
        // Room for two lines under the badge: the title and the unit id.
        const float top = mark.y + mark.w + 4.0f * d;
        const glm::vec4 area{inner.x + 6.0f * d, top, inner.z - 12.0f * d,
                             inner.y + inner.w - top - 6.0f * d};
        text(out, title, {area.x, area.y, area.z, area.w * 0.5f}, 15.0f * d, kInk, true);
        text(out, b.adUnitId, {area.x, area.y + area.w * 0.5f, area.z, area.w * 0.5f}, 11.0f * d, kMuted);
    } else {
        // Low banners get one line to the right of the badge. For 320 x 50 dp the title starts 72
        // dp from the banner's left edge and is 243 dp wide. The 13 dp text shrinks once the
        // inside is lower than about 31 dp.
        const float left = mark.x + mark.z + 4.0f * d;
        text(out, title, {left, inner.y, inner.x + inner.z - left - 4.0f * d, inner.w},
             std::min(13.0f * d, inner.w * 0.42f), kInk, true);
    }
    // The target is the whole banner, frame included, and carries the network's id, as an index
    // into this layout would mean nothing to clickBanner().
    out.targets.push_back({Target::Action::ClickBanner, r, b.id});
}

void AdOverlay::addFullScreen(Layout& out, const glm::ivec2& size,
                              const ads::SandboxAdNetwork::FullScreenState& ad) const {
    const ads::SandboxAdSettings& s = network_.settings();
    const ads::SandboxAdTexts& t = s.texts;
    const float d = out.pixelsPerDp;
    // The ad's shown and closing times are compared with this clock, so they have to be on the
    // same unscaled time.
    const double now = runtime_.time().unscaledTime;
    out.modal = true;
    fill(out, {0.0f, 0.0f, float(size.x), float(size.y)}, kCover);
    // The card takes 78% of the screen up to a limit in dp. On 1920 x 1080 (3 pixels per dp) the
    // limits are 1860 and 900 pixels, so the percentages win: 1497.6 x 842.4, with its corner at
    // (211.2, 118.8).
    const float w = std::min(size.x * 0.78f, 620.0f * d), h = std::min(size.y * 0.78f, 300.0f * d);
    const glm::vec4 card{(size.x - w) * 0.5f, (size.y - h) * 0.5f, w, h};
    fill(out, card, kPaper, 10.0f * d);
    badge(out, {card.x + 6.0f * d, card.y + 6.0f * d, card.z, 24.0f * d}, d, t.testAd);

    const float button = 34.0f * d;
    // The circle is 34 dp wide and 8 dp from the card's edges. Its tap area adds 6 dp on each
    // side, making 46 dp, and still ends 2 dp inside the card.
    const glm::vec4 close{card.x + card.z - button - 8.0f * d, card.y + 8.0f * d, button, button};
    Element circle;
    circle.kind = Kind::Ellipse;
    circle.rect = close;
    circle.color = kInk;
    out.elements.push_back(circle);
    text(out, "\u00d7", close, button * 0.7f, kWhite, true);
    // A finger is bigger than the drawn button.
    out.targets.push_back({Target::Action::CloseAd,
                           {close.x - 6.0f * d, close.y - 6.0f * d, close.z + 12.0f * d, close.w + 12.0f * d},
                           0});

    const float x = card.x + 24.0f * d, lineW = card.z - 48.0f * d;
    // `y` is the top of the next line and moves down by fixed dp steps, so a line added in between
    // shifts those below it. The closing countdown is placed from the card's bottom edge instead.
    float y = card.y + h * 0.24f;
    text(out, formatTitle(t, ad.format), {x, y, lineW, 40.0f * d}, 30.0f * d, kInk, true);
    y += 44.0f * d;
    text(out, slotText(t, ad.slot) + " \u00b7 " + ad.adUnitId, {x, y, lineW, 20.0f * d}, 13.0f * d, kMuted);
    y += 34.0f * d;
    if (ad.rewarded) {
        // The wording follows rewardEarned, not the countdown, so "0" can stay until the network
        // grants the reward. Example: shown at 10 s with a reward after 5 s, at 12.3 s there are
        // 2.7 s left and the line says 3. The type is filled in last, so braces within it are left
        // alone.
        const std::string line =
            ad.rewardEarned
                ? fillIn(fillIn(t.rewardEarned, "{n}", std::to_string(ad.reward.amount)), "{type}",
                         ad.reward.type)
                : fillIn(t.rewardIn, "{s}", secondsText(ad.shownAtSeconds + s.rewardAfterSeconds - now));
        text(out, line, {x, y, lineW, 26.0f * d}, 19.0f * d, ad.rewardEarned ? kAccent : kInk, true);
        y += 28.0f * d;
        if (!ad.rewardEarned) text(out, t.noRewardIfClosed, {x, y, lineW, 20.0f * d}, 13.0f * d, kMuted);
    }
    // A negative closing time means the ad has no automatic close to announce.
    if (ad.closesAtSeconds >= 0.0)
        text(out, fillIn(t.closesIn, "{s}", secondsText(ad.closesAtSeconds - now)),
             {x, card.y + card.w - 30.0f * d, lineW, 20.0f * d}, 12.0f * d, kMuted);
}

void AdOverlay::addConsent(Layout& out, const glm::ivec2& size) const {
    const ads::SandboxAdTexts& t = network_.settings().texts;
    const float d = out.pixelsPerDp;
    out.modal = true;
    fill(out, {0.0f, 0.0f, float(size.x), float(size.y)}, kCover);
    const float w = std::min(size.x * 0.78f, 480.0f * d), h = std::min(size.y * 0.8f, 230.0f * d);
    const glm::vec4 box{(size.x - w) * 0.5f, (size.y - h) * 0.5f, w, h};
    fill(out, box, kPaper, 10.0f * d);
    const float x = box.x + 20.0f * d, lineW = box.z - 40.0f * d;
    text(out, t.consentTitle, {x, box.y + 14.0f * d, lineW, 30.0f * d}, 21.0f * d, kInk, true,
         TextAlign::Left);
    // The 120 dp kept from the body are 50 above it for the title and 70 below: 56 for the buttons
    // with their margin and a gap of 14.
    text(out, t.consentBody, {x, box.y + 50.0f * d, lineW, box.w - 120.0f * d}, 14.0f * d, kInk, false,
         TextAlign::Left);
    // The two buttons split the line evenly around a 12 dp gap: a 480 dp box has a 440 dp line and
    // buttons of 214 dp.
    const float bh = 40.0f * d, bw = (lineW - 12.0f * d) * 0.5f, by = box.y + box.w - bh - 16.0f * d;
    const glm::vec4 decline{x, by, bw, bh}, accept{x + bw + 12.0f * d, by, bw, bh};
    fill(out, decline, kQuiet, 8.0f * d);
    text(out, t.consentDecline, decline, 15.0f * d, kInk, true);
    fill(out, accept, kAccent, 8.0f * d);
    text(out, t.consentAccept, accept, 15.0f * d, kWhite, true);
    out.targets.push_back({Target::Action::ConsentDecline, decline, 0});
    out.targets.push_back({Target::Action::ConsentAccept, accept, 0});
}

void AdOverlay::paint(const glm::ivec2& framebuffer, OverlayPainter& painter) {
    syncScreen(framebuffer);
    // The loop binds to a member of the returned temporary, which keeps the whole Layout alive
    // until the loop ends.
    for (const Element& e : layout(framebuffer).elements) {
        switch (e.kind) {
        case Kind::Fill:
            painter.fill(e.rect, e.color, e.radius);
            break;
        case Kind::Ellipse:
            painter.ellipse(e.rect, e.color);
            break;
        case Kind::Text:
            painter.text(e.text, e.rect, e.pixelSize, e.color, e.align, e.bold);
            break;
        }
    }
}

// Returns true when the overlay keeps the pointer. Under a modal layout a press that hits nothing
// is kept too, with target -1, so its release is matched here and does nothing.
bool AdOverlay::overlayPointerDown(int pointerId, const glm::vec2& pixel, const glm::ivec2& viewport) {
    syncScreen(viewport);
    const Layout l = layout(viewport);
    Press press;
    // The topmost target under the pointer: later ones lie on top.
    for (int i = int(l.targets.size()) - 1; i >= 0; --i)
        if (inside(l.targets[size_t(i)].rect, pixel)) {
            press.target = i;
            // A copy, because this layout is gone when the pointer comes up.
            press.what = l.targets[size_t(i)];
            break;
        }
    if (!l.modal && press.target < 0) return false;
    // `target` alone tells whether something was hit: an untouched Press also holds an action, the
    // default CloseAd.
    if (l.modal && press.what.action == Target::Action::ClickBanner) press.target = -1; // covered
    presses_[pointerId] = press;
    return true;
}

// Acts only if the pointer was taken, was not cancelled and comes up within the rectangle stored
// at the press, even if the layout has changed since. The entry is removed in each of these cases,
// before act() runs, so the id can be used again.
void AdOverlay::overlayPointerUp(int pointerId, const glm::vec2& pixel, bool cancelled) {
    auto it = presses_.find(pointerId);
    if (it == presses_.end()) return;
    const Press press = it->second;
    presses_.erase(it);
    if (cancelled || press.target < 0 || !inside(press.what.rect, pixel)) return;
    act(press.what);
}

// Has to agree with the conditions under which layout() sets `modal`; change both together.
bool AdOverlay::overlayTakesAllInput() const {
    return network_.fullScreenAd().has_value() || network_.consentFormShowing();
}

void AdOverlay::act(const Target& target) {
    switch (target.action) {
    case Target::Action::CloseAd:
        network_.closeFullScreenAd();
        break;
    case Target::Action::ClickBanner:
        network_.clickBanner(target.banner);
        break;
    // Both choices make the same call, which carries no word of which one was tapped.
    case Target::Action::ConsentAccept:
    case Target::Action::ConsentDecline:
        network_.closeConsentForm();
        break;
    }
}

} // namespace rc
