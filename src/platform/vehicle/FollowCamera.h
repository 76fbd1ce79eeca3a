/// FollowCamera: the camera rig of a driven machine — a chase view behind it, a
/// work view that frames its tool, a cab view from the driver's seat, and free
/// look on top of each.
///
/// In the late phase of every frame (after physics, updates, routines and
/// tweens) it places its object (the camera) for the view shown:
/// - Chase: towards a point `distance` metres behind the target (along the
///   target's heading in the ground plane) and `height` metres above it,
///   looking at the target `lookAtHeight` metres above its origin. The heading
///   and the position follow with exponential damping in game time
///   (`rotationDamping`, `positionDamping`, 1/s: the share of the gap closed
///   per second is 1 − e^(−damping)), so the motion is the same at any frame
///   rate. The first frame with a target, or after `snap()`, places it at once.
/// - Work: frames the machine and its tool (the work focus, `setWork`) together.
///   What is framed is the machine's box (`setMachineBounds`, in the target's
///   frame; without one, its origin) and a cube of `workMargin` metres round the
///   tool (the work beside it: the sprayed road, the load tipped). The camera
///   looks at the middle of all that from `workSideDegrees` round (to the
///   right) from straight behind and as steeply down as `workHeight` over
///   `workDistance`, from far enough that every corner fits within
///   `workFill` of the picture's height and width (the lens of `setLens`), and
///   at least `workDistance` (plus the height) away: a long machine is framed
///   from further off than a short one, never from inside it. "Behind" is the
///   machine's heading, or, with `setWorkFollowsReach` (an excavator's arm
///   swinging the work round it), the line from the machine out to the tool
///   when that is longer than 1.5 m. Middle, heading and distance follow with
///   the chase dampings. Without a focus the point 3 m ahead of the machine is
///   the tool.
/// - Cab: at the eye point of the cab (`setCab`: an object and a point in its
///   frame; by default the target's descendant named "Cab", else "Seat", with
///   `kDefaultEye`), looking along the cab's forward axis and
///   `cabPitchDegrees` down; it turns with the cab (an excavator's house).
///   Without a cab, a point `height` × 0.4 above and 1 m ahead of the target.
/// In every view the camera is kept in front of static solid colliders (the
/// ground, walls) on the line from what it looks at, `clearance` metres short
/// of the first hit. A change of the view shown blends from the old pose to
/// the new one over `blendSeconds` (smoothstep), both in game time.
///
/// Views: `view()` is the player's choice; while the machine is in its work
/// phase (`setWork(true, ...)`) and the player has not chosen another view
/// since it began, the work view is shown (`shownView()`); when the work
/// phase ends the choice is shown again.
///
/// Free look: `look(yaw, pitch)` turns the view by degrees (yaw right
/// positive, pitch up positive; pitch kept within ±`kMaxLookPitch`). After
/// `lookReturnDelay` seconds without a look it eases back to straight
/// (`lookReturnRate`, 1/s, the same damping law).
///
/// Target: `target` when set, else the scene's active player vehicle (looked up
/// again whenever the one followed goes away). With none, the camera stays.
/// Other switches win by themselves: a level that turns this camera's object
/// off, or shows a camera of higher depth, is not overridden.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Handle.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace rc {

template <class T> class TypeBuilder;
class VehicleController;

/// The numbers are the stored values of the camera-view setting.
enum class CameraView { Chase = 0, Work = 1, Cab = 2 };

class FollowCamera : public Component {
  public:
    static constexpr int kViewCount = 3;
    static constexpr float kMaxLookPitch = 60.0f; ///< degrees

    float distance = 8.0f;         ///< third-person distance behind the target, m
    float height = 3.5f;           ///< third-person height above the target's origin, m
    float lookAtHeight = 1.0f;     ///< point looked at above the target's origin, m
    float positionDamping = 5.0f;  ///< 1/s
    float rotationDamping = 3.0f;  ///< 1/s
    float workDistance = 6.5f;     ///< work view: distance from the focus, m
    float workHeight = 3.0f;       ///< work view: height above the focus, m
    float workSideDegrees = 50.0f; ///< work view: round from behind, to the right
    float workMargin = 1.5f;       ///< work view: framed round the tool, m
    float workFill = 0.75f;        ///< work view: share of the picture's height and width the framing takes
    float cabPitchDegrees = 8.0f;  ///< cab view: looking down, degrees
    float clearance = 0.4f;        ///< kept from ground and walls, m
    float blendSeconds = 0.7f;     ///< a change of view, game seconds
    float lookReturnDelay = 1.5f;  ///< game seconds without a look before easing back
    float lookReturnRate = 2.5f;   ///< 1/s
    Handle<Object> target;         ///< followed object; empty: the active player vehicle

