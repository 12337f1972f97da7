#include "core/Load.h"

#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"

namespace duskhouse {

void Load::Start() {
    engine::Time::SetTargetFrameRate(kTargetFrameRate);
    if (!goOnStart) return;
    if (isAsync)
        StartSequence(LoadAsync());
    else
        gameObject().world().scenes().LoadScene(nextSceneName);
}

engine::Sequence Load::LoadAsync() {
    co_await engine::NextFrame{};
    operation_ = gameObject().world().scenes().LoadSceneAsync(nextSceneName);
    operation_->allowSceneActivation = false;
    auto op = operation_;
    // 0.9: read and waiting for activation. A failed load is reported by the scene
    // manager and ends here. (A frame-by-frame poll rather than WaitUntil: GCC 12
    // destroys a capturing condition twice when it is a co_await temporary.)
    while (op->progress() < 0.9f && !op->isDone()) co_await engine::NextFrame{};
    if (!op->error().empty()) co_return;
    co_await engine::WaitSeconds{loadSec};
    op->allowSceneActivation = true;
}

DH_REGISTER_COMPONENT(Load, engine::Component) {
    t.Field<&Load::nextSceneName>("nextSceneName");
    t.Field<&Load::goOnStart>("goOnStart");
    t.Field<&Load::isAsync>("isAsync");
    t.Field<&Load::loadSec>("loadSec");
}

}  // namespace duskhouse
