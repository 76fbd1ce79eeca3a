/*
 * Copies the state of the active player machine and the touch controls into HUD widgets each
 * frame, and runs a recovery as a routine spread over many frames. The gear is not kept here:
 * `ToggleGear` flips the flag in MobileButtons and `update` reads it back for the label and
 * colour. `Recover` raises `recovering_` before it starts the routine, and the routine lowers it
 * as its last step.
 */
#include "machines/DrivingHud.h"

#include "machines/MobileButtons.h"
#include "platform/core/Object.h"
#include "platform/core/Runtime.h"
#include "platform/core/TypeBuilder.h"
#include "platform/ui/Widgets.h"
#include "platform/vehicle/VehicleController.h"
#include "platform/vehicle/VehicleRecovery.h"

#include <algorithm>
#include <cmath>

rc::Handle<DrivingHud> DrivingHud::instance;

void DrivingHud::onFirstRun() {
    instance = handleAs<DrivingHud>();
}

void DrivingHud::update() {
    const rc::VehicleController* vehicle = rc::VehicleController::activePlayer(scene());
    if (rc::Text* speed = speedText.get()) {
        const int kmh = vehicle ? int(std::lround(vehicle->speedKmh())) : 0;
        const std::string shown = std::to_string(kmh);
        if (speed->text != shown) speed->setText(shown);
    }
    const MobileButtons* feed = MobileButtons::Instance();
    // The threshold keeps a machine that barely creeps from flickering the label: at -0.4 km/h it
    // still reads as driving, at -0.6 as reverse.
    const bool reverse =
        (feed && feed->reverseGear) || (vehicle && vehicle->forwardSpeedKmh() < -kReverseShownKmh);
    if (rc::Text* gear = gearLabel.get()) {
        const std::string& shown = reverse ? reverseText : driveText;
        if (gear->text != shown) gear->setText(shown);
    }
    if (rc::Image* image = gearImage.get()) image->color = reverse ? reverseColor : driveColor;
}

void DrivingHud::ToggleGear() {
    if (MobileButtons* feed = MobileButtons::Instance()) feed->reverseGear = !feed->reverseGear;
}

void DrivingHud::Recover() {
    if (recovering_ || !rc::VehicleController::activePlayer(scene())) return;
    recovering_ = true;
    startRoutine(recover());
}

void DrivingHud::setFade(float alpha) {
    rc::Image* image = fade.get();
    if (!image) return;
    image->setAlpha(alpha);
    // At alpha 0 the whole fade object is switched off, not just left transparent.
    image->object().setActive(alpha > 0.0f);
}

rc::Routine DrivingHud::recover() {
    const float seconds = std::max(fadeSeconds, 0.0f);
    // With 0.35 s and frames of 0.1 s the alpha steps through 0, 0.29, 0.57 and 0.86; the
    // `setFade(1.0f)` after the loop closes the gap.
    for (float t = 0.0f; t < seconds; t += runtime().time().deltaTime) {
        setFade(seconds > 0.0f ? t / seconds : 1.0f);
        co_await rc::NextFrame{};
    }
    setFade(1.0f);
    // Looked up again because the fade took time: if no machine is active by now, nothing is
    // placed or counted, and the screen still clears.
    if (rc::VehicleController* vehicle = rc::VehicleController::activePlayer(scene())) {
        rc::placeUpright(*vehicle);
        ++recoveries;
    }
    co_await rc::WaitSeconds{0.1f};
    for (float t = 0.0f; t < seconds; t += runtime().time().deltaTime) {
        setFade(1.0f - t / seconds);
        co_await rc::NextFrame{};
    }
    setFade(0.0f);
    recovering_ = false;
}

void DrivingHud::describe(rc::TypeBuilder<DrivingHud>& t) {
    t.field("speedText", &DrivingHud::speedText);
    t.field("gearLabel", &DrivingHud::gearLabel);
    t.field("gearImage", &DrivingHud::gearImage);
    t.field("fade", &DrivingHud::fade);
    t.field("driveText", &DrivingHud::driveText);
    t.field("reverseText", &DrivingHud::reverseText);
    t.field("driveColor", &DrivingHud::driveColor);
    t.field("reverseColor", &DrivingHud::reverseColor);
    t.field("fadeSeconds", &DrivingHud::fadeSeconds);
    t.op("ToggleGear", &DrivingHud::ToggleGear);
    t.op("Recover", &DrivingHud::Recover);
}
