/*
 * Lets a test drive the game-over controller by hand and read back what it did. ScreenWorld puts
 * up the bus and the recorder first, so posts are noted from the start, then builds the canvas and
 * fills in the controller's references before activating anything. A test then steps time with
 * Seconds and checks the panels' active flags and the recorder's list. The object and component
 * pointers point into the world member, so they must not outlive the ScreenWorld.
 */
#pragma once
// A headless world with the event bus, a post recorder and a game-over screen built
// from plain objects: five panels with their scene components, the end panel and
// its backdrop.

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "core/EventLibrary.h"
#include "ghosts/GameOverScenes.h"
#include "ghosts/GameOverUIController.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

using namespace duskhouse;

namespace gameovertest {

using namespace engine;
using KestrelLibrary::EventSystem::EVENT_TYPE;
using KestrelLibrary::EventSystem::EventLibrary;
using KestrelLibrary::EventSystem::EventManager;
using KestrelLibrary::EventSystem::EventParam;

class PostRecorder : public Component {
public:
    std::vector<EVENT_TYPE> posts;
    // Registers one handler for several types, so posts holds them in a single list in order of
    // arrival. A type that was not passed here is not recorded, and Count gives 0 for it.
    void Listen(std::initializer_list<EVENT_TYPE> types) {
        for (auto t : types)
            EventLibrary::Instance()->AddListener(t, EventLibrary::OnEvent(this, &PostRecorder::OnEvent));
    }
    void OnEvent(EVENT_TYPE type, Component*, const EventParam&) { posts.push_back(type); }
    int Count(EVENT_TYPE type) const {
        int n = 0;
        // The comparison adds 1 or 0: with posts of GAME_OVER, GAME_REVIVE, GAME_OVER,
        // Count(GAME_OVER) is 2.
        for (auto p : posts) n += p == type;
        return n;
    }
};

inline EngineConfig HeadlessConfig(bool mobile = false) {
    EngineConfig c;
    c.headless = true;
    c.mobile = mobile;
    return c;
}

class ScreenWorld {
public:
    explicit ScreenWorld(bool mobile = false) : world(HeadlessConfig(mobile)) {
        auto* managers = world.CreateObject("Managers");
        managers->AddComponent<EventManager>();
        recorder = managers->AddComponent<PostRecorder>();
        recorder->Listen({EVENT_TYPE::GAME_OVER, EVENT_TYPE::GAME_REVIVE});

        // Activation waits until the last controller field is set; activated earlier, the
        // components could start with null references.
        world.BeginConstruction();
        canvas = world.CreateObject("Canvas");
        canvas->AddComponent<Canvas>();
        auto* back = world.CreateObject("Back", canvas);
        backImage = back->AddComponent<Image>();
        for (size_t i = 0; i < panels.size(); ++i)
            panels[i] = world.CreateObject("Panel" + std::to_string(i), canvas);
        // The order here must match the controller assignments below: panels[0] is Mom's in both
        // places, and a swap in one of them would pair a ghost with another's scene.
        panels[0]->AddComponent<GameOver_Ghost1_Mom>();
        panels[1]->AddComponent<GameOver_Ghost2_Dad>();
        panels[2]->AddComponent<GameOver_Ghost3_Baby>();
        panels[3]->AddComponent<GameOver_Ghost4_Grandfather>();
        panels[4]->AddComponent<GameOver_Ghost5_Grandmother>();
        endPanel = world.CreateObject("EndPanel", canvas);
        endGroup = endPanel->AddComponent<CanvasGroup>();
        auto* label = world.CreateObject("ReviveText", endPanel);
        reviveText = label->AddComponent<Text>();
        reviveText->supportRichText = true;
        reviveButton = world.CreateObject("Revive", endPanel);
        controller = canvas->AddComponent<GameOverUIController>();
        controller->backImage = backImage;
        controller->endPanelCanvasGroup = endGroup;
        controller->gameOverPanel_Mom = panels[0];
        controller->gameOverPanel_Dad = panels[1];
        controller->gameOverPanel_Baby = panels[2];
        controller->gameOverPanel_Grandfather = panels[3];
        controller->gameOverPanel_Grandmother = panels[4];
        controller->reviveText = reviveText;
        controller->reviveButton = reviveButton;
        world.EndConstruction();
        world.ActivateBuilt(canvas);
    }

    // Adding a half rounds to the nearest frame at 60 a second, so a product a hair under a whole
    // number loses no frame: 0.5 s is 30 frames.
    void Seconds(float s) { world.RunFrames(static_cast<int>(s * 60.0f + 0.5f)); }
    // Reads each panel's own flag. The end panel is not in the array, so it does not count here.
    int ActivePanels() const {
        int n = 0;
        for (auto* p : panels) n += p->activeSelf();
        return n;
    }

    World world;
    PostRecorder* recorder = nullptr;
    GameObject* canvas = nullptr;
    Image* backImage = nullptr;
    std::array<GameObject*, 5> panels{};
    GameObject* endPanel = nullptr;
    CanvasGroup* endGroup = nullptr;
    Text* reviveText = nullptr;
    GameObject* reviveButton = nullptr;
    GameOverUIController* controller = nullptr;
};

}  // namespace gameovertest
