#pragma once
// The child the player steers: walks along the latest drag direction, turns to one
// of eight facings (the animator's "dir"), can be walked to a point by other parts
// (forced moves), works out the floor under it, carries the flashlight at the holding
// point of its facing, and leaves footsteps and footprints.
//
// Facings: 0 down, 1 down-left, 2 left, 3 up-left, 4 up, 5 up-right, 6 right, 7 down-right.

#include <functional>
#include <optional>
#include <vector>

#include "audio/SoundTypes.h"
#include "core/EventLibrary.h"
#include "core/Singletone.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/core/Sequence.h"
#include "player/FootType.h"

namespace engine {
class Animator;
class Collider2D;
class GameObject;
class Transform;
}  // namespace engine

namespace duskhouse {

class FootprintPool;
class VisibleElement_Light;

class Player : public Singletone<Player> {
public:
    enum class FlashLightType : int32_t {
        OffFade = 0,
        WeakBlink = 1,
        Weak = 2,
        Middle = 3,
        Strong = 4,
        MiddleBlink = 5,
    };

    // Starting points on phones and elsewhere.
    engine::Ref<engine::GameObject> firstPos_Mobile;
    engine::Ref<engine::GameObject> firstPos_PC;
    bool isReviving = false;
    float footCoolTime = 0.544f;         // seconds between footsteps
    engine::Transform* trans = nullptr;  // own transform, cached on the first frame
    // The held flashlight: its position is where the beam starts, its up axis where it points.
    engine::Ref<engine::GameObject> flashlightTrans;
    // Holding point of the flashlight for each facing 0..7.
    std::vector<engine::Ref<engine::GameObject>> flashlightDirPos;
    // Shown and hidden together with the flashlight.
    std::vector<engine::Ref<engine::GameObject>> flashlight;
    float speed = 2.0f;  // world units per second
    engine::Ref<engine::Animator> anim;
    engine::Vector3 dir{0, -1, 0};
    bool isMove = false;
    bool isGameEnding = false;
    // Caught: from GAME_OVER to GAME_REVIVE the child stands, whatever is held.
    bool isCaught = false;
    bool curForceMoving = false;
    engine::Ref<FootprintPool> footPool;
    bool isRightFoot = true;
    engine::Ref<engine::GameObject> createFootObject;
    int tileLayer = 0, waterLayer = 0, carpetLayer = 0, matLayer = 0;  // layer masks
    FootType currentFootType = FootType::GROUND;
    std::optional<engine::Vector3> forceMovePos;
    std::function<void()> forceMoveCallback;
    engine::SequenceHandle footCor, gainFlashCor, flashFadeCor;
    // The beam's light element.
    engine::Ref<VisibleElement_Light> flashLight;

    bool IsReviving() const { return isReviving; }
    void SetIsReviving(bool value) { isReviving = value; }

    // Bus listener for MOVE_DRAG, MOVE_DRAG_END and CONTROL_ACTIVE_IGNORE_INPUT.
    void OnEvent(KestrelLibrary::EventSystem::EVENT_TYPE eventType, engine::Component* sender,
                 const KestrelLibrary::EventSystem::EventParam& param);
    void MoveDrag(engine::Vector3 param);
    void MoveDragEnd();
    void ControlActiveIgnoreInput(bool isIgnore);

    // Walks along `direction` (normalised); starting a walk turns the animator and restarts the footsteps.
    void Move(engine::Vector3 direction);
    void Stop();
    void ChangeAniDir(int facing, bool moving);
    // Stores the vector as is; exactly up, down, right or left also turns the child (standing).
    void SetDir(engine::Vector3 direction);
    // Walks the child to `pos` from the next frame, replacing any forced move; `callback` runs on arrival.
    void ForceMove(engine::Vector3 pos, std::function<void()> callback = {});
    // The end of the house: the child stops and turns towards `target`, the ending
    // panel comes up and the game is stored as finished. Joystick directions are
    // ignored from then on.
    void EnterChildTrigger(engine::Transform* target);
    // The facing the animator holds now.
    int CurrentFacing() const;
    // Works out currentFootType from the floor colliders under the child.
    void CheckFootType();

    // --- flashlight ---------------------------------------------------------------
    // Sets a strength level and fades the beam to it over fadeTime seconds; the
    // animation switch follows when the fade time has passed.
    void ControlFlashLight(FlashLightType flashLightType, float fadeTime);
    // The level last set by type (OffFade until the first): what the settings mark.
    FlashLightType CurrentFlashLight() const { return flashLightLevel_; }
    void ControlFlashLight(float blinkOnAlpha, float blinkOffAlpha, float fadeAlpha, float fadeTime);
    // Level by number at once (callback lists: settings buttons, test triggers).
    void ControlFlashLightLevel(int level) { ControlFlashLight(static_cast<FlashLightType>(level), 0); }
    void ControlActiveFlashAnim(bool isOn);
    void ActiveFlashlight();
    void InactiveFlashlight();
    // Starts the pickup of `col` (no tag test) unless one is running.
    void OnCheckGainFlashLight(engine::GameObject* col);

    // --- footsteps ----------------------------------------------------------------
    SFX CurrentFootSound() const;
    // Animation-event hooks: a print at the child, pointing along dir, and a footstep sound.
    void CreateFootprint(bool isRight);
    void CreateRightFootprint() { CreateFootprint(true); }
    void CreateLeftFootprint() { CreateFootprint(false); }

    // The sector vector of each facing.
    static engine::Vector3 SectorVector(int facing);

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;
    void OnTriggerEnter2D(engine::Collider2D& other) override;

private:
    FlashLightType flashLightLevel_ = FlashLightType::OffFade;
    void FollowFlashlight(int facing, float factor);
    void Post(KestrelLibrary::EventSystem::EVENT_TYPE type);
    engine::Transform* HoldingPoint(int facing) const;
    engine::Sequence FootCor();
    engine::Sequence FlashFadeCor(FlashLightType level, float fadeTime);
    engine::Sequence GetFlashLightCor(engine::Ref<engine::GameObject> picked);

    engine::Ref<KestrelLibrary::EventSystem::EventLibrary> bus_;
};

}  // namespace duskhouse
