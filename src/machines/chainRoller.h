// chainRoller: the crawler chain roller's task controller — chains, rollers and
// siren from the vehicle's speed and throttle, the roller arm and blade, and the
// level's opening drive to the stop zone.
//
// - first run: becomes `chainRoller::instance`; the vehicle camera on
//   `followCamera` gets `Distance` / `Height`; the level's instruction panel shows.
// - every frame (vehicle controller on this object): at a speed of 1 or more both
//   chains' "_MainTex" offsets are (−t × `moveSpeed`, 180), t the game time since
//   the run began (right chain first); at 0.6 or less the rollers pause; with a
//   throttle input other than 0 the rollers play and the siren shows, else the
//   siren hides (so throttle at a standstill plays the rollers).
// - `bladeDown()`: arm to `rollerArmDownAngle` over 1 s, then blade to
//   `bladeDownAngle` over 1 s; `bladeNormal()`: blade to `bladeAngle`, then arm to
//   `rollerArmAngle` (angles about local X, degrees).
// - trigger enter by an object tagged "StayAreaL2" (any name): play controls off,
//   the task-complete notice and the celebration on, the zone off and its box
//   collider disabled, this body frozen; `aftertask` sets `ChainRollerSpeed` (work
//   mode, read by the touch driving controls) and 2 s later hides the notice,
//   shows the blade buttons, hides the arrow, frees the body of `player`, shows
//   the mission bar and the play controls.
//
// Scene contract (fields): "followCamera", "player", "rollerArm", "blade",
// "sirenLights", "controlBtns", "arrow" (objects), "leftChain", "rightChain"
// (MeshRenderer), "leftRoller", "rightRoller" (TweenAnimation), "Distance",
// "Height", "moveSpeed", "rollerArmAngle", "bladeAngle", "rollerArmDownAngle",
// "bladeDownAngle" (floats). Bindable ops: "bladeDown", "bladeNormal".
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Handle.h"

#include <functional>

namespace rc {
class MeshRenderer;
class Object;
class TweenAnimation;
template <class T> class TypeBuilder;
} // namespace rc

class chainRoller : public rc::Component {
  public:
    static constexpr const char* kStayAreaTag = "StayAreaL2";
    static constexpr float kChainSpeed = 1.0f; ///< speed reading from which the chains scroll
    static constexpr double kRollerStop = 0.6; ///< speed reading at or below which the rollers pause
    static constexpr float kChainOffsetY = 180.0f;
    static constexpr float kTurnSeconds = 1.0f;
    static constexpr float kStopSeconds = 2.0f;

    static rc::Handle<chainRoller> instance;

    rc::Handle<rc::Object> followCamera;
    float Distance = 0.0f;
    float Height = 0.0f;
    rc::Handle<rc::Object> player;
    rc::Handle<rc::MeshRenderer> leftChain;
    rc::Handle<rc::MeshRenderer> rightChain;
    float moveSpeed = 0.0f;
    rc::Handle<rc::TweenAnimation> leftRoller;
    rc::Handle<rc::TweenAnimation> rightRoller;
    rc::Handle<rc::Object> rollerArm;
    rc::Handle<rc::Object> blade;
    rc::Handle<rc::Object> sirenLights;
    rc::Handle<rc::Object> controlBtns;
    float rollerArmAngle = 0.0f;
    float bladeAngle = 0.0f;
    float rollerArmDownAngle = 0.0f;
    float bladeDownAngle = 0.0f;
    rc::Handle<rc::Object> arrow;
    bool ChainRollerSpeed = false;

    void onFirstRun() override;
    void update() override;
    void onTriggerEnter(const rc::Contact& contact) override;

    void bladeDown();
    void bladeNormal();

    static void describe(rc::TypeBuilder<chainRoller>& t);

  private:
    rc::Routine aftertask();
    void turn(const rc::Handle<rc::Object>& pivot, const char* field, float angleX,
              std::function<void()> then);
    bool vehicleReported_ = false;
    bool sirenReported_ = false;
};
