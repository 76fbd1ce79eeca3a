// The layout check: each level as the autopilot plays it, laid out at the five screen shapes the
// game is made for, with the sandbox banners where the ads layer puts them. At several moments of
// each level it lists every visible widget under a banner, every two on-screen controls that
// overlap, and every visible text or picture lying over a control; the test fails on any of them.
// The table it prints (one line per overlap: shape, moment, the two rectangles) is the report.
#include "app/Program.h"
#include "app/Script.h"

#include "platform/ads/SandboxAdNetwork.h"
#include "platform/core/Object.h"
#include "platform/render/AdOverlay.h"
#include "platform/render/UiLayout.h"
#include "platform/render/UiScaleSettings.h"
#include "platform/ui/TouchControls.h"
#include "platform/ui/Widgets.h"

#include "support/RuntimeTestContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <sstream>

namespace {

struct Shape {
    const char* name;
    glm::ivec2 pixels;
};

const Shape kShapes[] = {
    {"19.5:9", {2340, 1080}}, {"20:9", {2400, 1080}},   {"16:9", {1920, 1080}},
    {"4:3", {1600, 1200}},    {"desktop", {1280, 800}},
};

/// Game seconds after the level's scene shows at which the layout is checked.
const double kMoments[] = {4.0, 8.0, 12.0, 20.0, 30.0};

std::string pathOf(const rc::Object& o) {
    std::string p = o.name();
    for (const rc::Object* up = o.parent(); up; up = up->parent())
        p = up->name() + "/" + p;
    return p;
}

bool interactive(const rc::Object& o) {
    return o.getComponent<rc::Button>() || o.getComponent<rc::TouchButton>() ||
           o.getComponent<rc::SteeringWheel>() || o.getComponent<rc::Joystick>() ||
           o.getComponent<rc::AxisButton>() || o.getComponent<rc::Slider>();
}

bool drawn(const rc::Object& o) {
    if (const auto* i = o.getComponent<rc::Image>(); i && i->enabled() && i->alpha() > 0.01f) return true;
    if (const auto* t = o.getComponent<rc::Text>();
        t && t->enabled() && !t->text.empty() && t->color.a > 0.01f)
        return true;
    return false;
}

/// A rectangle in pixels, origin top-left.
struct Box {
    std::string what;
    glm::vec4 r; ///< x, y, w, h
    bool control = false;
    int canvas = -1, node = -1, end = -1; ///< node range of its subtree in its canvas
};

float overlapArea(const glm::vec4& a, const glm::vec4& b) {
    const float w = std::min(a.x + a.z, b.x + b.z) - std::max(a.x, b.x);
    const float h = std::min(a.y + a.w, b.y + b.w) - std::max(a.y, b.y);
    return w > 0.5f && h > 0.5f ? w * h : 0.0f;
}

std::string text(const glm::vec4& r) {
    std::ostringstream s;
    s << "[" << int(r.x) << "," << int(r.y) << " " << int(r.z) << "x" << int(r.w) << "]";
    return s.str();
}

/// Every visible widget and banner of the running game laid out on `shape`, checked pairwise.
std::vector<std::string> overlaps(rc::Runtime& rt, rc::ads::SandboxAdNetwork* network, const Shape& shape) {
    std::vector<Box> boxes, banners;
    const auto layouts = rc::UiLayout::build(rt.scene(), shape.pixels, rc::UiScaleSettings::of(rt));
    for (size_t c = 0; c < layouts.size(); ++c) {
        const rc::UiCanvasLayout& l = layouts[c];
        // What lies inside a control is part of it, and what lies inside a drawn widget (a bar's
        // fill, a card's text) part of that: only the outermost of each is checked.
        std::vector<char> covered(l.nodes.size(), 0), inControl(l.nodes.size(), 0);
        for (size_t n = 1; n < l.nodes.size(); ++n) {
            const rc::UiNode& node = l.nodes[n];
            if (node.parent > 0) {
                covered[n] = covered[size_t(node.parent)];
                inControl[n] = inControl[size_t(node.parent)];
            }
            const bool control = interactive(*node.object);
            const bool isText = node.object->getComponent<rc::Text>() != nullptr;
            const glm::vec4 px = l.frame.toPixels(node.rect);
            // A full-width bar or full-screen backdrop is no widget of its own: what lies on it (a
            // panel's card, its buttons) is checked as if it lay on the game.
            const bool backdrop = !control && !isText && px.z >= shape.pixels.x * 0.98f;
            // Texts are checked inside drawn widgets too (a title on its header bar).
            const bool keep =
                control ? !inControl[n] : drawn(*node.object) && (!covered[n] || (isText && !inControl[n]));
            if (control) inControl[n] = 1;
            if (control || (drawn(*node.object) && !backdrop)) covered[n] = 1;
            if (!keep) continue;
            Box b{pathOf(*node.object),
                  {px.x, float(shape.pixels.y) - px.y - px.w, px.z, px.w},
                  control,
                  int(c),
                  int(n),
                  node.subtreeEnd};
            // A full-width bar or full-screen backdrop lies under what is on it on purpose; an opaque
            // full-screen one (a panel, the ad countdown's dimming) hides everything drawn before it.
            if (backdrop) {
                const auto* image = node.object->getComponent<rc::Image>();
                if (b.r.w >= shape.pixels.y * 0.98f && image && image->alpha() >= 0.75f)
                    std::erase_if(boxes, [&](const Box& before) {
                        return before.canvas < b.canvas ||
                               (before.canvas == b.canvas && before.node < b.node);
                    });
                continue;
            }
            boxes.push_back(std::move(b));
        }
    }
    if (network) {
        const float d = rc::AdOverlay::pixelsPerDp(shape.pixels);
        network->setScreenSize(int(std::lround(shape.pixels.x / d)), int(std::lround(shape.pixels.y / d)));
        for (const auto& banner : network->visibleBanners())
            banners.push_back(
                {"banner " + std::to_string(banner.slot),
                 {banner.rect.x * d, banner.rect.y * d, banner.rect.width * d, banner.rect.height * d}});
    }
    std::vector<std::string> out;
    const auto report = [&](const Box& a, const Box& b, const char* kind) {
        out.push_back(std::string(shape.name) + ": " + kind + ": " + a.what + " " + text(a.r) + " / " +
                      b.what + " " + text(b.r));
    };
    for (const Box& banner : banners)
        for (const Box& b : boxes)
            if (overlapArea(banner.r, b.r) > 0.0f) report(banner, b, "under a banner");
    for (size_t i = 0; i < boxes.size(); ++i)
        for (size_t j = i + 1; j < boxes.size(); ++j) {
            const Box &a = boxes[i], &b = boxes[j];
            if (!a.control && !b.control) continue;
            // A control's own label and picture lie inside it; a control inside a panel too.
            const bool nested = a.canvas == b.canvas &&
                                ((b.node > a.node && b.node < a.end) || (a.node > b.node && a.node < b.end));
            if (nested || overlapArea(a.r, b.r) <= 0.0f) continue;
            if (a.control && b.control) {
                report(a, b, "controls overlap");
                continue;
            }
            // A backdrop drawn before its control lies under it; only what is drawn later covers it.
            const Box& drawnOne = a.control ? b : a;
            const Box& control = a.control ? a : b;
            const bool later = drawnOne.canvas != control.canvas ? drawnOne.canvas > control.canvas
                                                                 : drawnOne.node > control.node;
            if (later) report(drawnOne, control, "drawn over a control");
        }
    return out;
}

/// A headless run of the autopilot through `level` (the menu for 0), its store under `dir`.
rc::app::Options headlessRun(int level, const std::filesystem::path& dir) {
    rc::app::Options o;
    o.headless = true;
    o.quiet = true;
    o.autopilot = level > 0;
    o.firstLevel = o.lastLevel = std::max(level, 1);
    o.dataDir = (dir / "data").string();
    return o;
}

/// `overlaps` at every shape, each line led by `at`; the ads' screen size is put back after.
void checkEveryShape(rc::Runtime& rt, rc::ads::SandboxAdNetwork* network, const std::string& at,
                     std::set<std::string>& found) {
    const int wDp = network->settings().screenWidthDp, hDp = network->settings().screenHeightDp;
    for (const Shape& shape : kShapes)
        for (const std::string& line : overlaps(rt, network, shape))
            found.insert(at + line);
    network->setScreenSize(wDp, hDp);
}

/// Plays the program headless (the autopilot through `level`, or the menu for 0) and checks the layout at
/// each moment after `ready` first holds; `then` may change the scene between moments.
std::set<std::string> check(int level, const std::string& readyPath, const std::vector<double>& moments,
                            const std::function<void(rc::Runtime&, size_t)>& before = {}) {
    const auto dir = rc::test::RuntimeTestContext::makeTempDir("hudlayout");
    std::set<std::string> found;
    {
        rc::app::Program p(headlessRun(level, dir));
        EXPECT_TRUE(p.start());
        rc::Runtime& rt = p.runtime();
        auto* network = dynamic_cast<rc::ads::SandboxAdNetwork*>(rc::ads::MobileAds::current());
        EXPECT_NE(network, nullptr) << "the run has the sandbox ads";
        double readyAt = -1.0;
        size_t next = 0;
        while (next < moments.size() && rt.time().unscaledTime < 240.0) {
            p.frame(1.0 / 60.0);
            if (readyAt < 0.0) {
                const rc::Object* ready = rc::app::findPath(rt, readyPath);
                if (ready && ready->activeInHierarchy()) readyAt = rt.time().time;
            }
            if (readyAt < 0.0 || rt.time().time < readyAt + moments[next]) continue;
            if (before) before(rt, next);
            p.frame(1.0 / 60.0);
            const std::string at = (level ? "level " + std::to_string(level) : std::string("menu")) + " at " +
                                   std::to_string(int(moments[next])) + " s, ";
            ++next;
            if (!network || network->fullScreenAd()) continue; // a full-screen ad covers everything
            checkEveryShape(rt, network, at, found);
        }
        EXPECT_EQ(next, moments.size()) << "the run lasted through every moment";
    }
    std::filesystem::remove_all(dir);
    return found;
}

struct LevelLayout : ::testing::TestWithParam<int> {};

} // namespace

