/*
 * Picks the object the player should head for and keeps a marker on it, or at the edge of the free
 * view. update() drives everything: on a timer, or when the objective vanishes, findObjective()
 * refreshes gathered_, then obstacles_, then objective_. place() runs each frame on those results,
 * projects the objective, steers the marker clear of widgets and the machine, and writes the pin
 * and distance. gather() has to come first in a scan, because the obstacle list and the tag
 * searches both read gathered_. Screen rectangles are x, y, width, height in canvas units from the
 * lower-left corner.
 */
#include "machines/ObjectiveMarker.h"

#include "machines/FrontLoader.h"
#include "machines/frontLoader.h"
#include "platform/core/Object.h"
#include "platform/core/Runtime.h"
#include "platform/core/TypeBuilder.h"
#include "platform/render/Camera.h"
#include "platform/render/UiLayout.h"
#include "platform/render/UiScaleSettings.h"
#include "platform/ui/TouchControls.h"
#include "platform/ui/Widgets.h"
#include "platform/vehicle/VehicleController.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

namespace {

// The order gives no priority: nearestTagged accepts an object with one of these tags and lets
// distance decide.
constexpr const char* kStopTags[] = {"StayAreaL1", "StayAreaL2", "StayAreaL3", "StayAreaL5"};

// An empty set matches nothing, so clearing `workTags` leaves only stop zones and load targets as
// objectives.
template <class Tags> bool hasTagOf(const rc::Object& o, const Tags& tags) {
    for (const auto& tag : tags)
        if (o.tag() == tag) return true;
    return false;
}

/// The first of `kept` whose object is active in the hierarchy (a scene lookup's answer).
template <class T> T* firstActive(const std::vector<rc::Handle<T>>& kept) {
    // The handles are in scene walk order, so "first" means first met in the walk. Handles whose
    // object is gone give null and are passed over.
    for (const auto& h : kept)
        if (T* c = h.get(); c && c->object().activeInHierarchy()) return c;
    return nullptr;
}

/// The rectangle of `rt` on a canvas of `size` units (its anchors laid out from the canvas down).
glm::vec4 rectOnCanvas(const rc::RectTransform& rt, const glm::vec2& size) {
    std::vector<const rc::RectTransform*> chain;
    // The climb stops below the object that carries the canvas, since `size` already stands for
    // that one. Objects without a RectTransform are skipped, so their children are laid out in the
    // next rectangle further up.
    for (const rc::Object* o = &rt.object(); o && !o->getComponent<rc::Canvas>(); o = o->parent())
        if (const auto* r = o->getComponent<rc::RectTransform>()) chain.push_back(r);
    glm::vec4 rect{0.0f, 0.0f, size.x, size.y};
    // The chain was collected from the widget upwards but has to be applied from the top down,
    // because each rectangle is computed inside its parent's.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        rect = (*it)->rectIn(rect);
    return rect;
}

} // namespace

// Uses the same canvas choice and frame calculation as place(), so the obstacle rectangles and the
// marker's position share one unit.
bool ObjectiveMarker::canvasSize(glm::vec2& size) const {
    auto* canvasRect = object().getComponent<rc::RectTransform>();
    const rc::Canvas* canvas = canvasRect ? canvasRect->canvas() : object().getComponent<rc::Canvas>();
    if (!canvas) return false;
    const rc::UiScaleSettings& ui = rc::UiScaleSettings::of(runtime());
    size = rc::CanvasFrame::make(canvas->referenceResolution, ui.screen, ui).size;
    return true;
}

