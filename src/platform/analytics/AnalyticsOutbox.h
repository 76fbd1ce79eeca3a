/// AnalyticsOutbox: where the analytics backends put every record they would send.
///
/// Each record is one JSON object, appended as one line to the outbox file (when a file
/// is set) and kept in memory for observers and tests. Every line carries, in this order:
/// "seq" (1, 2, ... per outbox), "service" ("gameanalytics" or "firebase"), "kind"
/// (e.g. "business", "ad", "event", "userProperty", "setting"), the runtime's time stamps
/// "realTime" and "gameTime" (seconds since the run started) and "frame", then the record's
/// own fields exactly as the game gave them, then "valid" (false where the real service
/// would reject the record) and, when invalid, "invalid" with the reasons.
///
/// The file is opened for appending on the first record (its folder is created); when it
/// cannot be written an error is logged once and records stay in memory only. Nothing
/// blocks or throws whatever the disk does. Text that is not valid UTF-8 is written with
/// replacement characters (the backends mark such records invalid).
///
/// Records a service would refuse are written and kept like the others (marked invalid);
/// the backends note them (`noteRefused`) instead of logging each one, and when the outbox
/// ends it logs one summary line (`refusedSummary`): at info level when every one was
/// refused only because its service was off (no keys on a developer's machine), else as a
/// warning.
///
/// Observers are called synchronously, in the order added, after a record was appended;
/// they may read the outbox but not add or remove observers. Memory keeps the last
/// `kKeptRecords` records.
///
/// Owned by the program (or test); must outlive the backends writing to it and be
/// destroyed before the runtime. Main thread only.
#pragma once

#include "platform/core/Runtime.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace rc::analytics {

struct AnalyticsRecord {
    uint64_t sequence = 0;
    std::string service;
    std::string kind;
    std::string name; ///< event / property / setting name ("" where there is none)
    bool valid = true;
    std::string invalidReason;
    std::string line; ///< the JSON text as written (without the line break)
};

class AnalyticsOutbox {
  public:
    using Observer = std::function<void(const AnalyticsRecord&)>;
    static constexpr size_t kKeptRecords = 10000;

    /// `file` empty: memory only.
    AnalyticsOutbox(Runtime& runtime, std::filesystem::path file);
    ~AnalyticsOutbox();
    AnalyticsOutbox(const AnalyticsOutbox&) = delete;
    AnalyticsOutbox& operator=(const AnalyticsOutbox&) = delete;

    /// Appends a record. `fields` is a JSON object of the record's own fields; `reasons`
    /// empty means valid.
    const AnalyticsRecord& append(const std::string& service, const std::string& kind,
                                  const std::string& name, const nlohmann::ordered_json& fields,
                                  const std::vector<std::string>& reasons);

    /// Logs `text` as a warning the first time `key` is seen (per outbox).
    void warnOnce(const std::string& key, const std::string& text);
    /// Counts a record its service would refuse for the summary; `serviceOff`: refused only
    /// because the service is not running.
    void noteRefused(const AnalyticsRecord& record, bool serviceOff);
    /// "analytics: N of M records would be refused ..." ("" when none was).
    std::string refusedSummary() const;

    const std::deque<AnalyticsRecord>& records() const { return records_; }
    int addObserver(Observer observer);
    void removeObserver(int id);

    const std::filesystem::path& file() const { return file_; }
    Runtime& runtime() { return runtime_; }

    /// The outbox file in a data folder: `<folder>/analytics-outbox.jsonl`.
    static std::filesystem::path defaultFile(const std::filesystem::path& folder);

  private:
    void writeLine(const std::string& line);

    Runtime& runtime_;
    std::filesystem::path file_;
    std::ofstream out_;
    bool fileFailed_ = false;
    uint64_t nextSequence_ = 1;
    std::deque<AnalyticsRecord> records_;
    std::vector<std::pair<int, Observer>> observers_;
    int nextObserverId_ = 1;
    std::set<std::string> warned_;
    std::map<std::string, int> refusedPerService_;
    std::string firstRefusal_; ///< the reasons of the first refused record
    int refused_ = 0;
    bool refusedOnlyWhileOff_ = true;
};

} // namespace rc::analytics
