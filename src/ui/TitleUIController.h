#pragma once
// The title ("Title"): fades in after the phone's notices, starts the game, opens the
// settings and the no-ads purchase, and takes the back key. A singleton of its own type.

#include "core/Singletone.h"
#include "platform/animation/Animator.h"
#include "platform/core/Object.h"
#include "platform/ui/Image.h"
#include "ui/Screens.h"

namespace duskhouse {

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
    void ActiveLoadingPanel() { Screens::ShowLoadingPanel(true); }
    void InactiveLoadingPanel() { Screens::ShowLoadingPanel(false); }

    void Update() override;

protected:
    void Start() override;

private:
    Screens::LoadingCover loadingCover_;
};

}  // namespace duskhouse
