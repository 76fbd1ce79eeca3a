/// Scene: the loaded scene — its root objects and the objects that survive loads.
///
/// The Runtime owns exactly one Scene for its whole life; a scene load destroys
/// every root that is not marked to survive and builds the new content into the
/// same Scene (see SceneManager.h). Objects are created through `createObject`.
///
/// Destruction is deferred: `destroy` marks the object (or component) and the
/// runtime removes it at the end of the frame, calling `onDisable` and
/// `onDestroy` of every component below, children before parents.
///
/// Lookups (`findObject`, `findComponent`) walk the roots in creation order, so
/// their answers are deterministic.
#pragma once

#include "platform/core/Handle.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace rc {

class Object;
class Component;
class Runtime;

class Scene {
  public:
    explicit Scene(Runtime& runtime);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    Runtime& runtime() const { return runtime_; }
    /// Name and build index of the loaded content ("" / -1 before the first load).
    const std::string& name() const { return name_; }
    int buildIndex() const { return buildIndex_; }
    void setIdentity(std::string name, int buildIndex) {
        name_ = std::move(name);
        buildIndex_ = buildIndex;
    }

    /// A new object, active, under `parent` (nullptr: a root). When the parent
    /// chain is active the object is live at once (components added later are
    /// created as they are added).
    Object& createObject(std::string name, Object* parent = nullptr);
    /// A new object that starts inactive, for building a subtree before it goes live.
    Object& createInactiveObject(std::string name, Object* parent = nullptr);

    void destroy(Object& object);
    void destroy(Component& component);
    /// Root objects only: marks it to survive scene loads (a child is refused, logged).
    void keepAcrossLoads(Object& root);
    bool survivesLoads(const Object& root) const;

    const std::vector<std::shared_ptr<Object>>& roots() const { return roots_; }
    /// First object (active or not) by exact name, depth first over the roots.
    Object* findObject(std::string_view name) const;
    /// Object by path "Root/Child/..." from the roots.
    Object* findByPath(std::string_view path) const;
    /// Objects (active in the hierarchy) whose tag matches.
    std::vector<Object*> findWithTag(std::string_view tag) const;

    /// First component of type T on an object active in the hierarchy (or any, when asked).
    template <class T> T* findComponent(bool includeInactive = false) const {
        T* found = nullptr;
        const auto visit = [&](Object& o) {
            if (!found) found = getOf<T>(o);
        };
        if (includeInactive) {
            walk(visit);
        } else {
            walkActive(visit);
        }
        return found;
    }
    template <class T> std::vector<T*> findComponents(bool includeInactive = false) const {
        std::vector<T*> out;
        const auto visit = [&](Object& o) {
            for (T* t : getAllOf<T>(o))
                out.push_back(t);
        };
        if (includeInactive) {
            walk(visit);
        } else {
            walkActive(visit);
        }
        return out;
    }

    /// Grows whenever an object is created, a component added or a tag set, so that a
    /// component keeping what it found by walking the scene walks again only after this moved
    /// (activation changes and destroys do not count: check those on what was kept).
    uint64_t structureVersion() const { return structureVersion_; }
    void structureChanged() { ++structureVersion_; }
    /// Counts every change of what a search by name or path sees: an object made, destroyed,
    /// renamed or re-parented, or set active or inactive. Equal counts mean a search would find
    /// the same objects as before, so its answer may be kept.
    uint64_t shapeVersion() const { return shapeVersion_; }

    void walk(const std::function<void(Object&)>& visit) const;
    /// Like `walk`, visiting only the objects active in the hierarchy: an inactive object's
    /// subtree is skipped whole (everything under it is inactive too).
    void walkActive(const std::function<void(Object&)>& visit) const;

    // --- used by the runtime
    /// Destroys every root not marked to survive (immediately, with callbacks).
    void unloadContent();
    /// Applies pending destroys (end of frame).
    void flushDestroys();
    void destroyAll();

  private:
    friend class Object;
    template <class T> static T* getOf(const Object& o);
    template <class T> static std::vector<T*> getAllOf(const Object& o);
    void removeRoot(Object& object);
    void addRoot(std::shared_ptr<Object> object);
    void destroyNow(Object& object);
    void destroySubtree(Object& object);
    void destroyRoots(const std::vector<std::shared_ptr<Object>>& roots);

    void reshaped() { ++shapeVersion_; }

    Runtime& runtime_;
    std::string name_;
    int buildIndex_ = -1;
    uint64_t structureVersion_ = 0;
    uint64_t shapeVersion_ = 0;
    std::vector<std::shared_ptr<Object>> roots_;
    std::vector<std::weak_ptr<Object>> survivors_;
    std::vector<std::weak_ptr<Object>> pendingObjects_;
    std::vector<std::weak_ptr<Component>> pendingComponents_;
};

} // namespace rc

#include "platform/core/Object.h"

namespace rc {
template <class T> T* Scene::getOf(const Object& o) {
    return o.getComponent<T>();
}
template <class T> std::vector<T*> Scene::getAllOf(const Object& o) {
    return o.getComponents<T>();
}
} // namespace rc
