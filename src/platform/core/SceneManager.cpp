/*
 * Holds the list of loadable scenes and swaps the running scene's content for that of another
 * entry. loadScene and loadSceneAsync only record a request, which a later applyPending carries
 * out, while loadNow builds within the call. These routes end in build, which fills an inactive
 * holder first and touches the live content only after the load succeeded. A failed build goes
 * through onFailure, which may queue the last good scene for the next applyPending. Scenes are
 * tracked by their position in entries_, so an index must be range-checked before it reaches build
 * or traceScene.
 */
#include "platform/core/SceneManager.h"

#include "platform/core/ContentPath.h"
#include "platform/core/JsonText.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneLoader.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

namespace rc {

SceneManager::SceneManager(Runtime& runtime) : runtime_(runtime) {}
SceneManager::~SceneManager() = default;

// Entries are gathered in a local list and moved into entries_ only at the end, so a failure at
// any entry leaves the earlier list in force.
Status SceneManager::loadBuildList(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return Status::failure(file.string() + ": cannot open file");
    std::ostringstream ss;
    ss << in.rdbuf();
    nlohmann::json doc;
    if (Status s = parseJsonText(ss.str(), doc); !s) return Status::failure(file.string() + ": " + s.error);
    if (!doc.is_object() || !doc.contains("scenes") || !doc["scenes"].is_array() || doc["scenes"].empty())
        return Status::failure(file.string() +
                               ": expected {\"scenes\": [{\"name\": ..., \"file\": ...}, ...]}");
    std::vector<SceneEntry> list;
    for (auto& e : doc["scenes"]) {
        // Every earlier entry was pushed, so list.size() is the position of the current one: a
        // fault in the third entry is reported as scenes[2].
        const std::string at = file.string() + ": scenes[" + std::to_string(list.size()) + "]";
        if (!e.is_object() || !e.contains("name") || !e["name"].is_string() || !e.contains("file") ||
            !e["file"].is_string())
            return Status::failure(at + ": needs \"name\" and \"file\" strings");
        const std::string sceneFile = e["file"].get<std::string>();
        std::filesystem::path where;
        // Only the check matters here: the resolved path is dropped and the entry keeps the path
        // as written in the list.
        if (Status s = resolveContentPath(runtime_.settings().contentDir, sceneFile, where); !s)
            return Status::failure(at + ".file: " + s.error);
        list.push_back({e["name"].get<std::string>(), sceneFile, {}});
    }
    entries_ = std::move(list);
    return {};
}

void SceneManager::traceScene(int index, std::string_view what) {
    if (runtime_.tracing()) runtime_.emit("scene", entries_[size_t(index)].name, what, std::to_string(index));
}

int SceneManager::indexOf(std::string_view name) const {
    // With duplicate names the first entry wins; later ones can be reached only by index.
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].name == name) return int(i);
    return -1;
}

void SceneManager::loadScene(std::string_view name) {
    const int index = indexOf(name);
    if (index < 0) {
        logError("scene \"" + std::string(name) + "\" is not in the build list");
        return;
    }
    loadScene(index);
}

void SceneManager::loadScene(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= int(entries_.size())) {
        logError("scene position " + std::to_string(buildIndex) + " is not in the build list");
        return;
    }
    // There is one slot, so of several requests made before the next applyPending, the last one is
    // built.
    pendingIndex_ = buildIndex;
    traceScene(buildIndex, "request");
}

std::shared_ptr<AsyncLoad> SceneManager::loadSceneAsync(std::string_view name) {
    const int index = indexOf(name);
    if (index < 0) {
        logError("scene \"" + std::string(name) + "\" is not in the build list");
        auto failed = std::make_shared<AsyncLoad>();
        failed->failed = true;
        return failed;
    }
    return loadSceneAsync(index);
}

std::shared_ptr<AsyncLoad> SceneManager::loadSceneAsync(int buildIndex) {
    auto op = std::make_shared<AsyncLoad>();
    if (buildIndex < 0 || buildIndex >= int(entries_.size())) {
        logError("scene position " + std::to_string(buildIndex) + " is not in the build list");
        op->failed = true;
        return op;
    }
    async_ = op;
    asyncIndex_ = buildIndex;
    traceScene(buildIndex, "request-async");
    asyncFramesDone_ = 0;
    return op;
}

