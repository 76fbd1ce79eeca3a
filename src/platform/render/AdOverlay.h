/// AdOverlay: draws the sandbox ad network's ads over the game and takes their input, as
/// the ads SDK's own views do on a phone.
///
/// What it draws (every frame, over every canvas; nothing when nothing is on screen):
/// - each banner on screen at its anchor and size: a marked test ad naming its format,
///   size in dp and the game's slot (the unit id too where there is room);
/// - the full-screen ad on screen: a dark cover over the whole screen and a card with
///   the format, slot and unit id, a close button, for rewarded kinds the seconds left
///   until the reward (then the reward), and when it closes by itself the seconds left;
/// - the consent form: a dialog with its two choices (either one answers the form).
/// The consent form lies over a full-screen ad, which lies over the banners.
///
/// Input (through InputRouter::setOverlay): while a full-screen ad or the consent form
/// is up, every pointer, key and gamepad input is taken; a pointer that goes down and up
/// on the close button closes the ad (a rewarded ad closed before its reward gives none),
/// one on a choice answers the form. A pointer down on a banner is taken; up on it
/// clicks it. Anything else goes to the game.
///
/// Sizes: the network lays banners out in dp; the overlay takes the framebuffer for the
/// device its shape suggests: a phone (long side at least 1.7 × the short one, as phones in
/// landscape or portrait are) is 360 dp across its shorter side, a tablet or desktop window
/// (1.6 × or squarer) 600 dp, shapes in between in proportion; at least one pixel per dp.
/// It keeps the network's screen size in dp equal to the framebuffer's (so adaptive
/// banners take the full width).
///
/// Texts come from the network's settings (SandboxAdTexts). Times are the runtime's
/// real time (the card counts on while the time scale is 0).
///
/// Lifetime: made by the program after the network, the renderer and the input router,
/// and destroyed before them; it adds itself to both and removes itself when destroyed.
/// Either may be null (a headless run without screenshots has no renderer). Main thread only.
#pragma once

#include "platform/ads/SandboxAdNetwork.h"
#include "platform/render/InputRouter.h"
#include "platform/render/UiOverlay.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace rc {

class Renderer;

class AdOverlay final : public UiOverlay, public InputOverlay {
  public:
    AdOverlay(Runtime& runtime, ads::SandboxAdNetwork& network, Renderer* renderer, InputRouter* input);
    ~AdOverlay() override;
    AdOverlay(const AdOverlay&) = delete;
    AdOverlay& operator=(const AdOverlay&) = delete;
    /// Paints through `renderer` from now on (nullptr: none), e.g. once a screenshot makes one.
    void setRenderer(Renderer* renderer);

    /// One drawing step, in pixels (origin top-left, y down).
    struct Element {
        enum class Kind { Fill, Ellipse, Text } kind = Kind::Fill;
        glm::vec4 rect{0.0f};
        glm::vec4 color{1.0f};
        float radius = 0.0f;   ///< Fill: corner radius, pixels
        std::string text;      ///< Text
        float pixelSize = 0.0; ///< Text
        TextAlign align = TextAlign::Center;
        bool bold = false;
    };
    /// A place that answers a tap.
    struct Target {
        enum class Action { CloseAd, ClickBanner, ConsentAccept, ConsentDecline } action = Action::CloseAd;
        glm::vec4 rect{0.0f};
        uint64_t banner = 0; ///< ClickBanner: the network's id of the view
    };
    struct Layout {
        float pixelsPerDp = 1.0f;
        std::vector<Element> elements; ///< in drawing order
        std::vector<Target> targets;
        bool modal = false; ///< a full-screen ad or the consent form takes every input
    };
    /// What is on screen now, laid out on a framebuffer of `size` pixels.
    Layout layout(const glm::ivec2& size) const;
    /// Pixels per dp on a framebuffer of `size` pixels.
    static float pixelsPerDp(const glm::ivec2& size);
    /// The dp across the shorter side of a screen of `size`'s shape (360 to 600).
    static float shortSideDp(const glm::ivec2& size);

    // --- UiOverlay
    void paint(const glm::ivec2& framebuffer, OverlayPainter& painter) override;
    // --- InputOverlay
    bool overlayPointerDown(int pointerId, const glm::vec2& pixel, const glm::ivec2& viewport) override;
    void overlayPointerUp(int pointerId, const glm::vec2& pixel, bool cancelled) override;
    bool overlayTakesAllInput() const override;

  private:
    /// Keeps the network's screen size (dp) equal to a framebuffer of `size` pixels.
    void syncScreen(const glm::ivec2& size);
    void act(const Target& target);
    void addBanner(Layout& out, const ads::SandboxAdNetwork::BannerState& banner) const;
    void addFullScreen(Layout& out, const glm::ivec2& size,
                       const ads::SandboxAdNetwork::FullScreenState& ad) const;
    void addConsent(Layout& out, const glm::ivec2& size) const;

    Runtime& runtime_;
    ads::SandboxAdNetwork& network_;
    Renderer* renderer_;
    InputRouter* input_;
    /// Pointers taken: the target each went down on (-1: none) and the layout's size then.
    struct Press {
        int target = -1;
        Target what;
    };
    std::map<int, Press> presses_;
};

} // namespace rc
