#pragma once
// The intro between the title and play: a picture story, then the child opening its
// eyes, then the game scene. The panels' animations call the sounds and the hand-overs;
// a player who has played before may skip straight to the game (a tap, Enter or the
// pad's A, Escape or the back button).

#include <string>

#include "core/SceneNames.h"
#include "core/Singletone.h"
#include "platform/core/Object.h"

namespace engine {
class GameObject;
}

namespace duskhouse {

class StartShowUIController : public Singletone<StartShowUIController> {
public:
    engine::Ref<engine::GameObject> picturePanel;
    engine::Ref<engine::GameObject> openEyePanel;
    // The scene the intro ends in.
    std::string nextSceneName = SceneNames::InGame;

    // Picture story over: hide it, show the child waking.
    void EndPictureShow();
    // Loads the game scene directly (no loading screen). Once only.
    void EndOpenEyePanel();
    // True once a game has been counted on this device: such a player may skip.
    bool CanSkip() const;

protected:
    void Start() override;
    void Update() override;

private:
    bool canSkip_ = false;
    bool ended_ = false;
};

}  // namespace duskhouse
