/*
 * Checks the key binding table and the functions that read it. Most tests walk the rows and derive
 * what should hold from them, so a new row is covered without editing the test; a few fixed names
 * and help lines pin what players and machines rely on. The last test needs no table: it fills a
 * gamepad state by hand and reads single controls back as amounts.
 */
#include "platform/render/KeyBindings.h"

#include <gtest/gtest.h>

#include <set>

using namespace rc;

TEST(KeyBindings, ActionsAndKeysAreUniqueAndEveryRowIsReachable) {
    std::set<std::string> actions;
    std::set<int> keys;
    for (const KeyBinding& b : KeyBindings::table()) {
        // insert reports false in second when the value was already there; both sets outlive the
        // loop, so a clash between two different rows is caught as well.
        EXPECT_TRUE(actions.insert(b.action).second) << b.action;
        EXPECT_FALSE(b.keys.empty()) << b.action;
        EXPECT_FALSE(b.description.empty()) << b.action;
        for (Key k : b.keys)
            EXPECT_TRUE(keys.insert(int(k)).second) << KeyBindings::keyName(k) << " is bound twice";
        if (!b.axis.empty()) {
            EXPECT_NE(b.value, 0.0f) << b.action;
        }
    }
    for (const char* a :
         {"Gas", "Brake", "Left", "Right", "Handbrake", "Boost", "Pause", "Work", "Fullscreen"})
        EXPECT_NE(KeyBindings::find(a), nullptr) << a;
    EXPECT_EQ(KeyBindings::find("Nothing"), nullptr);
}

TEST(KeyBindings, DriveTheAxesTheMachinesRead) {
    const auto axes = KeyBindings::axes();
    for (const char* a :
         {"Vertical", "Horizontal", "Handbrake", "Boost", "execBody", "execLBow", "execArm", "execHand"})
        EXPECT_NE(std::find(axes.begin(), axes.end(), a), axes.end()) << a;
    // With the eight names found above, a size of exactly eight leaves no room for an extra or
    // repeated axis.
    EXPECT_EQ(axes.size(), 8u);
    // Each excavator axis has one key each way.
    for (const char* a : {"execBody", "execLBow", "execArm", "execHand"}) {
        int up = 0, down = 0;
        for (auto& b : KeyBindings::table())
            if (b.axis == a) (b.value > 0 ? up : down)++;
        EXPECT_EQ(up, 1) << a;
        EXPECT_EQ(down, 1) << a;
    }
}

TEST(KeyBindings, HelpTextListsEveryRow) {
    const std::string help = KeyBindings::helpText();
    for (const KeyBinding& b : KeyBindings::table()) {
        EXPECT_NE(help.find(b.description + ": " + KeyBindings::keysText(b)), std::string::npos) << b.action;
    }
    EXPECT_NE(help.find("Drive forward: W / Up (gamepad: Right trigger / Left stick up)"), std::string::npos);
    // The line break straight after F11 shows that a row without a gamepad control gets no
    // bracketed suffix.
    EXPECT_NE(help.find("Fullscreen on / off: F11\n"), std::string::npos);
}

TEST(KeyBindings, GamepadAmountsPassADeadZone) {
    GamepadState pad;
    pad.axes[size_t(GamepadAxis::LeftY)] = 1.0f;
    // The stick is already fully pushed here, so the zero comes from the connected flag alone.
    EXPECT_FLOAT_EQ(KeyBindings::amount(GamepadControl::LeftStickUp, pad), 0.0f) << "not connected";
    pad.connected = true;
    EXPECT_FLOAT_EQ(KeyBindings::amount(GamepadControl::LeftStickUp, pad), 1.0f);
    EXPECT_FLOAT_EQ(KeyBindings::amount(GamepadControl::LeftStickDown, pad), 0.0f);
    pad.axes[size_t(GamepadAxis::LeftY)] = -0.15f;
    EXPECT_FLOAT_EQ(KeyBindings::amount(GamepadControl::LeftStickDown, pad), 0.0f);
    pad.axes[size_t(GamepadAxis::LeftY)] = -0.6f;
    // Past the dead zone the amount is rescaled rather than passed through: with a linear scale
    // from 0.2, a push of 0.6 gives (0.6 - 0.2) / (1 - 0.2) = 0.5.
    EXPECT_NEAR(KeyBindings::amount(GamepadControl::LeftStickDown, pad), 0.5f, 1e-6f);
    pad.buttons[size_t(GamepadButton::Start)] = true;
    EXPECT_FLOAT_EQ(KeyBindings::amount(GamepadControl::Start, pad), 1.0f);
}
