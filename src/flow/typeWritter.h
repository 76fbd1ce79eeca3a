// typeWritter: types the text of the label on its own object into it again, one
// character (a UTF-8 code point) every 0.125 s of game time, with a click sound
// per character, then shows the OK button.
//
// - created: takes the Text on its own object as `txt`, copies its text into
//   `story`, empties the label and starts `PlayText`. Without a Text on the
//   object it logs an error and does nothing.
// - `PlayText`: per character: play `sound` from its start, append the character
//   to the label's current text, wait 0.125 s. Then show `okButton`. n characters
//   take n × 0.125 s; an empty text shows the button at once. The routine ends
//   with its object's deactivation (the typing is not resumed).
//
// Scene contract: a Text on the same object; fields "sound" (AudioSource),
// "okButton" (object, inactive as authored). "txt" and "story" may be listed but
// are replaced from the label when the component is created.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Handle.h"

#include <string>

namespace rc {
class AudioSource;
class Object;
class Text;
template <class T> class TypeBuilder;
} // namespace rc

class typeWritter : public rc::Component {
  public:
    static constexpr float kSecondsPerCharacter = 0.125f;

    rc::Handle<rc::Text> txt;
    std::string story;
    rc::Handle<rc::AudioSource> sound;
    rc::Handle<rc::Object> okButton;

    void onCreate() override;

    static void describe(rc::TypeBuilder<typeWritter>& t);

  private:
    rc::Routine PlayText();
};
