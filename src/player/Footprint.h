#pragma once
// One footprint: a sprite under the lighting (seen where light falls) and one over
// it whose opacity follows how little light reaches the print. An activated print
// shows for 3 s, fades for 0.7 s, stays hidden 0.7 s and deactivates itself, which
// hands it back to its pool.

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Sequence.h"

namespace engine {
class SpriteRenderer;
class LightEventReceiver2D;
}  // namespace engine

namespace duskhouse {

class Footprint : public engine::Component {
public:
    // The over-the-lighting sprite is never shown: the print is seen only under light.
    bool isShowOnlyLight = false;
    // Fades out and goes back to the pool by itself once activated.
    bool isFadeOut = true;
    engine::Ref<engine::SpriteRenderer> footprintUnderLight;
    engine::Ref<engine::SpriteRenderer> footprintOnLight;
    engine::Ref<engine::LightEventReceiver2D> lightEventReceiver;
    // Cap on the over-the-lighting sprite's opacity while fading.
    float colorA = 0.0f;
    bool currentFadingOut = false;

    // Shapes the print for one foot: mirrored, shifted 0.2 sideways and turned 10 degrees.
    void Init(bool isRightFoot);

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void HideBoth();
    engine::Sequence FadeCor();
};

}  // namespace duskhouse
