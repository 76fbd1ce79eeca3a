/// ComponentRegistry<T>: the live components of one type in a runtime, for
/// lookups that run every frame and must not walk the whole scene.
///
/// A component type that wants one adds itself in `onCreate` and removes
/// itself in `onDestroy` (`ComponentRegistry<T>::of(runtime()).add(this)`), so
/// the list holds exactly the created, not yet destroyed components, in
/// creation order (the scene's order for content loaded together). Whether one
/// counts now is still its own `isActiveAndEnabled()`. One per runtime and
/// type (a runtime service). Main thread only.
#pragma once

#include "platform/core/Runtime.h"

#include <algorithm>
#include <vector>

namespace rc {

template <class T> class ComponentRegistry {
  public:
    explicit ComponentRegistry(Runtime&) {}
    static ComponentRegistry& of(Runtime& runtime) { return runtime.service<ComponentRegistry<T>>(); }

    void add(T* c) {
        if (std::find(items_.begin(), items_.end(), c) == items_.end()) items_.push_back(c);
    }
    void remove(T* c) { std::erase(items_, c); }
    const std::vector<T*>& items() const { return items_; }

  private:
    std::vector<T*> items_;
};

} // namespace rc
