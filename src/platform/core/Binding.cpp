/*
 * Runs the calls attached to an event, handing each the event's value unless a binding carries its
 * own argument.
 */
#include "platform/core/Binding.h"

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace rc {

void Binding::invoke(float eventValue) const {
    const float value = hasArg ? arg : eventValue;
    // A resolved component call takes precedence; the op name is looked at only without one.
    if (call) {
        if (auto c = component.lock()) call(*c, value);
        return;
    }
    if (op == "SetActive") {
        if (auto o = object.lock()) o->setActive(value != 0.0f);
    }
}

int EventList::addListener(std::function<void(float)> fn) {
    listeners_.emplace_back(nextId_, std::move(fn));
    return nextId_++;
}

void EventList::removeListener(int id) {
    std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
}

void EventList::invoke(float eventValue) const {
    // Copies: a call may change this list (e.g. a scene load destroys the widget).
    const auto bindingsCopy = bindings;
    // A listener removed during this invocation therefore still runs once more, and one added
    // waits for the next.
    const auto listenersCopy = listeners_;
    for (const auto& b : bindingsCopy) b.invoke(eventValue);
    for (const auto& l : listenersCopy) l.second(eventValue);
}

} // namespace rc
