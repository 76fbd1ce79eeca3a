/// Object: a scene object — name, tag, own active flag, transform, parent,
/// children and components.
///
/// Ownership: a parent owns its children and an object owns its components
/// (shared_ptr inside, so that `Handle`s can observe them). Root objects are
/// owned by the Scene. Objects are made through `Scene::createObject` (or
/// the scene loader), never directly.
///
/// Activation: `activeSelf()` is the own flag; `activeInHierarchy()` is true
/// when the object and all its parents are active (a query; the runtime keeps
/// it up to date on every change). Changing the flag runs the lifecycle
/// callbacks of every component below at once (see Component.h).
///
/// Destruction (`Scene::destroy`) is deferred to the end of the frame; until
/// then the object still exists but `isDestroying()` is true.
///
/// Re-parenting changes the children list of two objects; doing it while a
/// walk of those children is on (e.g. inside `forEachChild`) is a programmer
/// error caught by an assert.
#pragma once

#include "platform/core/BlockPool.h"
#include "platform/core/Handle.h"
#include "platform/core/Transform.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace rc {

class Component;
class Scene;
struct Contact;

class Object : public std::enable_shared_from_this<Object> {
  public:
    Object(Scene& scene, std::string name);
    ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // --- identity
    const std::string& name() const { return name_; }
    void setName(std::string name);
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag);
    bool compareTag(std::string_view tag) const { return tag_ == tag; }
    /// "Root/Child/Grandchild".
    std::string path() const;

    // --- activation
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool active);
    bool isDestroying() const { return destroying_; }

    // --- hierarchy
    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    Object* parent() const { return parent_; }
    /// Moves this object under `newParent` (nullptr: a root of its scene).
    /// With `keepWorldPose` the world position, rotation and scale stay as they were.
    void setParent(Object* newParent, bool keepWorldPose = true);
    const std::vector<std::shared_ptr<Object>>& children() const { return children_; }
    size_t childCount() const { return children_.size(); }
    Object* child(size_t index) const; ///< nullptr (and a logged error) when out of range
    /// Finds a descendant by a relative path "A/B/C" (direct children first).
    Object* find(std::string_view relativePath) const;
    /// Depth-first search of the subtree (not including this) by exact name.
    Object* findInChildren(std::string_view name) const;
    bool isChildOf(const Object& ancestor) const;
    Object* root();

    Scene& scene() const { return scene_; }
    Handle<Object> handle() { return Handle<Object>(shared_from_this()); }

    // --- components
    /// Adds a component; when the object is active in the hierarchy the
    /// component is created (and enabled) before this returns. It is allocated
    /// from the runtime's pool of its type, beside the others of that type.
    template <class T, class... Args> T* addComponent(Args&&... args) {
        auto c = componentPools().make<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        attach(std::move(c));
        return raw;
    }
    void attach(std::shared_ptr<Component> component);
    const std::vector<std::shared_ptr<Component>>& components() const { return components_; }
    template <class T> T* getComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T> std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    /// First T on this object or any descendant (depth first); inactive ones too when asked.
    template <class T> T* getComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (auto* t = getComponent<T>()) return t;
        for (auto& ch : children_)
            if (auto* t = ch->getComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T> T* getComponentInParent() const {
        for (const Object* o = this; o; o = o->parent_)
            if (auto* t = o->getComponent<T>()) return t;
        return nullptr;
    }

    // --- contacts: the physics layer calls these; see Component.h for who receives them.
    void sendTriggerEnter(const Contact& contact);
    void sendTriggerStay(const Contact& contact);
    void sendTriggerExit(const Contact& contact);
    void sendCollisionEnter(const Contact& contact);

    /// Visits every object of the subtree, this one first, depth first.
    void forEachInSubtree(const std::function<void(Object&)>& visit);
    /// The same over the objects active in the hierarchy only (an inactive one's subtree is skipped).
    void forEachActiveInSubtree(const std::function<void(Object&)>& visit);

  private:
    friend class Scene;
    friend class Runtime;
    void refreshActiveInHierarchy(bool parentActive);
    ComponentPools& componentPools() const;
    void markDestroying();

    // The fields the frame loop reads for every component come first (one cache line).
    Scene& scene_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool destroying_ = false;
    int walking_ = 0;
    Object* parent_ = nullptr;
    std::string name_;
    std::string tag_ = "Untagged";
    Transform transform_;
    std::vector<std::shared_ptr<Object>> children_;
    std::vector<std::shared_ptr<Component>> components_;
};

} // namespace rc