TEST_P(LevelLayout, NoWidgetUnderABannerAndNoControlsOverlapAtEveryShape) {
    for (const std::string& line : check(GetParam(), "Canvas/HUD", {4.0, 8.0, 12.0, 20.0, 30.0}))
        ADD_FAILURE() << line;
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelLayout, ::testing::Range(1, 11),
                         [](const ::testing::TestParamInfo<int>& param) {
                             return "Level" + std::to_string(param.param);
                         });

/// Clicks the button at `path` (a test failure when it is not there).
void click(rc::Runtime& rt, const std::string& path) {
    rc::Object* o = rc::app::findPath(rt, path);
    ASSERT_TRUE(o && o->getComponent<rc::Button>()) << path;
    o->getComponent<rc::Button>()->click();
}

TEST(MenuLayout, TheMenuTheSettingsAndTheHelpLeaveTheirBannersRoom) {
    // The menu after the app-open ad, the settings panel with its medium rectangle, the help, then
    // the mode and the level selection.
    const auto open = [](rc::Runtime& rt, size_t moment) {
        if (moment == 2) click(rt, "Canvas/MainMenu/SettingsButton");
        if (moment == 4) {
            click(rt, "Canvas/SettingsPanel/CloseButton");
            click(rt, "Canvas/MainMenu/HelpButton");
        }
        if (moment == 6) {
            click(rt, "Canvas/Help/CloseButton");
            click(rt, "Canvas/MainMenu/PlayButton");
        }
        if (moment == 7) click(rt, "Canvas/ModeSelection/Mode1Button");
    };
    for (const std::string& line :
         check(0, "Canvas/MainMenu", {6.0, 8.0, 9.0, 12.0, 14.0, 16.0, 18.0, 20.0, 22.0}, open))
        ADD_FAILURE() << line;
}

