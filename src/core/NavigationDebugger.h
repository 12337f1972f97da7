#pragma once
// Shows a navigation agent's path as a line (hidden while it has none).

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace engine {
class LineRenderer;
class NavMeshAgent2D;
}  // namespace engine

namespace duskhouse {

class NavigationDebugger : public engine::Component {
public:
    engine::Ref<engine::NavMeshAgent2D> agent;
    engine::Ref<engine::LineRenderer> line;

protected:
    void Start() override;
    void Update() override;
};

}  // namespace duskhouse
