/// PreferenceStore: the persistent key-value store of saved progress and settings.
///
/// Values are integers (32-bit), floats and strings under string keys. A read of
/// a missing key (or of a key holding another type) gives the caller's default.
/// Writes change memory only; `save()` persists. The store never persists by
/// itself (not even when destroyed): the runtime calls `save()` at quit and when
/// the app goes to the background. Keys and string values must be UTF-8 text; a
/// write with anything else is refused with an error in the log.
///
/// Files in the folder: `prefs.json` (the current state), `prefs.json.bak` (the
/// last good copy) and, only while a persist runs, `prefs.json.tmp`.
/// Persisting is atomic: the new state is written to the temporary file and
/// flushed to disk, the current file (when it is known to be good) becomes the
/// last good copy, the temporary file is renamed into place and the folder is
/// flushed. A crash at any moment leaves either the old or the new state loadable:
/// when `prefs.json` is missing (a persist was cut between its two renames) the
/// last good copy is loaded.
///
/// The file carries a sequence number (one more per persist) and an FNV-1a 64
/// checksum of the canonical text of the values and that number, so a file that
/// was cut or altered is detected: a damaged `prefs.json` is reported with a
/// warning naming it and the last good copy is used; when that is damaged or
/// missing too, an error is logged and the store starts empty. Floats restore
/// bit for bit (infinities and NaNs included).
///
/// The observer, when set, is called synchronously after each change with
/// ("set", key), ("delete", key) or ("deleteAll", ""), and after each successful
/// `save()` with ("persist", ""). It may read the store but not replace itself.
///
/// Owned by the Runtime; one per run. Main thread only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace rc {

class PreferenceStore {
  public:
    using Value = std::variant<int32_t, float, std::string>;
    /// Called after every write, delete and persist (for traces): (what, key).
    using Observer = std::function<void(std::string_view what, std::string_view key)>;

    /// A store in memory only (nothing is read or written on disk).
    PreferenceStore();
    /// A store kept in `folder` (created when missing); loads what is there.
    explicit PreferenceStore(std::filesystem::path folder);
    ~PreferenceStore();
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    int32_t getInt(const std::string& key, int32_t defaultValue = 0) const;
    float getFloat(const std::string& key, float defaultValue = 0.0f) const;
    std::string getString(const std::string& key, const std::string& defaultValue = "") const;
    bool hasKey(const std::string& key) const;

    void setInt(const std::string& key, int32_t value);
    void setFloat(const std::string& key, float value);
    void setString(const std::string& key, const std::string& value);
    void deleteKey(const std::string& key);
    void deleteAll();

    /// Persists the current values atomically. Returns false (and logs an error)
    /// when the disk refused; the values in memory stay as they are. A memory-only
    /// store has nothing to write and returns true.
    bool save();
    /// True when there are writes that have not been persisted.
    bool dirty() const { return dirty_; }

    /// The file the store persists to (empty for a memory-only store).
    std::filesystem::path filePath() const;
    const std::map<std::string, Value>& values() const { return values_; }

    void setObserver(Observer observer) { observer_ = std::move(observer); }

    /// A damaged file found when the store loaded: its path and what was wrong.
    struct Damage {
        std::string file;
        std::string problem;
    };
    const std::vector<Damage>& damage() const { return damage_; }

    /// The user's data folder for the game (the browser build: /save, which the page keeps in the
    /// browser's storage): $XDG_DATA_HOME/roadcrew (when that is an
    /// absolute path), else $HOME/.local/share/roadcrew, else ./roadcrew-data.
    static std::filesystem::path defaultFolder();

  private:
    void load();
    void set(const std::string& key, Value value);
    void notify(std::string_view what, std::string_view key);

    std::filesystem::path folder_;
    std::map<std::string, Value> values_;
    Observer observer_;
    /// Sequence number of the state last loaded or persisted (0: none yet).
    uint64_t sequence_ = 0;
    bool dirty_ = false;
    bool persistent_ = false;
    /// True while `prefs.json` holds a state this store loaded or wrote, so it may
    /// become the last good copy. A damaged or missing file is never rotated into
    /// the backup: that would replace the last good copy with nothing usable.
    bool mainIsGood_ = false;
    /// Both copies were damaged at load: the next persist keeps `prefs.json` aside first.
    bool keepDamagedMain_ = false;
    std::vector<Damage> damage_;
};

} // namespace rc
