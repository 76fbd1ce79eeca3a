/*
 * Checks the help text built from the key binding table, first as plain strings and then through
 * the component that writes it into a Text. The string test rebuilds each expected line from the
 * table row and compares line by line, so order and count matter as much as wording. The component
 * tests depend on when an object becomes active, since that is when the text is filled.
 */
#include "platform/render/KeyHelpText.h"

#include "platform/core/Object.h"
#include "platform/render/KeyBindings.h"
#include "platform/ui/Widgets.h"
#include "support/RuntimeTestContext.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using namespace rc;
using namespace rc::test;

namespace {

// getline drops the line breaks and yields no extra entry for a trailing one, so "a" and "a\n"
// both give one line. That is why the caller checks the last character separately.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

struct ColumnCase {
    KeyHelpColumn column;
    const char* name;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    std::string (*expected)(const KeyBinding&);
};

const ColumnCase kColumns[] = {
    {KeyHelpColumn::Action, "Action", [](const KeyBinding& b) { return b.description; }},
    {KeyHelpColumn::Keys, "Keys", [](const KeyBinding& b) { return KeyBindings::keysText(b); }},
    {KeyHelpColumn::Gamepad, "Gamepad",
     [](const KeyBinding& b) { return b.gamepad.empty() ? std::string("-") : KeyBindings::gamepadText(b); }},
    {KeyHelpColumn::Line, "Line",
     [](const KeyBinding& b) {
         // A row with a gamepad control reads like "Drive forward: W / Up (gamepad: Right trigger
         // / Left stick up)"; without one the bracket is left out entirely, whereas the Gamepad
         // column shows "-".
         return b.description + ": " + KeyBindings::keysText(b) +
                (b.gamepad.empty() ? std::string() : " (gamepad: " + KeyBindings::gamepadText(b) + ")");
     }},
};

} // namespace

TEST(KeyHelpText, EachColumnHasOneLinePerActionInTableOrder) {
    const auto& table = KeyBindings::table();
    ASSERT_GE(table.size(), 10u);
    for (const ColumnCase& c : kColumns) {
        const std::string text = KeyHelpText::columnText(c.column);
        ASSERT_FALSE(text.empty()) << c.name;
        EXPECT_NE(text.back(), '\n') << c.name << ": a trailing break lays out as an empty last line";
        const auto lines = linesOf(text);
        // This must be an ASSERT: the loop below indexes lines by table row and would read past
        // the end if there were fewer lines.
        ASSERT_EQ(lines.size(), table.size()) << c.name;
        for (size_t i = 0; i < table.size(); ++i)
            EXPECT_EQ(lines[i], c.expected(table[i]))
                << c.name << " row " << i << " (" << table[i].action << ")";
    }
    // The rows the player needs most, as they read in the panel.
    EXPECT_NE(KeyHelpText::columnText(KeyHelpColumn::Keys).find("Escape / P"), std::string::npos);
    EXPECT_NE(KeyHelpText::columnText(KeyHelpColumn::Keys).find("F11"), std::string::npos);
}

TEST(KeyHelpText, FillsItsOwnTextWhenCreatedOrTheOneItNames) {
    RuntimeTestContext ctx;
    // The object starts inactive so that the column can be chosen after the component is added but
    // before it fills the text.
    Object& own = ctx.scene().createInactiveObject("Own");
    Text* ownText = own.addComponent<Text>();
    auto* ownHelp = own.addComponent<KeyHelpText>();
    ownHelp->column = KeyHelpColumn::Keys;
    EXPECT_TRUE(ownText->text.empty()); // nothing before it is created
    own.setActive(true);
    EXPECT_EQ(ownText->text, KeyHelpText::columnText(KeyHelpColumn::Keys));

    Object& target = ctx.scene().createObject("Target");
    Text* named = target.addComponent<Text>();
    Object& filler = ctx.scene().createInactiveObject("Filler");
    Text* beside = filler.addComponent<Text>();
    auto* help = filler.addComponent<KeyHelpText>();
    // Filler has a Text of its own beside the component, so this shows that a named Text wins and
    // the neighbour stays empty.
    help->text = named->handleAs<Text>();
    filler.setActive(true);
    EXPECT_EQ(named->text, KeyHelpText::columnText(KeyHelpColumn::Line));
    EXPECT_TRUE(beside->text.empty());

    // Enabled again, it writes the table over whatever the text was changed to.
    named->setText("stale");
    // Switching off and on again is what triggers the refill; setText alone leaves "stale" in
    // place.
    help->setEnabled(false);
    help->setEnabled(true);
    EXPECT_EQ(named->text, KeyHelpText::columnText(KeyHelpColumn::Line));
    EXPECT_EQ(ctx.log().countAtLeast(LogLevel::Warning), 0);
}

TEST(KeyHelpText, WithoutATextItLogsOnceAndGoesOn) {
    RuntimeTestContext ctx;
    // This object is active from the start and has no Text, so the component gets several chances
    // to complain: when added, when enabled again and during two frames. Only one message may
    // result.
    Object& o = ctx.scene().createObject("Lonely");
    auto* help = o.addComponent<KeyHelpText>();
    help->setEnabled(false);
    help->setEnabled(true);
    ctx.stepFrames(2);
    EXPECT_EQ(ctx.log().count("no Text to fill"), 1);
}
