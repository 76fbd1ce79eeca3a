/*
 * Turns each analytics record into one JSON line, appends it to the file, keeps it in a bounded
 * queue and then hands it to the observers. A failure of the file stops further writing but not
 * the steps in memory. Refusals are counted apart from `append`, through `noteRefused`, and summed
 * up in the log when the outbox is destroyed.
 */
#include "platform/analytics/AnalyticsOutbox.h"

#include "platform/core/Log.h"

#include <nlohmann/json.hpp>

namespace rc::analytics {

AnalyticsOutbox::AnalyticsOutbox(Runtime& runtime, std::filesystem::path file)
    : runtime_(runtime), file_(std::move(file)) {}

AnalyticsOutbox::~AnalyticsOutbox() {
    const std::string summary = refusedSummary();
    if (summary.empty()) return;
    if (refusedOnlyWhileOff_)
        logInfo(summary);
    else
        logWarning(summary);
}

void AnalyticsOutbox::noteRefused(const AnalyticsRecord& record, bool serviceOff) {
    if (record.valid) return;
    if (refused_++ == 0)
        firstRefusal_ =
            record.service + " " + record.kind + " \"" + record.name + "\": " + record.invalidReason;
    ++refusedPerService_[record.service];
    // Starts true and, once a refusal arrives while the service is on, stays false, which raises
    // the final summary to a warning.
    refusedOnlyWhileOff_ = refusedOnlyWhileOff_ && serviceOff;
}

std::string AnalyticsOutbox::refusedSummary() const {
    if (refused_ == 0) return {};
    std::string perService;
    for (const auto& [service, n] : refusedPerService_)
        perService += (perService.empty() ? "" : ", ") + service + " " + std::to_string(n);
    // `nextSequence_ - 1` is the number of records ever appended, including those no longer in
    // memory. After ten appends it is 10, so three refusals might read "3 of 10 ... (firebase 1,
    // gameanalytics 2; ...", with services in the map's sorted order.
    return "analytics: " + std::to_string(refused_) + " of " + std::to_string(nextSequence_ - 1) +
           " records would be refused by their service (" + perService + "; first: " + firstRefusal_ +
           "); they are marked in the outbox" + (file_.empty() ? std::string() : " " + file_.string());
}

std::filesystem::path AnalyticsOutbox::defaultFile(const std::filesystem::path& folder) {
    return folder / "analytics-outbox.jsonl";
}

const AnalyticsRecord& AnalyticsOutbox::append(const std::string& service, const std::string& kind,
                                               const std::string& name, const nlohmann::ordered_json& fields,
                                               const std::vector<std::string>& reasons) {
    AnalyticsRecord record;
    record.sequence = nextSequence_++;
    record.service = service;
    record.kind = kind;
    record.name = name;
    record.valid = reasons.empty();
    for (size_t i = 0; i < reasons.size(); ++i)
        record.invalidReason += (i ? "; " : "") + reasons[i];

    const Time& t = runtime_.time();
    nlohmann::ordered_json j;
    j["seq"] = record.sequence;
    j["service"] = service;
    j["kind"] = kind;
    j["realTime"] = t.unscaledTime;
    j["gameTime"] = t.time;
    j["frame"] = t.frameCount;
    // Anything but an object, such as null, adds no fields.
    if (fields.is_object())
        for (auto& [key, value] : fields.items())
            j[key] = value;
    // Set after the record's own fields, so a field named "valid" cannot override the verdict.
    j["valid"] = record.valid;
    if (!record.valid) j["invalid"] = record.invalidReason;
    // An indent of -1 keeps the text on one line, and line breaks inside strings are escaped, so
    // one record stays one line. The `replace` handler avoids the exception that invalid UTF-8
    // would otherwise raise.
    record.line = j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);

    // Has to come before the push, which moves the record and its line away.
    writeLine(record.line);
    records_.push_back(std::move(record));
    // The 10001st record pushes out the first. A deque keeps references to its other elements
    // valid here, so the returned reference holds until 10000 more records have been appended.
    if (records_.size() > kKeptRecords) records_.pop_front();
    const AnalyticsRecord& kept = records_.back();
    // The loop runs over a copy, so the list it walks cannot change during a callback.
    const auto observers = observers_;
    for (auto& [id, fn] : observers)
        if (fn) fn(kept);
    return kept;
}

void AnalyticsOutbox::writeLine(const std::string& line) {
    if (file_.empty() || fileFailed_) return;
    if (!out_.is_open()) {
        std::error_code ec;
        // The error code is ignored on purpose: without the folder the open below fails and is
        // reported there.
        if (file_.has_parent_path()) std::filesystem::create_directories(file_.parent_path(), ec);
        out_.open(file_, std::ios::binary | std::ios::app);
    }
    if (out_.is_open()) {
        out_ << line << '\n';
        // Flushed per line, so a later crash of the program does not lose records still in the
        // stream's buffer.
        out_.flush();
    }
    if (!out_.is_open() || !out_.good()) {
        // Never cleared again, so the error is logged once and later calls return at the top.
        fileFailed_ = true;
        out_.close();
        logError("AnalyticsOutbox: cannot write " + file_.string() + "; analytics records stay in memory");
    }
}

void AnalyticsOutbox::warnOnce(const std::string& key, const std::string& text) {
    if (warned_.insert(key).second) logWarning(text);
}

int AnalyticsOutbox::addObserver(Observer observer) {
    observers_.emplace_back(nextObserverId_, std::move(observer));
    // Ids count up from 1 and are not reused after a removal, so an old id cannot remove a newer
    // observer.
    return nextObserverId_++;
}

void AnalyticsOutbox::removeObserver(int id) {
    std::erase_if(observers_, [id](const auto& o) { return o.first == id; });
}

} // namespace rc::analytics
