#include "player/FlashlightButton.h"

#include "audio/SoundManager.h"
#include "core/KeyBindings.h"
#include "platform/core/Reflection.h"
#include "platform/core/Time.h"
#include "player/Player.h"

namespace duskhouse {

void FlashlightButton::ClickFlashlightButton() {
    if (SoundManager* sm = SoundManager::Instance()) sm->PlaySFX(SFX::Switch);
    isOn = !isOn;
    Player* player = Player::Instance();
    if (!player) return;
    // The first press switches the carried flashlight off.
    if (isOn)
        player->InactiveFlashlight();
    else
        player->ActiveFlashlight();
}

void FlashlightButton::Update() {
    // The flashlight key; not while the game is paused (a menu may be taking keys).
    if (engine::Time::timeScale() > 0 && KeyBindings::WentDown(BindAction::Flashlight))
        ClickFlashlightButton();
}

DH_REGISTER_COMPONENT(FlashlightButton, engine::Component) {
    t.Field<&FlashlightButton::isOn>("isOn");
    t.Op<&FlashlightButton::ClickFlashlightButton>("ClickFlashlightButton");
}

}  // namespace duskhouse
