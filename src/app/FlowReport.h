/// FlowReport: prints the level flow of a run as it happens, one line each —
/// scene loads, the level opened, level complete, game over, pause — so a
/// person watching a headless run can follow the game.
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
};

} // namespace rc::app
