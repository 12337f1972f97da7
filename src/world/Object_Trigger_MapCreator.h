#pragma once
// The trigger at the end of a stretch: records a save point, creates the next map
// piece ahead, destroys old pieces behind, sets the flashlight level for the stretch
// and, during a revive, ends the revive.

#include <string>

#include "core/MapController.h"
#include "platform/core/Assets.h"
#include "platform/core/SceneLoader.h"
#include "player/Player.h"
#include "world/Object_Trigger.h"

namespace duskhouse {

class Object_Trigger_MapCreator : public Object_Trigger {
public:
    // Fade of the flashlight level set on contact, seconds.
    static constexpr float kFlashFadeTime = 1.0f;

    MapController::PlayerDirType playerDir = MapController::PlayerDirType::Top;
    Player::FlashLightType flashLightType = Player::FlashLightType::OffFade;
    bool inactiveAfterCreate = true;
    engine::Ref<engine::GameObject> createPos;
    // The next piece's template by name; looked up when the trigger is created, so a
    // name with no template is reported then and the trigger creates nothing.
    std::string createMapTemplate;
    int destroyMapAmount = 0;
    engine::CallbackList<> onRevive;

    const engine::Asset<engine::Template>& mapTemplate() const { return mapTemplate_; }

protected:
    void Awake() override;
    void OnTriggerEnter2D(engine::Collider2D& other) override;

private:
    engine::Asset<engine::Template> mapTemplate_;
};

}  // namespace duskhouse
