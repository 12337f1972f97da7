/*
 * Plays a path stored as scene data by turning its waypoints into world positions and handing them
 * to the world's tween manager. The returned tween is kept so that a replay or a disable can stop
 * it.
 */
#include "platform/core/TweenPath.h"

#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"
#include "platform/core/World.h"

namespace engine {

void TweenPath::OnEnable() {
    if (autoPlay) Play();
}

void TweenPath::Play() {
    Kill();
    if (waypoints.empty()) return;
    Transform& t = transform();
    std::vector<Vector3> world;
    world.reserve(waypoints.size());
    const Transform* parent = t.parent();
    // Converted once, at the start, so a parent that moves later does not carry the path along.
    for (Vector3 w : waypoints) world.push_back(parent ? parent->TransformPoint(w) : w);
    tween_ = gameObject().world().tweens().Path(t, std::move(world), duration, pathType);
    tween_->SetEase(ease).SetLoops(loops, loopType);
}

void TweenPath::Kill() {
    if (tween_) tween_->Kill(false);
    tween_.reset();
}

DH_REGISTER_COMPONENT(TweenPath, Component) {
    t.Field<&TweenPath::waypoints>("waypoints");
    t.Field<&TweenPath::duration>("duration");
    t.Field<&TweenPath::ease>("ease");
    t.Field<&TweenPath::pathType>("pathType");
    t.Field<&TweenPath::loops>("loops");
    t.Field<&TweenPath::loopType>("loopType");
    t.Field<&TweenPath::autoPlay>("autoPlay");
    t.Op<&TweenPath::Play>("Play");
    t.Op<&TweenPath::Kill>("Kill");
}

}  // namespace engine
