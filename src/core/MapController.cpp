#include "core/MapController.h"

#include <algorithm>

#include "core/DataManager.h"
#include "core/Map.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "platform/core/World.h"
#include "platform/device/Device.h"
#include "platform/navigation/NavMeshSurface2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "services/EventLogManager.h"
#include "world/Door.h"
#include "world/MusicBoxController.h"

namespace duskhouse {

using engine::Vector3;

engine::Vector3 DirectionOf(MapController::PlayerDirType dir) {
    switch (dir) {
        case MapController::PlayerDirType::Top:
            return Vector3::up();
        case MapController::PlayerDirType::Bottom:
            return Vector3::down();
        case MapController::PlayerDirType::Right:
            return Vector3::right();
        case MapController::PlayerDirType::Left:
            return Vector3::left();
    }
    return Vector3::up();
}

namespace {

void SendCreateMap() {
    if (EventLogManager* log = EventLogManager::Instance())
        log->SendAnalyticsEvent(AnalyticsEventType::create_map);
    else
        engine::Log::Once("MapController.noanalytics", engine::LogLevel::Warning,
                          "MapController: no EventLogManager; create_map is not reported");
}

// Puts the child on a spot at once: the body jumps there without sweeping.
void PlaceChild(Player& player, Vector3 pos) {
    Vector3 p = pos;
    p.z = player.transform().position().z;
    player.transform().SetPosition(p);
    if (auto* body = player.GetComponent<engine::Rigidbody2D>()) body->SetPosition({p.x, p.y});
}

}  // namespace

void MapController::Awake() {
    if (!AwakeSingletone()) return;
    currentMaps.clear();
    if (Map* first = gameObject().world().FindFirst<Map>()) currentMaps.emplace_back(first);
    if (DataManager* data = DataManager::Instance()) {
        data->SetGameCount(data->GameCount() + 1);
        data->retryCount = 0;
        data->currentCreatedMapName = "Map_0_0";
    } else {
        engine::Log::Warning("MapController: no DataManager; the game count is not kept");
    }
    SendCreateMap();
}

void MapController::Start() {
    // Where the play scene puts the child: its starting marker, or where it stands now.
    if (Player* player = Player::Instance()) {
        engine::GameObject* first =
            engine::Device::IsTouchFirst() ? player->firstPos_Mobile.Get() : player->firstPos_PC.Get();
        startPos_ = first ? first->transform().position() : player->transform().position();
        startKnown_ = true;
    }
}

void MapController::CreateMap(Vector3 mapCreatePos, const engine::Asset<engine::Template>& mapTemplate,
                              std::shared_ptr<SavePoint> savePoint) {
    if (!mapTemplate) {
        engine::Log::Warning(gameObject().Path() +
                             ": MapController.CreateMap: no piece template; nothing created");
        return;
    }
    engine::World& world = gameObject().world();
    engine::GameObject* obj = engine::Instantiate(world, *mapTemplate, createParent.Get(), kStagingPos);
    if (!obj) return;  // the loader has logged the template's fault
    obj->transform().SetRotation(0);
    Map* map = obj->GetComponent<Map>();
    if (!map) {
        engine::Log::Warning(gameObject().Path() + ": MapController.CreateMap: template '" +
                             mapTemplate.name() + "' has no Map component on its root; piece discarded");
        world.Destroy(obj);
        return;
    }

    curSavePoint = savePoint;
    if (savePoint) savePoint->SetMap(beforeMap, beforeMapCreatePos, beforeMapTemplate);

    obj->transform().SetPosition(mapCreatePos + map->GetCreatedPos());
    currentMaps.emplace_back(map);
    Vector3 local = obj->transform().localPosition();
    local.y = 0;  // every piece on one row of the parent
    obj->transform().SetLocalPosition(local);

    InitNavMesh();

    beforeMap = map;
    beforeMapCreatePos = mapCreatePos;
    beforeMapTemplate = mapTemplate;

    if (DataManager* data = DataManager::Instance()) data->currentCreatedMapName = mapTemplate.name();
    SendCreateMap();
}

void MapController::DestroyMap(int destroyMapAmount) {
    if (Player* player = Player::Instance(); player && player->IsReviving()) return;
    engine::World& world = gameObject().world();
    for (int i = 0; i < destroyMapAmount; ++i) {
        // Pieces already gone (destroyed by other means) are dropped without counting.
        while (!currentMaps.empty() && !currentMaps.front()) currentMaps.erase(currentMaps.begin());
        if (currentMaps.empty()) return;
        Map* oldest = currentMaps.front().Get();
        currentMaps.erase(currentMaps.begin());
        world.Destroy(&oldest->gameObject());
    }
}

void MapController::InitNavMesh() {
    StopSequence(initNavMeshCor);
    initNavMeshCor = StartSequence(InitNavMeshCor());
}

engine::Sequence MapController::InitNavMeshCor() {
    co_await engine::NextFrame{};
    engine::NavMeshSurface2D* surface = navSurface.Get();
    if (!surface) {
        engine::Log::Once(
            "MapController.navSurface", engine::LogLevel::Warning,
            gameObject().Path() + ": MapController.navSurface: not set; the ghosts' floor is not rebuilt");
        co_return;
    }
    engine::NavMeshUpdateOperation op = surface->UpdateNavMesh();
    while (!op.isDone()) co_await engine::NextFrame{};
}

void MapController::LoadSavePoint() {
    Player* player = Player::Instance();
    if (player) player->SetIsReviving(true);
    StopSequence(reloadCor_);

    std::shared_ptr<SavePoint> savePoint = curSavePoint;
    if (savePoint && !savePoint->CanRebuild() && savePoint->trigger) {
        // The first save point: its piece is the scene's own and cannot be built again.
        // The pieces after it go, and its trigger (still in place) fires again under
        // the child, building the next piece afresh; so a catch beyond it never leaves
        // the child behind a doorway that piece has already shut.
        size_t keep = 1;
        if (Map* holder = savePoint->trigger->GetComponentInParent<Map>()) {
            auto it = std::find(currentMaps.begin(), currentMaps.end(), engine::Ref<Map>(holder));
            if (it != currentMaps.end()) keep = static_cast<size_t>(it - currentMaps.begin()) + 1;
        }
        if (MusicBoxController* boxes = MusicBoxController::Instance()) boxes->DestroyAllMusicBox();
        engine::World& world = gameObject().world();
        while (currentMaps.size() > keep) {
            if (Map* m = currentMaps.back().Get()) world.Destroy(&m->gameObject());
            currentMaps.pop_back();
        }
        // The trigger fires again as it first did, with the piece made before it as it
        // was then; else its fresh save point would record the piece just destroyed.
        beforeMap = savePoint->map;
        beforeMapCreatePos = savePoint->mapCreatePos;
        beforeMapTemplate = savePoint->mapTemplate;
        reloadCor_ = StartSequence(RetriggerCor(savePoint));
        return;
    }
    if (!savePoint || !savePoint->CanRebuild()) {
        // Nothing can be built again (no save point yet): keep every piece and send the
        // child back to its start.
        reloadCor_ = StartSequence(ReturnToStartCor());
        return;
    }

    size_t i = 0;
    if (Map* saved = savePoint->map.Get()) {
        auto it = std::find(currentMaps.begin(), currentMaps.end(), engine::Ref<Map>(saved));
        if (it != currentMaps.end()) i = static_cast<size_t>(it - currentMaps.begin());
    }
    // The music boxes go with the pieces; the rebuilt pieces register their own again.
    if (MusicBoxController* boxes = MusicBoxController::Instance()) boxes->DestroyAllMusicBox();
    engine::World& world = gameObject().world();
    while (currentMaps.size() > i) {
        if (Map* m = currentMaps.back().Get()) world.Destroy(&m->gameObject());
        currentMaps.pop_back();
    }
    reloadCor_ = StartSequence(ReloadCor(savePoint));
}

engine::Sequence MapController::ReloadCor(std::shared_ptr<SavePoint> savePoint) {
    co_await engine::WaitSeconds{kReloadDelay};
    const Vector3 createPos = savePoint->mapCreatePos;
    const engine::Asset<engine::Template> tmpl = savePoint->mapTemplate;
    const size_t before = currentMaps.size();
    CreateMap(createPos, tmpl, savePoint);
    // CreateMap recorded the piece made before (now gone) in the reloaded save point;
    // point it at the piece just rebuilt, so a second revive before the trigger fires
    // rebuilds the same piece instead of the destroyed one.
    if (currentMaps.size() > before) {
        savePoint->SetMap(currentMaps.back(), createPos, tmpl);
        // The child stands past the one-way doors it came through: they are shut behind it.
        engine::GameObject& piece = currentMaps.back()->gameObject();
        for (const std::string& path : savePoint->lockedDoors)
            if (engine::GameObject* o = piece.FindChild(path))
                if (Door* door = o->GetComponent<Door>()) {
                    door->isLock = true;
                    door->autoClose = false;
                    door->CloseImmediate();
                }
    }
    if (Player* player = Player::Instance()) {
        PlaceChild(*player, savePoint->playerPos);
        player->SetDir(DirectionOf(savePoint->playerDir));
    }
}

void MapController::RecordLockedDoors(SavePoint& savePoint) {
    savePoint.lockedDoors.clear();
    engine::GameObject* trigger = savePoint.trigger.Get();
    Map* piece = trigger ? trigger->GetComponentInParent<Map>() : nullptr;
    if (!piece) return;
    const std::string root = piece->gameObject().Path() + "/";
    for (Door* door : piece->gameObject().GetComponentsInChildren<Door>(true)) {
        const std::string path = door->gameObject().Path();
        if (door->isLock && path.rfind(root, 0) == 0)
            savePoint.lockedDoors.push_back(path.substr(root.size()));
    }
}

engine::Sequence MapController::RetriggerCor(std::shared_ptr<SavePoint> savePoint) {
    co_await engine::WaitSeconds{kReloadDelay};
    Player* player = Player::Instance();
    engine::GameObject* trigger = savePoint->trigger.Get();
    if (!player || !trigger) {
        if (player) player->SetIsReviving(false);
        co_return;
    }
    PlaceChild(*player, savePoint->playerPos);
    player->SetDir(DirectionOf(savePoint->playerDir));
    // Switched off after it fired; on again, it sees the child on the next physics step
    // and ends the revive as a rebuilt trigger would.
    trigger->SetActive(false);
    trigger->SetActive(true);
}

engine::Sequence MapController::ReturnToStartCor() {
    co_await engine::WaitSeconds{kReloadDelay};
    Player* player = Player::Instance();
    if (!player) co_return;
    PlaceChild(*player, startKnown_ ? startPos_ : player->transform().position());
    player->SetDir(Vector3::up());
    // No trigger waits under the child to end the revive, so it ends here.
    player->SetIsReviving(false);
}

DH_REGISTER_COMPONENT(MapController, Singletone<MapController>) {
    t.Field<&MapController::navSurface>("navSurface");
    t.Field<&MapController::createParent>("createParent");
    t.Op<&MapController::InitNavMesh>("InitNavMesh");
    t.Op<&MapController::DestroyMap>("DestroyMap");
    t.Op<&MapController::LoadSavePoint>("LoadSavePoint");
}

}  // namespace duskhouse
