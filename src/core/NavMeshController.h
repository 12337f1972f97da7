#pragma once
// Keeps a navigation surface fresh by itself: from its first frame it updates the
// surface in the background, waits for the update and then one second, for ever.

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Sequence.h"
#include "platform/navigation/NavMeshSurface2D.h"

namespace duskhouse {

class NavMeshController : public engine::Component {
public:
    static constexpr float kUpdatePause = 1.0f;  // seconds between updates

    engine::Ref<engine::NavMeshSurface2D> navSurface;
    engine::NavMeshUpdateOperation operation;

    // Starts a background update when asyncUpdate is true; false does nothing.
    void UpdateNavMesh(bool asyncUpdate);
    // Clears the surface and builds it at once.
    void BuildSurface2d();
    // Clears the surface and starts a background build without waiting for it.
    void BuildSurface2dAsync();

protected:
    void Start() override;

private:
    engine::Sequence UpdateLoop();
};

}  // namespace duskhouse
