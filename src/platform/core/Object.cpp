/*
 * Maintains the object tree and the cached activeInHierarchy_ flag, and forwards activation
 * changes and contacts to components. setActive, setParent and attach first update the stored
 * state and then run the lifecycle callbacks, so a callback sees the new state. Because callbacks
 * can change the tree or the component list again, the code loops over copies and rechecks its
 * conditions after each call. Walks raise a counter that setParent asserts on.
 */
#include "platform/core/Object.h"

#include "platform/core/Component.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"

#include <cassert>

namespace rc {

Object::Object(Scene& scene, std::string name) : scene_(scene), name_(std::move(name)), transform_(*this) {}

Object::~Object() = default;

ComponentPools& Object::componentPools() const {
    return scene_.runtime().types().pools();
}

std::string Object::path() const {
    return parent_ ? parent_->path() + "/" + name_ : name_;
}

Object* Object::root() {
    Object* o = this;
    while (o->parent_)
        o = o->parent_;
    return o;
}

// Strict test: an object is not its own child, which is why setParent compares newParent with this
// separately.
bool Object::isChildOf(const Object& ancestor) const {
    for (const Object* o = parent_; o; o = o->parent_)
        if (o == &ancestor) return true;
    return false;
}

Object* Object::child(size_t index) const {
    if (index >= children_.size()) {
        logError("child index " + std::to_string(index) + " out of range for \"" + path() + "\" (" +
                 std::to_string(children_.size()) + " children)");
        return nullptr;
    }
    return children_[index].get();
}

// Takes one path segment per round and commits to the first child of that name, without
// backtracking: if two children are called "A" and only the second has a "B", "A/B" yields
// nullptr. An empty path returns this object.
Object* Object::find(std::string_view relativePath) const {
    const Object* cur = this;
    while (!relativePath.empty() && cur) {
        const size_t slash = relativePath.find('/');
        const std::string_view part = relativePath.substr(0, slash);
        const Object* next = nullptr;
        for (auto& c : cur->children_)
            if (c->name_ == part) {
                next = c.get();
                break;
            }
        cur = next;
        relativePath = slash == std::string_view::npos ? std::string_view{} : relativePath.substr(slash + 1);
    }
    return const_cast<Object*>(cur);
}

// Tests a child, then its whole subtree, then the next sibling, so a deep match under the first
// child wins over a direct second child.
Object* Object::findInChildren(std::string_view name) const {
    for (auto& c : children_) {
        if (c->name_ == name) return c.get();
        if (Object* o = c->findInChildren(name)) return o;
    }
    return nullptr;
}

void Object::setName(std::string name) {
    name_ = std::move(name);
    scene_.reshaped();
}

void Object::setActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    scene_.reshaped();
    Runtime& rt = scene_.runtime();
    if (rt.tracing() && !rt.scenes().building()) rt.emit("activation", path(), active ? "true" : "false");
    // A root has no parent to switch it off, so it counts as having an active one.
    refreshActiveInHierarchy(parent_ ? parent_->activeInHierarchy_ : true);
}

void Object::refreshActiveInHierarchy(bool parentActive) {
    const bool now = parentActive && activeSelf_ && !destroying_;
    // An unchanged flag ends the descent here: the children depend on this value alone, so theirs
    // cannot have changed either.
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    Runtime& rt = scene_.runtime();
    // Copies: callbacks may add components or re-parent children.
    const auto comps = components_;
    for (auto& c : comps) {
        if (activeInHierarchy_ != now) break; // a callback flipped this object again
        // An earlier callback in this loop may have destroyed a component that the copy still
        // holds.
        if (c->destroyed_) continue;
        if (now) {
            rt.componentBecameActive(*c);
        } else {
            rt.componentBecameInactive(*c);
        }
    }
    // The nested call that flipped the flag has already dealt with the children; going on would
    // apply an outdated state to them.
    if (activeInHierarchy_ != now) return;
    const auto kids = children_;
    for (auto& ch : kids)
        if (ch->parent_ == this) ch->refreshActiveInHierarchy(activeInHierarchy_);
}

