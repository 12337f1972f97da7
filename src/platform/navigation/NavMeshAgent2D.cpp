/*
 * Walks agents over the active mesh. Each agent keeps a polygon corridor, a planar position and a
 * velocity, and steers towards the corridor's next corners. Step and calls such as SetDestination
 * first run SyncWithMesh, which places the agent again after a mesh change or an outside move of
 * its transform, then replans if it has a destination. WriteTransform copies the simulated place
 * back and records it, which is how SyncWithMesh tells outside moves from the agent's own.
 */
#include "platform/navigation/NavMeshAgent2D.h"

#include <DetourPathCorridor.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/navigation/NavMeshBuild_internal.h"
#include "platform/navigation/NavMeshSurface2D.h"

namespace engine {

DH_REGISTER_COMPONENT(NavMeshAgent2D, Component) {
    t.Field<&NavMeshAgent2D::speed>("speed");
    t.Field<&NavMeshAgent2D::acceleration>("acceleration");
    t.Field<&NavMeshAgent2D::angularSpeed>("angularSpeed");
    t.Field<&NavMeshAgent2D::stoppingDistance>("stoppingDistance");
    t.Field<&NavMeshAgent2D::radius>("radius");
    t.Field<&NavMeshAgent2D::autoBraking>("autoBraking");
    t.Field<&NavMeshAgent2D::isStopped>("isStopped");
    t.Field<&NavMeshAgent2D::updatePosition>("updatePosition");
    t.Field<&NavMeshAgent2D::updateRotation>("updateRotation");
    t.Op<&NavMeshAgent2D::Stop>("Stop");
    t.Op<&NavMeshAgent2D::Resume>("Resume");
    t.Op<&NavMeshAgent2D::ResetPath>("ResetPath");
}

namespace navdetail {

// The corridor's target may be nudged along the surface for small destination
// moves; a full plan is made at least this often while the destination moves.
constexpr float kReplanInterval = 0.5f;
// Measured from the corridor's current target, so many small moves can add up to a long one before
// kReplanInterval forces a full plan.
constexpr float kNudgeRange = 1.0f;
// Step knows the distance left only when the path's end is among these corners.
constexpr int kSteerCorners = 3;

// `pos` and the corridor must change together, because planning starts from the corridor's first
// polygon and from `pos`.
struct AgentState {
    dtPathCorridor corridor;
    // Mesh version of the last placement attempt, failed ones included, so a failure is not
    // repeated until the mesh changes or the object moves.
    uint64_t meshVersion = 0;
    bool placed = false;
    Vector2 pos;
    Vector2 vel;
    bool hasDestination = false;
    Vector3 destination;
    bool hasPath = false;
    NavMeshPathStatus status = NavMeshPathStatus::PathInvalid;
    // Advanced by Step only while the agent follows a path, and zeroed by each Plan.
    float sinceFullPlan = 0;
    NavMeshPath path;
    // Set when the place or the corridor changes; path() then rebuilds the corners on demand.
    bool pathDirty = true;
    Vector3 lastTransformPos;
    bool haveLastTransform = false;

