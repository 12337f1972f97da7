#pragma once
// Runs from spot to spot of his route and rests at each for a random while, breathing
// heavily, before he runs on. The child being near changes nothing for him.

#include "ghosts/Ghost.h"

namespace duskhouse {

class Ghost_Grandfather : public Ghost {
public:
    bool isMoving = false;  // running between spots
    engine::Ref<engine::AudioSource> footprintSound1;
    engine::Ref<engine::AudioSource> footprintSound2;
    engine::Ref<engine::AudioSource> idleSound;  // while he rests
    engine::Ref<engine::AudioSource> runSound;   // while he runs
    float idleTime = 7.0f;                       // mean rest in seconds

    // Every frame: heads for the current spot; on arrival rests and schedules Run.
    void Move();
    // Ends a rest (a delayed call by name).
    void Run();

    void ChangeState(GhostState targetState) override { state = targetState; }
    void UpdateState(GhostState targetState) override;
    void GameOver() override;
    void GameRevive() override;
    void GameOverTrigger() override;

protected:
    void Awake() override;
    void Start() override;
};

}  // namespace duskhouse
