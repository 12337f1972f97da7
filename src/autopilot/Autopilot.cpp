#include "autopilot/Autopilot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/Map.h"
#include "ghosts/GameOverUIController.h"
#include "ghosts/Ghost_Baby.h"
#include "ghosts/Ghost_Dad.h"
#include "ghosts/Ghost_Grandfather.h"
#include "ghosts/Ghost_Grandmother.h"
#include "ghosts/Ghost_Mom.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/navigation/NavMesh.h"
#include "platform/physics/Collider2D.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteRenderer.h"
#include "player/Player.h"
#include "world/Object_Bed.h"
#include "world/Object_Trigger.h"
#include "world/Object_Trigger_MapCreator.h"

using duskhouse::autopilot::Flat;
using duskhouse::autopilot::Length2;
using duskhouse::autopilot::Unit;
using engine::GameObject;
using engine::Vector3;

namespace duskhouse {

namespace {

// How far the player looks and listens around the child.
constexpr float kHearing = 14.0f;
// The title: frames before the first press, between tries; frames on one menu screen
// (the logo's show and the intro last well under this) before it counts as stuck.
constexpr int kTitleFirstPress = 120;
constexpr int kTitleRetry = 900;
constexpr int kMenuLimit = 60 * 120;
// A place counts as visited once the child has come this close to it.
constexpr float kVisited = 0.5f;
// A bed in the way: the berth kept from it on the way round, the room at its east end
// to push from, and how long a push may leave it still before it counts as home.
constexpr float kBedBerth = 0.3f;
constexpr float kBedPushRoom = 0.55f;
constexpr int kBedHomeFrames = 30;
bool OnScreen(Vector3 p) {
    auto* cam = engine::Camera::main();
    if (!cam) return true;
    const auto view = cam->WorldView();
    constexpr float margin = 0.5f;
    return p.x >= view.x - margin && p.x <= view.x + view.w + margin && p.y >= view.y - margin &&
           p.y <= view.y + view.h + margin;
}

// Shown: some sprite of it is drawn (the body, or the eyes that glow in the dark).
bool Shown(const GameObject& o) {
    for (auto* r : o.GetComponentsInChildren<engine::SpriteRenderer>())
        if (r->enabled() && r->gameObject().activeInHierarchy() && r->color.a > 0.05f) return true;
    return false;
}

// A sound is heard when it plays; which sound it is, a player knows by ear.
const engine::AudioSource* Playing(const GameObject& o, const char* clip) {
    for (auto* s : o.GetComponentsInChildren<engine::AudioSource>())
        if (s->isPlaying() && s->clip && s->clip.name() == clip) return s;
    return nullptr;
}

// Whether the segment from a to b passes through the box (Liang-Barsky).
bool SegmentHitsBox(Vector3 a, Vector3 b, float x0, float y0, float x1, float y1) {
    float t0 = 0, t1 = 1;
    const float d[2] = {b.x - a.x, b.y - a.y};
    const float lo[2] = {x0 - a.x, y0 - a.y}, hi[2] = {x1 - a.x, y1 - a.y};
    for (int i = 0; i < 2; ++i) {
        if (std::fabs(d[i]) < 1e-6f) {
            if (lo[i] > 0 || hi[i] < 0) return false;
            continue;
        }
        float ta = lo[i] / d[i], tb = hi[i] / d[i];
        if (ta > tb) std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
        if (t0 > t1) return false;
    }
    return true;
}

}  // namespace

Autopilot::Autopilot(engine::World& world) : Autopilot(world, Options{}) {}

Autopilot::Autopilot(engine::World& world, Options options) : world_(world), options_(options) {
    startScene_ = world_.activeScene().name;
}

std::string Autopilot::Summary() const {
    char line[256];
    const double t = world_.time().time;
    if (finished_) {
        std::snprintf(line, sizeof line,
                      "autopilot: reached the end of %s: game time %.1f s, revives %d, frames %d",
                      lastScene_.c_str(), t, revives_, frames_);
    } else {
        std::snprintf(line, sizeof line,
                      "autopilot: stuck in %s (%s): game time %.1f s, revives %d, frames %d",
                      stuckPiece_.c_str(), reason_.c_str(), t, revives_, frames_);
    }
    return line;
}

void Autopilot::Stick(const std::string& piece, const std::string& why) {
    stuck_ = true;
    stuckPiece_ = piece;
    reason_ = why;
    Stand();
}

void Autopilot::Steer(Vector3 dir) {
    const Vector3 d = Unit(dir);
    if (d.x == 0 && d.y == 0) return Stand();
    engine::Input::ScriptStick({d.x, d.y});
    moving_ = true;
}

void Autopilot::Stand() {
    if (moving_) engine::Input::ScriptStick({0, 0});
    moving_ = false;
}

void Autopilot::TapEnter() {
    if (enterHeld_ > 0) return;
    engine::Input::ScriptKey(engine::Key::Enter, true);
    enterHeld_ = 3;
}

std::string Autopilot::CurrentPiece() const {
    // The piece under the child: the nearest map piece's root, else the scene.
    const Map* best = nullptr;
    float bestD = 1e9f;
    for (auto* m : world_.FindAll<Map>()) {
        // A piece's objects lie round its root; the child stands among them.
        float d = 1e9f;
        for (auto* t : m->gameObject().GetComponentsInChildren<Object_Trigger_MapCreator>())
            d = std::min(d, Length2(Flat(t->transform().position() - child_)));
        d = std::min(d, Length2(Flat(m->transform().position() - child_)));
        if (d < bestD) bestD = d, best = m;
    }
    return best ? best->gameObject().name : world_.activeScene().name;
}

void Autopilot::BeforeFrame() {
    if (done()) return;
    ++frames_;
    if (enterHeld_ > 0 && --enterHeld_ == 0) engine::Input::ScriptKey(engine::Key::Enter, false);
    const std::string scene = world_.activeScene().name;
    if (scene != lastScene_) {
        // The ending goes back to the title: the house is done.
        if (playedInGame_ && scene == "Title") {
            finished_ = true;
            Stand();
            return;
        }
        // Any play scene counts: a room that plays the ending goes back to the title too.
        if (scene != "Logo" && scene != "Title" && scene != "StartShow") playedInGame_ = true;
        lastScene_ = scene;
        screenWait_ = 0;
        stretchStart_ = world_.time().time;
        hadTriggers_ = false;
        triggerCount_ = -1;
        farGoal_.reset();
        visited_.clear();
        memory_.clear();
        bed_ = nullptr;
        bedsDone_.clear();
        Stand();
    }
    if (HandleScreens()) return;
    Look();
    Decide();
}

bool Autopilot::HandleScreens() {
    const std::string& scene = lastScene_;
    if (scene == "Logo" || scene == "Title" || scene == "StartShow") {
        // The logo plays on, the intro runs to its end. On the title the first Enter
        // shows the focus on the start button and the second presses it; then it waits
        // for the intro, pressing again only if nothing came of it.
        const int t = ++screenWait_ % kTitleRetry;
        if (scene == "Title" && (t == kTitleFirstPress || t == kTitleFirstPress + 60)) TapEnter();
        if (screenWait_ > kMenuLimit) Stick(scene, "the screen did not lead on");
        return true;
    }
    auto* screen = GameOverUIController::Instance();
    if (screen && screen->isGameOver) {
        Stand();
        if (!gameOverShown_) {
            gameOverShown_ = true;
            screenWait_ = 0;
        }
        // The end panel fades in with its buttons; revive is the default one.
        GameObject* revive = screen->reviveButton.Get();
        if (revive && revive->activeInHierarchy()) {
            if (revives_ >= options_.maxRevives) {
                Stick(CurrentPiece(), "caught " + std::to_string(revives_) + " times");
                return true;
            }
            if (++screenWait_ % 60 == 20) TapEnter();
        } else if (++screenWait_ > 60 * 20) {
            Stick(CurrentPiece(), "caught, and no revive button came");
        }
        return true;
    }
    if (gameOverShown_) {
        gameOverShown_ = false;
        ++revives_;
        memory_.clear();
        // A revive builds the piece again, its bed back where it stood.
        bed_ = nullptr;
        bedsDone_.clear();
        stretchStart_ = world_.time().time;
    }
    return false;
}

Autopilot::Memory& Autopilot::Remember(const Seen& s) {
    for (auto& m : memory_)
        if (m.object == s.object) return m;
    memory_.push_back({});
    memory_.back().object = s.object;
    return memory_.back();
}

void Autopilot::Look() {
    seen_.clear();
    auto* player = Player::Instance();
    if (!player) return;
    child_ = Flat(player->transform().position());
    auto look = [&](Kind kind, const GameObject& body, const GameObject& whole) {
        const Vector3 p = Flat(body.transform().position());
        if (Length2(p - child_) > kHearing || !OnScreen(p) || !Shown(body)) return;
        Seen s{kind, p, &whole};
        if (auto* song = Playing(whole, "BabySong")) {
            s.songPlaying = true;
            s.songLeft = (song->clip ? song->clip->length() : 0) - song->time();
        }
        s.runSound = Playing(whole, "GhostRun") != nullptr;
        s.idleSound = Playing(whole, "GhostIdle") != nullptr;
        seen_.push_back(s);
    };
    for (auto* g : world_.FindAll<Ghost_Mom>()) look(Kind::Mom, g->gameObject(), g->gameObject());
    for (auto* g : world_.FindAll<Ghost_Dad>()) look(Kind::Dad, g->gameObject(), g->gameObject());
    for (auto* g : world_.FindAll<Ghost_Grandfather>())
        look(Kind::Grandfather, g->gameObject(), g->gameObject());
    for (auto* g : world_.FindAll<Ghost_Grandmother>())
        look(Kind::Grandmother, g->gameObject(), g->gameObject());
    for (auto* g : world_.FindAll<Ghost_Baby>()) {
        // The head is what is seen; the song comes from it.
        const GameObject* head = &g->gameObject();
        for (auto* t : g->gameObject().GetComponentsInChildren<engine::Transform>())
            if (t->gameObject().name == "GhostHead") head = &t->gameObject();
        look(Kind::Baby, *head, g->gameObject());
    }
    const double now = world_.time().time;
    for (auto& s : seen_) {
        Memory& m = Remember(s);
        if (!m.seenBefore) {
            m.seenBefore = true;
            m.last = s.pos;
            m.home = s.pos;
        }
        m.velocity = (s.pos - m.last) * 60.0f;
        m.stillFrames = Length2(s.pos - m.last) < 0.002f ? m.stillFrames + 1 : 0;
        m.last = s.pos;
        if (s.songPlaying) m.songHeardAt = now;
        if (s.kind == Kind::Grandfather) {
            if (s.idleSound && !m.resting) {
                m.resting = true;
                m.restSince = now;
                bool known = false;
                for (auto& r : m.restSpots) known |= Length2(r - s.pos) < 0.8f;
                if (!known) m.restSpots.push_back(s.pos);
            }
            if (!s.idleSound) m.resting = false;
            if (m.trail.empty() || Length2(m.trail.back() - s.pos) > 0.3f) m.trail.push_back(s.pos);
            if (m.trail.size() > 64) m.trail.erase(m.trail.begin());
        }
    }
}

std::optional<Vector3> Autopilot::PickGoal() {
    // First the flashlight lying on the floor, when it is in sight.
    for (auto* r : world_.FindAll<engine::SpriteRenderer>()) {
        const GameObject& o = r->gameObject();
        if (!o.CompareTag("FlashLightObject")) continue;
        const Vector3 p = Flat(o.transform().position());
        if (OnScreen(p) && Length2(p - child_) < kHearing) return p;
    }
    // Then the nearest way on: a map-creating trigger still waiting for the child.
    const auto triggers = world_.FindAll<Object_Trigger_MapCreator>();
    std::vector<Object_Trigger_MapCreator*> waiting;
    for (auto* t : triggers)
        if (t->enabled()) waiting.push_back(t);
    const int count = static_cast<int>(waiting.size());
    if (count != triggerCount_) {
        // A trigger went off (or a piece brought new ones): a new stretch begins.
        if (triggerCount_ >= 0) stretchStart_ = world_.time().time;
        triggerCount_ = count;
    }
    if (!waiting.empty()) {
        hadTriggers_ = true;
        std::optional<Vector3> best;
        float bestLen = 1e9f;
        std::vector<Vector3> path;
        for (auto* t : waiting) {
            const Vector3 p = Flat(t->transform().position());
            float len = Length2(p - child_) * 1.5f;  // no path: by the crow's flight
            if (engine::NavMesh::CalculatePath(child_, p, path) && !path.empty())
                len = engine::NavMesh::PathLength(path) + Length2(path.back() - p);
            if (len < bestLen) bestLen = len, best = p;
        }
        return best;
    }
    const bool playScene = lastScene_ == "InGame" || lastScene_ == "InGame_FinalMap";
    if (hadTriggers_ && !playScene) {
        // The last trigger has fired: the test house is at its end. The house itself
        // ends with its last show, which goes back to the title.
        finished_ = true;
        return std::nullopt;
    }
    // Then the places the house reacts to that the child has not been to (the last
    // piece's ending, a room's show), nearest first.
    if (auto place = NextPlace()) return place;
    if (hadTriggers_) return std::nullopt;
    // A room with no way on: cross it to the far side of its floor.
    if (!farGoal_) {
        Vector3 far = child_;
        float farLen = 0;
        std::vector<Vector3> path;
        for (float x = -40; x <= 40; x += 0.5f) {
            for (float y = -40; y <= 40; y += 0.5f) {
                const Vector3 p{child_.x + x, child_.y + y, 0};
                if (!engine::NavMesh::IsOnSurface(p)) continue;
                if (!engine::NavMesh::CalculatePath(child_, p, path) || path.empty()) continue;
                if (Length2(path.back() - p) > 0.1f) continue;
                const float len = engine::NavMesh::PathLength(path);
                if (len > farLen) farLen = len, far = p;
            }
        }
        if (farLen < 1.0f) return std::nullopt;
        farGoal_ = far;
    }
    if (Length2(*farGoal_ - child_) < 0.6f) {
        finished_ = true;
        return std::nullopt;
    }
    return farGoal_;
}

std::optional<Vector3> Autopilot::NextPlace() {
    std::optional<Vector3> best;
    float bestLen = 1e9f;
    std::vector<Vector3> path;
    for (auto* t : world_.FindAll<Object_Trigger>()) {
        if (!t->enabled() || !t->checkPlayer || dynamic_cast<Object_Trigger_MapCreator*>(t)) continue;
        bool ghostZone = false;
        for (auto* up = t->transform().parent(); up && !ghostZone; up = up->parent())
            ghostZone = up->gameObject().GetComponent<Ghost>() != nullptr;
        if (ghostZone) continue;
        const Vector3 p = Flat(t->transform().position());
        if (Length2(p - child_) < kVisited) visited_.push_back(p);
        bool seen = false;
        for (const Vector3& v : visited_) seen |= Length2(v - p) < 0.05f;
        if (seen) continue;
        float len = Length2(p - child_);
        if (engine::NavMesh::CalculatePath(child_, p, path) && !path.empty()) {
            if (Length2(path.back() - p) > 0.8f) continue;  // out of reach
            len = engine::NavMesh::PathLength(path);
        }
        if (len < bestLen) bestLen = len, best = p;
    }
    return best;
}

std::optional<Vector3> Autopilot::HidingSpot(Vector3 mom) {
    // A doorway (one she will not follow through) on the child's side of her: the spot a
    // little way into the room behind it.
    std::optional<Vector3> best;
    float bestLen = 1e9f;
    std::vector<Vector3> path;
    for (auto* c : world_.FindAll<engine::Collider2D>()) {
        const GameObject& o = c->gameObject();
        if (!o.CompareTag("DoorTrigger")) continue;
        const Vector3 door = Flat(o.transform().position());
        if (Length2(door - child_) > Length2(door - mom) + 0.5f) continue;  // she is nearer to it
        // Into the room: the doorway's side away from the nearest floor the child walks.
        for (Vector3 side :
             {Vector3{0, 1.6f, 0}, Vector3{0, -1.6f, 0}, Vector3{1.6f, 0, 0}, Vector3{-1.6f, 0, 0}}) {
            const Vector3 spot = door + side;
            if (Length2(spot - child_) < Length2(door - child_)) continue;
            if (!engine::NavMesh::CalculatePath(child_, spot, path) || path.empty()) continue;
            if (Length2(path.back() - spot) > 0.3f) continue;
            const float len = engine::NavMesh::PathLength(path);
            if (len < bestLen) bestLen = len, best = spot;
        }
    }
    return best;
}

Vector3 Autopilot::PathDirection(Vector3 from, Vector3 to) {
    if (engine::NavMesh::CalculatePath(from, to, corners_) && corners_.size() >= 2) {
        for (const Vector3& c : corners_)
            if (Length2(Flat(c) - from) > 0.15f) return Unit(Flat(c) - from);
    }
    return Unit(to - from);
}

std::optional<Vector3> Autopilot::PushBed() {
    // A bed slides only west, pushed from its east end: one standing across the path is
    // gone round to that end and pushed until it stops (at its mark, out of the way).
    for (auto* bed : world_.FindAll<Object_Bed>()) {
        const GameObject& o = bed->gameObject();
        if (std::find(bedsDone_.begin(), bedsDone_.end(), &o) != bedsDone_.end()) continue;
        const Vector3 c = Flat(o.transform().position());
        if (Length2(c - child_) > kHearing || !OnScreen(c) || !Shown(o)) continue;
        const auto* box = o.GetComponent<engine::Collider2D>();
        if (!box) continue;
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        for (const auto& p : box->WorldOutline()) {
            x0 = std::min(x0, p.x), y0 = std::min(y0, p.y);
            x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
        }
        if (&o != bed_) {
            // In the way: the path runs through it.
            bool hit = false;
            Vector3 from = child_;
            for (const Vector3& corner : corners_) {
                hit |= SegmentHitsBox(from, Flat(corner), x0 - kBedBerth, y0 - kBedBerth, x1 + kBedBerth,
                                      y1 + kBedBerth);
                from = Flat(corner);
            }
            if (!hit) continue;
            bed_ = &o;
            bedLastX_ = c.x;
            bedStillFrames_ = 0;
        }
        const float cy = (y0 + y1) / 2;
        const bool atPushEnd = child_.x > x1 - 0.05f && child_.x < x1 + kBedPushRoom &&
                               std::fabs(child_.y - cy) < (y1 - y0) * 0.3f;
        if (atPushEnd) {
            bedStillFrames_ = std::fabs(c.x - bedLastX_) < 1e-4f ? bedStillFrames_ + 1 : 0;
            bedLastX_ = c.x;
            if (bedStillFrames_ > kBedHomeFrames) {
                bedsDone_.push_back(&o);
                bed_ = nullptr;
                return std::nullopt;
            }
            return Vector3{-1, 0, 0};
        }
        bedStillFrames_ = 0;
        bedLastX_ = c.x;
        if (child_.x > x1 + 0.1f) return Unit(Vector3{x1 + 0.3f, cy, 0} - child_);
        // Round it by the side with floor beside it all along: along the middle of that
        // gap to its east end.
        float laneY = 0, laneFar = 0;
        bool found = false;
        for (float sign : {1.0f, -1.0f}) {
            const float edge = sign > 0 ? y1 : y0;
            float gap = 3.0f;
            for (float x : {x0 + 0.1f, c.x, x1 - 0.1f}) {
                float far = edge;
                while (std::fabs(far - edge) < gap && engine::NavMesh::IsOnSurface({x, far + sign * 0.1f, 0}))
                    far += sign * 0.1f;
                gap = std::fabs(far - edge);
            }
            if (gap < 0.5f) continue;
            const float lane = edge + sign * gap / 2;
            if (!found || std::fabs(lane - child_.y) < std::fabs(laneY - child_.y))
                laneY = lane, laneFar = edge + sign * gap;
            found = true;
        }
        if (!found) continue;
        const bool inLane = laneY > cy ? child_.y > y1 + 0.2f && child_.y < laneFar + 0.3f
                                       : child_.y < y0 - 0.2f && child_.y > laneFar - 0.3f;
        if (inLane) return Unit(Vector3{x1 + 0.3f, laneY, 0} - child_);
        return PathDirection(child_, {std::min(child_.x, x0 - 0.4f), laneY, 0});
    }
    return std::nullopt;
}

void Autopilot::Decide() {
    auto* player = Player::Instance();
    if (!player) return Stand();
    const double now = world_.time().time;
    // Forced walks (doors, scripted moves) and revives carry the child on their own.
    if (player->forceMovePos || player->IsReviving()) return Stand();
    const auto goal = PickGoal();
    if (finished_) return Stand();
    if (now - stretchStart_ > options_.pieceSeconds) {
        Stick(CurrentPiece(),
              "no way on after " + std::to_string(static_cast<int>(options_.pieceSeconds)) + " s of play");
        return;
    }
    if (!goal) return Stand();

    autopilot::Steer steer{PathDirection(child_, *goal)};
    if (auto push = PushBed()) steer.dir = *push;
    const autopilot::Situation at{child_, now};
    for (const Seen& s : seen_) {
        Memory& m = Remember(s);
        switch (s.kind) {
            case Kind::Mom:
                autopilot::MomRule(s, m, at, steer, momTurn_,
                                   [this](Vector3 mom) { return HidingSpot(mom); });
                break;
            case Kind::Dad:
                autopilot::DadRule(s, m, at, steer);
                break;
            case Kind::Baby:
                autopilot::BabyRule(s, m, at, steer);
                break;
            case Kind::Grandfather:
                autopilot::GrandfatherRule(s, m, at, steer);
                break;
            case Kind::Grandmother:
                autopilot::GrandmotherRule(s, at, steer);
                break;
        }
    }
    Vector3 dir = steer.dir;
    bool hold = steer.hold;
    std::optional<Vector3> turn = steer.turn;
    const std::optional<Vector3> hide = steer.hide;

    if (options_.trace && frames_ % 30 == 0) {
        std::fprintf(stderr, "autopilot %d: %s child %.1f %.1f goal %.1f %.1f%s", frames_,
                     CurrentPiece().c_str(), child_.x, child_.y, goal->x, goal->y, hold ? " standing" : "");
        static const char* names[] = {"Mom", "Dad", "Baby", "Grandfather", "Grandmother"};
        for (const Seen& s : seen_)
            std::fprintf(stderr, ", %s %.1f %.1f", names[static_cast<int>(s.kind)], s.pos.x, s.pos.y);
        std::fprintf(stderr, "\n");
    }
    if (hide) {
        if (Length2(*hide - child_) < 0.4f) {
            lastProgressAt_ = now;
            return Stand();
        }
        dir = PathDirection(child_, *hide);
        hold = false;
        turn.reset();
    }
    if (turn) {
        lastProgressAt_ = now;
        lastProgressPos_ = child_;
        return Steer(*turn);
    }
    if (hold) {
        lastProgressAt_ = now;
        lastProgressPos_ = child_;
        return Stand();
    }
    // Walking into a wall or a corner: step aside for a moment.
    if (Length2(child_ - lastProgressPos_) > 0.25f) {
        lastProgressPos_ = child_;
        lastProgressAt_ = now;
    } else if (moving_ && now - lastProgressAt_ > 1.0 && sidestep_ == 0) {
        sidestep_ = 24;
        sidestepSign_ = -sidestepSign_;
        lastProgressAt_ = now;
    }
    if (sidestep_ > 0) {
        --sidestep_;
        dir = Unit(dir * 0.3f + Vector3{-dir.y, dir.x, 0} * static_cast<float>(sidestepSign_));
    }
    Steer(dir);
}

}  // namespace duskhouse
