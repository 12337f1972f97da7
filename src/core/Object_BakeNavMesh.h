#pragma once
// Lets a callback list rebuild the ghosts' navigation surface (after a door or a
// moved piece of furniture changed the floor).

#include "platform/core/Component.h"

namespace duskhouse {

class Object_BakeNavMesh : public engine::Component {
public:
    void BakeNavMesh();
};

}  // namespace duskhouse
