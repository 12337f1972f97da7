#pragma once
// A node of the scene: name, tag, layer, active flag, transform, children and
// components. Objects are owned by the World; keep Ref<GameObject>, never raw
// pointers, across frames.

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Transform.h"

namespace engine {

class Component;
class World;
struct TypeInfo;
struct SceneRecord;

class GameObject final : public Object {
public:
    GameObject(World& world, std::string name);
    ~GameObject() override;

    std::string name;
    std::string tag;

    int layer() const { return layer_; }
    void SetLayer(int layer);  // 0..31
    bool CompareTag(std::string_view t) const { return tag == t; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    // True while the end of the frame takes it apart: its parts are switched off and
    // destroyed, and it hears no more contacts (those its removal ends go to the others).
    bool beingFreed() const { return freeing_; }
    // Activation runs creation (first time) and activation hooks below this object,
    // parents first; deactivation runs deactivation hooks and stops sequences.
    void SetActive(bool active);

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    GameObject* parent() const { return parent_; }
    const std::vector<GameObject*>& children() const { return children_; }
    // Re-parents; with worldPositionStays the world position and rotation are kept.
    void SetParent(GameObject* parent, bool worldPositionStays = true);
    // Child by path of names separated by '/', e.g. "Body/Light".
    GameObject* FindChild(std::string_view path) const;
    // "Root/Child/This".
    std::string Path() const;

    World& world() const { return world_; }
    SceneRecord* scene() const;

    template <class T, class... Args>
    T* AddComponent(Args&&... args);
    // Creates a component of a registered type (as scene data does).
    Component* AddComponent(const TypeInfo& type);

    template <class T>
    T* GetComponent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    // Depth first, this object included.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

private:
    friend class World;
    friend class Component;
    friend class Transform;
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const;
    void Attach(std::unique_ptr<Component> c);
    void UpdateHierarchyActive(bool parentActive);
    void ApplyHierarchyChange(bool activeBefore);
    static void CollectActive(GameObject* o, std::vector<GameObject*>& out);

    World& world_;
    Transform transform_;
    GameObject* parent_ = nullptr;
    std::vector<GameObject*> children_;
    std::vector<std::unique_ptr<Component>> components_;
    SceneRecord* scene_ = nullptr;  // for roots; children use their root's
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool destroyPending_ = false;
    bool freeing_ = false;  // its destruction is running now (end of frame)
    size_t storageIndex_ = 0;
};

}  // namespace engine

#include "platform/core/Component.h"

namespace engine {

template <class T, class... Args>
T* GameObject::AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    Attach(std::move(c));
    return raw;
}

template <class T>
T* GameObject::GetComponent() const {
    for (auto& c : components_)
        if (auto* p = dynamic_cast<T*>(c.get()); p && c->IsAlive()) return p;
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
        if (auto* p = dynamic_cast<T*>(c.get()); p && c->IsAlive()) out.push_back(p);
    return out;
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (auto* p = GetComponent<T>()) return p;
    for (auto* ch : children_)
        if (auto* p = ch->GetComponentInChildren<T>(includeInactive)) return p;
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    CollectInChildren<T>(out, includeInactive);
    return out;
}

template <class T>
T* GameObject::GetComponentInParent() const {
    for (const GameObject* o = this; o; o = o->parent_)
        if (auto* p = o->GetComponent<T>()) return p;
    return nullptr;
}

template <class T>
void GameObject::CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return;
    for (auto& c : components_)
        if (auto* p = dynamic_cast<T*>(c.get()); p && c->IsAlive()) out.push_back(p);
    for (auto* ch : children_) ch->CollectInChildren<T>(out, includeInactive);
}

}  // namespace engine
