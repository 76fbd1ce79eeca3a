/*
 * Keeps the object tree, where roots_ and the children lists hold the owning pointers and the
 * survivor and pending lists hold weak ones. Public destroy calls mark and queue; flushDestroys
 * later drains the queues, while a load or teardown goes straight to destroyRoots. Both ways end
 * in destroySubtree, which hands components to the runtime before their owner lets go of them.
 * Changes to the tree made here raise the shape counter, so kept search results can be recognised
 * as stale.
 */
#include "platform/core/Scene.h"

#include "platform/core/Component.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"

#include <algorithm>
#include <cassert>

namespace rc {

Scene::Scene(Runtime& runtime) : runtime_(runtime) {}

Scene::~Scene() = default;

Object& Scene::createObject(std::string name, Object* parent) {
    structureChanged();
    reshaped();
    auto obj = std::make_shared<Object>(*this, std::move(name));
    Object& ref = *obj;
    if (parent) {
        ref.parent_ = parent;
        parent->children_.push_back(obj);
        // The object is linked under its parent before this runs, so activation starts from a
        // complete parent chain. Under an inactive parent it is passed false.
        ref.refreshActiveInHierarchy(parent->activeInHierarchy_);
    } else {
        roots_.push_back(obj);
        ref.refreshActiveInHierarchy(true);
    }
    return ref;
}

Object& Scene::createInactiveObject(std::string name, Object* parent) {
    structureChanged();
    reshaped();
    auto obj = std::make_shared<Object>(*this, std::move(name));
    // Set directly, with no activation pass, so a subtree can be assembled before a later
    // activation brings it to life.
    obj->activeSelf_ = false;
    Object& ref = *obj;
    if (parent) {
        ref.parent_ = parent;
        parent->children_.push_back(obj);
    } else {
        roots_.push_back(obj);
    }
    return ref;
}

void Scene::destroy(Object& object) {
    if (object.destroying_) return;
    object.markDestroying();
    pendingObjects_.push_back(object.weak_from_this());
}

void Scene::destroy(Component& component) {
    if (component.destroyRequested_) return;
    component.destroyRequested_ = true;
    pendingComponents_.push_back(component.weak_from_this());
}

void Scene::keepAcrossLoads(Object& root) {
    if (root.parent()) {
        logError("only root objects can survive scene loads: \"" + root.path() + "\"");
        return;
    }
    if (!survivesLoads(root)) survivors_.push_back(root.weak_from_this());
}

bool Scene::survivesLoads(const Object& root) const {
    // An expired entry locks to null, which cannot equal the address of a live root, so stale
    // survivors need no special case.
    for (auto& w : survivors_)
        if (auto p = w.lock(); p.get() == &root) return true;
    return false;
}

void Scene::walk(const std::function<void(Object&)>& visit) const {
    // Iterates over a copy: the visitor may add or remove roots without breaking the loop, and the
    // copied pointers keep the roots alive. Roots added meanwhile are not visited.
    const auto roots = roots_;
    for (auto& r : roots)
        r->forEachInSubtree(visit);
}

void Scene::walkActive(const std::function<void(Object&)>& visit) const {
    const auto roots = roots_;
    for (auto& r : roots)
        r->forEachActiveInSubtree(visit);
}

Object* Scene::findObject(std::string_view name) const {
    for (auto& r : roots_) {
        if (r->name() == name) return r.get();
        if (Object* o = r->findInChildren(name)) return o;
    }
    return nullptr;
}

Object* Scene::findByPath(std::string_view path) const {
    // For "A/B/C", first is "A" and the root's find gets "B/C". When several roots are called "A",
    // one that lacks the rest does not end the search.
    const size_t slash = path.find('/');
    const std::string_view first = path.substr(0, slash);
    for (auto& r : roots_) {
        if (r->name() != first) continue;
        if (slash == std::string_view::npos) return r.get();
        if (Object* o = r->find(path.substr(slash + 1))) return o;
    }
    return nullptr;
}

std::vector<Object*> Scene::findWithTag(std::string_view tag) const {
    std::vector<Object*> out;
    walkActive([&](Object& o) {
        if (o.tag() == tag) out.push_back(&o);
    });
    return out;
}

void Scene::removeRoot(Object& object) {
    reshaped();
    std::erase_if(roots_, [&](const std::shared_ptr<Object>& r) { return r.get() == &object; });
}

void Scene::addRoot(std::shared_ptr<Object> object) {
    reshaped();
    roots_.push_back(std::move(object));
}

void Scene::destroyNow(Object& object) {
    // Erasing the object from its parent or from roots_ may drop the last owner, so this reference
    // keeps it valid until the function returns.
    std::shared_ptr<Object> keep = object.shared_from_this();
    object.markDestroying();
    destroySubtree(object);
    if (object.parent_) {
        std::erase(object.parent_->children_, keep);
        object.parent_ = nullptr;
    } else {
        removeRoot(object);
    }
}

void Scene::destroySubtree(Object& object) {
    reshaped();
    // Children first, then this object's components. The children stay listed under
    // their parent until all of them are gone (one clear, not one search per child).
    const auto kids = object.children_;
    for (auto& ch : kids)
        destroySubtree(*ch);
    for (auto& ch : kids)
        ch->parent_ = nullptr;
    object.children_.clear();
    // A copy again, since destroy callbacks may change the component list during the loop.
    const auto comps = object.components_;
    for (auto& c : comps)
        runtime_.destroyComponentNow(*c);
    object.activeInHierarchy_ = false;
    object.children_.clear();
    object.components_.clear();
}

void Scene::destroyRoots(const std::vector<std::shared_ptr<Object>>& roots) {
    std::vector<const Object*> gone;
    gone.reserve(roots.size());
    for (auto& r : roots) {
        r->markDestroying();
        destroySubtree(*r);
        gone.push_back(r.get());
    }
    // Sorting the addresses lets one pass over roots_ remove the whole batch. The caller's vector
    // still owns the objects, so the addresses stay unique until then.
    std::sort(gone.begin(), gone.end());
    std::erase_if(roots_, [&](const std::shared_ptr<Object>& r) {
        return std::binary_search(gone.begin(), gone.end(), r.get());
    });
}

void Scene::flushDestroys() {
    // Destroy callbacks may ask for more destroys: loop until settled.
    while (!pendingComponents_.empty() || !pendingObjects_.empty()) {
        // The queue is moved out first, so requests made by callbacks land in the emptied member
        // and are taken by the next round.
        auto comps = std::move(pendingComponents_);
        pendingComponents_.clear();
        for (auto& w : comps) {
            auto c = w.lock();
            // A component destroyed along with its object may still be queued; an expired pointer
            // or a missing owner shows that.
            if (!c || !c->object_) continue;
            Object& owner = *c->object_;
            runtime_.destroyComponentNow(*c);
            std::erase(owner.components_, c);
        }
        auto objs = std::move(pendingObjects_);
        pendingObjects_.clear();
        for (auto& w : objs)
            if (auto o = w.lock()) destroyNow(*o);
    }
}

void Scene::unloadContent() {
    std::vector<std::shared_ptr<Object>> roots;
    roots.reserve(roots_.size());
    for (auto& r : roots_)
        if (!survivesLoads(*r)) roots.push_back(r);
    destroyRoots(roots);
    std::erase_if(survivors_, [](const std::weak_ptr<Object>& w) { return w.expired(); });
}

void Scene::destroyAll() {
    // Passes a copy because destroyRoots edits roots_ while it still reads its argument.
    destroyRoots(std::vector<std::shared_ptr<Object>>(roots_));
    survivors_.clear();
    pendingObjects_.clear();
    pendingComponents_.clear();
}

} // namespace rc
