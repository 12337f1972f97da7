#pragma once
// Sprites blackened and restored by callbacks in scene data, whatever room the child
// is in (rooms do not drive it).

#include "platform/core/Component.h"
#include "world/SpriteFade.h"

namespace duskhouse {

class ManualFadeDarkObject : public engine::Component {
public:
    // Found on creation: the renderers on this object and its active descendants.
    FadedSprites faded;
    float fadeTime = 1.0f;  // seconds

    // Fades to the remembered colours (true) or to opaque black over fadeTime.
    void ControlVisiable(bool isVisible);

protected:
    void Awake() override;
};

}  // namespace duskhouse
