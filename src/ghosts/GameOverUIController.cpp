/*
 * Runs the game-over screen from the catch to a revive or a retry. ActiveGameOverPanel opens the
 * ghost's panel, the panel's scene later asks for the end panel, and the buttons there lead to
 * GainRewardAds or ClickRetry. isGameOver gates the flow: it lets one catch in and one revive out.
 * The revive allowance lives in remainRevieveCount and isEndedFreeRevive, which Start sets by
 * platform and GainRewardAds counts down. The house sound is faded by a single sequence, which has
 * to be stopped before anything else sets the volume.
 */
#include "ghosts/GameOverUIController.h"

#include <algorithm>
#include <string>

#include "core/DataManager.h"
#include "core/MapController.h"
#include "core/SceneNames.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "platform/core/SceneManager.h"
#include "platform/core/World.h"
#include "platform/device/Device.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UITweens.h"
#include "player/Player.h"
#include "services/AdsManager.h"
#include "services/EventLogManager.h"
#include "ui/LocalizationManager.h"
#include "world/EventPropFlags.h"

namespace duskhouse {

using KestrelLibrary::EventSystem::EVENT_TYPE;
using KestrelLibrary::EventSystem::EventLibrary;
using KestrelLibrary::EventSystem::EventParam;

namespace {

// Each outside part may be missing from a scene (tests, the gallery): the step is
// then skipped with one line.
void SendAnalytics(AnalyticsEventType type) {
    if (auto* log = EventLogManager::Instance())
        log->SendAnalyticsEvent(type);
    else
        engine::Log::Once("GameOverUIController.analytics", engine::LogLevel::Warning,
                          "GameOverUIController: no analytics manager; events not sent");
}

}  // namespace

void GameOverUIController::Awake() {
    // The result can be ignored because no creation work follows; the set-up is left to Start.
    AwakeSingletone();
}

void GameOverUIController::Start() {
    isMobilePlatform = engine::Device::IsMobile();
    if (engine::GameObject* button = reviveButton.Get()) button->SetActive(true);
    // On mobile the free revives come first and the rewarded ones follow as a second stage.
    // Elsewhere both are one stock and the free stage counts as over from the start. With 1 free
    // and 3 rewarded, mobile begins at 1 and later gets 3, while other platforms begin at 4.
    if (isMobilePlatform) {
        isEndedFreeRevive = false;
        remainRevieveCount = freeReviveCount;
    } else {
        isEndedFreeRevive = true;
        remainRevieveCount = freeReviveCount + rewardReviveCount;
    }
    if (auto* bus = EventLibrary::Instance()) {
        bus->AddListener(EVENT_TYPE::GAIN_REWARD_ADS,
                         EventLibrary::OnEvent(this, &GameOverUIController::OnEvent));
        bus->AddListener(EVENT_TYPE::GAIN_IAP_PRODUCT,
                         EventLibrary::OnEvent(this, &GameOverUIController::OnEvent));
        // Remembers that the listeners were added, so OnDestroy does not try to remove some that
        // never were.
        listening_ = true;
    } else {
        engine::Log::Error("GameOverUIController: no event bus; rewarded revives will not arrive");
    }

    // At once rather than by a tween of no length, which a fade started in the same
    // frame would kill before it applied.
    if (engine::Image* back = backImage.Get()) {
        gameObject().world().tweens().Kill(back);
        back->color.a = 0.0f;
    }
    InactiveAllGameOverPanel();
    // A new play scene is heard in full, whatever the last one's game over left.
    if (auto* audio = engine::AudioSystem::Of(gameObject().world())) audio->SetListenerVolume(1.0f);
}

engine::Sequence GameOverUIController::FadeHouseSound(float target, float seconds) {
    auto* audio = engine::AudioSystem::Of(gameObject().world());
    if (!audio) co_return;
    // Starting from the present volume lets a fade take over from one that was cut off without a
    // jump: stopped at 0.4 on the way down, the sound climbs from 0.4 to 1.
    const float from = audio->listenerVolume();
    // Unscaled: the close-up is not game time, and a popup over it must not hold the fade.
    for (float t = 0; t < seconds;) {
        co_await engine::NextFrame{};
        t += gameObject().world().time().unscaledDeltaTime;
        // The last frame usually overshoots the duration, so the fraction is held at 1; 1.02 s of
        // a 1 s fade would otherwise pass the target.
        audio->SetListenerVolume(from + (target - from) * std::min(t / seconds, 1.0f));
    }
    // Covers a duration of zero or less, where the loop does not run at all, and lands exactly on
    // the target.
    audio->SetListenerVolume(target);
}

void GameOverUIController::OnDestroy() {
    if (!listening_) return;
    listening_ = false;
    if (auto* bus = EventLibrary::Instance()) {
        // The handler is built from the same object and method as in Start, so the two places must
        // be changed together.
        bus->RemoveListener(EVENT_TYPE::GAIN_REWARD_ADS,
                            EventLibrary::OnEvent(this, &GameOverUIController::OnEvent));
        bus->RemoveListener(EVENT_TYPE::GAIN_IAP_PRODUCT,
                            EventLibrary::OnEvent(this, &GameOverUIController::OnEvent));
    }
}

void GameOverUIController::OnEvent(EVENT_TYPE eventType, engine::Component*, const EventParam& param) {
    if (eventType == EVENT_TYPE::GAIN_REWARD_ADS) {
        // The payload's type is tested before it is read; an event carrying anything else is
        // dropped without a word.
        if (param.Is<RewardAdsType>()) GainRewardAds(param.AsRewardAdsType());
    } else if (eventType == EVENT_TYPE::GAIN_IAP_PRODUCT) {
        if (param.Is<IAPProductType>()) OnIAP(param.AsIAPProductType());
    }
}

void GameOverUIController::OnIAP(IAPProductType product) {
    // Only the label is refreshed: the purchase leaves the revive counts as they are.
    if (product == IAPProductType::NoAds) UpdateReviveText();
}

// Gives null both for a ghost type outside the list and for a panel that is not set, so callers
// have to check.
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
    // Relies on the ghost types being numbered 0 to 4. A new ghost needs this range, PanelOf and
    // the list in InactiveAllGameOverPanel extended together.
    if (type < 0 || type > 4) {
        // Checked before the guard so a bad value never starts a game over.
        engine::Log::Warning("GameOverUIController: game over for an unknown ghost type " +
                             std::to_string(type) + " ignored");
        return;
    }
    // A second catch while the screen is up changes nothing: no further event, analytics entry or
    // panel.
    if (isGameOver) return;

