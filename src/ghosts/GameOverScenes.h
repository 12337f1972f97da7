#pragma once
// The five game-over scenes, one per ghost. Each sits on its panel and is driven by
// the panel's animation, whose events call these operations: the sounds at the
// beats of the scene and, at its end, ActiveEndPanel. Hiding the panel (a revive)
// fades the end panel out again.

#include <vector>

#include "audio/SoundTypes.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Sequence.h"

namespace engine {
class GameObject;
}

namespace duskhouse {

// What the five scenes share.
class GameOverScene : public engine::Component {
public:
    // The panel's animation is over: the end panel with its buttons fades in.
    void ActiveEndPanel();
    void PlayShowSound();

protected:
    void OnDisable() override;
    static void Play(SFX sfx);
};

class GameOver_Ghost1_Mom : public GameOverScene {
public:
    void PlayFootSound();
};

class GameOver_Ghost2_Dad : public GameOverScene {
public:
    // The extra hand prints, reused; stamped inside the area the two markers bound.
    std::vector<engine::Ref<engine::GameObject>> subHandPool;
    engine::Ref<engine::GameObject> randomArea_BottomLeft;
    engine::Ref<engine::GameObject> randomArea_TopRight;
    // The panel's animation has signalled its end: stamping stops.
    bool isEndAnim = false;

    void PlayHandHitSound();
    void StartAnimation();
    void StartStampSubHands();
    void EndAnimation();

private:
    void HideSubHands();
    engine::Sequence StampSubHands();
};

class GameOver_Ghost3_Baby : public GameOverScene {
public:
    void PlayBounceSound();
    void PlaySmileSound();
    void PlayBabyGameOver();
};

class GameOver_Ghost4_Grandfather : public GameOverScene {
public:
    void PlayScreamSound();
    // The door slamming behind him.
    void PlayFootSound();
};

class GameOver_Ghost5_Grandmother : public GameOverScene {
public:
    void PlayScreamSound();
};

}  // namespace duskhouse
