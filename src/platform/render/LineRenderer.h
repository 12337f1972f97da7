#pragma once
// A polyline through world points, drawn over the world (under the interface) while
// the component is enabled and has two points or more.

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace engine {

class LineRenderer : public Component {
public:
    ~LineRenderer() override;

    Color color{1.0f, 0.85f, 0.2f, 1.0f};
    std::vector<Vector3> positions;  // world

    void SetPositions(const std::vector<Vector3>& points) { positions = points; }

    void OnEnable() override;
    void OnDisable() override;

private:
    int passId_ = -1;
};

}  // namespace engine
