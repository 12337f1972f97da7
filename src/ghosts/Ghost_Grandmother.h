#pragma once
// Wanders her route without rest, from one random spot to the next; the child coming
// near turns her at once toward another random spot.

#include "ghosts/Ghost.h"

namespace duskhouse {

class Ghost_Grandmother : public Ghost {
public:
    engine::Ref<engine::AudioSource> footprintSound;
    engine::Ref<engine::AudioSource> breathSound;

    void ChangeState(GhostState targetState) override;
    void UpdateState(GhostState targetState) override;
    void GameOver() override;
    void GameRevive() override;
    void GameOverTrigger() override;

protected:
    void Awake() override;
    void Start() override;
};

}  // namespace duskhouse