void SceneManager::applyPending() {
    // A direct request goes before an asynchronous one. The slot is cleared before build because
    // onFailure, or a handler it calls, can fill it again; clearing it afterwards would lose that
    // request.
    if (pendingIndex_ >= 0) {
        const int index = pendingIndex_;
        pendingIndex_ = -1;
        build(index);
        return; // an asynchronous load in flight continues next frame
    }
    if (!async_) return;
    if (async_->progress < 0.9f) {
        ++asyncFramesDone_;
        // Progress counts calls, not work done, since the whole load happens later in build. With
        // asyncFrames_ at 2 it reads 0.45, then 0.9, and the third call may build.
        async_->progress = std::min(0.9f, 0.9f * float(asyncFramesDone_) / float(asyncFrames_));
        return;
    }
    // Progress rests at 0.9 until the holder of the handle allows activation.
    if (!async_->allowSceneActivation) return;
    // The handle leaves async_ before build runs, so an asynchronous request made by a callback
    // during the build is not wiped out.
    auto op = std::move(async_);
    async_.reset();
    Status s = build(asyncIndex_);
    op->progress = 1.0f;
    op->isDone = true;
    op->failed = !s.ok;
}

Status SceneManager::loadNow(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= int(entries_.size()))
        return Status::failure("scene position " + std::to_string(buildIndex) + " is not in the build list");
    return build(buildIndex);
}

void SceneManager::onFailure(int index, const std::string& error) {
    // Example: with lastGood_ at 0, the first failure of scene 2 queues scene 0, and a second
    // failure of scene 2 queues nothing. The insert is tested last, so a failure with no other
    // good scene to return to does not use up that one return.
    const std::string& name = entries_[size_t(index)].name;
    // A scene that fails while another is live: the last good scene comes back
    // from its file, once per failing scene (so a scene whose only way on is
    // the failing one does not load it again and again).
    if (lastGood_ >= 0 && lastGood_ != index && returnedFrom_.insert(index).second) {
        logInfo("returning to scene \"" + entries_[size_t(lastGood_)].name + "\"");
        pendingIndex_ = lastGood_;
    }
    // Runs after the return is queued, so a loadScene call from the handler replaces it.
    if (failureHandler_) failureHandler_(name, error);
}

// Adds content beside what is already live: nothing is unloaded and the scene's identity stays. On
// failure the partly built objects are destroyed along with the holder.
Status SceneManager::addContent(std::string_view text, const std::string& name) {
    Scene& scene = runtime_.scene();
    Object& holder = scene.createInactiveObject("__adding__");
    SceneLoader loader(runtime_.types(), runtime_.settings().contentDir, &parsed_);
    building_ = true;
    Status s = loader.loadText(text, name, scene, holder);
    building_ = false;
    if (s) {
        // The loop walks a copy, because setParent takes each root out of the holder's own list of
        // children.
        const auto roots = holder.children();
        for (auto& r : roots)
            r->setParent(nullptr, false);
    }
    scene.destroy(holder);
    scene.flushDestroys();
    return s;
}

Status SceneManager::build(int index) {
    const SceneEntry& entry = entries_[size_t(index)];
    Scene& scene = runtime_.scene();
    // Build the new content under an inactive holder first, so that a bad file
    // leaves the current scene as it is.
    traceScene(index, "start");
    Object& holder = scene.createInactiveObject("__loading__");
    Status s;
    // The flag covers construction only; it is down again before roots go live or a failure is
    // handled.
    building_ = true;
    if (entry.build) {
        s = entry.build(scene, holder);
    } else {
        SceneLoader loader(runtime_.types(), runtime_.settings().contentDir, &parsed_);
        s = loader.loadFile(entry.file, scene, holder);
    }
    building_ = false;
    if (!s) {
        logError("scene \"" + entry.name + "\" failed to load: " + s.error);
        traceScene(index, "failed");
        scene.destroy(holder);
        scene.flushDestroys();
        onFailure(index, s.error);
        return s;
    }
    lastGood_ = index;
    runtime_.notifySceneUnloading();
    // Keep the holder while the old content goes away.
    scene.keepAcrossLoads(holder);
    scene.unloadContent();
    // Set between unloading and activation, so new objects going live already find the new scene's
    // name and index.
    scene.setIdentity(entry.name, index);
    traceScene(index, "loaded");
    // Move the new roots out of the holder; each goes live as it becomes a root.
    const auto roots = holder.children();
    for (auto& r : roots)
        r->setParent(nullptr, false);
    scene.destroy(holder);
    scene.flushDestroys();
    runtime_.notifySceneLoaded();
    return {};
}

} // namespace rc
