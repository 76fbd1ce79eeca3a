/// Component: the base of every behaviour on a scene object.
///
/// Lifecycle, in the order the runtime calls it:
/// - `onCreate()`  once, when the object is first active in the hierarchy (at
///   scene load, when added to an active object, or at the first activation of
///   an inactive object) — even when the component itself is disabled.
/// - `onEnable()`  right after creation when enabled, and whenever the component
///   or its object's hierarchy becomes enabled and active again.
/// - `onFirstRun()` once, in the start phase before its first frame update, only
///   while active and enabled (it waits for that otherwise).
/// - `fixedUpdate()` each physics step, `update()` each frame, `lateUpdate()`
///   after routines and tweens: only while active, enabled and first-run done.
/// - `onDisable()` when it or its hierarchy stops being active and enabled.
/// - `onDestroy()` when it or its object is destroyed, or its scene unloads.
/// Contact callbacks reach components of active objects even when the
/// component is disabled.
///
/// Timed routines (`startRoutine`) belong to the component: they end, and
/// their frames are freed, when it is destroyed or its object becomes inactive.
///
/// Inside any callback a component may create, activate, deactivate and destroy
/// objects (destruction is deferred to the end of the frame) and request scene loads.
#pragma once

#include "platform/core/Contact.h"
#include "platform/core/Handle.h"
#include "platform/core/Routine.h"

#include <cstdint>
#include <memory>
#include <string>

namespace rc {

class Object;
class Runtime;
class Scene;
class Transform;
struct TypeInfo;

class Component : public std::enable_shared_from_this<Component> {
  public:
    Component() = default;
    virtual ~Component();
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    Object& object() const { return *object_; }
    Transform& transform() const;
    Scene& scene() const;
    Runtime& runtime() const { return *runtime_; }
    /// The registered type name ("GameManager"), or the C++ type name when unregistered.
    std::string typeName() const;
    const TypeInfo* typeInfo() const { return typeInfo_; }
    void setTypeInfo(const TypeInfo* info) { typeInfo_ = info; }

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    /// Enabled and its object active in the hierarchy.
    bool isActiveAndEnabled() const;
    bool created() const { return created_; }
    bool started() const { return started_; }

    /// Starts a timed routine on this component: runs it at once up to its
    /// first wait. Refused (logged) when the object is inactive.
    RoutineId startRoutine(Routine routine);
    void stopRoutine(RoutineId id);
    void stopAllRoutines();

    template <class T> Handle<T> handleAs() {
        return Handle<T>(std::dynamic_pointer_cast<T>(shared_from_this()));
    }

    // --- lifecycle, overridden by behaviours
    virtual void onCreate() {}
    virtual void onEnable() {}
    virtual void onFirstRun() {}
    virtual void fixedUpdate() { skipFixed_ = true; }
    virtual void update() { skipUpdate_ = true; }
    virtual void lateUpdate() { skipLate_ = true; }
    virtual void onDisable() {}
    virtual void onDestroy() {}

    // --- contacts
    virtual void onTriggerEnter(const Contact&) {}
    virtual void onTriggerStay(const Contact&) {}
    virtual void onTriggerExit(const Contact&) {}
    virtual void onCollisionEnter(const Contact&) {}

  private:
    friend class Object;
    friend class Runtime;
    friend class Scene;
    friend class RoutineScheduler;

    Object* object_ = nullptr;
    Runtime* runtime_ = nullptr; // its object's scene's runtime, kept here: read in most updates
    const TypeInfo* typeInfo_ = nullptr;
    bool enabled_ = true;
    bool created_ = false;
    bool started_ = false;
    bool enabledCalled_ = false; // onEnable has run without a matching onDisable
    bool destroyed_ = false;
    bool destroyRequested_ = false;
    // Set by the base implementations: a behaviour without its own update is skipped.
    bool skipFixed_ = false;
    bool skipUpdate_ = false;
    bool skipLate_ = false;
    int liveRoutines_ = 0;
    // Small on purpose: components of a type lie side by side and the frame loop streams through them.
    static constexpr uint32_t kNoIndex = UINT32_MAX;
    uint32_t registryIndex_ = kNoIndex;
    /// Place in each of the runtime's per-phase lists (fixed, update, late), kNoIndex when out.
    uint32_t phaseIndex_[3] = {kNoIndex, kNoIndex, kNoIndex};
    /// Place in the runtime's list of components waiting for their first run, kNoIndex when out.
    uint32_t startIndex_ = kNoIndex;
};

} // namespace rc
