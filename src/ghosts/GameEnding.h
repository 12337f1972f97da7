#pragma once
// The close of the game. The last ending show: lights out, and with a knock each the
// five ghosts vanish and their dead bodies lie in their places, each flash shorter
// than the one before, the last one held, while the child cannot be steered. The
// ending: the child stops and turns, the game is stored as finished, the ending
// panel's animation brings a laugh and a scream, the screen fades to black and the
// title comes back.

#include "core/Singletone.h"
#include "platform/core/Object.h"
#include "platform/core/Sequence.h"
#include "world/Object.h"

namespace engine {
class GameObject;
}

namespace duskhouse {

class VisibleElement_Light;

class Object_LastEndingShow : public Object {
public:
    // The room light that flashes during the show.
    engine::Ref<VisibleElement_Light> lightObj;
    engine::Ref<engine::GameObject> dadDeadBody, dadGhost;
    engine::Ref<engine::GameObject> momDeadBody, momGhost;
    engine::Ref<engine::GameObject> babyDeadBody, babyGhost;
    engine::Ref<engine::GameObject> grandmotherDeadBody, grandmotherGhost;
    engine::Ref<engine::GameObject> grandfatherDeadBody, grandfatherGhost;

    // Starts the show (6.9 s). A second call while it runs is ignored.
    void ShowDisappearGhost();
    bool IsShowing() const { return showing_; }

protected:
    void OnDisable() override;

private:
    engine::Sequence ShowCor();
    void IgnoreInput(bool ignore);
    bool showing_ = false;
};

class Object_GameEnding : public Object {
public:
    // The point the child turns towards at the end.
    engine::Ref<engine::GameObject> childTrans;

    void GameEnding();
};

class GameEndUIController : public Singletone<GameEndUIController> {
public:
    engine::Ref<engine::GameObject> gameEndPanel;

    void ControlActive(bool isActive);
    void GameEnding() { ControlActive(true); }

protected:
    void Start() override;
};

// On the ending panel; its animation calls these.
class GameEnd : public engine::Component {
public:
    void PlaySoundPlayerLaugh();
    // Scream, fade to black, reset the props' shared flags, "Title". Runs once.
    void PlayGameEnd();

private:
    engine::Sequence GameEndCor();
    bool started_ = false;
};

}  // namespace duskhouse
