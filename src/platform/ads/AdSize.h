/// AdSize, AdPosition: the size and screen anchor of a banner view.
///
/// Sizes are density-independent pixels (dp). Fixed sizes are the network's standard
/// ones; an anchored adaptive size takes a width (or the full screen width) and the network
/// picks the height for the orientation when the banner is created (`BannerView::size`
/// reads the resolved size).
#pragma once

namespace rc::ads {

/// Where a banner sits: an edge (centred along it), a corner, or the screen's centre.
enum class AdPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };
const char* adPositionName(AdPosition position);

enum class AdOrientation { Current, Portrait, Landscape };

struct AdSize {
    enum class Kind { Fixed, AnchoredAdaptive };
    /// Width value of an adaptive size meaning "the full width of the screen".
    static constexpr int kFullWidth = -1;

    Kind kind = Kind::Fixed;
    int width = 0;  ///< dp; `kFullWidth` for a full-width adaptive banner
    int height = 0; ///< dp; 0 for an adaptive size until the network resolves it
    AdOrientation orientation = AdOrientation::Current; ///< adaptive sizes only

    static constexpr AdSize banner() { return {Kind::Fixed, 320, 50}; }
    static constexpr AdSize mediumRectangle() { return {Kind::Fixed, 300, 250}; }
    static constexpr AdSize iabBanner() { return {Kind::Fixed, 468, 60}; }
    static constexpr AdSize leaderboard() { return {Kind::Fixed, 728, 90}; }
    /// An anchored adaptive banner `widthDp` wide (default: the full screen width).
    static constexpr AdSize anchoredAdaptive(int widthDp = kFullWidth,
                                             AdOrientation orientation = AdOrientation::Current) {
        return {Kind::AnchoredAdaptive, widthDp, 0, orientation};
    }

    friend bool operator==(const AdSize&, const AdSize&) = default;
};

} // namespace rc::ads
