/*
 * Copies the agent's path corners into a line renderer on each update, using the two components
 * looked up on its own object at Start.
 */
#include "core/NavigationDebugger.h"

#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"
#include "platform/navigation/NavMeshAgent2D.h"
#include "platform/render/LineRenderer.h"

namespace duskhouse {

void NavigationDebugger::Start() {
    agent = GetComponent<engine::NavMeshAgent2D>();
    line = GetComponent<engine::LineRenderer>();
}

void NavigationDebugger::Update() {
    engine::LineRenderer* l = line.Get();
    engine::NavMeshAgent2D* a = agent.Get();
    if (!l) return;
    // A missing agent counts as having no path, so old corners do not stay on screen.
    if (a && a->hasPath()) {
        l->SetPositions(a->path().corners);
        l->SetEnabled(true);
    } else {
        l->SetEnabled(false);
    }
}

DH_REGISTER_COMPONENT(NavigationDebugger, engine::Component) {}

}  // namespace duskhouse
