/*
 * Checks that one call to registerMachineTypesB makes each listed component type findable by name
 * in a type registry, with the field and operation names that go with it. The single test body
 * runs once per table row and fills a registry of its own, so no row depends on another. Names are
 * matched as strings, so renaming a registered field or operation means changing its row too. Only
 * presence is checked, not a field's type or value.
 */
#include "machines/MachineTypesB.h"

#include "platform/core/TypeRegistry.h"

#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

namespace {

// An empty ops list makes its loop run zero times, so such a type is checked for its fields and
// for make() alone.
struct TypeCase {
    const char* type;
    std::vector<std::string> fields;
    std::vector<std::string> ops;
};

// GoogleTest prints a failing parameter through this operator, which it finds because it sits in
// the same namespace as TypeCase.
std::ostream& operator<<(std::ostream& os, const TypeCase& c) {
    return os << c.type;
}

class MachineTypesB : public ::testing::TestWithParam<TypeCase> {};

TEST_P(MachineTypesB, RegistersTheSceneFieldsAndButtonOperations) {
    rc::TypeRegistry registry;
    registerMachineTypesB(registry);
    const rc::TypeInfo* info = registry.find(GetParam().type);
    // Stops the test here, since the lines below dereference info.
    ASSERT_NE(info, nullptr);
    // EXPECT rather than ASSERT, so one run reports every missing name of the row.
    for (const std::string& f : GetParam().fields)
        EXPECT_NE(info->field(f), nullptr) << f;
    for (const std::string& o : GetParam().ops)
        EXPECT_NE(info->op(o), nullptr) << o;
    EXPECT_NE(info->make(), nullptr);
}

// The last argument names each case after its type, so type names must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Types, MachineTypesB,
    ::testing::Values(
        TypeCase{"dumperTruck",
                 {"followCamera", "Distance", "Height", "unloadCamera", "player", "dumperControls", "exhaust",
                  "dumperTrailer", "dumperDoor", "trailerAngle", "trailerDoorAngle", "fracturedObjectL4",
                  "fracturedObjectL6", "ObjectL6", "boxColliderOn"},
                 {"DumperUp", "DumperDown"}},
        TypeCase{"chainRoller",
                 {"followCamera", "Distance", "Height", "player", "leftChain", "rightChain", "moveSpeed",
                  "leftRoller", "rightRoller", "rollerArm", "blade", "sirenLights", "controlBtns",
                  "rollerArmAngle", "bladeAngle", "rollerArmDownAngle", "bladeDownAngle", "arrow"},
                 {"bladeDown", "bladeNormal"}},
        TypeCase{"drillingMachine",
                 {"followCamera", "Distance", "Height", "body", "playerControls", "Exhausts", "sirenLights",
                  "drillingBtn", "roadObjects", "road", "stayPossition", "stayArea", "arrows", "healthBar"},
                 {"drilling"}},
        TypeCase{"roadRoller", {"player", "sirenLights", "silencerParticles"}, {}},
        TypeCase{"waterTank",
                 {"player", "waterTankControls", "exhaust", "water"},
                 {"waterFlowStart", "waterFlowStop"}},
        TypeCase{"waterMoving", {"speed"}, {}},
        TypeCase{"truckTrailer", {"player", "followCamera", "Distance", "Height"}, {}},
        TypeCase{"MobileButtons",
                 {"X1",
                  "X2",
                  "X3",
                  "x1",
                  "x1Clicked",
                  "x2",
                  "x2Clicked",
                  "x3",
                  "x3Clicked",
                  "gasButton",
                  "gradualGasButton",
                  "brakeButton",
                  "leftButton",
                  "rightButton",
                  "handbrakeButton",
                  "NOSButton",
                  "NOSButtonSteeringWheel",
                  "steeringWheel",
                  "gearButton",
                  "joystick",
                  "orgBrakeButtonPos"},
                 {"X1Perssed", "X2Perssed", "X3Perssed", "DisableButtons", "EnableButtons"}}),
    [](const auto& p) { return std::string(p.param.type); });

} // namespace
