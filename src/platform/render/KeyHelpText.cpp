/*
 * Writes the key binding table into a Text. Creation and enabling both lead to fill(), which finds
 * the target and gives it the string that columnText() builds for the chosen column.
 */
#include "platform/render/KeyHelpText.h"

#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/TypeBuilder.h"
#include "platform/render/KeyBindings.h"
#include "platform/ui/Widgets.h"

namespace rc {

std::string KeyHelpText::columnText(KeyHelpColumn column) {
    std::string out;
    if (column == KeyHelpColumn::Line) {
        out = KeyBindings::helpText();
        // Only the final line break goes; the empty test comes first because back() on an empty
        // string is undefined.
        if (!out.empty() && out.back() == '\n') out.pop_back();
        return out;
    }
    // A flag rather than out.empty() decides on the line break, so a first row with empty text
    // would still keep its line and the columns would stay aligned.
    bool first = true;
    for (const KeyBinding& b : KeyBindings::table()) {
        if (!first) out += "\n";
        first = false;
        switch (column) {
        case KeyHelpColumn::Action:
            out += b.description;
            break;
        case KeyHelpColumn::Keys:
            out += b.keys.empty() ? std::string("-") : KeyBindings::keysText(b);
            break;
        case KeyHelpColumn::Gamepad:
            out += b.gamepad.empty() ? std::string("-") : KeyBindings::gamepadText(b);
            break;
        case KeyHelpColumn::Line:
            break;
        }
    }
    return out;
}

void KeyHelpText::fill() {
    Text* target = text.get();
    // The fallback is looked up on each call and not stored in `text`, so a Text added later is
    // found by the next fill().
    if (!target) target = object().getComponent<Text>();
    if (!target) {
        // fill() runs again on every enable; reported_ limits the error to one per component.
        if (!reported_) logError("KeyHelpText on \"" + object().path() + "\": no Text to fill");
        reported_ = true;
        return;
    }
    target->setText(columnText(column));
}

void KeyHelpText::onCreate() {
    fill();
}

void KeyHelpText::onEnable() {
    fill();
}

void KeyHelpText::describe(TypeBuilder<KeyHelpText>& t) {
    t.field("text", &KeyHelpText::text);
    t.enumField("column", &KeyHelpText::column,
                {{"Line", KeyHelpColumn::Line},
                 {"Action", KeyHelpColumn::Action},
                 {"Keys", KeyHelpColumn::Keys},
                 {"Gamepad", KeyHelpColumn::Gamepad}});
}

} // namespace rc
