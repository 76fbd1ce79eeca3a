// CameraDirector: tells the camera rig what the machine of the level is doing
// and what the player chose.
//
// - first run: the stored camera view (PrefKeys::kCameraView; chase when
//   missing or out of range) becomes the player's choice.
// - every frame: finds the rig (the FollowCamera on the camera that draws, else
//   none: a level's own camera switch, such as the dumper's unloading camera,
//   wins) and the active player machine. For the machine's controller it works
//   out the work phase and the tool the work view frames:
//     drilling machine   drilling (`drillingdrag`)              the drill bit
//     chain roller       working (`ChainRollerSpeed`)            the blade
//     loader             blade lowered to pick, or unloading     the blade
//     front loader       front arm off its rest pose             the hand
//     dumper truck       tipping body off its rest pose          the body
//     excavator          an arm axis moved                       the bucket
//     water tank         spraying                                the spray
//     road roller, truck never (the work view frames the drum / the drag)
//   A phase lasts `holdSeconds` past its last sign, so short pauses in the work
//   do not swing the view back and forth. It hands the rig the machine's box
//   (MachineBounds, measured once per machine) and the lens of the camera, so
//   the work view frames a long machine from further off, and for the
//   excavator has the view turn with the arm. It also hands the rig the cab's eye
//   point (the front of the "Cab" object's box, a quarter up) and the free look:
//   the empty-screen drag axes at `dragDegreesPerPixel`, and the right stick at
//   `stickDegreesPerSecond` — except on the excavator, whose arm the stick works.
// - `NextView()`: the camera button; the rig goes to the next view, the choice
//   is stored, and `viewLabel` shows the name of the view from `viewNames`.
// - while another camera draws (a level's own camera has taken over from the
//   rig), `viewLabel` shows `ownViewName` when it is set, so the button names what
//   is on screen; the button does not cycle then (there is no rig to steer), and
//   the name of the rig's view comes back with the rig.
#pragma once

#include "machines/MachineBounds.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"

#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

namespace rc {
class FollowCamera;
class Object;
class Text;
class VehicleController;
template <class T> class TypeBuilder;
} // namespace rc

class CameraDirector : public rc::Component {
  public:
    float holdSeconds = 1.5f;             ///< game seconds a work phase outlasts its last sign
    float dragDegreesPerPixel = 0.25f;    ///< free look by drag
    float stickDegreesPerSecond = 120.0f; ///< free look by the right stick at full travel
    float restToleranceDegrees = 3.0f;    ///< a joint further than this from its rest pose is working
    rc::Handle<rc::Text> viewLabel;
    std::vector<std::string> viewNames; ///< one per view: chase, work, cab
    std::string ownViewName; ///< shown while a camera other than the rig draws ("" keeps the label)

    void NextView();
    /// The rig the director steers this frame (nullptr when none draws).
    rc::FollowCamera* rig() const;
    /// Whether the machine is in its work phase (after the hold).
    bool working() const { return working_; }

    void onFirstRun() override;
    void update() override;
    static void describe(rc::TypeBuilder<CameraDirector>& t);

  private:
    struct Joint {
        rc::Handle<rc::Object> object;
        glm::quat rest{1.0f, 0.0f, 0.0f, 0.0f};
    };
    /// What the machine is and where its tool is, found once per machine.
    struct Machine {
        rc::Handle<rc::VehicleController> vehicle;
        rc::Handle<rc::Component> controller;
        enum class Kind {
            None,
            Drill,
            ChainRoller,
            Loader,
            FrontLoader,
            Dumper,
            Excavator,
            WaterTank
        } kind = Kind::None;
        rc::Handle<rc::Object> focus;
        Joint joint;
        rc::Handle<rc::Object> cab;
        glm::vec3 eye{0.0f};
        MachineBounds bounds;
    };

    void resolve(rc::VehicleController& vehicle);
    bool signOfWork() const;
    void showLabel(rc::FollowCamera& rig);
    void steer(rc::FollowCamera& rig);

    Machine machine_;
    rc::Handle<rc::FollowCamera> steered_;
    int storedView_ = 0;
    bool working_ = false;
    float sinceSign_ = 1e9f;
};
