/*
 * Awake caches the animator found on the same object, and SetTrigger passes a callback list's key
 * on to it, doing nothing when there is none.
 */
#include "world/Object_Animator.h"

#include "platform/animation/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"

namespace duskhouse {

void Object_Animator::Awake() {
    anim = GetComponent<engine::Animator>();
}

void Object_Animator::SetTrigger(std::string key) {
    if (auto* a = anim.Get()) a->SetTrigger(key);
}

DH_REGISTER_COMPONENT(Object_Animator, Object) {
    t.Op<&Object_Animator::SetTrigger>("SetTrigger");
}

}  // namespace duskhouse
