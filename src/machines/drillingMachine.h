// drillingMachine: the drilling machine's task controller — the drive to the
// stop zone, the black fade with the snap into the working pose, the drill
// button, and exhaust and siren with the throttle.
//
// - created: becomes `drillingMachine::instance`.
// - first run: the vehicle camera on `followCamera` gets `Distance` / `Height`;
//   `playerControls` and the level's instruction panel show; every entry of
//   `roadObjects` is hidden.
// - every physics step: `Exhausts` and `sirenLights` show exactly while the
//   throttle input of the vehicle on this object is not 0.
// - trigger enter by an object named "StayArea" tagged "StayAreaL1": the
//   task-complete notice and the celebration show, the zone's box collider is
//   disabled (the zone stays), this body is frozen, `arrows` hide, then
//   `ExecuteAfterTime`: work mode (`drillingdrag`) on; after 2 s the notice hides
//   and the screen fades to black; 1 s later the machine takes the exact world
//   position and rotation of `stayPossition`, `stayArea` and `stayPossition`
//   hide, `roadObjects` show and the mesh renderer of `road` is disabled; 2 s
//   later `drillingBtn` shows (5 s after the stop).
// - `drilling()`: plays the tween animation on `body`, shows `healthBar`, frees
//   this body.
//
// Scene contract (fields): "followCamera", "body" (with a TweenAnimation),
// "playerControls", "Exhausts", "sirenLights", "drillingBtn", "road" (with a
// MeshRenderer), "stayPossition", "stayArea", "arrows", "healthBar" (objects),
// "roadObjects" (array of objects), "Distance", "Height" (floats).
// Bindable op: "drilling".
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Handle.h"

#include <vector>

namespace rc {
class Object;
template <class T> class TypeBuilder;
} // namespace rc

class drillingMachine : public rc::Component {
  public:
    static constexpr const char* kStayAreaTag = "StayAreaL1";

    static rc::Handle<drillingMachine> instance;

    rc::Handle<rc::Object> followCamera;
    float Distance = 0.0f;
    float Height = 0.0f;
    rc::Handle<rc::Object> body;
    rc::Handle<rc::Object> playerControls;
    rc::Handle<rc::Object> Exhausts;
    rc::Handle<rc::Object> sirenLights;
    rc::Handle<rc::Object> drillingBtn;
    std::vector<rc::Handle<rc::Object>> roadObjects;
    rc::Handle<rc::Object> road;
    rc::Handle<rc::Object> stayPossition;
    rc::Handle<rc::Object> stayArea;
    rc::Handle<rc::Object> arrows;
    rc::Handle<rc::Object> healthBar;
    bool drillingdrag = false;

    void onCreate() override;
    void onFirstRun() override;
    void fixedUpdate() override;
    void onTriggerEnter(const rc::Contact& contact) override;

    void drilling();

    static void describe(rc::TypeBuilder<drillingMachine>& t);

  private:
    rc::Routine ExecuteAfterTime();
    void showRoadObjects(bool show);
    bool throttleReported_ = false;
    bool exhaustReported_ = false;
    bool sirenReported_ = false;
};
