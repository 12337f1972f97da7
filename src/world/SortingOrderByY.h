#pragma once
// Draw order by height on screen: what stands lower is drawn in front.

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace engine {
class SpriteRenderer;
}

namespace duskhouse {

class SortingOrderByY : public engine::Component {
public:
    // The order last given to the renderer: -trunc(world y * 10).
    int sortingOrder = 0;

    // The order for a world height (truncated toward zero, so -0.05 gives 0).
    static int OrderFor(float worldY);

protected:
    void Start() override;
    void Update() override;

private:
    engine::Ref<engine::SpriteRenderer> renderer_;
};

}  // namespace duskhouse
