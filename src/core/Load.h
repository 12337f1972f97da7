#pragma once
// A scene loader placed in scene data: on its first frame it sets the target frame
// rate to 60 and, with goOnStart, loads nextSceneName, at once or in the background
// (with isAsync: wait a frame, load with the switch held back until the data is
// ready, wait loadSec seconds of game time, then switch).

#include <memory>
#include <string>

#include "platform/core/Component.h"

namespace engine {
class AsyncLoad;
}

namespace duskhouse {

class Load : public engine::Component {
public:
    static constexpr int kTargetFrameRate = 60;

    std::string nextSceneName;
    bool goOnStart = true;
    bool isAsync = false;
    float loadSec = 0.0f;

    // The background load under way, or null.
    const std::shared_ptr<engine::AsyncLoad>& operation() const { return operation_; }

protected:
    void Start() override;

private:
    engine::Sequence LoadAsync();

    std::shared_ptr<engine::AsyncLoad> operation_;
};

}  // namespace duskhouse
