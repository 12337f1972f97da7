/*
 * Shows and hides the game's small popups on top of the PopUp base. Four of them clear isClicked
 * and then call BaseOpen; their close paths here test and set that flag, so a second press does
 * nothing until the next opening clears it. The loading cover goes without BaseOpen and BaseClose:
 * it sets isNowOpen itself, calls RefreshPause and fades popUpCanvas. Opening data travels in a
 * std::any, and the two notices check its type before they show anything.
 */
#include "ui/PopUps.h"

#include "core/SettingsKeys.h"
#include "core/VarList.h"
#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "platform/core/World.h"
#include "platform/device/Device.h"
#include "platform/ui/UITweens.h"
#include "ui/LocalizationManager.h"

namespace duskhouse {

// --- button notice ---------------------------------------------------------------

void PopUp_ButtonNotice::Awake() {
    PopUp::Awake();
    onOpenEventWithData.AddListener([this](std::any data) { OpenPopUp(data); });
}

void PopUp_ButtonNotice::OpenPopUp(const std::any& sendData) {
    // The pointer form of any_cast gives null for an empty any or another type, a plain
    // std::string for instance. Bad data therefore ends here, before BaseOpen, and leaves the
    // fields as they were.
    const auto* data = std::any_cast<ButtonNoticeData>(&sendData);
    if (!data) {
        engine::Log::Error("PopUp_ButtonNotice on " + gameObject().Path() +
                           ": opened without its ButtonNoticeData");
        return;
    }
    isClicked = false;
    BaseOpen();
    for (auto [label, value] : {std::pair{contentText.Get(), &data->contentString},
                                std::pair{buttonText.Get(), &data->buttonString}})
        if (label) {
            label->SetText(*value);
            UseLanguageFont(*label);
        }
    callback = data->callback;
    if (auto* c = closeButton.Get()) c->SetActive(data->activeCloseButton);
}

// Both buttons share isClicked, so the first press wins: once the close button was pressed, the
// callback cannot run. The callback runs while the notice is still open, and an empty one is
// skipped.
void PopUp_ButtonNotice::ClickButton() {
    if (isClicked) return;
    isClicked = true;
    if (callback) callback();
    ClosePopUp();
}

void PopUp_ButtonNotice::ClickClosePopUp() {
    if (isClicked) return;
    isClicked = true;
    ClosePopUp();
}

// --- loading cover ---------------------------------------------------------------

void PopUp_Loading::Awake() {
    // PopUp::Awake is not called here, so the cover hooks the open and close events itself. Alpha
    // starts at 0 so that the first opening fades in from clear.
    onOpenEvent.AddListener([this] { OpenPopUp({}); });
    onCloseEvent.AddListener([this] { ClosePopUp(); });
    if (auto* group = popUpCanvas.Get()) group->alpha = 0;
}

void PopUp_Loading::OpenPopUp(const std::any&) {
    isNowOpen = true;
    gameObject().SetActive(true);
    RefreshPause();
    if (auto* group = popUpCanvas.Get()) {
        // Ends a closing fade still under way; its completion would otherwise switch off a cover
        // reopened within those 0.3 seconds.
        engine::Tweens().Kill(group);
        engine::DOFade(group, 0.8f, 0.2f)->SetUpdate(true);
    }
}

void PopUp_Loading::ClosePopUp() {
    isNowOpen = false;
    RefreshPause();
    // The object stays active during the fade although isNowOpen is already false. It may be gone
    // before the fade ends, so the completion holds a Ref and tests it.
    engine::Ref<engine::GameObject> self(&gameObject());
    if (auto* group = popUpCanvas.Get()) {
        engine::Tweens().Kill(group);
        engine::DOFade(group, 0, 0.3f)->SetUpdate(true).OnComplete([self] {
            if (auto* o = self.Get()) o->SetActive(false);
        });
    } else {
        gameObject().SetActive(false);
    }
}

// --- quit ------------------------------------------------------------------------

void PopUp_QuitGame::OpenPopUp(const std::any&) {
    isClicked = false;
    BaseOpen();
}
void PopUp_QuitGame::ClosePopUp() {
    if (isClicked) return;
    isClicked = true;
    BaseClose();
}
void PopUp_QuitGame::ClickExit() {
    engine::Device::Quit();
}

// --- rate us ---------------------------------------------------------------------

void PopUp_RateUs::OpenPopUp(const std::any&) {
    if (!engine::Device::IsMobile()) return;
    if (SettingsKeys::IsStored(engine::GetSettings(), SettingsKeys::isCompletedRateUsPopUp)) {
        ClosePopUp();
        return;
    }
    // Stored before the popup shows, so leaving the game without an answer still counts as having
    // been asked.
    SetStoredBool(SettingsKeys::isCompletedRateUsPopUp, true);
    isClicked = false;
    BaseOpen();
}
void PopUp_RateUs::ClosePopUp() {
    if (isClicked) return;
    isClicked = true;
    BaseClose();
}
void PopUp_RateUs::ClickRate() {
    ClosePopUp();
    engine::Device::OpenURL(VarList::rateLinkAOS);
}

// --- simple notice ---------------------------------------------------------------

void PopUp_SimpleNotice::Awake() {
    PopUp::Awake();
    onOpenEventWithData.AddListener([this](std::any data) { OpenPopUp(data); });
}

void PopUp_SimpleNotice::OpenPopUp(const std::any& sendData) {
    std::string message;
    if (sendData.has_value()) {
        // any_cast matches the exact type, and a string literal put into a std::any is held as
        // const char*, hence the second try below.
        if (const auto* s = std::any_cast<std::string>(&sendData))
            message = *s;
        else if (const auto* c = std::any_cast<const char*>(&sendData))
            message = *c;
        else {
            engine::Log::Error("PopUp_SimpleNotice on " + gameObject().Path() +
                               ": the message is not a string");
            return;
        }
    }
    isClicked = false;
    BaseOpen();
    if (auto* t = contentText.Get()) {
        t->SetText(message);
        UseLanguageFont(*t);
    }
}
void PopUp_SimpleNotice::ClosePopUp() {
    if (isClicked) return;
    isClicked = true;
    BaseClose();
}

DH_REGISTER_COMPONENT(PopUp_ButtonNotice, PopUp) {
    t.Field<&PopUp_ButtonNotice::contentText>("contentText");
    t.Field<&PopUp_ButtonNotice::buttonText>("buttonText");
    t.Field<&PopUp_ButtonNotice::closeButton>("closeButton");
    t.Op<&PopUp_ButtonNotice::ClickButton>("ClickButton");
    t.Op<&PopUp_ButtonNotice::ClickClosePopUp>("ClickClosePopUp");
}
DH_REGISTER_COMPONENT(PopUp_Loading, PopUp) {}
DH_REGISTER_COMPONENT(PopUp_QuitGame, PopUp) {
    t.Op<&PopUp_QuitGame::ClickExit>("ClickExit");
}
DH_REGISTER_COMPONENT(PopUp_RateUs, PopUp) {
    t.Op<&PopUp_RateUs::ClickRate>("ClickRate");
}
DH_REGISTER_COMPONENT(PopUp_SimpleNotice, PopUp) {
    t.Field<&PopUp_SimpleNotice::contentText>("contentText");
}

}  // namespace duskhouse
