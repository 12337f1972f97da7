#include "core/PersistAcrossScenes.h"

#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "platform/core/World.h"
#include "platform/device/Device.h"

namespace duskhouse {

void PersistAcrossScenes::Awake() {
    engine::Device::SetKeepScreenOn(true);
    engine::GameObject& object = gameObject();
    // Only a root object can move to the persistent scene; a child goes with its root.
    if (object.parent()) {
        engine::Log::Warning("PersistAcrossScenes on " + object.Path() +
                             ": not a root object; its root is kept instead");
    }
    engine::GameObject* root = &object;
    while (root->parent()) root = root->parent();
    object.world().DontDestroyOnLoad(root);
}

void PersistAcrossScenes::Start() {
    // A scene's own copy of the managers: each manager already alive has removed itself,
    // so an emptied copy would only pile up in the kept scene, one per load.
    engine::GameObject& object = gameObject();
    if (object.parent() || !object.children().empty()) return;
    for (const auto& c : object.components())
        if (c.get() != this && c->IsAlive()) return;
    object.world().Destroy(&object);
}

DH_REGISTER_COMPONENT(PersistAcrossScenes, engine::Component) {}

}  // namespace duskhouse
