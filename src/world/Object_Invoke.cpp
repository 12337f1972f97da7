/*
 * Each enable starts a sequence that waits and then runs the list, and the stored handle lets
 * OnDisable stop it.
 */
#include "world/Object_Invoke.h"

#include "platform/core/Reflection.h"

namespace duskhouse {

void Object_Invoke::OnEnable() {
    // Keeps at most one wait pending.
    StopSequence(invokeCor);
    invokeCor = StartSequence(InvokeCor());
}

void Object_Invoke::OnDisable() {
    StopSequence(invokeCor);
    invokeCor = {};
}

engine::Sequence Object_Invoke::InvokeCor() {
    co_await engine::WaitSeconds{invokeTime};
    onInvoke.Invoke();
}

DH_REGISTER_COMPONENT(Object_Invoke, Object) {
    t.Field<&Object_Invoke::onInvoke>("onInvoke");
    t.Field<&Object_Invoke::invokeTime>("invokeTime");
}

}  // namespace duskhouse
