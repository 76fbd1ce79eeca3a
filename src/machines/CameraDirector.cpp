/*
 * Steers the follow camera according to the machine being driven and whether it is working. Each
 * update finds the active rig, gives a new rig the stored view, and resolves the player's vehicle
 * into a cached Machine when the vehicle changes. steer then passes the work state, focus, cab,
 * bounds, lens and look input to the rig and refreshes the label. NextView changes the view and
 * stores it, so the next first run starts from it.
 */
#include "machines/CameraDirector.h"

#include "flow/Preferences.h"
#include "machines/FrontLoader.h"
#include "machines/chainRoller.h"
#include "machines/craneControls.h"
#include "machines/drillingMachine.h"
#include "machines/dumperTruck.h"
#include "machines/frontLoader.h"
#include "machines/waterTank.h"
#include "platform/core/Object.h"
#include "platform/core/PreferenceStore.h"
#include "platform/core/Runtime.h"
#include "platform/core/TypeBuilder.h"
#include "platform/render/Camera.h"
#include "platform/render/InputRouter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/UiScaleSettings.h"
#include "platform/ui/Widgets.h"
#include "platform/vehicle/FollowCamera.h"
#include "platform/vehicle/VehicleController.h"

#include <cmath>

namespace {

// Searches depth first and does not test the root itself. A match deep under the first child
// therefore wins over a direct child that comes later.
rc::Object* descendantNamed(rc::Object& root, std::string_view name) {
    for (const auto& child : root.children()) {
        if (child->name() == name) return child.get();
        if (rc::Object* deeper = descendantNamed(*child, name)) return deeper;
    }
    return nullptr;
}

rc::Handle<rc::Object> handleOf(rc::Object* o) {
    return o ? o->handle() : rc::Handle<rc::Object>();
}

/// The controller of `T` that works `machine`: on the machine itself, else the first active one of the scene.
template <class T> T* controllerOf(rc::Object& machine, rc::Scene& scene) {
    if (T* own = machine.getComponent<T>()) return own;
    // The fallback may find a controller that works another machine, which is why resolve also
    // compares its player with the vehicle's object.
    return scene.findComponent<T>();
}

} // namespace

void CameraDirector::onFirstRun() {
    const int32_t stored = runtime().store().getInt(PrefKeys::kCameraView, 0);
    // A stored number outside the rig's range, such as a negative one, falls back to view 0 before
    // it is cast to CameraView.
    storedView_ = stored >= 0 && stored < rc::FollowCamera::kViewCount ? stored : 0;
}

// Returns null when no camera draws, or when the drawing camera has no enabled FollowCamera;
// callers then leave the view alone.
rc::FollowCamera* CameraDirector::rig() const {
    rc::Camera* drawing = rc::Camera::active(runtime());
    if (!drawing) return nullptr;
    rc::FollowCamera* follow = drawing->object().getComponent<rc::FollowCamera>();
    return follow && follow->isActiveAndEnabled() ? follow : nullptr;
}

