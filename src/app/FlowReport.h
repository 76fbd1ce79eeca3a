/// FlowReport: prints the level flow of a run as it happens, one line each —
/// scene loads, the level opened, level complete, game over, pause — so a
/// person watching a headless run can follow the game. With the completion
/// panel comes the level's result: its game time from the level's start and
/// the levels now unlocked.
#pragma once

#include <cstdio>

namespace rc {
class Runtime;
}

namespace rc::app {

class FlowReport {
  public:
    FlowReport(Runtime& runtime, std::FILE* out);
    ~FlowReport();
    FlowReport(const FlowReport&) = delete;
    FlowReport& operator=(const FlowReport&) = delete;

  private:
    Runtime& runtime_;
    std::FILE* out_;
    int listener_ = 0;
    double levelStartedAt_ = -1.0; ///< game time the gameplay scene last loaded
};

} // namespace rc::app
