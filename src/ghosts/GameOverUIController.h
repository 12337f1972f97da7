#pragma once
// The game-over screen: a ghost's catch shows that ghost's animated panel, whose
// animation fades in the end panel with the revive and retry buttons. Revive puts
// the child back at the last save point within an allowance (free revives first on
// phones, then revives paid by a rewarded video); retry reloads the play scene.

#include "core/EventLibrary.h"
#include "core/GhostType.h"
#include "core/Singletone.h"
#include "platform/core/Object.h"
#include "platform/core/Sequence.h"
#include "services/ServiceTypes.h"

namespace engine {
class CanvasGroup;
class GameObject;
class Image;
class Text;
}  // namespace engine

namespace duskhouse {

class GameOverUIController : public Singletone<GameOverUIController> {
public:
    // Full-screen backdrop behind the end panel.
    engine::Ref<engine::Image> backImage;
    // The end panel with the revive and retry buttons.
    engine::Ref<engine::CanvasGroup> endPanelCanvasGroup;
    // One animated panel per ghost.
    engine::Ref<engine::GameObject> gameOverPanel_Mom;
    engine::Ref<engine::GameObject> gameOverPanel_Dad;
    engine::Ref<engine::GameObject> gameOverPanel_Baby;
    engine::Ref<engine::GameObject> gameOverPanel_Grandfather;
    engine::Ref<engine::GameObject> gameOverPanel_Grandmother;
    // A panel is up: a second catch is ignored.
    bool isGameOver = false;

    // Revive allowance. Off phones there is no free phase: one allowance of both counts.
    bool isEndedFreeRevive = false;
    int freeReviveCount = 0;
    int rewardReviveCount = 0;
    engine::Ref<engine::Text> reviveText;
    int remainRevieveCount = 0;
    engine::Ref<engine::GameObject> reviveButton;
    bool isMobilePlatform = false;

    // The catch rule of every ghost calls this. A type outside the five is logged and
    // ignored; a catch while a panel is up does nothing.
    void ActiveGameOverPanel(GhostType ghostType);
    void InactiveAllGameOverPanel();
    // Fades the end panel (and its backdrop) in or out.
    void ControlActiveEndPanel(bool isActive);

    // The revive button: free at once, or through a rewarded video once the free
    // revives are used up. Ignored unless a game over is showing.
    void ClickLoadSavePoint();
    // The revive itself (Revive only; anything else, or no game over showing, does nothing).
    void GainRewardAds(RewardAdsType rewardType);
    // Back to the start of the house: the props' shared flags reset, an interstitial, "InGame".
    void ClickRetry();
    // The allowance line: the translated key, then the count in bold, "(left/total)".
    void UpdateReviveText();
    // Bus listener for GAIN_REWARD_ADS and GAIN_IAP_PRODUCT.
    void OnEvent(KestrelLibrary::EventSystem::EVENT_TYPE eventType, engine::Component* sender,
                 const KestrelLibrary::EventSystem::EventParam& param);
    void OnIAP(IAPProductType product);

    // The panel of a ghost type, or null for a value outside the five.
    engine::GameObject* PanelOf(GhostType ghostType) const;
    // The allowance line's key and total for the current phase.
    const char* ReviveTextKey() const;
    int ReviveTotal() const;

    // Seconds the house's sounds take to fade out under a game-over panel, and back in
    // after a revive.
    static constexpr float kHouseSoundFade = 1.0f;

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    // Fades the listener volume (every sound but the close-ups' own) to `target`.
    engine::Sequence FadeHouseSound(float target, float seconds);
    engine::SequenceHandle houseSoundFade_;
    bool listening_ = false;
    bool retrying_ = false;
};

}  // namespace duskhouse