void CameraDirector::resolve(rc::VehicleController& vehicle) {
    // Starts from an empty record so that no joint, cab or focus of the previous machine survives.
    machine_ = Machine{};
    machine_.vehicle = vehicle.handleAs<rc::VehicleController>();
    rc::Object& m = vehicle.object();
    rc::Scene& s = scene();
    using Kind = Machine::Kind;
    // Records controller and kind together, which the casts in signOfWork depend on. A joint's
    // rotation at this moment becomes its rest pose, so later movement is measured from how the
    // machine stood when it was resolved.
    auto take = [&](rc::Component* controller, Kind kind, rc::Object* focus, rc::Object* joint = nullptr) {
        machine_.controller = controller->handleAs<rc::Component>();
        machine_.kind = kind;
        machine_.focus = handleOf(focus);
        if (joint) machine_.joint = Joint{joint->handle(), joint->transform().localRotation()};
    };
    // The order decides when several controllers would match: the first hit wins. Controllers
    // found through the scene count only if their player is this very object.
    if (auto* c = m.getComponent<craneControls>()) {
        take(c, Kind::Excavator, c->hand.get() ? c->hand.get() : c->arm.get());
    } else if (auto* d = m.getComponent<drillingMachine>()) {
        rc::Object* bit = descendantNamed(m, "Bit");
        take(d, Kind::Drill, bit ? bit : descendantNamed(m, "Drill"));
    } else if (auto* r = controllerOf<chainRoller>(m, s); r && r->player.get() == &m) {
        take(r, Kind::ChainRoller, r->blade.get());
    } else if (auto* l = controllerOf<frontLoader>(m, s); l && l->player.get() == &m) {
        take(l, Kind::Loader, l->blade.get());
    } else if (auto* f = m.getComponent<FrontLoader>()) {
        take(f, Kind::FrontLoader, f->hand.get(), f->front.get());
    } else if (auto* t = controllerOf<dumperTruck>(m, s); t && t->player.get() == &m) {
        take(t, Kind::Dumper, t->dumperTrailer.get(), t->dumperTrailer.get());
    } else if (auto* w = controllerOf<waterTank>(m, s); w && w->player.get() == &m) {
        take(w, Kind::WaterTank, w->water.get());
    } else {
        // No known controller: kind keeps its initial value and controller stays empty, so
        // signOfWork reports false. A focus is still looked for by part name, and may end up
        // empty.
        rc::Object* focus = descendantNamed(m, "FrontDrum");
        if (!focus) focus = descendantNamed(m, "Drag");
        machine_.focus = handleOf(focus ? focus : descendantNamed(m, "Trailer"));
    }
    machine_.bounds = MachineBounds::of(m);
    rc::Object* cab = descendantNamed(m, "Cab");
    if (!cab) cab = descendantNamed(m, "Seat");
    if (cab) {
        const auto* box = cab->getComponent<rc::MeshRenderer>();
        // Without a mesh the cab counts as a unit cube, which puts the eye at (0, 0.25, 0.65) in
        // these offsets. A box 2 high and 1.6 deep gives (0, 0.5, 0.95).
        const glm::vec3 size = box ? box->size : glm::vec3(1.0f);
        machine_.cab = cab->handle();
        machine_.eye = glm::vec3(0.0f, size.y * 0.25f, size.z * 0.5f + 0.15f);
    }
}

// Reports only whether the machine is working at this instant; steer adds the hold time that
// bridges short pauses.
bool CameraDirector::signOfWork() const {
    using Kind = Machine::Kind;
    rc::Component* c = machine_.controller.get();
    if (!c || !c->object().activeInHierarchy()) return false;
    const auto jointMoved = [&] {
        const rc::Object* j = machine_.joint.object.get();
        if (!j) return false;
        // A quaternion and its negative describe the same rotation, so the sign of the dot product
        // is dropped.
        const float dot = std::abs(glm::dot(j->transform().localRotation(), machine_.joint.rest));
        // The angle between two rotations is twice the arc cosine of their dot product: 0.9962
        // gives about 10 degrees. The cap at 1 keeps a rounding excess from turning acos into NaN.
        const float degrees = 2.0f * std::acos(std::min(dot, 1.0f)) * 180.0f / 3.14159265f;
        return degrees > restToleranceDegrees;
    };
    // Each cast relies on kind having been set together with the controller in resolve.
    switch (machine_.kind) {
    case Kind::Drill:
        return static_cast<drillingMachine*>(c)->drillingdrag;
    case Kind::ChainRoller:
        return static_cast<chainRoller*>(c)->ChainRollerSpeed;
    case Kind::Loader: {
        const auto* l = static_cast<frontLoader*>(c);
        return l->bladeDown || l->unload;
    }
    case Kind::FrontLoader:
    case Kind::Dumper:
        return jointMoved();
    case Kind::Excavator: {
        const auto* e = static_cast<craneControls*>(c);
        return e->StateBody != 0 || e->StateLBow != 0 || e->StateArm != 0 || e->StateHand != 0;
    }
    case Kind::WaterTank: {
        const rc::Object* spray = static_cast<waterTank*>(c)->water.get();
        return spray && spray->activeSelf();
    }
    case Kind::None:
        break;
    }
    return false;
}

