/*
 * Passes the request to the map controller, which restarts its waiting rebuild from the next
 * frame, so several calls in one frame lead to a single surface update.
 */
#include "core/Object_BakeNavMesh.h"

#include "core/MapController.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Reflection.h"

namespace duskhouse {

void Object_BakeNavMesh::BakeNavMesh() {
    if (MapController* maps = MapController::Instance())
        maps->InitNavMesh();
    else
        engine::Log::Warning(gameObject().Path() + ": Object_BakeNavMesh: no MapController; nothing rebuilt");
}

DH_REGISTER_COMPONENT(Object_BakeNavMesh, engine::Component) {
    t.Op<&Object_BakeNavMesh::BakeNavMesh>("BakeNavMesh");
}

}  // namespace duskhouse
