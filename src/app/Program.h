/// Program: the roadcrew game around one Runtime — content, types, trace,
/// script, and the frame loops (headless; the window comes with the renderer).
#pragma once

#include "app/Autopilot.h"
#include "app/FlowReport.h"
#include "app/Options.h"
#include "app/Script.h"
#include "app/Services.h"
#include "app/Trace.h"
#include "platform/core/Runtime.h"

#include <memory>

namespace rc::app {

class Program {
  public:
    explicit Program(Options options);
    ~Program();

    /// Loads the build list and the first scene; false (logged) on failure.
    bool start();
    /// Runs the headless loop to its end; returns the process exit code.
    int runHeadless();

    Runtime& runtime() { return *runtime_; }
    const Options& options() const { return options_; }
    /// True when the run should stop (quit, --seconds reached, script done).
    bool shouldStop() const;
    /// One frame: script input, then the runtime's tick.
    void frame(double realSeconds);

    static std::string defaultContentDir();

  private:
    Options options_;
    std::unique_ptr<Runtime> runtime_;
    std::unique_ptr<Services> services_;
    std::unique_ptr<Trace> trace_;
    std::unique_ptr<FlowReport> report_;
    Script script_;
    std::unique_ptr<Autopilot> autopilot_;
    bool hasScript_ = false;
    double scriptDoneAt_ = -1.0;
};

} // namespace rc::app
