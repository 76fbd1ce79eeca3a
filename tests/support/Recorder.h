/// Recorder: a component that writes every lifecycle callback it gets into a
/// shared journal ("A.create", "A.enable", "A.first", "A.update", ...), so a test
/// can state an order in one line.
#pragma once

#include "platform/core/Component.h"

#include <string>
#include <vector>

namespace rc::test {

struct Journal {
    std::vector<std::string> entries;
    std::string joined() const;
    int count(const std::string& entry) const;
    void clear() { entries.clear(); }
};

class Recorder : public Component {
  public:
    Recorder(Journal& journal, std::string label, bool recordFrames = false)
        : journal_(journal), label_(std::move(label)), recordFrames_(recordFrames) {}

    void onCreate() override { note("create"); }
    void onEnable() override { note("enable"); }
    void onFirstRun() override { note("first"); }
    void update() override {
        if (recordFrames_) note("update");
    }
    void fixedUpdate() override {
        if (recordFrames_) note("fixed");
    }
    void lateUpdate() override {
        if (recordFrames_) note("late");
    }
    void onDisable() override { note("disable"); }
    void onDestroy() override { note("destroy"); }
    void onTriggerEnter(const Contact&) override { note("triggerEnter"); }
    void onTriggerStay(const Contact&) override { note("triggerStay"); }
    void onTriggerExit(const Contact&) override { note("triggerExit"); }
    void onCollisionEnter(const Contact&) override { note("collisionEnter"); }

  private:
    void note(const char* what) { journal_.entries.push_back(label_ + "." + what); }
    Journal& journal_;
    std::string label_;
    bool recordFrames_;
};

} // namespace rc::test
