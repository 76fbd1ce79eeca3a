// PlayCounter: a sound backend for tests that counts `play` calls per clip name on
// the runtime's audio system (it replaces the runtime's backend when made).
#pragma once

#include "platform/audio/Audio.h"
#include "platform/core/Runtime.h"

#include <map>
#include <memory>
#include <string>

namespace rc::test {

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

} // namespace rc::test