void CameraDirector::update() {
    rc::FollowCamera* follow = rig();
    if (!follow) {
        // A level's own camera draws: the label names it rather than the rig's view.
        rc::Text* label = viewLabel.get();
        // The text is compared first, so the label is written only when it changes, not every
        // frame.
        if (label && !ownViewName.empty() && rc::Camera::active(runtime()) && label->text != ownViewName)
            label->setText(ownViewName);
        return;
    }
    // Applies the stored view once per rig. Doing it every frame would override any view the rig
    // takes on by itself.
    if (steered_.get() != follow) {
        follow->setView(rc::CameraView(storedView_));
        steered_ = follow->handleAs<rc::FollowCamera>();
    }
    rc::VehicleController* vehicle = rc::VehicleController::activePlayer(scene());
    if (!vehicle) return;
    // Resolving walks the object tree and the scene, so it runs only when the player's vehicle
    // differs from the cached one. A destroyed vehicle's handle no longer matches either.
    if (machine_.vehicle.get() != vehicle) resolve(*vehicle);
    steer(*follow);
}

void CameraDirector::steer(rc::FollowCamera& follow) {
    const float dt = runtime().time().deltaTime;
    // Any sign of work resets the timer. With holdSeconds at 2, a pause of 1.5 s still counts as
    // working and one of 2.5 s does not.
    sinceSign_ = signOfWork() ? 0.0f : sinceSign_ + dt;
    working_ = sinceSign_ <= holdSeconds;
    follow.setWork(working_, machine_.focus);
    follow.setWorkFocus(machine_.focus);
    if (machine_.cab.get()) follow.setCab(machine_.cab, machine_.eye);
    // Clearing matters after a change of machine; otherwise the rig would keep the previous
    // machine's box.
    if (machine_.bounds.empty) {
        follow.clearMachineBounds();
    } else {
        follow.setMachineBounds(machine_.bounds.min, machine_.bounds.max);
    }
    follow.setWorkFollowsReach(machine_.kind == Machine::Kind::Excavator);
    if (const rc::Camera* lens = follow.object().getComponent<rc::Camera>()) {
        const glm::ivec2 screen = rc::UiScaleSettings::of(runtime()).screen;
        // The cast avoids integer division: 1920 by 1080 gives about 1.78. A screen height of 0
        // passes an aspect of 0 instead of dividing by it.
        follow.setLens(lens->fieldOfView, screen.y > 0 ? float(screen.x) / float(screen.y) : 0.0f);
    }

    const rc::InputAxes& in = runtime().input();
    // Drag is a distance in pixels and needs no time factor, while the stick below is a rate: 120
    // degrees per second over a 1/60 s frame turns 2 degrees. Vertical drag is negated, vertical
    // stick is not.
    float yaw = in.get(rc::InputRouter::kLookDragX) * dragDegreesPerPixel;
    float pitch = -in.get(rc::InputRouter::kLookDragY) * dragDegreesPerPixel;
    // With an excavator the look stick is ignored, so only dragging turns the camera.
    if (machine_.kind != Machine::Kind::Excavator) {
        yaw += in.get(rc::InputRouter::kLookStickX) * stickDegreesPerSecond * dt;
        pitch += in.get(rc::InputRouter::kLookStickY) * stickDegreesPerSecond * dt;
    }
    follow.look(yaw, pitch);
    showLabel(follow);
}

void CameraDirector::showLabel(rc::FollowCamera& follow) {
    rc::Text* label = viewLabel.get();
    // Uses the view the rig actually shows, which is read separately from the chosen one. A view
    // without an entry in viewNames leaves the label as it is.
    const size_t shown = size_t(follow.shownView());
    if (label && shown < viewNames.size() && label->text != viewNames[shown])
        label->setText(viewNames[shown]);
}

void CameraDirector::NextView() {
    rc::FollowCamera* follow = rig();
    if (!follow) return;
    follow->cycleView();
    // Read back from the rig after cycling, so the cached and stored numbers match what it settled
    // on. A rig that appears later is then given this view by update.
    storedView_ = int(follow->view());
    runtime().store().setInt(PrefKeys::kCameraView, storedView_);
    showLabel(*follow);
}

void CameraDirector::describe(rc::TypeBuilder<CameraDirector>& t) {
    t.field("holdSeconds", &CameraDirector::holdSeconds);
    t.field("dragDegreesPerPixel", &CameraDirector::dragDegreesPerPixel);
    t.field("stickDegreesPerSecond", &CameraDirector::stickDegreesPerSecond);
    t.field("restToleranceDegrees", &CameraDirector::restToleranceDegrees);
    t.field("viewLabel", &CameraDirector::viewLabel);
    t.field("viewNames", &CameraDirector::viewNames);
    t.field("ownViewName", &CameraDirector::ownViewName);
    t.op("NextView", &CameraDirector::NextView);
}
