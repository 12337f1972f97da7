#pragma once
// Streams the house: creates map pieces from templates ahead of the child, destroys
// the oldest behind it, rebuilds the ghosts' navigation surface after each creation,
// and keeps the save point a revive goes back to.

#include <memory>
#include <string>
#include <vector>

#include "core/Singletone.h"
#include "platform/core/Assets.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/Sequence.h"
#include "player/Player.h"

namespace engine {
class GameObject;
class NavMeshSurface2D;
}  // namespace engine

namespace duskhouse {

class Map;

class MapController : public Singletone<MapController> {
public:
    enum class PlayerDirType : int32_t {
        Top = 0,
        Bottom = 1,
        Right = 2,
        Left = 3,
    };

    // Where a revive puts the child and which piece must be built again for it.
    class SavePoint {
    public:
        PlayerDirType playerDir = PlayerDirType::Top;
        engine::Vector3 playerPos;
        Player::FlashLightType flashLightType = Player::FlashLightType::OffFade;
        engine::Ref<Map> map;
        engine::Vector3 mapCreatePos;
        engine::Asset<engine::Template> mapTemplate;
        // The map-creating trigger that made it. A save point whose piece cannot be
        // built again (the first one, in the scene's own piece) is reloaded by putting
        // the child back on this trigger and letting it fire again.
        engine::Ref<engine::GameObject> trigger;
        // Doors of the trigger's piece that were locked when the save point was made
        // (a one-way door the child has come through), by path below the piece: the
        // piece built again for a revive has them shut and locked as they were.
        std::vector<std::string> lockedDoors;

        SavePoint(PlayerDirType dir, engine::Vector3 pos, Player::FlashLightType flash)
            : playerDir(dir), playerPos(pos), flashLightType(flash) {}
        void SetMap(engine::Ref<Map> piece, engine::Vector3 createPos, engine::Asset<engine::Template> tmpl) {
            map = piece;
            mapCreatePos = createPos;
            mapTemplate = std::move(tmpl);
        }
        // A revive can build this save point's piece again.
        bool CanRebuild() const { return static_cast<bool>(mapTemplate); }
    };

    // Seconds between clearing the pieces and building the save point's piece again.
    static constexpr float kReloadDelay = 0.1f;
    // Where a piece is first built, out of sight, before it is moved into place.
    static constexpr engine::Vector3 kStagingPos{-100, -100, -100};

    engine::Ref<Map> beforeMap;
    engine::Vector3 beforeMapCreatePos;
    engine::Asset<engine::Template> beforeMapTemplate;
    std::shared_ptr<SavePoint> curSavePoint;
    engine::Ref<engine::NavMeshSurface2D> navSurface;
    engine::Ref<engine::GameObject> createParent;
    std::vector<engine::Ref<Map>> currentMaps;  // live pieces, oldest first
    engine::SequenceHandle initNavMeshCor;

    // Builds a piece from `mapTemplate` so that its anchor lies on `mapCreatePos` (its
    // local y on the parent set to 0), makes `savePoint` the current save point
    // (recording the piece made before this one) and rebuilds the navigation surface.
    // A template that cannot be built creates nothing and keeps the save point.
    void CreateMap(engine::Vector3 mapCreatePos, const engine::Asset<engine::Template>& mapTemplate,
                   std::shared_ptr<SavePoint> savePoint);
    // Destroys up to `destroyMapAmount` of the oldest pieces; nothing while reviving.
    void DestroyMap(int destroyMapAmount);
    // Restarts the background rebuild of the navigation surface from the next frame.
    void InitNavMesh();
    // The revive: clears the save point's piece and every later one and, 0.1 s later,
    // builds it again with the child on the saved spot. Without a save point that can
    // be rebuilt, nothing is destroyed and the child goes back to where it started.
    void LoadSavePoint();

    // Notes in `savePoint` which doors of the piece holding its trigger are locked now.
    static void RecordLockedDoors(SavePoint& savePoint);

    // True while the reload of a revive waits to run.
    bool IsReloading() const { return reloadCor_.IsRunning(); }

protected:
    void Awake() override;
    void Start() override;

private:
    engine::Sequence InitNavMeshCor();
    engine::Sequence ReloadCor(std::shared_ptr<SavePoint> savePoint);
    engine::Sequence RetriggerCor(std::shared_ptr<SavePoint> savePoint);
    engine::Sequence ReturnToStartCor();

    engine::SequenceHandle reloadCor_;
    engine::Vector3 startPos_;
    bool startKnown_ = false;
};

// Unit facing of a save point's direction (Top is up on screen).
engine::Vector3 DirectionOf(MapController::PlayerDirType dir);

}  // namespace duskhouse
