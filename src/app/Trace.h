/// Trace: one JSON object a line for every log line, scene change and chosen
/// runtime event of a run, stamped with frame number, game time and real time.
///
/// Two runs of the same script give the same lines apart from the "real" stamp
/// (which is virtual in headless runs, so equal too). Categories for
/// `--trace-events`: activation, store, timeScale, sound, button, app, scene
/// ("scene" and log lines are always written).
#pragma once

#include "platform/core/Runtime.h"

#include <cstdio>
#include <set>
#include <string>

namespace rc::app {

class Trace {
  public:
    Trace(Runtime& runtime, const std::string& path, std::set<std::string> categories);
    ~Trace();
    Trace(const Trace&) = delete;
    Trace& operator=(const Trace&) = delete;

    bool ok() const { return file_ != nullptr; }
    void write(std::string_view kind, std::string_view a, std::string_view b, std::string_view c = {});

  private:
    Runtime& runtime_;
    std::FILE* file_ = nullptr;
    std::set<std::string> categories_;
    int sink_ = 0;
    int listener_ = 0;
};

} // namespace rc::app
