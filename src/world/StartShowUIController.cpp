/*
 * Runs the intro as two panels in turn and then loads nextSceneName. Start shows the picture panel
 * and hides the eye panel, EndPictureShow swaps them, and EndOpenEyePanel loads the scene. A skip
 * seen in Update goes straight to EndOpenEyePanel, so it works from either panel without the swap.
 * ended_ is shared by both ways out and is not cleared again.
 */
#include "world/StartShowUIController.h"

#include "core/SettingsKeys.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Settings.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"

namespace duskhouse {

void StartShowUIController::Start() {
    // A controller that is not the instance leaves the panels alone, and its canSkip_ stays false,
    // so its Update does nothing.
    if (Instance() != this) return;
    // Read once: the game scene counts the new game only after the intro.
    canSkip_ = gameObject().world().settings().GetInt(SettingsKeys::gameCount, 0) > 0;
    if (engine::GameObject* p = picturePanel.Get())
        p->SetActive(true);
    else
        engine::Log::Warning(gameObject().Path() + ": StartShowUIController.picturePanel is not set");
    if (engine::GameObject* e = openEyePanel.Get())
        e->SetActive(false);
    else
        engine::Log::Warning(gameObject().Path() + ": StartShowUIController.openEyePanel is not set");
}

bool StartShowUIController::CanSkip() const {
    return canSkip_;
}

void StartShowUIController::Update() {
    if (!canSkip_ || ended_) return;
    bool skip =
        engine::Input::GetKeyDown(engine::Key::Enter) || engine::Input::GetKeyDown(engine::Key::Escape);
    // A press by any pointer counts, not just the first one's.
    for (const engine::PointerSample& p : engine::Input::Pointers())
        skip = skip || p.phase == engine::PointerPhase::Press;
    if (skip) EndOpenEyePanel();
}

void StartShowUIController::EndPictureShow() {
    // Each panel is checked separately, so one left unset does not stop the other from switching.
    if (engine::GameObject* p = picturePanel.Get()) p->SetActive(false);
    if (engine::GameObject* e = openEyePanel.Get()) e->SetActive(true);
}

void StartShowUIController::EndOpenEyePanel() {
    // A skip and the panel's own end in one frame load the scene once.
    if (ended_) return;
    ended_ = true;
    gameObject().world().scenes().LoadScene(nextSceneName);
}

DH_REGISTER_COMPONENT(StartShowUIController, Singletone<StartShowUIController>) {
    t.Field<&StartShowUIController::picturePanel>("picturePanel");
    t.Field<&StartShowUIController::openEyePanel>("openEyePanel");
    t.Field<&StartShowUIController::nextSceneName>("nextSceneName");
    t.Op<&StartShowUIController::EndPictureShow>("EndPictureShow");
    t.Op<&StartShowUIController::EndOpenEyePanel>("EndOpenEyePanel");
}

}  // namespace duskhouse
