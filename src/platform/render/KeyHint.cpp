/*
 * Passes the held state of an action's key on to the controls on the same object, and keeps the
 * hint in the runtime's registry from creation to destruction.
 */
#include "platform/render/KeyHint.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Object.h"
#include "platform/core/TypeBuilder.h"
#include "platform/ui/PointerTarget.h"
#include "platform/ui/Widgets.h"

namespace rc {

void KeyHint::setHeld(bool held, bool clickOnRelease) {
    // Acting only on changes lets a caller repeat the same state without repeated clicks or
    // onKeyHeld() calls.
    if (held == held_) return;
    held_ = held;
    Object& o = object();
    if (auto* button = o.getComponent<Button>()) {
        button->setPressed(held && button->interactable);
        if (!held && clickOnRelease) button->click();
    }
    for (auto& c : o.components())
        if (auto* target = dynamic_cast<PointerTarget*>(c.get())) target->onKeyHeld(held);
}

void KeyHint::onCreate() {
    ComponentRegistry<KeyHint>::of(runtime()).add(this);
}

void KeyHint::onDestroy() {
    ComponentRegistry<KeyHint>::of(runtime()).remove(this);
}

void KeyHint::onDisable() {
    setHeld(false, false);
}

void KeyHint::describe(TypeBuilder<KeyHint>& t) {
    t.field("keyBinding", &KeyHint::keyBinding);
}

} // namespace rc