void ObjectiveMarker::gather() {
    const rc::Scene& sc = scene();
    // `workTags` is compared as well as the version, because changing the tags at run time alters
    // what belongs in `tagged` without touching the scene's structure.
    if (gathered_.done && gathered_.structureVersion == sc.structureVersion() &&
        gathered_.workTags == workTags)
        return;
    Gathered g;
    g.done = true;
    g.structureVersion = sc.structureVersion();
    g.workTags = workTags;
    const std::string_view kinds[] = {frontLoader::kTrolleyTag, FrontLoader::kDropTag};
    // Inactive objects are gathered too. Whether one is active is tested when the lists are read,
    // so switching an object on or off needs no new walk.
    sc.walk([&](rc::Object& o) {
        if (hasTagOf(o, kStopTags) || hasTagOf(o, kinds) || hasTagOf(o, workTags))
            g.tagged.push_back(o.handle());
        for (const auto& owned : o.components()) {
            rc::Component* c = owned.get();
            if (auto* l = dynamic_cast<frontLoader*>(c)) g.loaders.push_back(l->handleAs<frontLoader>());
            if (auto* f = dynamic_cast<FrontLoader*>(c)) g.frontLoaders.push_back(f->handleAs<FrontLoader>());
        }
        // This return leaves the lambda for one object, not the walk. It comes after the tag and
        // loader checks, so only the widget lists skip the marker's own parts; with them in, the
        // marker would keep dodging itself.
        for (const rc::Object* up = &o; up; up = up->parent())
            if (up == &object()) return; // the marker's own pin and label
        for (const auto& owned : o.components()) {
            rc::Component* c = owned.get();
            // A button that also has an Image on the same object enters both lists. Its control
            // entry is free of the size limit, so a large button still counts as an obstacle.
            if (dynamic_cast<rc::Button*>(c) || dynamic_cast<rc::TouchButton*>(c))
                g.controls.push_back(c->handleAs<rc::Component>());
            if (auto* i = dynamic_cast<rc::Image*>(c)) g.pictures.push_back(i->handleAs<rc::Image>());
        }
    });
    gathered_ = std::move(g);
}

void ObjectiveMarker::findObstacles() {
    obstacles_.clear();
    glm::vec2 size;
    if (!canvasSize(size)) return;
    // `small` applies the size limit. On a 1920 x 1080 canvas a picture wider than 768 or taller
    // than 540 units is dropped, while a control of that size is kept.
    const auto add = [&](const rc::Component& widget, bool small) {
        const auto* rt = widget.object().getComponent<rc::RectTransform>();
        if (!rt) return;
        const glm::vec4 r = rectOnCanvas(*rt, size);
        // Large pictures (panels, the mission text's band, fades) are not pushed past.
        if (small && (r.z > kObstacleShare.x * size.x || r.w > kObstacleShare.y * size.y)) return;
        obstacles_.push_back(r);
    };
    for (const auto& h : gathered_.controls)
        if (const rc::Component* c = h.get(); c && c->object().activeInHierarchy()) add(*c, false);
    // Pictures faded to almost nothing stay active, so the alpha test keeps the marker from moving
    // aside for something the player can't see.
    for (const auto& h : gathered_.pictures)
        if (const rc::Image* i = h.get(); i && i->object().activeInHierarchy() && i->alpha() > 0.01f)
            add(*i, true);
}

template <class Tags>
rc::Object* ObjectiveMarker::nearestTagged(const Tags& tags, const glm::vec3& from,
                                           const rc::Object* under) const {
    rc::Object* best = nullptr;
    float bestDistance = 0.0f;
    for (const auto& h : gathered_.tagged) {
        rc::Object* o = h.get();
        if (!o || !o->activeInHierarchy() || !hasTagOf(*o, tags)) continue;
        // Tests the object's position, not its extent, against the machine's box. `bounds_` must
        // already belong to `under`, which findObjective() sees to before it searches.
        if (under && bounds_.covers(*under, o->transform().position(), underMargin)) continue;
        const glm::vec3 d = o->transform().position() - from;
        // Squared distance ranks the same as true distance and saves the root. With the strict
        // comparison below, a tie keeps the object met first in the walk.
        const float distance = glm::dot(d, d);
        if (!best || distance < bestDistance) {
            best = o;
            bestDistance = distance;
        }
    }
    return best;
}

