// A console reporter that also keeps each benchmark's real time per iteration, for the
// ratios a benchmark prints after its runs (the median when repetitions are asked for).
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            const std::string name = r.run_name.str();
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") {
                micros[name] = r.GetAdjustedRealTime();
                medians[name] = true;
            } else if (r.run_type == Run::RT_Iteration && !medians[name]) {
                micros[name] = r.GetAdjustedRealTime();
            }
        }
    }
    /// Time per iteration in the benchmark's own unit, by run name.
    std::map<std::string, double> micros;

  private:
    std::map<std::string, bool> medians;
};
