#pragma once
// The three screen controllers: the logo show (first scene), the title ("Title") and
// the in-game screen (the play scene). Each is a singleton of its own type. They fade
// their screens in and out, lead to the next scene, and turn the back key (Escape, the
// phone's back button, the gamepad's B) into closing popups or asking to quit.

#include <functional>
#include <string>

#include "core/Singletone.h"
#include "platform/animation/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace duskhouse {

class GuidePanel;
class IapManager;

namespace Screens {
// The back key of the title and in-game screens, tested every frame: nothing while the
// loading cover shows; else close the topmost popup; else open or close the quit popup.
void HandleBackKey();
void PlayClickSound();
void OpenSetting();
// Loads the first of the scenes that exists; false (logged) if none does.
bool LoadFirstExisting(std::initializer_list<const char*> scenes, const char* who);

// The screen's two handlers on the purchase manager's loading-cover notifications,
// removed again when the screen goes.
class LoadingCover {
public:
    LoadingCover() = default;
    LoadingCover(const LoadingCover&) = delete;
    LoadingCover& operator=(const LoadingCover&) = delete;
    ~LoadingCover();
    void Subscribe(std::function<void()> on, std::function<void()> off);

private:
    engine::Ref<IapManager> iap_;
    int onId_ = 0, offId_ = 0;
};
}  // namespace Screens

class LogoUIController : public Singletone<LogoUIController> {
public:
    engine::Ref<engine::Image> logoImage;
    engine::Ref<engine::Text> warningText;
    engine::Ref<engine::CanvasGroup> readyPanel;
    engine::Ref<engine::GameObject> sound_LeftTop_Big, sound_LeftTop_Small, sound_LeftBottom_Big,
        sound_LeftBottom_Small, sound_RightTop_Big, sound_RightTop_Small, sound_RightBottom_Big,
        sound_RightBottom_Small;

    // The show: 12.5 s, then "Title".
    static constexpr float kShowSeconds = 12.5f;

protected:
    void Start() override;
};

class TitleUIController : public Singletone<TitleUIController> {
public:
    engine::Ref<engine::Image> girlSprite;
    engine::Ref<engine::Image> fadeImage;
    engine::Ref<engine::Animator> titleAnim;
    bool idfaCheck = false;
    bool gdprCheck = false;

    void ClickStartGame();
    void ClickSetting() { Screens::OpenSetting(); }
    void ClickPurchaseNoAds();
    void PlayClickSound() { Screens::PlayClickSound(); }
    void ActiveLoadingPanel();
    void InactiveLoadingPanel();

    void Update() override;

protected:
    void Start() override;

private:
    void SubscribeLoadingCover();
    Screens::LoadingCover loadingCover_;
};

class InGameUIController : public Singletone<InGameUIController> {
public:
    engine::Ref<GuidePanel> guidePanel;
    engine::Ref<engine::Image> fadeImage;

    void ClickRetry();
    void ClickSetting() { Screens::OpenSetting(); }
    void ClickPurchaseNoAds();
    void PlayClickSound() { Screens::PlayClickSound(); }
    void ActiveLoadingPanel();
    void InactiveLoadingPanel();

    void ControlActiveGuidePanel(bool isActive);
    void ActiveDurationGuidePanel(const std::string& targetString);
    void SetTextGuidePanel(const std::string& textKey);
    void ControlActiveGuidePanelFadeDir(bool isActive);

    void Update() override;

protected:
    void Start() override;

private:
    void SubscribeLoadingCover();
    Screens::LoadingCover loadingCover_;
};

// World-side forwarders to the in-game screen (called from trigger callback lists).
class Object_ControlGuidePanel : public engine::Component {
public:
    void ControlActiveGuidePanel(bool isActive);
    void ControlActiveGuidePanelFadeDir(bool isActive);
    void SetText(const std::string& textKey);
    void ActiveDurationGuidePanel(const std::string& targetString);
};

class Object_TestApkLoadFinalMap : public engine::Component {
public:
    void TmpLoadFinalMap();
};

}  // namespace duskhouse
