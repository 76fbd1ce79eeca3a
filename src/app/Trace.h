/// Trace: one JSON object a line for every log line and chosen runtime event of
/// a run, stamped with frame number, game time and real time.
///
///     {"frame":N,"game":S,"real":S,"kind":"log","level":"error","text":"..."}
///     {"frame":N,"game":S,"real":S,"kind":CATEGORY,"subject":"...","detail":"...","value":V}
///
/// "value" (a number, a string or an array) is there only for events that carry
/// one. Log lines and the "scene" events with detail "loaded" are always
/// written; every other event only when its category was chosen
/// (`--trace-events`, or `all` for every category). `kCategories` is the one
/// list of categories; docs/trace.md describes each with an example line.
///
/// Two runs of the same script give the same lines apart from the "real" stamp
/// (which is virtual in headless runs, so equal too).
///
/// The "ui" category is watched here rather than raised by the widgets: after
/// each frame the trace compares the text of every shown `Text` and the fill
/// amount of every shown filled `Image` whose object has a name with what it
/// last wrote for that element, and writes the ones that changed (fill amounts
/// in hundredths). Of repeated `LevelComplete()` calls after the first ("flow",
/// detail "again") only the first in a row is written.
#pragma once

#include "platform/core/Runtime.h"

#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace rc::app {

struct TraceCategory {
    const char* name;
    const char* what; ///< one line for --help
};

class Trace {
  public:
    /// Every category that `--trace-events` takes, in the order of the trace document.
    static constexpr TraceCategory kCategories[] = {
        {"activation", "an object switched on or off"},
        {"button", "a button clicked"},
        {"sound", "a sound played or stopped"},
        {"timeScale", "the game's time scale changed"},
        {"app", "the app went to the background or came back"},
        {"store", "a store key written (with its value), deleted, or the store persisted"},
        {"scene", "a scene load requested, started, finished or failed"},
        {"flow", "LevelComplete() and GameOver() called"},
        {"ui", "a named text or fill amount changed on screen"},
        {"physics", "a body added, removed, frozen or released; a position asked for"},
        {"ads", "the sandbox ad network: banners on and off screen, ads shown and closed"},
    };
    static bool isCategory(std::string_view name);

    Trace(Runtime& runtime, const std::string& path, std::set<std::string> categories);
    ~Trace();
    Trace(const Trace&) = delete;
    Trace& operator=(const Trace&) = delete;

    bool ok() const { return file_ != nullptr; }
    void write(std::string_view kind, std::string_view a, std::string_view b, std::string_view value = {});

  private:
    class UiWatch;

    Runtime& runtime_;
    std::FILE* file_ = nullptr;
    std::set<std::string> categories_;
    std::unique_ptr<UiWatch> ui_;
    std::string lastFlow_; ///< the last "flow" event written in this scene ("subject detail")
    int sink_ = 0;
    int listener_ = 0;
};

} // namespace rc::app
