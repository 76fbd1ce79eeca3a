/// Handle: a weak reference to a scene object or a component.
///
/// A handle reads empty once its target has been destroyed (at the end of the
/// frame in which destruction was asked for). It never keeps the target alive.
/// `get()` gives a raw pointer that is valid until the end of the current frame
/// at the earliest; do not keep that pointer across frames — keep the handle.
#pragma once

#include <memory>

namespace rc {

template <class T> class Handle {
  public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(const std::shared_ptr<T>& target) : ref_(target) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Handle(const Handle<U>& other) : ref_(other.weak()) {}

    /// The target, or nullptr when there is none or it was destroyed.
    T* get() const {
        auto p = ref_.lock();
        return p.get();
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return !ref_.expired(); }
    bool empty() const { return ref_.expired(); }
    void reset() { ref_.reset(); }

    std::shared_ptr<T> lock() const { return ref_.lock(); }
    const std::weak_ptr<T>& weak() const { return ref_; }

    friend bool operator==(const Handle& a, const Handle& b) { return a.get() == b.get(); }
    friend bool operator==(const Handle& a, const T* b) { return a.get() == b; }

  private:
    std::weak_ptr<T> ref_;
};

} // namespace rc
