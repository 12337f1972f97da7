/*
 * Finds the TweenPath component once in Awake; Play kills its animation before starting it, so
 * repeated calls restart it, and does nothing without the component.
 */
#include "world/Object_TweenPath.h"

#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"
#include "platform/core/TweenPath.h"

namespace duskhouse {

void Object_TweenPath::Awake() {
    tweenPath = GetComponent<engine::TweenPath>();
}

void Object_TweenPath::Play() {
    if (auto* p = tweenPath.Get()) {
        p->Kill();
        p->Play();
    }
}

DH_REGISTER_COMPONENT(Object_TweenPath, Object) {
    t.Op<&Object_TweenPath::Play>("Play");
}

}  // namespace duskhouse
