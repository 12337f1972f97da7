#pragma once
// A walker on the navigation surface. It plans a path to its destination at once
// (SetDestination), and every frame (scaled time) steers its simulated position
// toward the next corner with its speed and acceleration, sliding along the
// surface edges so it never leaves the surface or cuts through a wall. With
// updatePosition / updateRotation the object follows; without them the agent
// only simulates (or, with speed 0, only plans paths).
//
// The surface is built for one radius (NavMeshSurface2D::agentRadius); `radius`
// is the agent's own size and is only checked against it.

#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/navigation/NavMesh.h"

namespace engine {

namespace navdetail {
struct AgentState;
}

class NavMeshAgent2D : public Component {
public:
    NavMeshAgent2D();
    ~NavMeshAgent2D() override;

    // Scene data.
    float speed = 3.5f;             // units per second
    float acceleration = 8.0f;      // units per second squared
    float angularSpeed = 120.0f;    // degrees per second (updateRotation)
    float stoppingDistance = 0.0f;  // stops this far (path length) before the end
    float radius = 0.3f;
    bool autoBraking = true;     // slows down to stop at the end of the path
    bool isStopped = false;      // true: holds still at once; false: walks on
    bool updatePosition = true;  // writes the simulated position to the object
    bool updateRotation = true;  // turns the object's up axis toward its travel

    // Plans a path from the simulated position to `target` (a target off the
    // surface ends at the nearest reachable point). False if that is impossible
    // now; when the agent is not yet on a surface the path is planned once it is.
    bool SetDestination(Vector3 target);
    // Forgets the path and the destination.
    void ResetPath();
    // Puts the agent at `position` (snapped onto the surface). False if it is off.
    bool Warp(Vector3 position);
    // A path from the agent to `target`, leaving its own path alone.
    bool CalculatePath(Vector3 target, NavMeshPath& path) const;
    void Stop() { isStopped = true; }
    void Resume() { isStopped = false; }

    Vector3 destination() const;
    Vector3 nextPosition() const;     // the simulated position
    void SetNextPosition(Vector3 p);  // moves the simulated position along the surface
    Vector3 velocity() const;
    // Path length from the agent to the end of its path (0 without one).
    float remainingDistance() const;
    bool hasPath() const;
    bool pathPending() const;
    NavMeshPathStatus pathStatus() const;
    // The current path: the agent's position, every corner, the end.
    const NavMeshPath& path() const;
    bool isOnNavMesh() const;

    // Moves the agent by dt seconds (called from Update with scaled time).
    void Step(float dt);

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    // Every enabled agent (main thread), for debug views.
    static const std::vector<NavMeshAgent2D*>& All();

private:
    bool Place(Vector3 position);
    bool Plan();
    void SyncWithMesh();
    void WriteTransform();

    std::unique_ptr<navdetail::AgentState> s_;
};

}  // namespace engine
