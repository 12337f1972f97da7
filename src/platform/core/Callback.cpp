#include "platform/core/Callback.h"

#include "platform/core/Log.h"
#include "platform/core/Reflection.h"

namespace engine {

size_t CallbackListBase::listenerCount() const {
    return persistent_.size() + runtimeCount_;
}

void CallbackListBase::InvokePersistent(const CallArg* dynamic) const {
    // Copy: a call may rewire the list.
    auto calls = persistent_;
    for (const PersistentCall& call : calls) {
        Object* target = call.target.Get();
        if (!call.op) continue;
        if (!target && call.targetType && call.targetType->liveInstance)
            target = call.targetType->liveInstance();
        if (!target) {
            // Its piece was destroyed under it: a note, not a failure.
            Log::Warning(call.description + ": the target is gone; call skipped");
            continue;
        }
        const CallArg& arg = (call.dynamicArg && dynamic) ? *dynamic : call.arg;
        call.op->invoke(target, arg);
    }
}

}  // namespace engine