    UpdateReviveText();
    if (auto* log = EventLogManager::Instance()) log->SendGameOverEvent(ghostType);
    // Set before GAME_OVER is posted, so listeners see the game over in force and one that calls
    // back into this method is turned away above.
    isGameOver = true;
    if (auto* bus = EventLibrary::Instance()) bus->PostNotification(EVENT_TYPE::GAME_OVER, this);

    // The house goes quiet under the close-up, whose own sounds ignore the listener volume.
    StopSequence(houseSoundFade_);
    houseSoundFade_ = StartSequence(FadeHouseSound(0.0f, kHouseSoundFade));

    if (engine::GameObject* panel = PanelOf(ghostType)) {
        panel->SetActive(true);
    } else {
        engine::Log::Warning("GameOverUIController: no game-over panel set for ghost type " +
                             std::to_string(type));
    }
}

void GameOverUIController::InactiveAllGameOverPanel() {
    // From here on a revive press or a late reward is refused, until the next catch.
    isGameOver = false;
    for (GhostType t :
         {GhostType::MOM, GhostType::DAD, GhostType::BABY, GhostType::GRANDFATHER, GhostType::GRANDMOTHER}) {
        if (engine::GameObject* panel = PanelOf(t)) panel->SetActive(false);
    }
    if (engine::CanvasGroup* end = endPanelCanvasGroup.Get()) {
        end->gameObject().SetActive(false);
        // Has to follow the loop: if hiding a panel makes its scene call
        // ControlActiveEndPanel(false), the end-panel fade begun there is killed here and the
        // alpha cut to zero. The back image is left alone, so its one-second fade can run on over
        // the revived game.
        gameObject().world().tweens().Kill(end);
        end->alpha = 0.0f;
    }
}

void GameOverUIController::ControlActiveEndPanel(bool isActive) {
    engine::CanvasGroup* end = endPanelCanvasGroup.Get();
    auto& tweens = gameObject().world().tweens();
    // A fade-out still running from the last revive would fight the fade-in.
    if (engine::Image* back = backImage.Get()) tweens.Kill(back);
    if (isActive) {
        engine::DOFade(backImage.Get(), 1.0f, 0.5f);
        if (!end) return;
        end->gameObject().SetActive(true);
        // A fade-out left running would finish by switching off the panel that has just been
        // shown.
        tweens.Kill(end);
        engine::DOFade(end, 1.0f, 0.5f);
    } else {
        if (engine::Image* back = backImage.Get())
            engine::DOFade(back, 0.0f, 1.0f)->SetEase(engine::Ease::InQuart);
        if (!end) return;
        tweens.Kill(end);
        // The callback runs half a second later, when the panel may be gone, so it holds a weak
        // reference and looks the panel up again.
        engine::Ref<engine::CanvasGroup> endRef(end);
        engine::DOFade(end, 0.0f, 0.5f)->OnComplete([endRef] {
            if (engine::CanvasGroup* e = endRef.Get()) e->gameObject().SetActive(false);
        });
    }
}

