// Small helpers shared by the flow tests: a sound backend that counts plays per
// clip, and builders for objects with a component.
#pragma once

#include "platform/audio/Audio.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"

#include <map>
#include <memory>
#include <string>

namespace flowtest {

/// Counts `play` calls per clip name on the runtime's audio system.
class PlayCounter {
  public:
    explicit PlayCounter(rc::Runtime& runtime) : plays_(std::make_shared<std::map<std::string, int>>()) {
        rc::AudioSystem::of(runtime).setBackend(std::make_unique<Backend>(plays_));
    }
    int plays(const std::string& clip) const {
        auto it = plays_->find(clip);
        return it == plays_->end() ? 0 : it->second;
    }

  private:
    class Backend final : public rc::AudioBackend {
      public:
        explicit Backend(std::shared_ptr<std::map<std::string, int>> plays) : plays_(std::move(plays)) {}
        void play(const rc::AudioSource& s) override { ++(*plays_)[s.clip]; }
        void stop(const rc::AudioSource&) override {}
        void update(const rc::AudioSource&, float, bool) override {}
        void forget(const rc::AudioSource&) override {}

      private:
        std::shared_ptr<std::map<std::string, int>> plays_;
    };
    std::shared_ptr<std::map<std::string, int>> plays_;
};

inline rc::Object& makeObject(rc::Scene& scene, const std::string& name, rc::Object* parent,
                              bool active = true) {
    rc::Object& o = scene.createObject(name, parent);
    o.setActive(active);
    return o;
}

/// A sound source with clip `clip` on a new object under `parent`.
inline rc::AudioSource& makeSound(rc::Scene& scene, const std::string& clip, rc::Object* parent) {
    auto* s = makeObject(scene, clip, parent).addComponent<rc::AudioSource>();
    s->clip = clip;
    return *s;
}

template <class T> rc::Handle<T> handleOf(T& component) {
    return component.template handleAs<T>();
}

} // namespace flowtest
