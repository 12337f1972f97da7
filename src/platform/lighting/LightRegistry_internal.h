#pragma once
// The live (enabled, active) lighting components of each world. Components list
// themselves on activation and leave on deactivation; entries keep a weak handle,
// so one destroyed without its hooks (a world torn down) is simply passed over.

#include <algorithm>
#include <vector>

#include "platform/core/Object.h"

namespace engine {
class World;
class Light2D;
class LightSprite2D;
class ShadowCaster2D;
class LightEventReceiver2D;
}  // namespace engine

namespace engine::lighting {

template <class T>
class LiveList {
public:
    void Add(T* c) {
        // Also drops entries whose component went without its hooks (a world torn
        // down before a new one took its address).
        std::erase_if(items_, [c](const Item& i) { return i.ptr == c || !i.ref; });
        items_.push_back({c, Ref<T>(c)});
    }
    void Remove(const T* c) {
        std::erase_if(items_, [c](const Item& i) { return i.ptr == c; });
    }
    // Calls fn(T&) for each live entry, in the order they were listed.
    template <class Fn>
    void ForEach(Fn&& fn) const {
        for (const auto& i : items_)
            if (T* p = i.ref.Get()) fn(*p);
    }
    size_t size() const { return items_.size(); }

private:
    struct Item {
        const T* ptr;
        Ref<T> ref;
    };
    std::vector<Item> items_;
};

struct Registry {
    LiveList<Light2D> lights;
    LiveList<LightSprite2D> sprites;
    LiveList<ShadowCaster2D> casters;
    LiveList<LightEventReceiver2D> receivers;
};

Registry& RegistryFor(const World& world);

}  // namespace engine::lighting
