/*
 * Takes the label's text away on creation and feeds it back from a routine, one UTF-8 sequence at
 * a time. Splitting at sequence boundaries keeps the label from holding half a character between
 * steps.
 */
#include "flow/typeWritter.h"

#include "flow/RequiredRef.h"
#include "platform/audio/Audio.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/TypeBuilder.h"
#include "platform/ui/Widgets.h"

namespace {
/// Length in bytes of the UTF-8 sequence that starts at `text[at]` (1 for a stray byte).
size_t codePointLength(const std::string& text, size_t at) {
    // Unsigned, because a plain char may be negative and would break the comparisons and shifts.
    const auto lead = static_cast<unsigned char>(text[at]);
    // The lead byte's high bits give the length: 0xC3 >> 5 is 6, so 2 bytes; 0xE2 >> 4 is 0xE, so
    // 3.
    size_t n = lead < 0x80           ? 1
               : (lead >> 5) == 0x6  ? 2
               : (lead >> 4) == 0xE  ? 3
               : (lead >> 3) == 0x1E ? 4
                                     : 1;
    // A sequence cut off by the end of the text is typed as single bytes, which also keeps the
    // next loop in bounds.
    if (at + n > text.size()) n = 1;
    for (size_t i = 1; i < n; ++i)
        if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80) return 1;
    return n;
}
} // namespace

void typeWritter::onCreate() {
    rc::Text* label = object().getComponent<rc::Text>();
    if (!label) {
        rc::logError("typeWritter on " + object().path() + ": the object has no Text to type into");
        return;
    }
    txt = label->handleAs<rc::Text>();
    // Copied before the label is emptied; afterwards story is the only source of the text.
    story = label->text;
    label->setText("");
    startRoutine(PlayText());
}

rc::Routine typeWritter::PlayText() {
    if (!story.empty()) requiredRef(sound, *this, "sound"); // reported once, typing goes on silently
    for (size_t at = 0; at < story.size();) {
        const size_t n = codePointLength(story, at);
        if (rc::AudioSource* click = sound.get()) click->play();
        // Looked up on every pass, since the label can disappear during the wait.
        rc::Text* label = txt.get();
        if (!label) co_return; // the label went away: nothing left to type into
        label->setText(label->text + story.substr(at, n));
        at += n;
        // Also waits after the last character, so the button appears one interval after the typing
        // ends.
        co_await rc::WaitSeconds{kSecondsPerCharacter};
    }
    if (rc::Object* ok = requiredRef(okButton, *this, "okButton")) ok->setActive(true);
}

void typeWritter::describe(rc::TypeBuilder<typeWritter>& t) {
    t.field("txt", &typeWritter::txt);
    t.field("story", &typeWritter::story);
    t.field("sound", &typeWritter::sound);
    t.field("okButton", &typeWritter::okButton);
}
