/// Binding: a call from a widget or scene event to an operation of a
/// component, set up in the scene file, e.g.
///     {"ref": "gameManager", "op": "btn_Next"}
///     {"ref": "levelSelection", "op": "btnSelectLevel", "arg": 3}
///     {"ref": "panel", "op": "SetActive", "arg": false}       (an object's own op)
///
/// `EventList` holds a widget's bindings plus listeners added by code, and
/// invokes them in that order. A binding whose target was destroyed is skipped.
#pragma once

#include "platform/core/Handle.h"

#include <functional>
#include <string>
#include <vector>

namespace rc {

class Component;
class Object;

struct Binding {
    Handle<Object> object;          ///< target object (object ops such as SetActive)
    Handle<Component> component;    ///< target component (component ops)
    std::string op;
    bool hasArg = false;
    float arg = 0.0f;
    std::function<void(Component&, float)> call; ///< resolved operation of a component

    /// Calls the operation; `eventValue` is used by ops that take the event's value.
    void invoke(float eventValue = 0.0f) const;
};

class EventList {
  public:
    std::vector<Binding> bindings;

    int addListener(std::function<void(float)> fn);
    void removeListener(int id);
    void clearListeners() { listeners_.clear(); }
    void invoke(float eventValue = 0.0f) const;
    bool empty() const { return bindings.empty() && listeners_.empty(); }

  private:
    std::vector<std::pair<int, std::function<void(float)>>> listeners_;
    int nextId_ = 1;
};

} // namespace rc