void Object::setParent(Object* newParent, bool keepWorldPose) {
    assert(walking_ == 0 && "Object re-parented while its children are being walked");
    if (newParent == parent_) return;
    if (newParent == this || (newParent && newParent->isChildOf(*this))) {
        logError("cannot make \"" + path() + "\" a child of itself or of its own descendant");
        return;
    }
    if (newParent && &newParent->scene_ != &scene_) {
        logError("cannot re-parent across runtimes");
        return;
    }
    // The world pose is read before relinking, since it depends on the old chain of parents.
    const glm::vec3 worldPos = transform_.position();
    const glm::quat worldRot = transform_.rotation();
    const glm::vec3 worldScale = transform_.lossyScale();

    // Erasing the entry in the old parent's list may drop the last owning pointer; this one keeps
    // the object alive until the new owner has it.
    std::shared_ptr<Object> self = shared_from_this();
    scene_.reshaped();
    transform_.dropWorld(); // its world values come from another chain now
    if (parent_) {
        assert(parent_->walking_ == 0 && "Children changed while being walked");
        std::erase(parent_->children_, self);
    } else {
        scene_.removeRoot(*this);
    }
    parent_ = newParent;
    if (newParent) {
        newParent->children_.push_back(self);
    } else {
        scene_.addRoot(self);
    }
    if (keepWorldPose) {
        transform_.setPosition(worldPos);
        transform_.setRotation(worldRot);
        const glm::vec3 parentScale = newParent ? newParent->transform_.lossyScale() : glm::vec3(1.0f);
        glm::vec3 local = worldScale;
        // Per axis, a world scale of 6 under a parent scale of 2 gives a local scale of 3. A
        // parent axis of zero gives 0 instead of a division by zero.
        for (int i = 0; i < 3; ++i)
            local[i] = parentScale[i] != 0.0f ? worldScale[i] / parentScale[i] : 0.0f;
        transform_.setLocalScale(local);
    }
    // Comes last so that lifecycle callbacks see the final parent and pose.
    refreshActiveInHierarchy(newParent ? newParent->activeInHierarchy_ : true);
}

void Object::setTag(std::string tag) {
    tag_ = std::move(tag);
    scene_.structureChanged();
}

void Object::attach(std::shared_ptr<Component> component) {
    assert(component && !component->object_ && "Component attached twice");
    scene_.structureChanged();
    component->object_ = this;
    component->runtime_ = &scene_.runtime();
    components_.push_back(component);
    // The back pointers are set by now, so callbacks can use them. On an inactive object the
    // component waits until refreshActiveInHierarchy turns the object on.
    if (activeInHierarchy_) scene_.runtime().componentBecameActive(*component);
}

template <class F> static void sendContact(Object& o, F&& f) {
    if (!o.activeInHierarchy()) return;
    // A copy, because a contact callback may add components and so reallocate the list.
    const auto comps = o.components();
    for (auto& c : comps)
        f(*c);
}

void Object::sendTriggerEnter(const Contact& contact) {
    sendContact(*this, [&](Component& c) { c.onTriggerEnter(contact); });
}
void Object::sendTriggerStay(const Contact& contact) {
    sendContact(*this, [&](Component& c) { c.onTriggerStay(contact); });
}
void Object::sendTriggerExit(const Contact& contact) {
    sendContact(*this, [&](Component& c) { c.onTriggerExit(contact); });
}
void Object::sendCollisionEnter(const Contact& contact) {
    sendContact(*this, [&](Component& c) { c.onCollisionEnter(contact); });
}

void Object::forEachInSubtree(const std::function<void(Object&)>& visit) {
    visit(*this);
    // A counter instead of a flag, since walks of the same object can nest. It rises after the
    // visit, so the visitor may still re-parent this object's children.
    ++walking_;
    for (auto& ch : children_)
        ch->forEachInSubtree(visit);
    --walking_;
}

void Object::forEachActiveInSubtree(const std::function<void(Object&)>& visit) {
    if (!activeInHierarchy_) return;
    visit(*this);
    ++walking_;
    for (auto& ch : children_)
        ch->forEachActiveInSubtree(visit);
    --walking_;
}

void Object::markDestroying() {
    // Only sets flags; the next refreshActiveInHierarchy reads destroying_ and treats the object
    // as inactive.
    destroying_ = true;
    for (auto& ch : children_)
        ch->markDestroying();
}

} // namespace rc
