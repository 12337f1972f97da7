/*
 * Turns bus events and forced-move targets into one walking state, isMove and dir, which Update
 * carries out each frame. Drags and forced moves both start through Move, which also launches the
 * footstep sequence; Stop ends the walk by clearing isMove. The facing is stored only in the
 * animator's "dir" integer, and the turning, flashlight and pickup code reads it back through
 * CurrentFacing. Light fades and the pickup run as sequences beside the walk, with handles that
 * let a new start replace or respect a running one.
 */
#include "player/Player.h"

#include <cmath>
#include <string>

#include "audio/SoundManager.h"
#include "core/SettingsKeys.h"
#include "ghosts/GameEnding.h"
#include "platform/animation/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "platform/core/World.h"
#include "platform/device/Device.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Physics2D.h"
#include "player/Footprint.h"
#include "player/FootprintPool.h"
#include "world/VisibleElement_Light.h"

namespace duskhouse {

using engine::Vector3;
using KestrelLibrary::EventSystem::EVENT_TYPE;
using KestrelLibrary::EventSystem::EventLibrary;
using KestrelLibrary::EventSystem::EventParam;

namespace {

// The index is the facing. Diagonals have length 1.41, which does not matter for angles but does
// for a caller of SectorVector that expects a unit vector.
constexpr Vector3 kSectors[8] = {{0, -1, 0}, {-1, -1, 0}, {-1, 0, 0}, {-1, 1, 0},
                                 {0, 1, 0},  {1, 1, 0},   {1, 0, 0},  {1, -1, 0}};
// Half a sector. A direction that lies on a boundary (within float noise) belongs to
// neither side, so the facing stays.
constexpr double kHalfSector = 22.5;
// Leaves a gap 0.002 degrees wide at each boundary: at exactly 22.5 degrees neither neighbour
// passes the test against 22.499.
constexpr double kBoundaryNoise = 1e-3;

// Unsigned angle from 0 to 180. Cross and dot scale alike with length, so the vectors need not be
// normalised, only non-zero.
double AngleDegrees(Vector3 a, Vector3 b) {
    const double cross = static_cast<double>(a.x) * b.y - static_cast<double>(a.y) * b.x;
    const double dot = static_cast<double>(a.x) * b.x + static_cast<double>(a.y) * b.y;
    return std::atan2(std::fabs(cross), dot) * 180.0 / 3.14159265358979323846;
}

struct LevelValues {
    float blinkOn, blinkOff, fade;
};
// Blink-on, blink-off and fade target of each FlashLightType, by value.
constexpr LevelValues kLevels[6] = {{0, 0, 0},          {0.1f, 0.02f, 0.1f}, {0.1f, 0.1f, 0.1f},
                                    {0.2f, 0.2f, 0.2f}, {0.3f, 0.3f, 0.3f},  {0.2f, 0.02f, 0.2f}};

}  // namespace

// Wraps any number into 0..7, negatives included: -1 gives 7 and 9 gives 1.
Vector3 Player::SectorVector(int facing) {
    return kSectors[((facing % 8) + 8) % 8];
}

void Player::Awake() {
    if (!AwakeSingletone()) return;
    trans = &transform();
    if (!anim) anim = gameObject().GetComponentInChildren<engine::Animator>(true);
}

void Player::OnEnable() {
    EventLibrary* bus = EventLibrary::Instance();
    if (!bus) {
        engine::Log::Once("Player.nobus", engine::LogLevel::Warning,
                          "Player: no EventLibrary; joystick events are not heard");
        return;
    }
    // Remembers the bus actually subscribed to, so OnDisable unsubscribes from that one even if
    // Instance() has changed by then.
    bus_ = bus;
    auto listener = EventLibrary::OnEvent::Of<&Player::OnEvent>(this);
    bus->AddListener(EVENT_TYPE::MOVE_DRAG, listener);
    bus->AddListener(EVENT_TYPE::MOVE_DRAG_END, listener);
    bus->AddListener(EVENT_TYPE::CONTROL_ACTIVE_IGNORE_INPUT, listener);
    bus->AddListener(EVENT_TYPE::GAME_OVER, listener);
    bus->AddListener(EVENT_TYPE::GAME_REVIVE, listener);
}

void Player::OnDisable() {
    if (EventLibrary* bus = bus_.Get()) {
        // Built again from the same method and object instead of being stored. The events removed
        // here must match those added in OnEnable.
        auto listener = EventLibrary::OnEvent::Of<&Player::OnEvent>(this);
        bus->RemoveListener(EVENT_TYPE::MOVE_DRAG, listener);
        bus->RemoveListener(EVENT_TYPE::MOVE_DRAG_END, listener);
        bus->RemoveListener(EVENT_TYPE::CONTROL_ACTIVE_IGNORE_INPUT, listener);
        bus->RemoveListener(EVENT_TYPE::GAME_OVER, listener);
        bus->RemoveListener(EVENT_TYPE::GAME_REVIVE, listener);
    }
    bus_ = nullptr;
}

void Player::OnEvent(EVENT_TYPE eventType, engine::Component* /*sender*/, const EventParam& param) {
    switch (eventType) {
        case EVENT_TYPE::MOVE_DRAG:
            if (param.Is<Vector3>()) MoveDrag(param.AsVector());
            break;
        case EVENT_TYPE::MOVE_DRAG_END:
            MoveDragEnd();
            break;
        case EVENT_TYPE::CONTROL_ACTIVE_IGNORE_INPUT:
            if (param.Is<bool>()) ControlActiveIgnoreInput(param.AsBool());
            break;
        case EVENT_TYPE::GAME_OVER:
            // The flag blocks both drags and Update until GAME_REVIVE. A forced move under way
            // keeps its target and goes on after the revive.
            isCaught = true;
            Stop();
            break;
        case EVENT_TYPE::GAME_REVIVE:
            isCaught = false;
            break;
        default:
            break;
    }
}

void Player::MoveDrag(Vector3 param) {
    if (!forceMovePos && !isGameEnding && !isCaught) Move(param);
}

// Not gated like MoveDrag: a drag end during a forced move clears isMove, and the next Update
// starts the walk again through Move.
void Player::MoveDragEnd() {
    Stop();
}

void Player::ControlActiveIgnoreInput(bool isIgnore) {
    if (isIgnore) Stop();
}

void Player::Move(Vector3 direction) {
    dir = direction.Normalized();
    // Runs on each drag event and each frame of a forced move, so only dir changes during a walk.
    // Going on would raise the animator trigger and restart the footsteps every time.
    if (isMove) return;
    isMove = true;
    ChangeAniDir(CurrentFacing(), true);
    // After a quick stop and start the old sequence may still be waiting; it would find isMove
    // true again and step alongside the new one.
    if (footCor.IsRunning()) StopSequence(footCor);
    footCor = StartSequence(FootCor());
}

// Leaves dir alone, so the flashlight keeps its direction, and leaves footCor to end by itself
// when its wait is over and it finds isMove false.
void Player::Stop() {
    isMove = false;
    ChangeAniDir(CurrentFacing(), false);
}

void Player::ChangeAniDir(int facing, bool moving) {
    engine::Animator* a = anim.Get();
    if (!a) return;
    a->SetInteger("dir", facing);
    a->SetBool("isMove", moving);
    // Raised last, when both parameters already hold their new values.
    a->SetTrigger("changeState");
}

int Player::CurrentFacing() const {
    engine::Animator* a = anim.Get();
    return a ? a->GetInteger("dir") : 0;
}

void Player::SetDir(Vector3 direction) {
    dir = direction;
    if (direction == Vector3::up())
        ChangeAniDir(4, false);
    else if (direction == Vector3::down())
        ChangeAniDir(0, false);
    else if (direction == Vector3::right())
        ChangeAniDir(6, false);
    else if (direction == Vector3::left())
        ChangeAniDir(2, false);
}

// Only stores the order; Update does the walking. Target and callback are replaced together, so a
// new leg without a callback does not run the earlier one's.
void Player::ForceMove(Vector3 pos, std::function<void()> callback) {
    forceMovePos = pos;
    forceMoveCallback = std::move(callback);
}

void Player::EnterChildTrigger(engine::Transform* target) {
    speed = 0;
    isGameEnding = true;
    // Drops a forced move without running its callback.
    forceMovePos.reset();
    if (target) {
        const Vector3 toTarget = target->position() - transform().position();
        // A target practically at the child's position has no usable direction, so the old dir
        // stays.
        if (toTarget.Magnitude() > 1e-5f) dir = toTarget.Normalized();
    }
    // Stand still, facing the sector the target lies in.
    isMove = false;
    // Unlike the turning in Update, this picks the nearest sector with no boundary gap. A target 1
    // right and 2 up is 26.6 degrees from up but 18.4 from up-right, so the facing becomes 5.
    int facing = CurrentFacing();
    double best = 180.0;
    for (int i = 0; i < 8; ++i) {
        const double angle = AngleDegrees(kSectors[i], dir);
        if (angle < best) best = angle, facing = i;
    }
    ChangeAniDir(facing, false);
    if (auto* panel = GameEndUIController::Instance()) panel->ControlActive(true);
    SetStoredBool(gameObject().world().settings(), SettingsKeys::isClear, true);
}

void Player::Start() {
    if (Instance() != this) return;
    engine::GameObject* first = engine::Device::IsTouchFirst() ? firstPos_Mobile.Get() : firstPos_PC.Get();
    if (first) transform().SetPosition(first->transform().position());
    InactiveFlashlight();
    trans = &transform();
    dir = Vector3::down();
    if (engine::GameObject* f = flashlightTrans.Get()) f->transform().SetUp(Vector3::down());
    isGameEnding = false;
    // Replaces the down direction set above and turns the animator too: the child starts standing,
    // facing 4.
    SetDir(Vector3::up());
}

// Null for a facing outside the list or an empty entry. FollowFlashlight then only turns the
// light, and the pickup flies to the child's own position.
engine::Transform* Player::HoldingPoint(int facing) const {
    if (facing < 0 || facing >= static_cast<int>(flashlightDirPos.size())) return nullptr;
    engine::GameObject* o = flashlightDirPos[facing].Get();
    return o ? &o->transform() : nullptr;
}

// Closes the given fraction of the remaining gap in position and direction, so the light trails
// the child and slows as it gets near. A factor of 1 snaps it into place.
void Player::FollowFlashlight(int facing, float factor) {
    engine::GameObject* f = flashlightTrans.Get();
    if (!f) return;
    engine::Transform& ft = f->transform();
    if (engine::Transform* hold = HoldingPoint(facing)) {
        const Vector3 p = ft.position();
        ft.SetPosition(p + (hold->position() - p) * factor);
    }
    const Vector3 up = ft.up();
    ft.SetUp(up + (dir - up) * factor);
}

void Player::Post(EVENT_TYPE type) {
    if (EventLibrary* bus = EventLibrary::Instance()) bus->PostNotification(type, this);
}

// Later tests overwrite earlier ones, so where floors overlap water wins over tile, tile over
// carpet and carpet over mat. GROUND remains when nothing is hit.
void Player::CheckFootType() {
    const engine::Vector2 p = trans->position();
    currentFootType = FootType::GROUND;
    if (engine::Physics2D::OverlapPoint(p, matLayer)) currentFootType = FootType::MAT;
    if (engine::Physics2D::OverlapPoint(p, carpetLayer)) currentFootType = FootType::CARPET;
    if (engine::Physics2D::OverlapPoint(p, tileLayer)) currentFootType = FootType::TILE;
    if (engine::Physics2D::OverlapPoint(p, waterLayer)) currentFootType = FootType::WATER;
}

void Player::Update() {
    // Awake returns before caching the transform when AwakeSingletone refuses, so it is filled in
    // here as well.
    if (!trans) trans = &transform();
    const float dt = gameObject().world().time().deltaTime;
    const int b = CurrentFacing();
    // A caught child stays where it was caught: no walk carries it on into the next trigger.
    if (isCaught) return;
    if (forceMovePos) {
        const Vector3 target = *forceMovePos;
        // Measured in x and y only, so a target at another depth can still be reached.
        const engine::Vector2 toTarget = engine::Vector2(target) - engine::Vector2(trans->position());
        // The arrival radius must stay large against one step. At speed 2 and 60 frames a second a
        // step is 0.033, so the child cannot jump across the circle.
        if (toTarget.Magnitude() >= 0.2f) {
            Move(Vector3(toTarget));
            FollowFlashlight(b, engine::mathf::Clamp01(dt * 20.0f));
            Post(EVENT_TYPE::PLAYER_FORCE_MOVE);
        } else {
            Stop();
            // Cleared before the callback runs, because clearing it afterwards would wipe out a
            // next leg set by the callback.
            forceMovePos.reset();
            // A copy: the callback may start the next leg, replacing the stored one.
            if (auto callback = forceMoveCallback) callback();
            Post(EVENT_TYPE::PLAYER_FORCE_MOVE_END);
        }
    } else {
        // The floor is looked up only outside forced moves; during one, footsteps keep the last
        // floor type found.
        CheckFootType();
        // At 60 frames a second, 20 closes a third of the gap per frame and 4 about a fifteenth, a
        // slower swing for the ending. The clamp keeps long frames from overshooting: at 20, a
        // frame of 0.05 s or more lands exactly on the goal.
        FollowFlashlight(b, engine::mathf::Clamp01(dt * (isGameEnding ? 4.0f : 20.0f)));
    }
    if (!isMove) return;
    // Move normalises dir, which is what makes speed mean units per second here.
    trans->SetPosition(trans->position() + dir * (dt * speed));
    // Turns the animator only when dir is well inside another sector. Facing down with dir 30
    // degrees towards the left, sector 1 is 15 degrees away, so the facing becomes 1. Sectors do
    // not overlap, so the first match is the only one.
    for (int i = 0; i < 8; ++i) {
        if (i == b) continue;
        if (AngleDegrees(kSectors[i], dir) < kHalfSector - kBoundaryNoise) {
            ChangeAniDir(i, true);
            break;
        }
    }
}

// --- flashlight ------------------------------------------------------------------

void Player::ControlFlashLight(FlashLightType flashLightType, float fadeTime) {
    // Stopped before the range check, so a number outside 0..5 from ControlFlashLightLevel cancels
    // a pending animation switch and changes nothing else.
    if (flashFadeCor.IsRunning()) StopSequence(flashFadeCor);
    const int level = static_cast<int>(flashLightType);
    if (level < 0 || level > 5) return;
    // Stored before the beam is looked up, so CurrentFlashLight reports the requested level even
    // when there is no beam.
    flashLightLevel_ = flashLightType;
    const LevelValues& v = kLevels[level];
    ControlFlashLight(v.blinkOn, v.blinkOff, v.fade, fadeTime);
    flashFadeCor = StartSequence(FlashFadeCor(flashLightType, fadeTime));
}

// Waits out the fade so the animation does not change while the beam is still fading. Every level
// but OffFade counts as on.
engine::Sequence Player::FlashFadeCor(FlashLightType level, float fadeTime) {
    co_await engine::WaitSeconds{fadeTime};
    ControlActiveFlashAnim(level != FlashLightType::OffFade);
}

// Called directly, this overload changes only the beam: the stored level and a pending animation
// switch stay as they are.
void Player::ControlFlashLight(float blinkOnAlpha, float blinkOffAlpha, float fadeAlpha, float fadeTime) {
    VisibleElement_Light* beam = flashLight.Get();
    if (!beam) {
        engine::Log::Once("Player.nobeam", engine::LogLevel::Warning,
                          "Player: no flashLight element; level ignored");
        return;
    }
    beam->blinkOnAlpha = blinkOnAlpha;
    beam->blinkOffAlpha = blinkOffAlpha;
    beam->ChangeLightAlpha(fadeAlpha, fadeTime);
}

void Player::ControlActiveFlashAnim(bool isOn) {
    if (engine::Animator* a = anim.Get()) {
        a->SetBool("isOnLight", isOn);
        a->SetTrigger("changeState");
    }
}

// Switches the animation and the listed objects only; the beam's alpha values and the stored level
// are not touched.
void Player::ActiveFlashlight() {
    ControlActiveFlashAnim(true);
    for (auto& o : flashlight)
        if (o) o->SetActive(true);
}

void Player::InactiveFlashlight() {
    ControlActiveFlashAnim(false);
    for (auto& o : flashlight)
        if (o) o->SetActive(false);
}

void Player::OnTriggerEnter2D(engine::Collider2D& other) {
    if (other.gameObject().CompareTag("FlashLightObject")) OnCheckGainFlashLight(&other.gameObject());
}

void Player::OnCheckGainFlashLight(engine::GameObject* col) {
    if (!col || gainFlashCor.IsRunning()) return;
    gainFlashCor = StartSequence(GetFlashLightCor(engine::Ref<engine::GameObject>(col)));
}

// Flies the picked object from where it lay to the holding point, then hides it and shows the held
// flashlight. The goal is worked out anew each frame because the child may walk or turn meanwhile.
engine::Sequence Player::GetFlashLightCor(engine::Ref<engine::GameObject> picked) {
    if (!picked) co_return;
    const Vector3 startPos = picked->transform().position();
    const Vector3 startUp = picked->transform().up();
    if (SoundManager* sm = SoundManager::Instance()) sm->PlaySFX(SFX::GainFlashLight, 1.0f);
    float timer = 0;
    for (;;) {
        // At 3.5 per second the flight reaches its goal after about 0.29 s; past that the clamp
        // below pins the object to the holding point.
        timer += gameObject().world().time().deltaTime * 3.5f;
        const int k = CurrentFacing();
        engine::Transform* hold = HoldingPoint(k);
        engine::GameObject* obj = picked.Get();
        if (!obj) co_return;
        const float f = engine::mathf::Clamp01(timer);
        const Vector3 goal = hold ? hold->position() : trans->position();
        obj->transform().SetPosition(Vector3::Lerp(startPos, goal, f));
        obj->transform().SetUp(Vector3::Lerp(startUp, dir, f));
        co_await engine::NextFrame{};
        // Looked up again because the object may have been destroyed during the wait; the pickup
        // then ends without giving the light.
        obj = picked.Get();
        if (!obj) co_return;
        hold = HoldingPoint(CurrentFacing());
        const Vector3 holdPos = hold ? hold->position() : trans->position();
        // Compared with the dir of the new frame, so a child that turned during the wait keeps the
        // loop going until the object points its way again.
        if (AngleDegrees(obj->transform().up(), dir) < 5.0 &&
            Vector3::Distance(obj->transform().position(), holdPos) < 5.0f) {
            ActiveFlashlight();
            obj->SetActive(false);
            gainFlashCor = {};
            co_return;
        }
    }
}

// --- footsteps -------------------------------------------------------------------

SFX Player::CurrentFootSound() const {
    switch (currentFootType) {
        case FootType::CARPET:
            return isRightFoot ? SFX::FootCarpet1 : SFX::FootCarpet2;
        case FootType::TILE:
            return isRightFoot ? SFX::FootTile1 : SFX::FootTile2;
        case FootType::WATER:
            return isRightFoot ? SFX::FootWater1 : SFX::FootWater2;
        case FootType::MAT:
            return isRightFoot ? SFX::FootMat1 : SFX::FootMat2;
        default:
            return isRightFoot ? SFX::FootGround1 : SFX::FootGround2;
    }
}

// The sound plays even when there is no pool or no print to place.
void Player::CreateFootprint(bool isRight) {
    FootprintPool* pool = footPool.Get();
    if (Footprint* print = pool ? pool->Get(trans->position()) : nullptr) {
        createFootObject = &print->gameObject();
        // Comes before Init because it sets the direction outright and would undo a turn Init
        // gives the print's transform.
        print->transform().SetUp(dir);
        print->Init(isRight);
    }
    if (SoundManager* sm = SoundManager::Instance()) sm->PlaySFX(CurrentFootSound());
}

engine::Sequence Player::FootCor() {
    if (SoundManager* sm = SoundManager::Instance()) sm->StopSFX(CurrentFootSound());
    // The first step comes after a third of the usual pause, about 0.18 s with the default 0.544,
    // so a walk is heard soon after it starts.
    co_await engine::WaitSeconds{footCoolTime / 3.0f};
    while (isMove) {
        FootprintPool* pool = footPool.Get();
        Footprint* print = pool ? pool->Get(trans->position()) : nullptr;
        if (print) {
            createFootObject = &print->gameObject();
            print->transform().SetUp(dir);
        }
        // Flipped before both Init and the sound, so print and sound belong to the same foot, and
        // flipped without a print too, so the sounds still alternate.
        isRightFoot = !isRightFoot;
        if (print) print->Init(isRightFoot);
        if (SoundManager* sm = SoundManager::Instance()) sm->PlaySFX(CurrentFootSound(), 1.0f, 1.0f, false);
        co_await engine::WaitSeconds{footCoolTime};
        co_await engine::NextFrame{};
    }
}

// Walking state such as dir, isMove and isCaught is not registered and starts from the class
// defaults. ControlFlashLight is offered only through ControlFlashLightLevel, which takes a plain
// number and no fade time.
DH_REGISTER_COMPONENT(Player, Singletone<Player>) {
    t.Field<&Player::firstPos_Mobile>("firstPos_Mobile");
    t.Field<&Player::firstPos_PC>("firstPos_PC");
    t.Field<&Player::footCoolTime>("footCoolTime");
    t.Field<&Player::flashlightTrans>("flashlightTrans");
    t.Field<&Player::flashlightDirPos>("flashlightDirPos");
    t.Field<&Player::flashlight>("flashlight");
    t.Field<&Player::speed>("speed");
    t.Field<&Player::anim>("anim");
    t.Field<&Player::footPool>("footPool");
    t.Field<&Player::isRightFoot>("isRightFoot");
    t.Field<&Player::tileLayer>("tileLayer");
    t.Field<&Player::waterLayer>("waterLayer");
    t.Field<&Player::carpetLayer>("carpetLayer");
    t.Field<&Player::matLayer>("matLayer");
    t.Field<&Player::flashLight>("flashLight");
    t.Op<&Player::ControlActiveFlashAnim>("ControlActiveFlashAnim");
    t.Op<&Player::ActiveFlashlight>("ActiveFlashlight");
    t.Op<&Player::InactiveFlashlight>("InactiveFlashlight");
    t.Op<&Player::OnCheckGainFlashLight>("OnCheckGainFlashLight");
    t.Op<&Player::ControlFlashLightLevel>("ControlFlashLightLevel");
    t.Op<&Player::CreateFootprint>("CreateFootprint");
    t.Op<&Player::CreateRightFootprint>("CreateRightFootprint");
    t.Op<&Player::CreateLeftFootprint>("CreateLeftFootprint");
    t.Op<&Player::SetIsReviving>("SetIsReviving");
}

}  // namespace duskhouse
