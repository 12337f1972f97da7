/*
 * Keeps scene objects linked in a tree and their cached active flags in step with it. SetActive
 * and SetParent change a flag or link, then pass the earlier active state to ApplyHierarchyChange,
 * which refreshes the flags below the object and has the World run the hooks. While the World is
 * constructing, flags change but no hooks run here. New components go through Attach, which stores
 * them before telling the World.
 */
#include "platform/core/GameObject.h"

#include <algorithm>
#include <cassert>

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/core/World.h"

namespace engine {

GameObject::GameObject(World& world, std::string n) : name(std::move(n)), world_(world), transform_(*this) {}

GameObject::~GameObject() {
    // Components go first: their destructors may still look at the object.
    components_.clear();
}

void GameObject::SetLayer(int layer) {
    assert(layer >= 0 && layer < 32);
    // The assert is gone in NDEBUG builds, where the clamp still keeps the range: 40 becomes 31.
    layer_ = std::clamp(layer, 0, 31);
}

SceneRecord* GameObject::scene() const {
    const GameObject* o = this;
    while (o->parent_) o = o->parent_;
    return o->scene_;
}

void GameObject::UpdateHierarchyActive(bool parentActive) {
    activeInHierarchy_ = parentActive && activeSelf_;
    for (GameObject* c : children_) c->UpdateHierarchyActive(activeInHierarchy_);
}

void GameObject::ApplyHierarchyChange(bool before) {
    bool parentActive = parent_ ? parent_->activeInHierarchy_ : true;
    bool after = parentActive && activeSelf_;
    // Descendants derive their state from this one, so an unchanged result needs no walk, as when
    // a child is switched under an inactive parent.
    if (before == after) return;
    if (after) {
        UpdateHierarchyActive(parentActive);
        if (!world_.constructing()) world_.RunActivation(this);
        return;
    }
    // Deactivation hooks see the objects already inactive, as engines do.
    std::vector<GameObject*> changed;
    // Must come before the update: CollectActive reads the old flags and would find nothing once
    // they are cleared.
    CollectActive(this, changed);
    UpdateHierarchyActive(parentActive);
    if (!world_.constructing())
        for (GameObject* o : changed) world_.RunDeactivation(o);
}

void GameObject::CollectActive(GameObject* o, std::vector<GameObject*>& out) {
    if (!o->activeInHierarchy_) return;
    out.push_back(o);
    for (GameObject* c : o->children_) CollectActive(c, out);
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    bool before = activeInHierarchy_;
    activeSelf_ = active;
    ApplyHierarchyChange(before);
}

void GameObject::SetParent(GameObject* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    for (GameObject* p = newParent; p; p = p->parent_)
        if (p == this) return;  // would make a cycle
    // World pose and scene depend on the old parent chain, so they are taken before the links
    // change.
    Vector3 pos = transform_.position();
    float rot = transform_.rotation();
    SceneRecord* oldScene = scene();
    if (parent_) {
        std::erase(parent_->children_, this);
    } else {
        world_.UnregisterRoot(this);
    }
    parent_ = newParent;
    if (newParent) {
        newParent->children_.push_back(this);
        scene_ = nullptr;
    } else {
        world_.RegisterRoot(this, oldScene ? oldScene : &world_.activeScene());
    }
    transform_.MarkDirty();
    if (worldPositionStays) {
        transform_.SetPosition(pos);
        transform_.SetRotation(rot);
    }
    // The cached flag still holds the state under the old parent, so it serves as the earlier
    // value.
    ApplyHierarchyChange(activeInHierarchy_);
}

// Takes one name per level: "Body/Light" picks the child "Body", drops five characters and looks
// for "Light" below it. An empty path returns this object. Among equal names the first child is
// taken, and the others are not tried if the rest fails.
GameObject* GameObject::FindChild(std::string_view path) const {
    const GameObject* cur = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const GameObject* next = nullptr;
        for (GameObject* c : cur->children_)
            if (c->name == part && !c->destroyPending_) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        cur = next;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return const_cast<GameObject*>(cur);
}

std::string GameObject::Path() const {
    std::string p = name;
    for (const GameObject* o = parent_; o; o = o->parent_) p = o->name + "/" + p;
    return p;
}

void GameObject::Attach(std::unique_ptr<Component> c) {
    c->owner_ = this;
    Component* raw = c.get();
    components_.push_back(std::move(c));
    world_.OnComponentAttached(raw);
}

Component* GameObject::AddComponent(const TypeInfo& type) {
    if (!type.create) return nullptr;
    std::unique_ptr<Component> c(type.create());
    // Set before Attach so that the type is in place when the World is told of the component.
    c->type_ = &type;
    Component* raw = c.get();
    Attach(std::move(c));
    return raw;
}

}  // namespace engine