TEST(PauseLayout, ThePausePanelAndItsHelpLeaveTheirBannersRoom) {
    const auto open = [](rc::Runtime& rt, size_t moment) {
        if (moment == 0) click(rt, "Canvas/HUD/PauseButton");
        if (moment == 2) click(rt, "Canvas/Pause/HelpButton");
    };
    for (const std::string& line : check(1, "Canvas/HUD", {6.0, 12.0, 13.0, 16.0}, open))
        ADD_FAILURE() << line;
}

TEST(CompleteLayout, TheCompletionPanelLeavesItsBannersRoom) {
    // Level 2 played to its end: the completion panel half a second after it opened, with no
    // full-screen ad nor the ad countdown over it (as a player sees it before and after the ad).
    const auto dir = rc::test::RuntimeTestContext::makeTempDir("hudlayout");
    bool checked = false;
    std::set<std::string> found;
    {
        rc::app::Program p(headlessRun(2, dir));
        ASSERT_TRUE(p.start());
        rc::Runtime& rt = p.runtime();
        auto* network = dynamic_cast<rc::ads::SandboxAdNetwork*>(rc::ads::MobileAds::current());
        ASSERT_NE(network, nullptr) << "the run has the sandbox ads";
        double shownAt = -1.0;
        while (!checked && rt.time().unscaledTime < 240.0) {
            p.frame(1.0 / 60.0);
            const rc::Object* panel = rc::app::findPath(rt, "Canvas/LevelComplete");
            if (!panel || !panel->activeInHierarchy()) continue;
            if (shownAt < 0.0) shownAt = rt.time().unscaledTime;
            const rc::Object* countdown = rc::app::findPath(rt, "AdsController/AdCanvas/TimerPanel");
            if (rt.time().unscaledTime < shownAt + 0.5 || network->fullScreenAd() ||
                (countdown && countdown->activeInHierarchy()))
                continue;
            checkEveryShape(rt, network, "level 2 complete, ", found);
            checked = true;
        }
    }
    std::filesystem::remove_all(dir);
    EXPECT_TRUE(checked) << "the completion panel showed";
    for (const std::string& line : found)
        ADD_FAILURE() << line;
}
