/// KeyHelpText: fills a Text with the keyboard and gamepad mappings of the
/// KeyBindings table, so the help panel always lists what the input router does.
///
/// One line per row of the table, in table order. `column` picks what a line
/// shows:
///   Line     the whole row, as `KeyBindings::helpText()` words it (default)
///   Action   the row's description ("Drive forward")
///   Keys     its keys ("W / Up")
///   Gamepad  its gamepad controls ("Right trigger / Left stick up"; "-" when none)
/// Three Texts side by side showing Action, Keys and Gamepad make a table whose
/// rows line up, as long as each is wide enough that no line wraps.
///
/// The Text filled is `text`, or the first Text on the same object when `text`
/// is not set (an error is logged when there is none). It is filled when the
/// component is created and again whenever it is enabled.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Handle.h"

#include <string>

namespace rc {

class Text;
template <class T> class TypeBuilder;

enum class KeyHelpColumn { Line, Action, Keys, Gamepad };

class KeyHelpText : public Component {
  public:
    Handle<Text> text;
    KeyHelpColumn column = KeyHelpColumn::Line;

    /// The text for one column: one line per table row, joined by "\n" (no
    /// trailing line break, which would lay out as an empty last line).
    static std::string columnText(KeyHelpColumn column);
    /// Writes `columnText(column)` into the Text (see above).
    void fill();

    void onCreate() override;
    void onEnable() override;
    static void describe(TypeBuilder<KeyHelpText>& t);

  private:
    bool reported_ = false; ///< the missing Text was logged already
};

} // namespace rc
