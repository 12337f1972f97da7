#pragma once
// The ghost that moves only while the child moves: every drag of the joystick and
// every forced walk lets his agent and animation run, and the moment the child stops
// he freezes mid-step. Near the child he walks his route; he never heads for the child.

#include "ghosts/Ghost.h"

namespace duskhouse {

class Ghost_Dad : public Ghost {
public:
    bool isPlayerMove = false;  // the last movement event was a start
    engine::Ref<engine::AudioSource> footprintSound1;
    engine::Ref<engine::AudioSource> footprintSound2;
    engine::Ref<engine::AudioSource> breathSound;

    void OnEvent(KestrelLibrary::EventSystem::EVENT_TYPE eventType, engine::Component* sender,
                 const KestrelLibrary::EventSystem::EventParam& param) override;
    void MoveDrag();
    void MoveDragEnd();

    void ChangeState(GhostState targetState) override;
    void UpdateState(GhostState targetState) override;
    void GameOver() override;
    void GameRevive() override;
    void GameOverTrigger() override;

protected:
    void Awake() override;
    void Start() override;
    void ExtraEvents(std::vector<KestrelLibrary::EventSystem::EVENT_TYPE>& out) const override;
};

}  // namespace duskhouse