// A free revive goes straight to GainRewardAds and a paid one arrives there through the reward
// event, so both share one path. Outside mobile isEndedFreeRevive is true from Start, so the press
// goes to the ads manager there.
void GameOverUIController::ClickLoadSavePoint() {
    if (!isGameOver) {
        // A second press after the revive went through, or a press with no game over.
        engine::Log::Info("GameOverUIController: revive pressed with no game over showing; ignored");
        return;
    }
    if (isEndedFreeRevive) {
        // The revive happens when the video pays out (GAIN_REWARD_ADS).
        if (auto* ads = AdsManager::Instance())
            ads->ShowRewardAds(RewardAdsType::Revive);
        else
            engine::Log::Warning(
                "GameOverUIController: no advertising manager; the revive cannot be paid for");
    } else {
        GainRewardAds(RewardAdsType::Revive);
    }
}

// Carries out one revive. With 1 free and 3 rewarded on mobile, the first call takes the count
// from 1 to 0, ends the free stage and refills it to 3; three more calls bring it to 0 and hide
// the button. Elsewhere the count runs from 4 to 0 without a refill.
void GameOverUIController::GainRewardAds(RewardAdsType rewardType) {
    if (rewardType != RewardAdsType::Revive) return;
    if (!isGameOver) {
        // A video that paid out after the screen closed (revived or retried already).
        engine::Log::Info("GameOverUIController: a revive reward arrived with no game over showing; ignored");
        return;
    }

    // Without a data manager the retries go uncounted, but the revive still takes place.
    if (auto* data = DataManager::Instance()) {
        data->SetAllRetryCount(data->AllRetryCount() + 1);
        data->retryCount += 1;
    }
    // Read before the countdown below can flip the flag; otherwise the last free revive would be
    // reported as one paid for by an ad.
    if (isEndedFreeRevive) SendAnalytics(AnalyticsEventType::click_retry_ads);
    if (auto* map = MapController::Instance())
        map->LoadSavePoint();
    else
        engine::Log::Warning("GameOverUIController: no map controller; the child stays where it was caught");
    InactiveAllGameOverPanel();

    remainRevieveCount -= 1;
    if (remainRevieveCount <= 0) {
        if (isEndedFreeRevive) {
            if (engine::GameObject* button = reviveButton.Get()) button->SetActive(false);
        } else {
            isEndedFreeRevive = true;
            remainRevieveCount = rewardReviveCount;
        }
    }
    StopSequence(houseSoundFade_);
    houseSoundFade_ = StartSequence(FadeHouseSound(1.0f, kHouseSoundFade));
    // Posted last, so listeners find the screen closed, isGameOver cleared and the allowance
    // already counted down.
    if (auto* bus = EventLibrary::Instance()) bus->PostNotification(EVENT_TYPE::GAME_REVIVE, this);
}

void GameOverUIController::ClickRetry() {
    if (retrying_) {
        engine::Log::Info("GameOverUIController: retry already under way; ignored");
        return;
    }
    // Nothing here clears the flag, so once a retry is accepted, further presses cannot send the
    // analytics, show the ad or load the scene again.
    retrying_ = true;
    SendAnalytics(AnalyticsEventType::click_retry_start);
    EventPropFlags::ResetForNewGame();
    if (Player* player = Player::Instance()) player->curForceMoving = false;
    if (auto* ads = AdsManager::Instance()) ads->ShowInterstitialAds();
    // The fade down may still be running; left alive, it would overwrite the full volume set next.
    StopSequence(houseSoundFade_);
    if (auto* audio = engine::AudioSystem::Of(gameObject().world())) audio->SetListenerVolume(1.0f);
    gameObject().world().scenes().LoadScene(SceneNames::InGame);
}

// Follows the same stages as Start: one text outside mobile, and on mobile one for the free stage
// and one for the ad stage.
const char* GameOverUIController::ReviveTextKey() const {
    if (!isMobilePlatform) return LocKey("게임오버스팀부활");
    return isEndedFreeRevive ? LocKey("게임오버광고부활") : LocKey("게임오버무료부활");
}

// The size of the current stage, the counterpart of remainRevieveCount. It must split the cases as
// Start and GainRewardAds do, or the label could read something like 3/1.
int GameOverUIController::ReviveTotal() const {
    if (!isMobilePlatform) return freeReviveCount + rewardReviveCount;
    return isEndedFreeRevive ? rewardReviveCount : freeReviveCount;
}

void GameOverUIController::UpdateReviveText() {
    engine::Text* label = reviveText.Get();
    if (!label) return;
    // After one of three rewarded revives on mobile the second line reads (2/3) in bold. The text
    // is rebuilt on each game over, so a revive itself need not refresh it.
    label->text = Translate(ReviveTextKey()) + "\n<b>(" + std::to_string(remainRevieveCount) + "/" +
                  std::to_string(ReviveTotal()) + ")</b>";
    UseLanguageFont(*label);
}

// The strings bind scene data to the members, so the spelling in "remainRevieveCount" is part of
// that binding and has to stay in step with the data.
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
    t.Op<&T::ClickLoadSavePoint>("ClickLoadSavePoint");
    t.Op<&T::GainRewardAds>("GainRewardAds");
    t.Op<&T::ClickRetry>("ClickRetry");
    t.Op<&T::UpdateReviveText>("UpdateReviveText");
    t.Op<&T::OnIAP>("OnIAP");
}

}  // namespace duskhouse