    // The corridor needs its buffer before use. The size matches the arrays given to FindPolyPath,
    // so any path found fits.
    AgentState() { corridor.init(kMaxPathPolys); }
};

namespace {
std::vector<NavMeshAgent2D*>& Agents() {
    static std::vector<NavMeshAgent2D*> all;
    return all;
}
}  // namespace

}  // namespace navdetail

using navdetail::ActiveMesh;
using navdetail::LiveMesh;

NavMeshAgent2D::NavMeshAgent2D() : s_(std::make_unique<navdetail::AgentState>()) {}

// Removes the agent even if OnDisable did not run, so the shared list keeps no dangling pointer.
// Erasing an absent entry does nothing.
NavMeshAgent2D::~NavMeshAgent2D() {
    auto& all = navdetail::Agents();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

const std::vector<NavMeshAgent2D*>& NavMeshAgent2D::All() {
    return navdetail::Agents();
}

// A destination set before disabling survives, so SyncWithMesh plans towards it again once the
// agent is placed.
void NavMeshAgent2D::OnEnable() {
    auto& all = navdetail::Agents();
    if (std::find(all.begin(), all.end(), this) == all.end()) all.push_back(this);
    // Placed afresh at the object's position, as on a first enable.
    s_->placed = false;
    s_->meshVersion = 0;
    // Otherwise the position seen before disabling could make the object look moved by hand.
    s_->haveLastTransform = false;
    s_->vel = {};
    SyncWithMesh();
}

void NavMeshAgent2D::OnDisable() {
    auto& all = navdetail::Agents();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
    s_->placed = false;
    s_->hasPath = false;
}

void NavMeshAgent2D::Update() {
    Step(Time::deltaTime());
}

// Puts the agent on the nearest mesh point within tolerance and drops its path. The transform and
// the destination stay untouched, so callers replan and write the transform themselves. On failure
// the agent is left unplaced.
bool NavMeshAgent2D::Place(Vector3 position) {
    auto& s = *s_;
    LiveMesh* m = ActiveMesh();
    s.placed = false;
    s.hasPath = false;
    s.pathDirty = true;
    s.vel = {};
    if (!m) return false;
    // Recorded before the search so that a failure counts as an attempt on this mesh.
    s.meshVersion = m->version;
    dtPolyRef ref = 0;
    Vector2 nearest;
    const float tol = navdetail::PlaceTolerance(*m);
    if (!navdetail::FindNearest(*m, position, tol, ref, nearest) ||
        Vector2::Distance(nearest, position) > tol)
        return false;
    float p[3];
    navdetail::ToRecast(nearest, p);
    // Leaves a corridor of one polygon, which gives Plan its starting polygon.
    s.corridor.reset(ref, p);
    s.pos = nearest;
    s.placed = true;
    // One cell of slack: for agentRadius 0.5 and cellSize 0.25, a radius of 0.75 passes and 0.8
    // warns. Placement succeeds either way.
    if (radius > m->settings.agentRadius + m->settings.cellSize)
        Log::Once("nav-radius:" + gameObject().Path(), LogLevel::Warning,
                  "navigation: agent '" + gameObject().Path() + "' has radius " + std::to_string(radius) +
                      " but the surface is built for " + std::to_string(m->settings.agentRadius));
    return true;
}

void NavMeshAgent2D::SyncWithMesh() {
    auto& s = *s_;
    LiveMesh* m = ActiveMesh();
    const Vector3 tp = transform().position();
    if (!m) {
        // The destination is kept, so a later mesh leads to a new plan.
        s.placed = false;
        s.hasPath = false;
        s.meshVersion = 0;
        s.lastTransformPos = tp;
        s.haveLastTransform = true;
        return;
    }
    // Moving the object by hand puts the agent there.
    const bool moved = s.haveLastTransform && (tp - s.lastTransformPos).SqrMagnitude() > 1e-10f &&
                       Vector2::Distance(tp, s.pos) > 1e-3f;
    bool replaced = false;
    // A move counts only if the transform differs both from its last seen position and from the
    // simulated place, so setting it to the agent's own position disturbs nothing.
    if (moved || (!s.placed && m->version != s.meshVersion)) {
        Place(tp);
        replaced = true;
    } else if (m->version != s.meshVersion) {
        // A new mesh: keep the simulated place, find it on the new polygons.
        Place(s.pos);
        replaced = true;
    }
    s.lastTransformPos = tp;
    s.haveLastTransform = true;
    // Place dropped the path, so it has to be planned again from the new polygon.
    if (replaced && s.placed && s.hasDestination) Plan();
}

// Always a full search. The old path is given up first, so a failure leaves the agent with no path
// and status PathInvalid.
bool NavMeshAgent2D::Plan() {
    auto& s = *s_;
    s.hasPath = false;
    s.pathDirty = true;
    s.sinceFullPlan = 0;
    LiveMesh* m = ActiveMesh();
    if (!m || !s.placed || !s.hasDestination) {
        s.status = NavMeshPathStatus::PathInvalid;
        return false;
    }
    dtPolyRef polys[navdetail::kMaxPathPolys];
    int n = 0;
    Vector2 end;
    bool partial = false;
    if (!navdetail::FindPolyPath(*m, s.corridor.getFirstPoly(), s.pos, s.destination, polys, n, end,
                                 partial)) {
        s.status = NavMeshPathStatus::PathInvalid;
        return false;
    }
    float e[3];
    navdetail::ToRecast(end, e);
    // Takes the end point FindPolyPath settled on, not the raw destination, which may lie off
    // these polygons.
    s.corridor.setCorridor(e, polys, n);
    s.hasPath = true;
    s.status = partial ? NavMeshPathStatus::PathPartial : NavMeshPathStatus::PathComplete;
    return true;
}

// The target is stored even when the agent is off the mesh; false is returned then, and
// SyncWithMesh plans once a placement succeeds.
bool NavMeshAgent2D::SetDestination(Vector3 target) {
    auto& s = *s_;
    SyncWithMesh();
    const bool same = s.hasDestination && Vector2::Distance(target, s.destination) < 1e-4f;
    s.destination = target;
    s.hasDestination = true;
    if (!s.placed) return false;
    // Makes it cheap to set the same destination every frame.
    if (same && s.hasPath) return true;
    LiveMesh* m = ActiveMesh();
    // Partial paths are excluded because their end is not the destination.
    if (s.hasPath && s.status == NavMeshPathStatus::PathComplete &&
        s.sinceFullPlan < navdetail::kReplanInterval &&
        Vector2::Distance(navdetail::FromRecast(s.corridor.getTarget()), target) < navdetail::kNudgeRange) {
        // Small moves of the destination (a chased child) slide the path's end
        // along the surface instead of planning again.
        float t[3];
        navdetail::ToRecast(target, t);
        if (s.corridor.moveTargetPosition(t, m->query.get(), &m->filter)) {
            Vector2 got = navdetail::FromRecast(s.corridor.getTarget());
            // The slide can stop short at a surface edge. It is accepted only if it ended at the
            // target or at the target's nearest surface point; otherwise a full plan follows.
            bool ok = Vector2::Distance(got, target) < 1e-3f;
            if (!ok) {
                dtPolyRef ref;
                Vector2 nearest;
                ok =
                    navdetail::FindNearest(*m, target, navdetail::kOnSurfaceTolerance + 0.5f, ref, nearest) &&
                    Vector2::Distance(got, nearest) < 1e-3f;
            }
            if (ok) {
                s.pathDirty = true;
                return true;
            }
        }
    }
    return Plan();
}

// The agent stays placed and its corridor stays usable as the start of a later plan.
void NavMeshAgent2D::ResetPath() {
    s_->hasDestination = false;
    s_->hasPath = false;
    s_->pathDirty = true;
    s_->status = NavMeshPathStatus::PathInvalid;
}

// If placing fails, the transform stays where it is and the agent is off the mesh.
bool NavMeshAgent2D::Warp(Vector3 position) {
    SyncWithMesh();
    bool ok = Place(position);
    if (ok && s_->hasDestination) Plan();
    WriteTransform();
    return ok;
}

// Answers from the agent's current place without touching its own corridor or destination.
bool NavMeshAgent2D::CalculatePath(Vector3 target, NavMeshPath& path) const {
    const_cast<NavMeshAgent2D*>(this)->SyncWithMesh();
    path.Clear();
    LiveMesh* m = ActiveMesh();
    if (!m || !s_->placed) return false;
    dtPolyRef polys[navdetail::kMaxPathPolys];
    int n = 0;
    Vector2 end;
    bool partial = false;
    if (!navdetail::FindPolyPath(*m, s_->corridor.getFirstPoly(), s_->pos, target, polys, n, end, partial))
        return false;
    navdetail::StraightPath(*m, s_->pos, end, polys, n, transform().position().z, path.corners);
    path.status = partial ? NavMeshPathStatus::PathPartial : NavMeshPathStatus::PathComplete;
    return true;
}

Vector3 NavMeshAgent2D::destination() const {
    return s_->destination;
}

Vector3 NavMeshAgent2D::nextPosition() const {
    const Vector3 tp = transform().position();
    return s_->placed ? Vector3{s_->pos.x, s_->pos.y, tp.z} : tp;
}

void NavMeshAgent2D::SetNextPosition(Vector3 p) {
    SyncWithMesh();
    LiveMesh* m = ActiveMesh();
    if (!m || !s_->placed) return;
    float np[3];
    navdetail::ToRecast(p, np);
    s_->corridor.movePosition(np, m->query.get(), &m->filter);
    // Read back from the corridor, because the move is held to the surface and may end short of
    // `p`.
    s_->pos = navdetail::FromRecast(s_->corridor.getPos());
    s_->pathDirty = true;
    WriteTransform();
}

Vector3 NavMeshAgent2D::velocity() const {
    return Vector3(s_->vel);
}

bool NavMeshAgent2D::isOnNavMesh() const {
    const_cast<NavMeshAgent2D*>(this)->SyncWithMesh();
    return s_->placed;
}

bool NavMeshAgent2D::hasPath() const {
    const_cast<NavMeshAgent2D*>(this)->SyncWithMesh();
    return s_->hasPath;
}

// Planning completes within the call that asks for it, so the only wait is for a place on a mesh.
bool NavMeshAgent2D::pathPending() const {
    return s_->hasDestination && !s_->hasPath && !s_->placed;
}

NavMeshPathStatus NavMeshAgent2D::pathStatus() const {
    return s_->hasPath ? s_->status : NavMeshPathStatus::PathInvalid;
}

// Returns the agent's own cache, so later calls can change what the reference shows.
const NavMeshPath& NavMeshAgent2D::path() const {
    auto& s = *s_;
    const_cast<NavMeshAgent2D*>(this)->SyncWithMesh();
    if (!s.hasPath) {
        s.path.Clear();
        return s.path;
    }
    if (s.pathDirty) {
        // Not null here: SyncWithMesh clears hasPath when there is no mesh.
        LiveMesh* m = ActiveMesh();
        navdetail::StraightPath(*m, s.pos, navdetail::FromRecast(s.corridor.getTarget()),
                                s.corridor.getPath(), s.corridor.getPathCount(), transform().position().z,
                                s.path.corners);
        s.path.status = s.status;
        s.pathDirty = false;
    }
    return s.path;
}

// Also 0 without a path, so 0 alone does not prove arrival.
float NavMeshAgent2D::remainingDistance() const {
    return hasPath() ? path().Length() : 0.0f;
}

void NavMeshAgent2D::WriteTransform() {
    auto& s = *s_;
    Transform& tr = transform();
    if (updatePosition && s.placed) {
        Vector3 tp = tr.position();
        if (tp.x != s.pos.x || tp.y != s.pos.y) tr.SetPosition({s.pos.x, s.pos.y, tp.z});
    }
    // Recorded even if nothing was written, so the next SyncWithMesh compares against the current
    // position.
    s.lastTransformPos = tr.position();
    s.haveLastTransform = true;
}

void NavMeshAgent2D::Step(float dt) {
    auto& s = *s_;
    SyncWithMesh();
    if (!s.placed) return;
    // A failed Plan sets PathInvalid, so this test keeps it from being retried every frame.
    if (s.hasDestination && !s.hasPath && s.status != NavMeshPathStatus::PathInvalid) Plan();
    if (isStopped) s.vel = {};
    // Ruling out a zero dt also protects the division by dt below.
    if (isStopped || !s.hasPath || dt <= 0) return;
    s.sinceFullPlan += dt;
    LiveMesh* m = ActiveMesh();

    float corners[navdetail::kSteerCorners * 3];
    unsigned char flags[navdetail::kSteerCorners];
    dtPolyRef refs[navdetail::kSteerCorners];
    const int nc =
        s.corridor.findCorners(corners, flags, refs, navdetail::kSteerCorners, m->query.get(), &m->filter);
    const Vector2 p = s.pos;
    // Stays infinite while the path's end lies beyond the fetched corners; braking and stopping
    // are then skipped.
    float toEnd = std::numeric_limits<float>::infinity();
    if (nc == 0) {
        toEnd = 0;
    } else if (flags[nc - 1] & DT_STRAIGHTPATH_END) {
        // From (0, 0) through corners (3, 0) and (3, 4) this gives 3 + 4 = 7; a stoppingDistance
        // of 1 leaves 6.
        toEnd = Vector2::Distance(p, navdetail::FromRecast(corners));
        for (int i = 1; i < nc; ++i)
            toEnd += Vector2::Distance(navdetail::FromRecast(&corners[(i - 1) * 3]),
                                       navdetail::FromRecast(&corners[i * 3]));
    }
    const float left = toEnd - std::max(stoppingDistance, 0.0f);
    if (nc == 0 || left <= 1e-4f) {
        // The path is kept on arrival, so a small move of the destination can still slide its end.
        s.vel = {};
        WriteTransform();
        return;
    }
    float desiredSpeed = std::max(speed, 0.0f);
    // The highest speed from which the agent can still stop in the distance left: acceleration 8
    // with 1 left gives sqrt(16) = 4.
    if (autoBraking && acceleration > 0 && std::isfinite(left))
        desiredSpeed = std::min(desiredSpeed, std::sqrt(2.0f * acceleration * left));
    const Vector2 dir = (navdetail::FromRecast(corners) - p).Normalized();
    const Vector2 desired = dir * desiredSpeed;
    if (acceleration > 0) {
        Vector2 dv = desired - s.vel;
        float maxDv = acceleration * dt;
        // Limits the change of the whole vector, so turning uses up acceleration too. Acceleration
        // 8 over 0.25 s allows a change of 2.
        if (dv.Magnitude() > maxDv) dv = dv.Normalized() * maxDv;
        s.vel += dv;
    } else {
        s.vel = desired;
    }
    Vector2 step = s.vel * dt;
    // Never step past the stopping point on the last leg.
    if (nc == 1 && std::isfinite(left) && step.Magnitude() > left) step = step.Normalized() * left;
    if (step.SqrMagnitude() > 0) {
        float np[3];
        navdetail::ToRecast(p + step, np);
        s.corridor.movePosition(np, m->query.get(), &m->filter);
        s.pos = navdetail::FromRecast(s.corridor.getPos());
        // The surface edge may have taken some of the step: keep what was walked.
        s.vel = (s.pos - p) / dt;
        s.pathDirty = true;
    }
    if (updateRotation && s.vel.SqrMagnitude() > 1e-6f) {
        Transform& tr = transform();
        // Zero degrees faces +y: velocity (0, 1) gives 0, (1, 0) gives -90 and (-1, 0) gives 90.
        float target = std::atan2(-s.vel.x, s.vel.y) * kRad2Deg;
        float cur = tr.rotation();
        float delta = mathf::DeltaAngle(cur, target);
        // An angularSpeed of 120 over 0.25 s turns at most 30 degrees. A negative speed becomes 0,
        // which keeps the clamp bounds in order.
        float maxTurn = std::max(angularSpeed, 0.0f) * dt;
        tr.SetRotation(cur + std::clamp(delta, -maxTurn, maxTurn));
    }
    WriteTransform();
}

}  // namespace engine
