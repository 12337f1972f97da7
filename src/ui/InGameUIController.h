#pragma once
// The in-game screen (the play scene): fades in, asks for the banner, offers rating the
// game, drives the guide panel, retries, and takes the back key. A singleton of its own type.

#include <string>

#include "core/Singletone.h"
#include "platform/core/Object.h"
#include "platform/ui/Image.h"
#include "ui/Screens.h"

namespace duskhouse {

class GuidePanel;

class InGameUIController : public Singletone<InGameUIController> {
public:
    engine::Ref<GuidePanel> guidePanel;
    engine::Ref<engine::Image> fadeImage;

    void ClickRetry();
    void ClickSetting() { Screens::OpenSetting(); }
    void ClickPurchaseNoAds();
    void PlayClickSound() { Screens::PlayClickSound(); }
    void ActiveLoadingPanel() { Screens::ShowLoadingPanel(true); }
    void InactiveLoadingPanel() { Screens::ShowLoadingPanel(false); }

    void ControlActiveGuidePanel(bool isActive);
    void ActiveDurationGuidePanel(const std::string& targetString);
    void SetTextGuidePanel(const std::string& textKey);
    void ControlActiveGuidePanelFadeDir(bool isActive);

    void Update() override;

protected:
    void Start() override;

private:
    Screens::LoadingCover loadingCover_;
};

}  // namespace duskhouse
