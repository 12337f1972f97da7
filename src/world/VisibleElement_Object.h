#pragma once
// A group of sprites that a room shows in their own colours or hides as black
// silhouettes.

#include "world/SpriteFade.h"
#include "world/VisibleElement.h"

namespace duskhouse {

class VisibleElement_Object : public VisibleElement {
public:
    // Found on creation: the renderers on this object and its active descendants,
    // and their colours then (sprites / beforeColors).
    FadedSprites faded;

    void ControlVisiable(bool isVisible, float fadeTime) override;

protected:
    void Awake() override;
};

}  // namespace duskhouse