    /// Jump to the wanted pose on the next late phase.
    void snap() { placed_ = false; }
    /// The object followed this frame (nullptr when none).
    Object* currentTarget();

    CameraView view() const { return view_; }
    /// The player's choice (see the header comment).
    void setView(CameraView view);
    /// The next view after the shown one (Chase → Work → Cab → Chase).
    void cycleView();
    CameraView shownView() const;
    /// The work phase of the machine began (`working`) or ended; `focus` is what the work view frames.
    void setWork(bool working, Handle<Object> focus);
    bool working() const { return working_; }
    /// The focus of the work view, also outside the work phase (the player may choose the view).
    void setWorkFocus(Handle<Object> focus) { focus_ = std::move(focus); }
    /// The box of the machine followed, in its own frame (metres), that the work view frames.
    void setMachineBounds(const glm::vec3& min, const glm::vec3& max);
    void clearMachineBounds() { hasBounds_ = false; }
    /// Whether the work view turns with the line from the machine to its tool (see the header comment).
    void setWorkFollowsReach(bool follows) { followsReach_ = follows; }
    /// The lens of the camera drawn through: vertical field of view, degrees, and width / height.
    void setLens(float verticalFovDegrees, float aspect);
    /// The cab view's eye: `eye` in the frame of `cab`.
    void setCab(Handle<Object> cab, const glm::vec3& eye);
    static constexpr glm::vec3 kDefaultEye{0.0f, 0.3f, 0.6f};
    /// Free look, degrees (see the header comment).
    void look(float yawDegrees, float pitchDegrees);
    /// Free look turned to `yaw`, `pitch` degrees from straight and held there as long as it is called
    /// every frame (it counts as a look; pitch kept within ±kMaxLookPitch).
    void holdLook(float yawDegrees, float pitchDegrees);
    glm::vec2 lookOffset() const { return look_; }

    void lateUpdate() override;
    static void describe(TypeBuilder<FollowCamera>& t);

  private:
    struct Pose {
        glm::vec3 position{0.0f};
        glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    };
    Pose chasePose(const Transform& tt, float dt);
    Pose workPose(const Transform& tt, float dt);
    Pose cabPose(const Transform& tt);
    /// `wanted` pulled towards `from` so that the line between them is clear.
    glm::vec3 keepClear(const glm::vec3& from, const glm::vec3& wanted);
    Object* cabOf(Object& machine);
    void easeLookBack(float dt);

    Handle<VehicleController> followed_;
    bool placed_ = false;
    float yaw_ = 0.0f; ///< smoothed heading, radians
    glm::vec3 position_{0.0f};
    glm::vec3 focusPoint_{0.0f};
    float workYaw_ = 0.0f;  ///< smoothed heading of the work view, radians
    float workAway_ = 0.0f; ///< smoothed distance of the work view, m
    bool hasBounds_ = false;
    glm::vec3 boundsMin_{0.0f};
    glm::vec3 boundsMax_{0.0f};
    bool followsReach_ = false;
    float fovDegrees_ = 60.0f;
    float aspect_ = 16.0f / 9.0f;
    bool focusPlaced_ = false;

    CameraView view_ = CameraView::Chase;
    bool working_ = false;
    bool choseDuringWork_ = false;
    Handle<Object> focus_;
    Handle<Object> cab_;
    Handle<Object> cabOwner_;
    glm::vec3 eye_ = kDefaultEye;
    bool cabGiven_ = false;

    glm::vec2 look_{0.0f}; ///< yaw, pitch offsets, degrees
    float sinceLook_ = 0.0f;

    CameraView lastShown_ = CameraView::Chase;
    Pose blendFrom_;
    float blend_ = 1.0f; ///< 0..1 through a change of view
};

} // namespace rc
