// The shipped game-over screen: each ghost's scene plays its sounds on its beats and
// ends in the end panel, whose buttons work by keyboard, gamepad and pointer.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "EffectLog.h"
#include "audio/SoundManager.h"
#include "core/EventLibrary.h"
#include "ghosts/GameOverUIController.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"

using namespace duskhouse;

using namespace engine;
using KestrelLibrary::EventSystem::EVENT_TYPE;
using KestrelLibrary::EventSystem::EventLibrary;

namespace {

using Heard = HeardEffect;

class ScreenRun {
public:
    explicit ScreenRun(bool mobile) : world(Config(mobile)) {
        world.CreateRegisteredSystems();
        world.scenes().LoadSceneNow(std::string(DH_SOURCE_DIR) + "/tests/data/gameover_screen.json");
        world.Frame();
        controller = GameOverUIController::Instance();
        endPanel = world.FindObject("GameOverUI/EndPanel");
    }
    ~ScreenRun() {
        for (Key k : {Key::Enter, Key::Escape}) Input::ScriptKey(k, false);
        Input::ScriptPadButton(PadButton::A, false);
    }
    static EngineConfig Config(bool mobile) {
        EngineConfig c;
        c.headless = true;
        c.mobile = mobile;
        return c;
    }
    // Steps frames, noting every effect that starts, by the frame it started in.
    void Run(float seconds) {
        const int frames = static_cast<int>(seconds * 60.0f + 0.5f);
        for (int i = 0; i < frames; ++i) {
            world.Frame();
            ++frame;
            effects.Sample(frame);
        }
    }
    void Press(Key key) {
        Input::ScriptKey(key, true);
        world.Frame();
        Input::ScriptKey(key, false);
        world.Frame();
    }

    World world;
    GameOverUIController* controller = nullptr;
    GameObject* endPanel = nullptr;
    EffectLog effects;
    int frame = 0;
};

int F(float seconds) {
    return static_cast<int>(seconds * 60.0f + 0.5f);
}

}  // namespace

TEST(GameOverScreen, EachGhostsSceneSoundsOnItsBeatsAndEndsInTheEndPanel) {
    struct Case {
        GhostType ghost;
        std::vector<std::pair<float, const char*>> sounds;  // seconds after the catch
        float endPanelAt;
    };
    std::vector<std::pair<float, const char*>> dad = {{0.0f, "HandHit"}, {1.0f, "HandHit"}};
    // Eight extra prints a tenth of a second apart, and no more: the pool is used up.
    for (int i = 0; i < 8; ++i) dad.push_back({1.4f + 0.1f * i, "HandHit"});
    dad.push_back({2.8f, "GhostShow"});
    const Case cases[] = {
        {GhostType::MOM,
         {{0.8f, "MomFoot"}, {1.6f, "MomFoot"}, {2.4f, "MomFoot"}, {3.0f, "GhostShow"}},
         4.4f},
        {GhostType::DAD, dad, 4.4f},
        {GhostType::BABY,
         {{0.6f, "MomFoot"},
          {1.2f, "MomFoot"},
          {1.8f, "MomFoot"},
          {2.2f, "BabySmile"},
          {2.8f, "BabyGameOver"},
          {2.8f, "GhostShow"}},
         4.6f},
        {GhostType::GRANDFATHER,
         {{1.2f, "SlumDoor"}, {2.3f, "GrandfatherScream"}, {2.3f, "GhostShow"}},
         4.2f},
        {GhostType::GRANDMOTHER, {{2.6f, "GrandmotherScream"}, {2.6f, "GhostShow"}}, 4.4f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("ghost " + std::to_string(static_cast<int>(c.ghost)));
        ScreenRun run(false);
        ASSERT_NE(run.controller, nullptr);
        run.controller->ActiveGameOverPanel(c.ghost);
        run.Run(c.endPanelAt - 0.1f);
        EXPECT_FALSE(run.endPanel->activeSelf()) << "the end panel waits for the scene's end";
        run.Run(0.8f);
        EXPECT_TRUE(run.endPanel->activeSelf());

        // Each sound within a frame or two of its beat, in order.
        std::vector<Heard> expected;
        for (auto& [at, clip] : c.sounds) expected.push_back({F(at), clip});
        std::sort(expected.begin(), expected.end());
        ASSERT_EQ(run.effects.heard.size(), expected.size());
        std::vector<Heard> got = run.effects.heard;
        std::sort(got.begin(), got.end());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].clip, expected[i].clip) << i;
            EXPECT_NEAR(got[i].frame, expected[i].frame, 2) << got[i].clip;
        }
    }
}

TEST(GameOverScreen, TheEndPanelsButtonsAnswerTheKeyboardTheGamepadAndThePointer) {
    struct Case {
        const char* how;
        bool revives;
    };
    const Case cases[] = {{"Enter", true},          {"pad A", true},  {"click revive", true},
                          {"Tab Tab Enter", false}, {"Escape", true}, {"click retry", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        ScreenRun run(true);  // free revives on a phone: no video in the way
        auto* recorder = run.world.FindObject("Managers");
        ASSERT_NE(recorder, nullptr);
        int revives = 0;
        struct Counter : Component {
            int* n = nullptr;
            void OnEvent(EVENT_TYPE, Component*, const KestrelLibrary::EventSystem::EventParam&) { ++*n; }
        };
        auto* counter = recorder->AddComponent<Counter>();
        counter->n = &revives;
        EventLibrary::Instance()->AddListener(EVENT_TYPE::GAME_REVIVE,
                                              EventLibrary::OnEvent(counter, &Counter::OnEvent));

        run.controller->ActiveGameOverPanel(GhostType::GRANDMOTHER);
        run.Run(5.2f);
        ASSERT_TRUE(run.endPanel->activeSelf());
        LogCapture log;
        const std::string how = c.how;
        if (how == "Enter") run.Press(Key::Enter);
        if (how == "Tab Tab Enter") {
            run.Press(Key::Tab);  // shows the focus on revive
            run.Press(Key::Tab);  // moves it to retry
            run.Press(Key::Enter);
        }
        if (how == "Escape") {
            // The back key is the game's (the quit question); it presses neither button.
            run.Press(Key::Escape);
            EXPECT_TRUE(run.controller->isGameOver);
            run.Press(Key::Enter);
        }
        if (how == "pad A") {
            Input::ScriptPadButton(PadButton::A, true);
            run.world.Frame();
            Input::ScriptPadButton(PadButton::A, false);
            run.world.Frame();
        }
        if (how.rfind("click", 0) == 0) {
            // The buttons sit at (+-170, 130) from the centre of a 1920x1080 layout.
            const float x = 640.0f + (c.revives ? -170.0f : 170.0f) * 720.0f / 1080.0f;
            const float y = 360.0f + 130.0f * 720.0f / 1080.0f;
            Input::ScriptPointer({0, PointerPhase::Press, {x, y}});
            run.world.Frame();
            Input::ScriptPointer({0, PointerPhase::Release, {x, y}});
            run.world.Frame();
        }
        EXPECT_EQ(revives, c.revives ? 1 : 0);
        if (c.revives)
            EXPECT_FALSE(run.controller->isGameOver);
        else  // the play scene has replaced this one, controller and all
            EXPECT_EQ(run.world.activeScene().name, "InGame") << "the retry loads the play scene";
    }
}
