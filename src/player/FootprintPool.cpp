/*
 * Reuses print objects, treating a print as free exactly while its own active flag is off, so no
 * separate free list has to be kept in step. Awake stocks the pool through Grow. Get takes the
 * first inactive print and calls Grow only when the scan finds none.
 */
#include "player/FootprintPool.h"

#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "platform/core/World.h"
#include "player/Footprint.h"

namespace duskhouse {

void FootprintPool::Awake() {
    if (!footprintTemplate) {
        engine::Log::Warning("FootprintPool " + gameObject().Path() + ": no footprint template; no prints");
        return;
    }
    for (int i = 0; i < initialSize; ++i) Grow();
}

engine::GameObject* FootprintPool::Grow() {
    if (!footprintTemplate) return nullptr;
    engine::GameObject* o = engine::Instantiate(gameObject().world(), *footprintTemplate, &gameObject());
    if (!o) return nullptr;
    o->SetActive(false);
    prints_.emplace_back(o);
    return o;
}

Footprint* FootprintPool::Get(engine::Vector3 position) {
    engine::GameObject* pick = nullptr;
    for (auto& p : prints_)
        if (engine::GameObject* o = p.Get(); o && !o->activeSelf()) {
            pick = o;
            break;
        }
    if (!pick) {
        // Destroyed prints are skipped by the scan and dropped only here, so Size() may count them
        // until the pool next runs out.
        std::erase_if(prints_, [](const engine::Ref<engine::GameObject>& r) { return !r; });
        pick = Grow();
        if (!pick) return nullptr;
        engine::Log::Once("FootprintPool.grow." + gameObject().Path(), engine::LogLevel::Info,
                          "FootprintPool " + gameObject().Path() + ": no free print, growing the pool");
    }
    // Placed and unrotated before activation, so the print never becomes active where it was last
    // used.
    pick->transform().SetPosition(position);
    pick->transform().SetRotation(0);
    pick->SetActive(true);
    return pick->GetComponent<Footprint>();
}

int FootprintPool::ActiveCount() const {
    int n = 0;
    for (auto& p : prints_)
        if (engine::GameObject* o = p.Get(); o && o->activeSelf()) ++n;
    return n;
}

DH_REGISTER_COMPONENT(FootprintPool, engine::Component) {
    t.Field<&FootprintPool::footprintTemplate>("footprintTemplate");
    t.Field<&FootprintPool::initialSize>("initialSize");
}

}  // namespace duskhouse
