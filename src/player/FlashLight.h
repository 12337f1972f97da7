#pragma once
// Collects the 2D lights under the flashlight object, with helpers to set and fade
// one light's alpha.

#include <functional>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Sequence.h"

namespace engine {
class Light2D;
}

namespace duskhouse {

class FlashLight : public engine::Component {
public:
    std::vector<engine::Ref<engine::Light2D>> lights;

    // Sets the alpha; the light is enabled exactly when alphaValue > 0.
    void SetLightAlpha(engine::Light2D* light, float alphaValue);
    // Linear fade of one light's alpha over `time` seconds; `callback` is not called.
    engine::Sequence FadeLightCor(engine::Ref<engine::Light2D> light, float alphaValue, float time,
                                  std::function<void()> callback = {});

protected:
    void Awake() override;
};

}  // namespace duskhouse
