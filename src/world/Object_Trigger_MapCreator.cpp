/*
 * Resolves the template name once in Awake and uses the stored asset on contact. An accepted
 * contact first runs the inherited onTriggerEnter list, then builds a save point and hands it to
 * the MapController with the template. Old pieces are destroyed next, and the player's flashlight
 * and revive state come last. A missing controller or player skips only the steps that need it.
 */
#include "world/Object_Trigger_MapCreator.h"

#include <memory>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "platform/physics/Collider2D.h"

namespace duskhouse {

void Object_Trigger_MapCreator::Awake() {
    mapTemplate_ = {};
    // An empty name is not reported here; a contact warns about it if createPos is set.
    if (createMapTemplate.empty()) return;
    try {
        mapTemplate_ = engine::Asset<engine::Template>::Load(createMapTemplate);
    } catch (const engine::SceneDataError& e) {
        // A template that fails to load with this error leaves mapTemplate_ empty, so a contact
        // creates no piece.
        engine::Log::Warning(gameObject().Path() +
                             ": Object_Trigger_MapCreator.createMapTemplate: " + e.what());
        return;
    }
    if (!mapTemplate_)
        engine::Log::Warning(gameObject().Path() +
                             ": Object_Trigger_MapCreator.createMapTemplate: no piece template '" +
                             createMapTemplate + "'; this trigger creates no piece");
}

void Object_Trigger_MapCreator::OnTriggerEnter2D(engine::Collider2D& other) {
    if (!Accepts(other)) return;
    onTriggerEnter.Invoke(&other);

    auto savePoint =
        std::make_shared<MapController::SavePoint>(playerDir, transform().position(), flashLightType);
    savePoint->trigger = &gameObject();
    // Runs after the onTriggerEnter list, so changes those callbacks have already made are in
    // place, and before the save point goes to CreateMap.
    MapController::RecordLockedDoors(*savePoint);
    MapController* maps = MapController::Instance();
    if (!maps) {
        engine::Log::Once("MapCreator.nocontroller", engine::LogLevel::Warning,
                          gameObject().Path() + ": Object_Trigger_MapCreator: no MapController in the scene");
    } else if (createPos && mapTemplate_) {
        // This is the only call that receives the shared save point; on the other branches it is
        // released when the method returns.
        maps->CreateMap(createPos->transform().position(), mapTemplate_, savePoint);
    } else if (createPos.Get() != nullptr && createMapTemplate.empty()) {
        // Half set up: no piece and no save point. A name without a template was
        // reported when the trigger was created.
        engine::Log::Warning(gameObject().Path() +
                             ": Object_Trigger_MapCreator.createMapTemplate: not set; no piece created");
    } else if (!createPos && !createMapTemplate.empty()) {
        // With neither position nor name set, nothing is logged, and the trigger still destroys
        // pieces and updates the player.
        engine::Log::Warning(gameObject().Path() +
                             ": Object_Trigger_MapCreator.createPos: not set; no piece created");
    }
    // Comes after CreateMap, and runs even when no piece was created.
    if (maps) maps->DestroyMap(destroyMapAmount);

    // Switching the object off does not end this call, so the flashlight and revive steps below
    // still run.
    if (inactiveAfterCreate) gameObject().SetActive(false);

    Player* player = Player::Instance();
    if (!player) return;
    player->ControlFlashLight(flashLightType, kFlashFadeTime);
    if (player->IsReviving()) {
        // The callbacks run before the reviving flag is cleared, so they can still see it set.
        onRevive.Invoke();
        player->SetIsReviving(false);
    }
}

DH_REGISTER_COMPONENT(Object_Trigger_MapCreator, Object_Trigger) {
    t.Field<&Object_Trigger_MapCreator::playerDir>("playerDir");
    t.Field<&Object_Trigger_MapCreator::flashLightType>("flashLightType");
    t.Field<&Object_Trigger_MapCreator::inactiveAfterCreate>("inactiveAfterCreate");
    t.Field<&Object_Trigger_MapCreator::createPos>("createPos");
    t.Field<&Object_Trigger_MapCreator::createMapTemplate>("createMapTemplate");
    t.Field<&Object_Trigger_MapCreator::destroyMapAmount>("destroyMapAmount");
    t.Field<&Object_Trigger_MapCreator::onRevive>("onRevive");
}

}  // namespace duskhouse
