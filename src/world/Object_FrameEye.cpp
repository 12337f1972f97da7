/*
 * Turns the player's offset from the centre of a watched rectangle into a scaled offset around the
 * centre of the eye's area, and eases the eye towards it. Start checks the five markers, works out
 * both centres and the scale once, and sets ready_, without which Update does nothing. The watched
 * corners and the rest position are read again on each update, while the centres and scale stay as
 * first computed.
 */
#include "world/Object_FrameEye.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"
#include "platform/core/World.h"
#include "player/Player.h"
#include "world/PropEvents.h"

namespace duskhouse {

using engine::Vector3;

namespace {
// The marker must be set; both callers check theirs before calling.
Vector3 Pos(const engine::Ref<engine::GameObject>& o) {
    return o->transform().position();
}
}  // namespace

void Object_FrameEye::Start() {
    const std::pair<const engine::Ref<engine::GameObject>*, const char*> markers[] = {
        {&eyeRangeLeftBottomPos, "eyeRangeLeftBottomPos"},
        {&eyeRangeRightTopPos, "eyeRangeRightTopPos"},
        {&eyeDefaultPos, "eyeDefaultPos"},
        {&playerRangeLeftBottomPos, "playerRangeLeftBottomPos"},
        {&playerRangeRightTopPos, "playerRangeRightTopPos"}};
    // Stops at the first missing marker, so one report appears even if several are missing.
    for (auto [ref, field] : markers) {
        if (!*ref) {
            // Without its markers the eye has nothing to follow: it stays where it is.
            propevents::ReportMissing(*this, "Object_FrameEye", field);
            return;
        }
    }
    targetPos = Pos(eyeDefaultPos);
    playerRangeCenterPos = (Pos(playerRangeLeftBottomPos) + Pos(playerRangeRightTopPos)) * 0.5f;
    eyeRangeCenterPos = (Pos(eyeRangeLeftBottomPos) + Pos(eyeRangeRightTopPos)) * 0.5f;
    // The diagonals give one scale for both axes: spans of 10 and 0.5 make a rate of 0.05, so a
    // player 2 units right of centre puts the eye 0.1 right of its own.
    const float playerSpan = Vector3::Distance(Pos(playerRangeLeftBottomPos), Pos(playerRangeRightTopPos));
    const float eyeSpan = Vector3::Distance(Pos(eyeRangeLeftBottomPos), Pos(eyeRangeRightTopPos));
    // A watched area of no size would divide by zero: the eye then keeps to its centre.
    eyePlayerRangeRate = playerSpan > 0 ? eyeSpan / playerSpan : 0;
    ready_ = true;
}

void Object_FrameEye::Update() {
    if (!ready_ || !eyeDefaultPos || !playerRangeLeftBottomPos || !playerRangeRightTopPos) return;
    Player* player = Player::Instance();
    engine::Transform& t = transform();
    const Vector3 eye = t.position();
    const Vector3 lb = Pos(playerRangeLeftBottomPos);
    const Vector3 rt = Pos(playerRangeRightTopPos);
    bool inside = false;
    Vector3 p;
    if (player) {
        p = player->transform().position();
        // The comparisons are strict, so a player exactly on an edge counts as outside; z plays no
        // part.
        inside = p.x > lb.x && p.x < rt.x && p.y > lb.y && p.y < rt.y;
    }
    if (inside) {
        const Vector3 follow = eyeRangeCenterPos + (p - playerRangeCenterPos) * eyePlayerRangeRate;
        // Keeps the eye's own z, so its depth follows neither player nor markers.
        targetPos = {follow.x, follow.y, eye.z};
    } else {
        const Vector3 rest = Pos(eyeDefaultPos);
        targetPos = {rest.x, rest.y, eye.z};
    }
    // Share of the remaining distance, capped at 1 so that a long frame cannot overshoot: 0.02 s
    // gives 0.1, while 0.2 s or more lands on the target.
    const float f = std::min(1.0f, kFollow * gameObject().world().time().deltaTime);
    t.SetPosition(Vector3::Lerp(eye, targetPos, f));
}

DH_REGISTER_COMPONENT(Object_FrameEye, Object) {
    t.Field<&Object_FrameEye::eyeRangeLeftBottomPos>("eyeRangeLeftBottomPos");
    t.Field<&Object_FrameEye::eyeRangeRightTopPos>("eyeRangeRightTopPos");
    t.Field<&Object_FrameEye::eyeDefaultPos>("eyeDefaultPos");
    t.Field<&Object_FrameEye::playerRangeLeftBottomPos>("playerRangeLeftBottomPos");
    t.Field<&Object_FrameEye::playerRangeRightTopPos>("playerRangeRightTopPos");
}

}  // namespace duskhouse
