#include "autopilot/GhostRules.h"

#include <algorithm>
#include <cmath>

using engine::Vector3;

namespace duskhouse::autopilot {

namespace {

// Closer than this a ghost's rule decides how the child moves.
constexpr float kMomWatch = 7.0f;
constexpr float kDadNear = 3.6f;
constexpr float kBabyNear = 5.5f;
constexpr float kKeepAway = 2.6f;
// A song that has been silent this long is not a watching Baby: the child is out of
// its reach (its watch lasts a few seconds, then it sings again).
constexpr double kWatchMemory = 6.5;
// Stop this long before the song ends, so no step falls into the watch.
constexpr float kSongMargin = 0.45f;
// A Grandfather at rest longer than this may set off before the child is across.
constexpr double kSafeRest = 3.0;
constexpr float kLaneHalfWidth = 1.25f;
// Mom: the berth to pass her at; how far off the walking direction she counts as ahead.
// The child faces one of eight ways (45 degrees apart) and the beam is about 50 degrees
// wide: walking up to 20 degrees off a facing keeps that facing and her in the beam.
constexpr float kMomBerth = 2.4f;
constexpr float kMomAhead = 1.4f;  // radians, about 80 degrees
constexpr float kFacingStep = 0.785398f;
constexpr float kBeamEdge = 0.349f;  // 20 degrees
// Frames she must have stood before the child walks on, and how often a waiting child
// touches the stick to keep facing her.
constexpr int kMomStillFrames = 8;
constexpr int kMomTurnEvery = 12;
// She has come this far at the child under its beam: it does not hold her; hide instead.
constexpr float kMomClosedIn = 2.0f;
// Seen walking away this long while the child hides: she has given up.
constexpr int kGiveUpFrames = 45;

float Wrap(float a) {
    while (a > 3.14159265f) a -= 6.2831853f;
    while (a < -3.14159265f) a += 6.2831853f;
    return a;
}

// Bends the walking direction round something standing ahead (`to` points at it),
// passing it at about `berth` on the side it is not.
Vector3 AroundOf(Vector3 dir, Vector3 to, float berth) {
    const float along = Vector3::Dot(to, dir);
    const float lateral = dir.x * to.y - dir.y * to.x;  // > 0: it is to the left
    if (along < -0.3f || along > 4.0f || std::fabs(lateral) > berth) return dir;
    const Vector3 right{dir.y, -dir.x, 0};
    const Vector3 side = lateral > 0 ? right : right * -1.0f;
    const float push = (berth - std::fabs(lateral)) / berth * 2.0f;
    return Unit(dir + side * push);
}

}  // namespace

float Length2(Vector3 v) {
    return std::sqrt(v.x * v.x + v.y * v.y);
}
Vector3 Flat(Vector3 v) {
    return {v.x, v.y, 0};
}
Vector3 Unit(Vector3 v) {
    const float m = Length2(v);
    return m > 1e-6f ? Vector3{v.x / m, v.y / m, 0} : Vector3{};
}

void MomRule(const Seen& s, Memory& m, const Situation& at, Steer& steer, int& turns,
             const std::function<std::optional<Vector3>(Vector3)>& hidingSpot) {
    const Vector3 child = at.child;
    const Vector3 away = child - s.pos;
    const float d = Length2(away);
    Vector3& dir = steer.dir;
    if (d > kMomWatch && !m.hiding) return;
    if (m.gaveUp) {
        // Back on her round: keep out of her way.
        if (d < kKeepAway + 0.6f) dir = Unit(dir + Unit(away) * ((kKeepAway + 0.6f - d) * 1.5f));
        return;
    }
    if (m.hiding) {
        // Through a doorway and a little way in: she follows to the doorway and gives
        // up; she is seen turning back (or lost from sight).
        const bool there = Length2(m.hideSpot - child) < 0.4f;
        m.awayFrames = d > m.lastDistance + 0.004f ? m.awayFrames + 1 : (there ? 0 : m.awayFrames);
        m.lastDistance = d;
        if (there && m.awayFrames > kGiveUpFrames) {
            m.hiding = false;
            m.gaveUp = true;
        }
        steer.hide = m.hideSpot;
        return;
    }
    // She stands while the beam holds her. The beam points the way the child faces, one
    // of eight ways: while she walks, turn to her and stand until she stops; then walk at
    // the edge of the facing that holds her in the beam, giving her a wide berth; once
    // she is beside or behind, outrun her.
    dir = AroundOf(dir, s.pos - child, kMomBerth);
    const float bearing = std::atan2(s.pos.y - child.y, s.pos.x - child.x);
    const float walk = std::atan2(dir.y, dir.x);
    if (std::fabs(Wrap(bearing - walk)) > kMomAhead) {
        if (d < 1.5f) dir = Unit(dir + Unit(away));
        return;
    }
    const float facing = std::round(bearing / kFacingStep) * kFacingStep;
    // How far she has come at the child since she was met: a beam that does not hold
    // her (too weak, blinking) lets her come on; then hide from her.
    m.closedIn += std::max(0.0f, Vector3::Dot(Flat(m.velocity), Unit(away))) / 60.0f;
    if (m.stillFrames < kMomStillFrames) {
        if (m.closedIn > kMomClosedIn) {
            if (auto spot = hidingSpot ? hidingSpot(s.pos) : std::nullopt) {
                m.hiding = true;
                m.hideSpot = *spot;
                m.lastDistance = d;
                steer.hide = *spot;
                return;
            }
        }
        if (d < 0.9f) {
            dir = Unit(away);  // too close to wait for the beam
        } else if (++turns % kMomTurnEvery == 1) {
            steer.turn = Vector3{std::cos(facing), std::sin(facing), 0};
        } else {
            steer.hold = true;
        }
        return;
    }
    const float a = facing + std::clamp(Wrap(walk - facing), -kBeamEdge, kBeamEdge);
    dir = {std::cos(a), std::sin(a), 0};
}

void DadRule(const Seen& s, const Memory& m, const Situation& at, Steer& steer) {
    const Vector3 away = at.child - s.pos;
    const float d = Length2(away);
    if (d > kDadNear) return;
    const Vector3 v = Flat(m.velocity);
    const bool closing = Vector3::Dot(v, away) > 0.1f && d < 2.2f;
    if (closing && Vector3::Dot(steer.dir, Unit(away)) < 0.3f) {
        // Go the other way round him, away from his heading.
        Vector3 side{-v.y, v.x, 0};
        if (Vector3::Dot(side, away) < 0) side = side * -1.0f;
        steer.dir = Unit(Unit(side) + Unit(away));
    } else if (d < 1.8f) {
        steer.dir = Unit(steer.dir + Unit(away) * 1.2f);
    }
}

void BabyRule(const Seen& s, const Memory& m, const Situation& at, Steer& steer) {
    const Vector3 away = at.child - s.pos;
    const float d = Length2(away);
    const float fromHome = Length2(at.child - m.home);
    const bool headAway = Length2(s.pos - m.home) > 0.6f;
    if (headAway && d < 3.0f && !s.songPlaying) {
        steer.dir = Unit(away);  // the head is coming: run
        return;
    }
    if (fromHome > kBabyNear) return;
    if (s.songPlaying) {
        if (s.songLeft < kSongMargin) steer.hold = true;
    } else if (at.now - m.songHeardAt < kWatchMemory) {
        steer.hold = true;
    }
}

void GrandfatherRule(const Seen& s, const Memory& m, const Situation& at, Steer& steer) {
    const Vector3 away = at.child - s.pos;
    const float d = Length2(away);
    const bool safe = s.idleSound && at.now - m.restSince < kSafeRest;
    const Vector3 next = at.child + steer.dir * 0.45f;
    if (!safe && !InLane(m, at.child) && InLane(m, next)) steer.hold = true;
    if (!s.idleSound && d < 2.2f) steer.dir = Unit(steer.dir + Unit(away) * 2.0f);
}

void GrandmotherRule(const Seen& s, const Situation& at, Steer& steer) {
    const Vector3 away = at.child - s.pos;
    const float d = Length2(away);
    if (d < kKeepAway) {
        const float w = (kKeepAway - d) / kKeepAway * 3.0f;
        steer.dir = Unit(steer.dir + Unit(away) * w);
    }
}

bool InLane(const Memory& m, Vector3 p) {
    // His lane: the run between his rest spots, or the trail seen so far.
    const std::vector<Vector3>& pts = m.restSpots.size() >= 2 ? m.restSpots : m.trail;
    if (pts.size() < 2) return false;
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
        for (size_t j = i + 1; j < pts.size(); ++j) {
            const Vector3 a = pts[i], b = pts[j];
            const Vector3 ab = b - a;
            const float len2 = ab.x * ab.x + ab.y * ab.y;
            float t = len2 > 1e-6f ? ((p.x - a.x) * ab.x + (p.y - a.y) * ab.y) / len2 : 0;
            t = std::clamp(t, 0.0f, 1.0f);
            if (Length2(a + ab * t - p) < kLaneHalfWidth) return true;
        }
    }
    return false;
}

}  // namespace duskhouse::autopilot