std::optional<glm::vec2> ObjectiveMarker::clearOf(const std::vector<glm::vec4>& obstacles,
                                                  const glm::vec2& at, const glm::vec2& half,
                                                  const glm::vec2& lo, const glm::vec2& hi, int sides) {
    constexpr float kGap = 4.0f;
    constexpr float kSlack = 0.5f; // a centre on the edge of the free view is inside it
    // Strict comparisons: touching edges do not overlap. With half.x = 20 and an obstacle from x =
    // 100 to 200, centres between 80 and 220 overlap horizontally, 80 and 220 themselves do not.
    const auto lies = [&](const glm::vec2& p, const glm::vec4& r) {
        return p.x + half.x > r.x && p.x - half.x < r.x + r.z && p.y + half.y > r.y &&
               p.y - half.y < r.y + r.w;
    };
    const auto inView = [&](const glm::vec2& p) {
        return p.x >= lo.x - kSlack && p.x <= hi.x + kSlack && p.y >= lo.y - kSlack && p.y <= hi.y + kSlack;
    };
    const auto free = [&](const glm::vec2& p) {
        return std::none_of(obstacles.begin(), obstacles.end(),
                            [&](const glm::vec4& r) { return lies(p, r); });
    };
    // Returned without a view check, so the caller must pass a place that is already within
    // `lo`..`hi`.
    if (free(at)) return at;
    // Each round steps off every obstacle a place still lies on, to each of its four sides; the
    // first round that reaches a free place in the free view gives the nearest of its places.
    constexpr size_t kMaxPlaces = 32;
    std::vector<glm::vec2> front{at}, next;
    for (int round = 0; round < 3 && !front.empty(); ++round) {
        next.clear();
        bool found = false;
        glm::vec2 best = at;
        float bestDistance = 0.0f;
        for (const glm::vec2& p : front)
            for (const glm::vec4& r : obstacles) {
                if (!lies(p, r)) continue;
                // Ordered up, down, left, right to match bits 0 to 3 of `sides`. For an obstacle
                // {100, 100, 50, 20}, half size (10, 10) and p = (120, 110), the steps are y =
                // 134, y = 86, x = 86 and x = 164. Up and down are both 24 units away, and up wins
                // because it is tried first.
                const glm::vec2 steps[] = {{p.x, r.y + r.w + half.y + kGap},
                                           {p.x, r.y - half.y - kGap},
                                           {r.x - half.x - kGap, p.y},
                                           {r.x + r.z + half.x + kGap, p.y}};
                for (int side = 0; side < 4; ++side) {
                    const glm::vec2& c = steps[side];
                    if (!(sides & (1 << side)) || !inView(c)) continue;
                    if (free(c)) {
                        // Measured from the starting place, not from `p`, so a place reached in a
                        // later round is still judged by its total shift.
                        const float d = glm::dot(c - at, c - at);
                        if (!found || d < bestDistance) {
                            best = c;
                            bestDistance = d;
                            found = true;
                        }
                    } else if (next.size() < kMaxPlaces) {
                        // Clear of this obstacle but on another one, so the next round steps on
                        // from here. The cap bounds the work among crowded widgets; places beyond
                        // it are dropped.
                        next.push_back(c);
                    }
                }
            }
        if (found) return best;
        std::swap(front, next);
    }
    return std::nullopt;
}

