/// InputAxes: named input values (e.g. "execArm") fed by on-screen controls,
/// the keyboard, the gamepad or a script, and read by behaviours.
///
/// A missing axis reads 0. Values are whatever the feeder sets (usually -1..1).
/// Owned by the Runtime; main thread only.
#pragma once

#include <map>
#include <string>

namespace rc {

class InputAxes {
  public:
    float get(const std::string& name) const {
        auto it = values_.find(name);
        return it == values_.end() ? 0.0f : it->second;
    }
    void set(const std::string& name, float value) { values_[name] = value; }
    void clear() { values_.clear(); }
    const std::map<std::string, float>& all() const { return values_; }

  private:
    std::map<std::string, float> values_;
};

} // namespace rc
