#include "ghosts/GameOverUIController.h"

#include <string>

#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "platform/core/World.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UITweens.h"

using KestrelLibrary::EventSystem::EVENT_TYPE;
using KestrelLibrary::EventSystem::EventLibrary;

void GameOverUIController::Awake() {
    AwakeSingletone();
}

void GameOverUIController::Start() {
    engine::DOFade(backImage.Get(), 0.0f, 0.0f);
    InactiveAllGameOverPanel();
}

engine::GameObject* GameOverUIController::PanelOf(GhostType ghostType) const {
    switch (ghostType) {
        case GhostType::MOM:
            return gameOverPanel_Mom.Get();
        case GhostType::DAD:
            return gameOverPanel_Dad.Get();
        case GhostType::BABY:
            return gameOverPanel_Baby.Get();
        case GhostType::GRANDFATHER:
            return gameOverPanel_Grandfather.Get();
        case GhostType::GRANDMOTHER:
            return gameOverPanel_Grandmother.Get();
    }
    return nullptr;
}

void GameOverUIController::ActiveGameOverPanel(GhostType ghostType) {
    const int type = static_cast<int>(ghostType);
    if (type < 0 || type > 4) {
        // Checked before the guard so a bad value never starts a game over.
        engine::Log::Warning("GameOverUIController: game over for an unknown ghost type " +
                             std::to_string(type) + " ignored");
        return;
    }
    if (isGameOver) return;

    isGameOver = true;
    if (auto* bus = EventLibrary::Instance()) bus->PostNotification(EVENT_TYPE::GAME_OVER, this);

    if (engine::GameObject* panel = PanelOf(ghostType)) {
        panel->SetActive(true);
    } else {
        engine::Log::Warning("GameOverUIController: no game-over panel set for ghost type " +
                             std::to_string(type));
    }
}

void GameOverUIController::InactiveAllGameOverPanel() {
    isGameOver = false;
    for (GhostType t :
         {GhostType::MOM, GhostType::DAD, GhostType::BABY, GhostType::GRANDFATHER, GhostType::GRANDMOTHER}) {
        if (engine::GameObject* panel = PanelOf(t)) panel->SetActive(false);
    }
    if (engine::CanvasGroup* end = endPanelCanvasGroup.Get()) {
        end->gameObject().SetActive(false);
        engine::DOFade(end, 0.0f, 0.0f);
    }
}

void GameOverUIController::ControlActiveEndPanel(bool isActive) {
    engine::CanvasGroup* end = endPanelCanvasGroup.Get();
    auto& tweens = gameObject().world().tweens();
    if (isActive) {
        engine::DOFade(backImage.Get(), 1.0f, 0.5f);
        if (!end) return;
        end->gameObject().SetActive(true);
        tweens.Kill(end);
        engine::DOFade(end, 1.0f, 0.5f);
    } else {
        if (engine::Image* back = backImage.Get())
            engine::DOFade(back, 0.0f, 1.0f)->SetEase(engine::Ease::InQuart);
        if (!end) return;
        tweens.Kill(end);
        engine::Ref<engine::CanvasGroup> endRef(end);
        engine::DOFade(end, 0.0f, 0.5f)->OnComplete([endRef] {
            if (engine::CanvasGroup* e = endRef.Get()) e->gameObject().SetActive(false);
        });
    }
}

DH_REGISTER_COMPONENT(GameOverUIController, Singletone<GameOverUIController>) {
    using T = GameOverUIController;
    t.Field<&T::backImage>("backImage");
    t.Field<&T::endPanelCanvasGroup>("endPanelCanvasGroup");
    t.Field<&T::gameOverPanel_Mom>("gameOverPanel_Mom");
    t.Field<&T::gameOverPanel_Dad>("gameOverPanel_Dad");
    t.Field<&T::gameOverPanel_Baby>("gameOverPanel_Baby");
    t.Field<&T::gameOverPanel_Grandfather>("gameOverPanel_Grandfather");
    t.Field<&T::gameOverPanel_Grandmother>("gameOverPanel_Grandmother");
    t.Field<&T::isGameOver>("isGameOver");
    t.Field<&T::isEndedFreeRevive>("isEndedFreeRevive");
    t.Field<&T::freeReviveCount>("freeReviveCount");
    t.Field<&T::rewardReviveCount>("rewardReviveCount");
    t.Field<&T::reviveText>("reviveText");
    t.Field<&T::remainRevieveCount>("remainRevieveCount");
    t.Field<&T::reviveButton>("reviveButton");
    t.Field<&T::isMobilePlatform>("isMobilePlatform");
    t.Op<&T::ActiveGameOverPanel>("ActiveGameOverPanel");
    t.Op<&T::InactiveAllGameOverPanel>("InactiveAllGameOverPanel");
    t.Op<&T::ControlActiveEndPanel>("ControlActiveEndPanel");
}