bool ObjectiveMarker::machineOnScreen(const glm::mat4& viewProjection, const glm::vec2& size, glm::vec4& rect,
                                      float& depth) const {
    const rc::Object* machine = machine_.get();
    if (!machine || bounds_.empty) return false;
    const rc::Transform& t = machine->transform();
    // The box is turned and moved with the machine but not scaled, so `bounds_` is used at the
    // size it was measured.
    const glm::mat4 toWorld = glm::translate(glm::mat4(1.0f), t.position()) * glm::mat4_cast(t.rotation());
    glm::vec2 low(0.0f), high(0.0f);
    // The three bits of `corner` pick min or max per axis: corner 5 (binary 101) takes max x, min
    // y, max z.
    for (int corner = 0; corner < 8; ++corner) {
        const glm::vec3 local(corner & 1 ? bounds_.max.x : bounds_.min.x,
                              corner & 2 ? bounds_.max.y : bounds_.min.y,
                              corner & 4 ? bounds_.max.z : bounds_.min.z);
        const glm::vec4 clip = viewProjection * toWorld * glm::vec4(local, 1.0f);
        if (clip.w <= 0.1f) return false; // the camera is in or at the machine (the cab view)
        // Dividing by w gives -1..1 across the view, which is mapped to 0..size: 0.5 on a canvas
        // 1920 wide becomes 0.75 * 1920 = 1440.
        const glm::vec2 p = (glm::vec2(clip) / clip.w * 0.5f + 0.5f) * size;
        // The first corner sets both limits, so the zeros they start with never stretch the
        // rectangle.
        low = corner ? glm::min(low, p) : p;
        high = corner ? glm::max(high, p) : p;
    }
    rect = glm::vec4(low, high - low);
    const glm::vec3 centre = (bounds_.min + bounds_.max) * 0.5f;
    // The clip w of the box's middle, which place() compares with the objective's own clip w to
    // tell which is farther away.
    depth = (viewProjection * toWorld * glm::vec4(centre, 1.0f)).w;
    return true;
}

void ObjectiveMarker::findObjective() {
    gather();
    findObstacles();
    const rc::VehicleController* player = rc::VehicleController::activePlayer(scene());
    // Without a player, nearness is measured from the world origin.
    const glm::vec3 from = player ? player->transform().position() : glm::vec3(0.0f);
    // The box is measured only when the player's machine changes and is reused by later scans and
    // by each frame's placement.
    if (player && machine_.get() != &player->object()) {
        machine_ = player->object().handle();
        bounds_ = MachineBounds::of(player->object());
    }
    rc::Object* found = nearestTagged(kStopTags, from);
    if (!found) {
        const frontLoader* loader = firstActive(gathered_.loaders);
        const FrontLoader* front = firstActive(gathered_.frontLoaders);
        // A loaded `loader` takes precedence: if no active trolley is found for it, the search
        // goes on to the work items, not to the front loader's drop point.
        if (loader && loader->load) {
            found = nearestTagged(std::array{frontLoader::kTrolleyTag}, from);
        } else if (front && front->isLoaded()) {
            found = nearestTagged(std::array{FrontLoader::kDropTag}, from);
        }
    }
    // Only this search passes the machine as `under`. A stop zone or drop point stays the
    // objective while the machine stands over it.
    if (!found) found = nearestTagged(workTags, from, player ? &player->object() : nullptr);
    objective_ = found ? found->handle() : rc::Handle<rc::Object>();
    // Kept apart from the handle because an expired handle also reads as null; update() needs to
    // tell "lost" from "none found".
    hadObjective_ = found != nullptr;
}

void ObjectiveMarker::show(bool visible) {
    if (rc::Object* m = marker.get(); m && m->activeSelf() != visible) m->setActive(visible);
}

void ObjectiveMarker::update() {
    // `sinceScan_` starts at 1e9, so the first update scans at once.
    sinceScan_ += runtime().time().deltaTime;
    // Between scans only an objective that went away is looked for again at once: with none
    // found, the timer alone rescans (each scan walks the scene).
    const rc::Object* current = objective_.get();
    const bool lost = hadObjective_ && (!current || !current->activeInHierarchy());
    if (sinceScan_ >= rescanSeconds || lost) {
        sinceScan_ = 0.0f;
        findObjective();
    }
    place();
}

