#pragma once
// Calls its list once, invokeTime seconds after each activation; deactivating it
// before then cancels the call.

#include "platform/core/Callback.h"
#include "platform/core/Sequence.h"
#include "world/Object.h"

namespace duskhouse {

class Object_Invoke : public Object {
public:
    engine::CallbackList<> onInvoke;
    float invokeTime = 0.0f;  // seconds of game time
    engine::SequenceHandle invokeCor;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Sequence InvokeCor();
};

}  // namespace duskhouse
