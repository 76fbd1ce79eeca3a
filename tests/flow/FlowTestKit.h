// Small helpers shared by the flow tests: the play counter, and builders for
// objects with a component.
#pragma once

#include "support/PlayCounter.h"

#include "platform/audio/Audio.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"

#include <map>
#include <memory>
#include <string>

namespace flowtest {

using PlayCounter = rc::test::PlayCounter;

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