void ObjectiveMarker::place() {
    rc::Object* target = objective_.get();
    rc::Camera* camera = rc::Camera::active(runtime());
    rc::Object* m = marker.get();
    auto* rect = m ? m->getComponent<rc::RectTransform>() : nullptr;
    auto* canvasRect = object().getComponent<rc::RectTransform>();
    rc::Canvas* canvas = canvasRect ? canvasRect->canvas() : object().getComponent<rc::Canvas>();
    if (!target || !camera || !rect || !canvas) {
        show(false);
        return;
    }
    const rc::UiScaleSettings& ui = rc::UiScaleSettings::of(runtime());
    const rc::CanvasFrame frame = rc::CanvasFrame::make(canvas->referenceResolution, ui.screen, ui);
    const glm::vec2 size = frame.size;
    // The whole marker stays in the free view: its centre keeps half its size from the edges.
    const glm::vec2 halfMarker = rect->sizeDelta * 0.5f;
    // With the default margins, a 100 x 100 marker and a 1920 x 1080 canvas, the centre may range
    // from (90, 300) to (1830, 825).
    const glm::vec2 lo = glm::vec2(safeSide, safeBottom) + halfMarker;
    const glm::vec2 hi = glm::vec2(size.x - safeSide, size.y - safeTop) - halfMarker;
    // Margins and marker leave no room on this canvas, and the edge calculation below needs a
    // range of positive size.
    if (hi.x <= lo.x || hi.y <= lo.y) {
        show(false);
        return;
    }
    const glm::vec3 point = target->transform().position() + glm::vec3(0.0f, liftMetres, 0.0f);
    const float aspect = float(frame.framebuffer.x) / float(frame.framebuffer.y);
    const glm::mat4 viewProjection = camera->projectionMatrix(aspect) * camera->viewMatrix();
    const glm::vec4 clip = viewProjection * glm::vec4(point, 1.0f);
    // At or behind the camera plane, dividing by w would mirror the point or blow it up, so
    // `screen` is left unused in that case.
    const bool behind = clip.w <= 1e-4f;
    glm::vec2 screen(0.0f);
    if (!behind) screen = (glm::vec2(clip) / clip.w * 0.5f + 0.5f) * size;
    const bool inside =
        !behind && screen.x >= lo.x && screen.x <= hi.x && screen.y >= lo.y && screen.y <= hi.y;
    std::string sprite = pinSprite;
    if (inside) {
        placed_ = screen;
    } else {
        // From the centre of the free view towards the objective; one behind the camera is
        // shown down at the bottom edge, towards the side it lies on.
        const glm::vec2 centre = (lo + hi) * 0.5f;
        glm::vec2 d = screen - centre;
        if (behind) {
            const glm::vec4 view = camera->viewMatrix() * glm::vec4(point, 1.0f);
            // The negative absolute value makes the direction point down, whatever the sign of
            // view z.
            d = glm::vec2(view.x, -std::abs(view.z));
        }
        if (glm::dot(d, d) < 1e-6f) d = glm::vec2(0.0f, -1.0f);
        const glm::vec2 half = (hi - lo) * 0.5f;
        // The axis that reaches its edge first sets the scale. For a half range of (870, 262.5)
        // and d = (1740, 175) the ratios are 0.5 and 1.5, so the marker lands at centre + (870,
        // 87.5), on the right edge. An axis with hardly any movement gets 1e9 and so sets no
        // limit.
        const float t = std::min(std::abs(d.x) > 1e-6f ? half.x / std::abs(d.x) : 1e9f,
                                 std::abs(d.y) > 1e-6f ? half.y / std::abs(d.y) : 1e9f);
        placed_ = centre + d * t;
        // Compares |d.x| / half.x with |d.y| / half.y without dividing, so the arrow matches the
        // edge that was reached.
        if (std::abs(d.x) * half.y >= std::abs(d.y) * half.x) {
            sprite = d.x > 0.0f ? "arrowright" : "arrowleft";
        } else {
            sprite = d.y > 0.0f ? "arrowup" : "arrowdown";
        }
    }
    // The marker keeps off the player's machine: a pin whose objective lies hidden behind the
    // machine goes up above it, pointing down at where the objective lies (a little into the
    // machine's top when the free view ends first); an edge arrow that lies on the machine (one
    // for an objective behind the camera, at the bottom edge) moves beside it.
    glm::vec4 machineRect(0.0f);
    float machineDepth = 0.0f;
    bool offMachine = false;
    if (machineOnScreen(viewProjection, size, machineRect, machineDepth)) {
        const glm::vec4& r = machineRect;
        if (inside) {
            const bool hidden = clip.w > machineDepth && placed_.x > r.x && placed_.x < r.x + r.z &&
                                placed_.y > r.y && placed_.y < r.y + r.w;
            const float above = r.y + r.w + halfMarker.y;
            if (hidden && above <= hi.y) {
                placed_.y = above;
                offMachine = true;
            } else if (hidden && above - hi.y <= halfMarker.y) {
                placed_.y = hi.y;
            } else {
                offMachine = hidden;
            }
        } else {
            offMachine = placed_.x + halfMarker.x > r.x && placed_.x - halfMarker.x < r.x + r.z &&
                         placed_.y + halfMarker.y > r.y && placed_.y - halfMarker.y < r.y + r.w;
        }
    }
    // A copy, because the machine's rectangle changes every frame while `obstacles_` has to last
    // until the next scan.
    avoid_ = obstacles_;
    if (offMachine) avoid_.push_back(machineRect);
    // An edge arrow first looks along its edge, so it stays an arrow at the edge; then anywhere.
    // With no free place near, the marker stays where it points, under what it lies on.
    const bool sideways = sprite == "arrowleft" || sprite == "arrowright";
    const int along = inside ? kAllSides : sideways ? kUp | kDown : kLeft | kRight;
    std::optional<glm::vec2> spot = clearOf(avoid_, placed_, halfMarker, lo, hi, along);
    // Skipped when the first search already tried all sides, as it would only fail again.
    if (!spot && along != kAllSides) spot = clearOf(avoid_, placed_, halfMarker, lo, hi, kAllSides);
    if (spot) placed_ = *spot;
    atEdge_ = !inside;
    // With both anchors at zero, `anchoredPosition` counts from the parent's lower-left corner,
    // the origin `placed_` uses.
    rect->anchorMin = rect->anchorMax = glm::vec2(0.0f);
    rect->anchoredPosition = placed_;
    if (rc::Image* image = pin.get()) image->sprite = sprite;
    if (rc::Text* text = distanceText.get()) {
        const rc::VehicleController* player = rc::VehicleController::activePlayer(scene());
        const glm::vec3 from = player ? player->transform().position() : camera->transform().position();
        // Measured to the object itself, without `liftMetres`, and rounded: 12.6 shows as "13 m"
        // with the default unit. Without a player the camera is the starting point.
        const int metres = int(std::lround(glm::length(target->transform().position() - from)));
        const std::string shown = std::to_string(metres) + unitText;
        if (text->text != shown) text->setText(shown);
    }
    // Comes last, so a marker that was hidden appears with its new place, sprite and text already
    // set.
    show(true);
}

// Registers the public settings and references by name; the working state of scans and placement
// is left out.
void ObjectiveMarker::describe(rc::TypeBuilder<ObjectiveMarker>& t) {
    t.field("marker", &ObjectiveMarker::marker);
    t.field("pin", &ObjectiveMarker::pin);
    t.field("distanceText", &ObjectiveMarker::distanceText);
    t.field("workTags", &ObjectiveMarker::workTags);
    t.field("unitText", &ObjectiveMarker::unitText);
    t.field("pinSprite", &ObjectiveMarker::pinSprite);
    t.field("liftMetres", &ObjectiveMarker::liftMetres);
    t.field("safeTop", &ObjectiveMarker::safeTop);
    t.field("safeBottom", &ObjectiveMarker::safeBottom);
    t.field("safeSide", &ObjectiveMarker::safeSide);
    t.field("rescanSeconds", &ObjectiveMarker::rescanSeconds);
    t.field("underMargin", &ObjectiveMarker::underMargin);
}
