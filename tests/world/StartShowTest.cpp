// The intro scene as shipped: its two panels, the sounds their animations call, the
// hand-over to the game scene, and the skip for a player who has played before.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/SoundManager.h"
#include "core/SettingsKeys.h"
#include "platform/core/GameObject.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Settings.h"
#include "platform/core/World.h"
#include "platform/input/InputScript.h"
#include "world/StartShowUIController.h"

using namespace duskhouse;

namespace {

using namespace engine;

const std::string kStandIn = std::string(DH_SOURCE_DIR) + "/tests/data/GameStandIn.json";

struct Heard {
    std::string clip;
    float volume;
    double time;
};

// The intro scene, pointed at a stand-in for the game scene.
struct Intro {
    World world;
    explicit Intro(int gameCount) : world(Config()) {
        world.CreateRegisteredSystems();
        // Stored before the load, so the scene already finds the count when it starts.
        world.settings().SetInt(SettingsKeys::gameCount, gameCount);
        world.scenes().LoadSceneNow("StartShow");
        // The controller instance comes with the scene, so the redirect has to follow the load.
        StartShowUIController::Instance()->nextSceneName = kStandIn;
    }
    static EngineConfig Config() {
        EngineConfig c;
        c.headless = true;
        return c;
    }
    bool InGame() const { return world.FindObject("StandInForTheGame") != nullptr; }
    // One frame; with `heard`, every effect channel that started a clip in it.
    void Step(std::vector<Heard>* heard = nullptr) {
        world.Frame();
        if (!heard) return;
        SoundManager* sm = SoundManager::Instance();
        // Channels not seen before get -1, the mark for silent, so a clip already playing on one
        // of them counts as a start.
        last.resize(sm->SFXsource.size(), -1);
        for (size_t i = 0; i < sm->SFXsource.size(); ++i) {
            AudioSource* s = sm->SFXsource[i].Get();
            const float t = s && s->isPlaying() && s->clip ? s->time() : -1;
            // A start is a silent channel that now plays, or a position that moved backwards: 0.30
            // then 0.02 is a new clip, 0.30 then 0.32 is the same one going on.
            if (t >= 0 && (last[i] < 0 || t < last[i]))
                heard->push_back({s->clip->name(), s->volume, world.time().time});
            last[i] = t;
        }
    }
    std::vector<float> last;
};

TEST(StartShow, ThePicturesThenTheWakingPlayTheirSoundsAndEndInTheGame) {
    Intro intro(1);  // a returning player who does not skip sees the same show
    GameObject* picture = intro.world.FindObject("PicturePanel");
    GameObject* openEye = intro.world.FindObject("OpenEyePanel");
    ASSERT_TRUE(picture && openEye);
    std::vector<Heard> heard;
    double pictureEnd = 0;
    // The frame limit ends the test when the hand-over never comes.
    for (int i = 0; i < 1400 && !intro.InGame(); ++i) {
        intro.Step(&heard);
        // Zero means not recorded yet, so the time is taken in the first frame that shows the
        // second panel, and the first panel must be off in that same frame.
        if (!pictureEnd && openEye->activeSelf()) {
            pictureEnd = intro.world.time().time;
            EXPECT_FALSE(picture->activeSelf());
        }
    }
    ASSERT_TRUE(intro.InGame()) << "the game scene follows the intro";
    EXPECT_GT(pictureEnd, 5.0);
    std::vector<std::string> order;
    for (auto& h : heard) order.push_back(h.clip);
    // The whole list is compared, so an extra, missing or doubled start fails too.
    EXPECT_EQ(order, (std::vector<std::string>{"FlapPaper", "FlapPaper", "Knocking", "FlapPaper",
                                               "ChildScream", "StartShowShortMusic", "FootCarpet1",
                                               "FootGround1", "FootGround2", "FemaleBreathing"}));
    for (auto& h : heard) {
        SCOPED_TRACE(h.clip);
        const float expected = h.clip == "ChildScream"           ? 0.3f
                               : h.clip == "StartShowShortMusic" ? 0.4f
                               : h.clip == "FemaleBreathing"     ? 0.1f
                                                                 : 1.0f;
        EXPECT_FLOAT_EQ(h.volume, expected);
        // Both sides are booleans, so this checks both directions: steps and breathing start after
        // the switch, the other clips do not. A clip started in the switching frame itself has an
        // equal time and counts for the pictures.
        EXPECT_EQ(h.time > pictureEnd, h.clip.rfind("Foot", 0) == 0 || h.clip == "FemaleBreathing")
            << "each panel plays its own sounds";
    }
}

TEST(StartShow, APlayerWhoHasPlayedSkipsWithATapEnterEscapeOrThePadsA) {
    struct Case {
        const char* name;
        int gameCount;
        const char* script;
        bool skips;
    };
    const Case cases[] = {
        {"first run, Enter", 0, "1 key down Enter\n3 key up Enter", false},
        {"first run, tap", 0, "1 pointer press 640 360\n3 pointer release 640 360", false},
        {"Enter", 1, "1 key down Enter\n3 key up Enter", true},
        {"the pad's A", 2, "1 pad down A\n3 pad up A", true},
        {"Escape", 3, "1 key down Escape\n3 key up Escape", true},
        {"tap", 1, "1 pointer press 640 360\n3 pointer release 640 360", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new world per case, so a skip in one cannot leave the next already in the game scene.
        Intro intro(c.gameCount);
        RunInputScript(intro.world, c.script);
        EXPECT_EQ(intro.InGame(), c.skips);
        if (!c.skips) {
            EXPECT_TRUE(intro.world.FindObject("PicturePanel")->activeSelf()) << "the show goes on";
        }
    }
}

}  // namespace
