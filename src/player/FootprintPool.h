#pragma once
// A pool of footprint objects made from a template. Taking a print when none is
// free grows the pool by one (logged once), so a print is always there. A print goes
// back by deactivating itself.

#include <vector>

#include "platform/core/Assets.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/core/SceneLoader.h"

namespace duskhouse {

class Footprint;

class FootprintPool : public engine::Component {
public:
    // The print template (its root carries a Footprint).
    engine::Asset<engine::Template> footprintTemplate;
    // Prints made when the pool is created.
    int initialSize = 20;

    // An inactive print activated at `position`, unrotated; null only without a usable template.
    Footprint* Get(engine::Vector3 position);
    int Size() const { return static_cast<int>(prints_.size()); }
    int ActiveCount() const;

protected:
    void Awake() override;

private:
    engine::GameObject* Grow();
    std::vector<engine::Ref<engine::GameObject>> prints_;
};

}  // namespace duskhouse
