// FrontLoader: the task controller of the front bucket loader. It sits on the
// bucket's object (the vehicle or one of its descendants), which carries a
// trigger volume; picked stones become its children.
//
// Two tasks, told apart by the tags of what the bucket meets:
// - carry and drop: a "PickAble" stone touching the bucket is picked up (made a
//   child of the bucket at `objPos`, retagged "Untagged"), the loader is held and
//   the arm lifts it (`LoadFront`: `front` to (`frontAngleMin`, 0, 0) over 2 s,
//   then the loader is released and the stone carried). Entering the drop point
//   ("position1") while carrying drops it (`UnloadFront`: `hand` tips to
//   (0, 0, `handAngleMax`) over 2 s with the loader held, the stone is moved to
//   (-2, 0.33, 0) in the bucket, gets a physics body and falls; the mission bar
//   shows the drops as a share of the four (25% each), and the fourth drop
//   completes the level). Leaving the
//   drop point after a drop returns arm and bucket to normal over 2 s (`Normal`),
//   after which the stone's mesh collider is solid and the bucket empty.
// - collect: each "Pick123" item touching the bucket is switched off and
//   counted (`count1`, logged; the mission bar shows 4% an item); from the 25th
//   on, each item completes the level.
// A level that sets both tasks one after the other gives `taskTotal`, the drops
// and items of the whole job: the bar then shows (drops + items) / taskTotal.
// Completion is the routine `lvlComplete`: 0.1 s later the scene's GameManager
// completes the level. Every physics step `silencerParticles` is shown exactly
// while the nearest vehicle controller at or above the bucket has throttle.
//
// Scene contract (fields): "front", "hand", "objPos", "Loader" (with the
// Rigidbody), "silencerParticles" (objects); "frontAngleMin", "handAngleMax"
// (floats, degrees); "count1" (float), "count" (int); "taskTotal" (float,
// optional, 0: each task on its own bar). A trigger collider on the
// same object. Bindable ops: "LoadFront", "UnloadFront", "Normal".
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Handle.h"

namespace rc {
class Object;
template <class T> class TypeBuilder;
} // namespace rc

class FrontLoader : public rc::Component {
  public:
    static constexpr const char* kCollectTag = "Pick123";
    static constexpr const char* kStoneTag = "PickAble";
    static constexpr const char* kDropTag = "position1";
    static constexpr const char* kPickedTag = "Untagged";
    static constexpr float kMoveSeconds = 2.0f;
    static constexpr float kCollectGoal = 25.0f;
    static constexpr int kDropGoal = 4;
    static constexpr float kCompleteDelay = 0.1f;

    rc::Handle<rc::Object> front;
    rc::Handle<rc::Object> hand;
    rc::Handle<rc::Object> objPos;
    rc::Handle<rc::Object> Loader;
    rc::Handle<rc::Object> stone;
    float frontAngleMin = 0.0f;
    float handAngleMax = 0.0f;
    float count1 = 0.0f;
    int count = 0;
    float taskTotal = 0.0f;
    rc::Handle<rc::Object> silencerParticles;

    void fixedUpdate() override;
    void onTriggerEnter(const rc::Contact& contact) override;
    void onTriggerExit(const rc::Contact& contact) override;

    void LoadFront();
    void UnloadFront();
    void Normal();

    /// A stone has been lifted and can be dropped.
    bool isLoaded() const { return loaded; }
    /// A drop has begun and the bucket has not yet returned to normal.
    bool isDropped() const { return dropped; }

    static void describe(rc::TypeBuilder<FrontLoader>& t);

  private:
    /// Shows `share` (0 to 1) of the task on the mission bar, as a percentage.
    void showProgress(float share);
    rc::Routine lvlComplete();
    void pickUp(rc::Object& picked);
    void setLoaderFrozen(bool frozen);

    bool loaded = false;
    bool dropped = false;
    bool throttleReported_ = false;
};
