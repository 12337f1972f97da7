/*
 * Free functions that reach the popup, sound and purchase managers through their singletons and do
 * nothing when one is absent. HandleBackKey asks its questions in a fixed order and stops at the
 * first that applies, while LoadingCover ties two purchase callbacks to the lifetime of the screen
 * that owns it.
 */
#include "ui/Screens.h"

#include <string>

#include "audio/SoundManager.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "services/IapManager.h"
#include "ui/PopUp.h"
#include "ui/PopUp_Setting.h"

namespace duskhouse {

namespace Screens {

void HandleBackKey() {
    if (!engine::Input::GetKeyDown(engine::Key::Escape)) return;
    PopUpController* popups = PopUpController::Instance();
    if (!popups) return;
    // Tested before anything is closed, otherwise Escape could take the loading cover away as the
    // last layer.
    if (popups->IsNowOpen("Loading")) return;
    // A notice over the settings closes first; the settings themselves take Escape
    // through their close button on a desktop.
    if (popups->ClosePopUpLastLayer()) return;
    if (auto* setting = dynamic_cast<PopUp_Setting*>(popups->Find("Setting"));
        setting && setting->HoldsBackKey())
        return;
    popups->OnOffPopUp("QuitGame");
}

void PlayClickSound() {
    if (auto* sm = SoundManager::Instance()) sm->PlaySFX(SFX::ClickButton, 1, 1, false);
}

void OpenSetting() {
    if (auto* popups = PopUpController::Instance()) popups->OpenPopUp("Setting");
}

void ShowLoadingPanel(bool show) {
    auto* popups = PopUpController::Instance();
    if (!popups) return;
    if (show)
        popups->OpenPopUp("Loading");
    else
        popups->ClosePopUp("Loading");
}

bool LoadFirstExisting(std::initializer_list<const char*> scenes, const char* who) {
    auto& sm = engine::World::Current().scenes();
    for (const char* s : scenes)
        if (!sm.ResolvePath(s).empty()) {
            sm.LoadScene(s);
            return true;
        }
    std::string names;
    // The comma goes in only once names has text, so scenes A and B give "A, B".
    for (const char* s : scenes) names += std::string(names.empty() ? "" : ", ") + s;
    engine::Log::Warning(std::string(who) + ": no scene to go on to (" + names + "); staying");
    return false;
}

void LoadingCover::Subscribe(std::function<void()> on, std::function<void()> off) {
    auto* iap = IapManager::Instance();
    // Subscribes at most once: a second call would overwrite the stored ids, and the first pair
    // could then no longer be removed.
    if (!iap || iap_.Get()) return;
    iap_.Reset(iap);
    onId_ = iap->loadingCoverOn.AddListener(std::move(on));
    offId_ = iap->loadingCoverOff.AddListener(std::move(off));
}

LoadingCover::~LoadingCover() {
    if (auto* iap = iap_.Get()) {
        iap->loadingCoverOn.RemoveListener(onId_);
        iap->loadingCoverOff.RemoveListener(offId_);
    }
}

}  // namespace Screens

}  // namespace duskhouse
