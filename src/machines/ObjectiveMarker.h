// ObjectiveMarker: shows the player where the task goes on — a pin over the
// current objective with its distance, or, when the objective is off screen
// or would sit under the HUD, an arrow at the edge of the free view pointing
// towards it, with the distance.
//
// The objective is found from what the level already has, looked up again
// every `rescanSeconds` (and at once when the one shown goes inactive):
//   1. an active stop zone (tag "StayAreaL1", "L2", "L3" or "L5"): drive there;
//   2. with a full load: the loader's dumper trolley ("DumperTrolly") or the
//      front loader's drop point ("position1");
//   3. else the nearest active work item (tags of `workTags`: the stones,
//      patches and marks of the levels) that the machine does not stand over:
//      one within its box (MachineBounds, `underMargin` metres round it) is
//      being worked already (a ridge under the truck, a dust patch under the
//      tank), so the marker shows the next one, or hides when none is left.
// None: the marker hides. The distance is from the player machine, whole
// metres followed by `unitText`.
//
// Placement (every frame; `marker` is the object moved and hidden, anchored at
// the lower-left corner of its canvas): the point `liftMetres` above the objective is projected
// through the camera that draws. The free view is the canvas less `safeTop`
// units at the top (bars and mission text), `safeBottom` at the bottom (the
// driving controls) and `safeSide` at each side. Inside it, `pin` shows
// `pinSprite` there; otherwise (outside, or behind the camera) the marker goes
// to where the line from the centre of the free view towards the objective
// meets its edge, and `pin` shows the arrow sprite of that direction. The
// marker's centre keeps half the marker's size (`sizeDelta`) inside those
// edges, so none of it lies under the HUD. Where it would still lie on an
// on-screen control (a button or touch control of any canvas, such as a level's
// work buttons up the sides) or a small picture (the speedometer, the speed-limit
// pill, a level's bar; not panels or bands wider than 40% or taller than half the
// canvas), it moves to the nearest place beside one of them that is clear of all
// and still inside the free view (never up into the mission text). Those
// rectangles are taken with each scan, so a control that shows or hides is seen
// within `rescanSeconds`. An edge arrow looks for that place along its edge
// first. A pin whose objective lies behind the player machine (farther from the
// camera than the machine's middle, inside the rectangle its box covers on
// screen) goes up above the machine and keeps off it likewise, and an edge arrow
// lying on the machine moves beside it, so neither sits on the cab or the load.
//
// What a scan looks at (the tagged objects, the loaders, the controls and
// pictures, active or not) is gathered in one walk of the scene and kept as
// weak handles; the walk is made again only when the scene's structure changed
// (new objects, components or tags: a level loaded), so a scan costs what
// there is to look at, not the whole scene.
#pragma once

#include "machines/MachineBounds.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace rc {
class Component;
class Image;
class Object;
class Text;
template <class T> class TypeBuilder;
} // namespace rc
class frontLoader;
class FrontLoader;

class ObjectiveMarker : public rc::Component {
  public:
    rc::Handle<rc::Object> marker;
    rc::Handle<rc::Image> pin;
    rc::Handle<rc::Text> distanceText;
    std::vector<std::string> workTags{"RoadParts", "PickAble"};
    std::string unitText = " m";
    std::string pinSprite = "arrowdown";
    float liftMetres = 2.5f;
    float safeTop = 205.0f;    ///< canvas units
    float safeBottom = 250.0f; ///< canvas units
    float safeSide = 40.0f;    ///< canvas units
    float rescanSeconds = 0.25f;
    float underMargin = 0.5f; ///< metres round the machine's box

    /// The objective shown now (nullptr when none).
    rc::Object* objective() const { return objective_.get(); }
    /// Whether the objective is off the free view (the arrow shows).
    bool atEdge() const { return atEdge_; }
    /// Where the marker sits, canvas units from the lower-left corner.
    glm::vec2 placed() const { return placed_; }

    void update() override;
    static void describe(rc::TypeBuilder<ObjectiveMarker>& t);

  private:
    void findObjective();
    /// Gathers what the scans look at, when the scene's structure changed since the last time.
    void gather();
    void place();
    /// The size of the marker's canvas in canvas units; false without a canvas.
    bool canvasSize(glm::vec2& size) const;
    /// Collects the rectangles the marker keeps off (see the header comment), at each scan.
    void findObstacles();
    /// Sides an obstacle is stepped off to (`clearOf`).
    static constexpr int kUp = 1, kDown = 2, kLeft = 4, kRight = 8, kAllSides = 15;
    /// The place nearest `at` (the marker's centre, `half` its half size) where the marker lies on
    /// none of `obstacles` and its centre stays within `lo`..`hi` (the free view less half the
    /// marker), reached by stepping off obstacles to the `sides` given; none when none is near.
    static std::optional<glm::vec2> clearOf(const std::vector<glm::vec4>& obstacles, const glm::vec2& at,
                                            const glm::vec2& half, const glm::vec2& lo, const glm::vec2& hi,
                                            int sides);
    /// The rectangle (canvas units) the player machine's box covers on screen, and the depth of
    /// its middle; false with no machine or with the camera in it.
    bool machineOnScreen(const glm::mat4& viewProjection, const glm::vec2& size, glm::vec4& rect,
                         float& depth) const;
    /// Pictures wider or taller than these shares of the canvas are no obstacle.
    static constexpr glm::vec2 kObstacleShare{0.4f, 0.5f};
    void show(bool visible);

    /// What the scans look at, in the scene's order (see the header comment).
    struct Gathered {
        bool done = false;
        uint64_t structureVersion = 0;
        std::vector<std::string> workTags;          ///< `workTags` when gathered
        std::vector<rc::Handle<rc::Object>> tagged; ///< stop zones, trolleys, drop points, work items
        std::vector<rc::Handle<frontLoader>> loaders;
        std::vector<rc::Handle<FrontLoader>> frontLoaders;
        std::vector<rc::Handle<rc::Component>> controls; ///< buttons and touch controls
        std::vector<rc::Handle<rc::Image>> pictures;
    };
    /// The nearest of the gathered objects active now with a tag of `tags` (nullptr when none).
    template <class Tags>
    rc::Object* nearestTagged(const Tags& tags, const glm::vec3& from,
                              const rc::Object* under = nullptr) const;

    Gathered gathered_;
    rc::Handle<rc::Object> machine_; ///< the player machine whose box `bounds_` is
    MachineBounds bounds_;
    rc::Handle<rc::Object> objective_;
    std::vector<glm::vec4> obstacles_; ///< canvas rectangles of buttons, touch controls and small pictures
    std::vector<glm::vec4> avoid_;     ///< `obstacles_` and the machine, this frame (kept for its room)
    float sinceScan_ = 1e9f;
    bool hadObjective_ = false; ///< the last scan found an objective
    bool atEdge_ = false;
    glm::vec2 placed_{0.0f};
};
