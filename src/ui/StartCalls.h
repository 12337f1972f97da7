#pragma once
// Calls its list once, on its first frame (scene data: the title's music).

#include "platform/core/Callback.h"
#include "platform/core/Component.h"

namespace duskhouse {

class StartCalls : public engine::Component {
public:
    engine::CallbackList<> onStart;

protected:
    void Start() override { onStart.Invoke(); }
};

}  // namespace duskhouse
