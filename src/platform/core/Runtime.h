/// Runtime: the frame loop and the owner of every runtime service.
///
/// One Runtime per run (tests make one per test). While it lives it is
/// `Runtime::current()`, and its log is `Log::current()`.
///
/// `tick(realSeconds)` is the only thing that advances time. Each frame:
///  1. a scene change requested during the previous frame takes effect;
///  2. start phase: every pending first run, repeated until none is pending;
///  3. physics: as many fixed steps as game time owes (at most
///     `Time::maxStepsPerFrame`); each step runs `fixedUpdate` of components,
///     then every system's `physicsStep` (simulation, then contacts);
///  4. systems sample input; `update` of components;
///  5. timed routines resume, then tweens advance;
///  6. `lateUpdate` of components, systems render, deferred destroys, systems end the frame.
///
/// Components run in the order they were created. Systems (physics, renderer,
/// audio, ads) are added by the program and are not owned by the Runtime; a
/// system must outlive its registration (remove it before destroying it).
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Device.h"
#include "platform/core/InputAxes.h"
#include "platform/core/Log.h"
#include "platform/core/PreferenceStore.h"
#include "platform/core/Routine.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/core/Tween.h"
#include "platform/core/TypeRegistry.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

#include <glm/glm.hpp>

namespace rc {

/// A platform piece that takes part in the frame (physics, renderer, audio, ads...).
class RuntimeSystem {
  public:
    virtual ~RuntimeSystem() = default;
    virtual void beginFrame() {}
    virtual void physicsStep(float /*stepSeconds*/) {}
    virtual void sampleInput() {}
    virtual void render() {}
    virtual void endFrame() {}
    /// The current scene content is about to be destroyed by a scene load.
    virtual void sceneUnloading() {}
    /// New scene content is live (after its objects were created and enabled).
    virtual void sceneLoaded() {}
};

/// Events of the runtime for traces: category ("activation", "store", "timeScale",
/// "sound", "button", "scene", "app", "flow", "ui", "physics", "ads"), subject
/// (object path, key...), detail, and a value as JSON text (a number, a quoted
/// string, an array; empty when the event has none).
struct RuntimeEvent {
    std::string_view category;
    std::string_view subject;
    std::string_view detail;
    std::string_view value;
};

/// A position or vector as an event value: "[x,y,z]" rounded to thousandths, zero without a sign.
std::string eventVector(const glm::vec3& v);
/// A stored value as an event value: an integer, a float in the fewest digits that read back the same float
/// (a non-finite one as the string "nan", "inf" or "-inf"), or a quoted string.
std::string eventValue(const PreferenceStore::Value& v);

struct RuntimeSettings {
    /// Folder of the preference store; empty keeps the store in memory only.
    std::filesystem::path dataDir;
    /// Root of the content files (scene paths in the build list are relative to it).
    std::filesystem::path contentDir;
};

class Runtime {
  public:
    explicit Runtime(RuntimeSettings settings = {});
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    static Runtime* current();

    /// Runs one frame that took `realSeconds` of real time.
    void tick(double realSeconds);

    const Time& time() const { return time_; }
    void setTimeScale(float scale);
    void setFixedDeltaTime(float seconds) { time_.fixedDeltaTime = seconds; }

    Log& log() { return log_; }
    Scene& scene() { return *scene_; }
    SceneManager& scenes() { return *scenes_; }
    RoutineScheduler& routines() { return routines_; }
    Tweens& tweens() { return tweens_; }
    PreferenceStore& store() { return *store_; }
    InputAxes& input() { return input_; }
    Device& device() { return device_; }
    TypeRegistry& types() { return types_; }
    const RuntimeSettings& settings() const { return settings_; }

    /// A per-runtime service of type T (audio system, physics world, ad network...),
    /// made on first use as `T(Runtime&)` and destroyed with the runtime, after the
    /// scene (so components can still reach it from `onDestroy`), newest first.
    template <class T> T& service() {
        if (T* s = findService<T>()) return *s;
        auto owned = std::make_shared<T>(*this);
        T& ref = *owned;
        services_.emplace_back(std::type_index(typeid(T)), std::move(owned));
        return ref;
    }
    template <class T> T* findService() const {
        for (auto& [type, ptr] : services_)
            if (type == std::type_index(typeid(T))) return static_cast<T*>(ptr.get());
        return nullptr;
    }

    void addSystem(RuntimeSystem* system);
    void removeSystem(RuntimeSystem* system);
    const std::vector<RuntimeSystem*>& systems() const { return systems_; }

    /// The app went to the background (true) or came back (false): persists the
    /// store on the way out and tells the listeners (ads, audio).
    void setAppInBackground(bool background);
    bool appInBackground() const { return inBackground_; }
    int addAppStateListener(std::function<void(bool background)> fn);
    void removeAppStateListener(int id);

    /// Ends the run: persists the store and destroys the scene (with callbacks).
    void shutdown();

    // --- events for traces
    using EventListener = std::function<void(const RuntimeEvent&)>;
    /// Listeners are called in the order they were added; returns an id for removal.
    int addEventListener(EventListener listener);
    void removeEventListener(int id);
    bool tracing() const { return !eventListeners_.empty(); }
    void emit(std::string_view category, std::string_view subject, std::string_view detail = {},
              std::string_view value = {});

    // --- used by objects, components and the scene manager
    void componentBecameActive(Component& c);
    void componentBecameInactive(Component& c);
    void enableComponent(Component& c);
    void disableComponent(Component& c);
    void destroyComponentNow(Component& c);
    void notifySceneUnloading();
    void notifySceneLoaded();
    void runStartPhase();
    size_t liveComponentCount() const { return liveCount_; }

  private:
    void runFixedSteps();
    enum Phase { kFixedPhase = 0, kUpdatePhase = 1, kLatePhase = 2, kPhaseCount = 3 };
    template <class F> void forEachRunnable(F&& f, Phase phase);
    void compactLive();

    RuntimeSettings settings_;
    Log log_;
    Runtime* previous_ = nullptr;
    Time time_;
    double accumulator_ = 0.0;
    RoutineScheduler routines_;
    Tweens tweens_;
    std::unique_ptr<PreferenceStore> store_;
    InputAxes input_;
    Device device_;
    TypeRegistry types_;
    std::unique_ptr<Scene> scene_;
    std::unique_ptr<SceneManager> scenes_;
    std::vector<RuntimeSystem*> systems_;
    std::vector<std::pair<std::type_index, std::shared_ptr<void>>> services_;
    std::vector<Component*> live_;
    /// Per phase, the live components that may have that callback, in creation order: one
    /// found to have none (its base implementation ran) leaves the list, so a frame walks
    /// only the components with work in each phase.
    std::vector<Component*> phases_[kPhaseCount];
    size_t liveCount_ = 0;
    bool liveHoles_ = false;
    int iterating_ = 0;
    /// Components waiting for their first run, in the order they were enabled (null where one was
    /// destroyed meanwhile).
    std::vector<Component*> startQueue_;
    std::vector<std::pair<int, EventListener>> eventListeners_;
    std::vector<std::pair<int, std::function<void(bool)>>> appStateListeners_;
    int nextListenerId_ = 1;
    bool inBackground_ = false;
    bool shutDown_ = false;
};

} // namespace rc
