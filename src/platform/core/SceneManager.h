/// SceneManager: the build list and scene loading.
///
/// The build list maps positions to scenes: each entry has a name and either a
/// content file (relative to the content folder) or a builder function (tests,
/// placeholder scenes). Loading by name or position is a request: the current
/// content is replaced at the start of the next frame. Roots marked with
/// `Scene::keepAcrossLoads` stay.
///
/// Asynchronous loading (`loadSceneAsync`) reads and checks the new content at
/// once, then reports progress rising over a few frames to 0.9; while
/// `allowSceneActivation` is false it holds there. Once allowed, the switch
/// happens at the start of the next frame, progress reads 1 and `isDone` true.
///
/// The build list's files must lie inside the content folder (see ContentPath);
/// a list naming one outside, or none, is refused when read.
///
/// A scene that fails to load (missing or bad file) is reported in the log
/// with the file, object path and field, and to the failure handler; the
/// current content stays. When that happens to a later load, the last scene
/// that loaded comes back from its file at the next frame (once per failing
/// scene, so a scene whose only way on is the failing one is not reloaded in a
/// loop). `addContent` builds more objects from scene-file text into the live
/// scene (the program's error notice).
///
/// Files are read at every load but parsed again only when their bytes changed
/// since an earlier load (ParsedFiles, kept for the manager's life).
///
/// Traces: category "scene", the scene's name as subject, the build position as
/// value, and as detail "request" / "request-async" (asked for), "start" (its
/// content begins to build), "loaded" (the new content is live) or "failed".
#pragma once

#include "platform/core/ParsedFiles.h"
#include "platform/core/Result.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace rc {

class Object;
class Runtime;
class Scene;

struct SceneEntry {
    std::string name;
    std::string file;                                    ///< relative to the content folder
    std::function<Status(Scene&, Object& holder)> build; ///< builds content under `holder` instead of a file
};

/// The handle of an asynchronous load.
struct AsyncLoad {
    float progress = 0.0f; ///< 0 .. 0.9 while loading, 1 when done
    bool allowSceneActivation = true;
    bool isDone = false;
    bool failed = false;
};

class SceneManager {
  public:
    explicit SceneManager(Runtime& runtime);
    ~SceneManager();

    void setBuildList(std::vector<SceneEntry> entries) { entries_ = std::move(entries); }
    const std::vector<SceneEntry>& buildList() const { return entries_; }
    /// Reads a build list file {"scenes": [{"name": ..., "file": ...}, ...]}.
    Status loadBuildList(const std::filesystem::path& file);
    int indexOf(std::string_view name) const;

    void loadScene(std::string_view name);
    void loadScene(int buildIndex);
    std::shared_ptr<AsyncLoad> loadSceneAsync(std::string_view name);
    std::shared_ptr<AsyncLoad> loadSceneAsync(int buildIndex);

    /// Frames an asynchronous load takes to reach 0.9.
    void setAsyncFrames(int frames) { asyncFrames_ = frames < 1 ? 1 : frames; }
    bool loadPending() const { return pendingIndex_ >= 0; }
    /// True while new content is being built (not yet live).
    bool building() const { return building_; }

    /// Loads a scene at once (used at start-up and by tests). Returns the failure, if any.
    Status loadNow(int buildIndex);

    /// Frame step 1: applies a requested change; advances asynchronous loads.
    void applyPending();

    /// Called after a scene failed to load: (scene name, the one-line error).
    using FailureHandler = std::function<void(const std::string& scene, const std::string& error)>;
    void setFailureHandler(FailureHandler handler) { failureHandler_ = std::move(handler); }
    /// Position of the scene that last loaded (-1: none yet).
    int lastGoodIndex() const { return lastGood_; }
    /// Adds the roots of a scene-file text to the live scene; `name` stands for the file in errors.
    Status addContent(std::string_view text, const std::string& name);
    /// The scene and piece files kept parsed between loads.
    const ParsedFiles& parsedFiles() const { return parsed_; }

  private:
    Status build(int buildIndex);
    void traceScene(int buildIndex, std::string_view what);
    void onFailure(int index, const std::string& error);

    Runtime& runtime_;
    std::vector<SceneEntry> entries_;
    int pendingIndex_ = -1;
    std::shared_ptr<AsyncLoad> async_;
    int asyncIndex_ = -1;
    int asyncFramesDone_ = 0;
    int asyncFrames_ = 6;
    bool building_ = false;
    int lastGood_ = -1;
    std::set<int> returnedFrom_;
    FailureHandler failureHandler_;
    ParsedFiles parsed_; ///< scene and piece files as last parsed, for the next loads
};

} // namespace rc
