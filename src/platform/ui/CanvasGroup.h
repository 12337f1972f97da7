#pragma once
// Groups the elements below it: `alpha` multiplies everything drawn below; with
// `blocksRaycasts` false the elements below let pointers through to what lies under
// them; with `interactable` false the selectables below stop reacting.

#include "platform/core/Component.h"

namespace engine {

class CanvasGroup : public Component {
public:
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
    // Start afresh: the groups above do not apply below this one.
    bool ignoreParentGroups = false;
};

}  // namespace engine
