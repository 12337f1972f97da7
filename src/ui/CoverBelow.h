#pragma once
// On a panel that covers the whole screen: while it shows fully opaque, the canvases
// drawn below it are switched off, so the frame does not fill the screen twice for
// nothing. They come back as soon as it fades or hides.

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace duskhouse {

class CoverBelow : public engine::Component {
public:
    void LateUpdate() override;
    void OnDisable() override;

private:
    void Restore();
    std::vector<engine::Ref<engine::Component>> hidden_;
};

}  // namespace duskhouse
