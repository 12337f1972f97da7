// The play scene's screens as a keyboard or pad player meets them: the popups over the
// house and over the game over, the settings reached without a pointer, and what the
// arrow keys do while a popup shows. Everything goes through scripted input, the real
// focus routing and the shipped scene.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "ghosts/GameOverUIController.h"
#include "platform/core/GameObject.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "platform/ui/UISystem.h"
#include "player/Player.h"
#include "ui/LocalizationManager.h"
#include "ui/PopUp.h"
#include "world/MusicBoxSound.h"

using namespace duskhouse;

namespace fs = std::filesystem;
using engine::Key;
using engine::PadButton;

namespace {

// Loads the InGame scene into a fresh headless world for each fixture test and checks popups,
// focus, game time and labels after scripted keys, pad buttons and clicks. Scripted input takes
// effect as frames run, so the helpers step the world themselves and a check can follow them
// directly; what fades in or out gets some 20 frames more. Controllers and the player are looked
// up while the world lives and must not be kept past it. The last two tests build their own world,
// one because it needs a phone configuration and one because it has to watch from the first frame.
class PlayScreen : public ::testing::Test {
public:
    // Named after the running test, so two tests of this fixture never share stored settings.
    // GoogleTest has already set the current test when it constructs the fixture, which lets this
    // be a member initialiser.
    fs::path dir =
        fs::temp_directory_path() /
        ("dh-play-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // The directory is emptied before the world is built on it, so settings left by an interrupted
    // earlier run cannot change the language or the volumes a test starts with.
    void SetUp() override {
        fs::remove_all(dir);
        engine::EngineConfig c;
        c.headless = true;
        c.dataDir = dir.string();
        c.language = "en";
        world = std::make_unique<engine::World>(c);
        world->CreateRegisteredSystems();
        world->scenes().LoadSceneNow("InGame");
        world->RunFrames(80);  // the screen has faded in
    }
    void TearDown() override {
        // ScriptKey is static and not tied to this world, so the keys are let go here in case a
        // test ended between pressing and releasing one.
        for (Key k : {Key::Right, Key::Enter, Key::Escape}) engine::Input::ScriptKey(k, false);
        // The world goes before its data directory is deleted, so nothing is still using the
        // files.
        world.reset();
        fs::remove_all(dir);
    }
    // Takes two frames, one that sees the key go down and one that sees it up again. Two calls in
    // a row are therefore two separate presses, not one long hold.
    void Press(Key k) {
        engine::Input::ScriptKey(k, true);
        world->Frame();
        engine::Input::ScriptKey(k, false);
        world->Frame();
    }
    // The pad's counterpart of Press, with the same two frames for each button.
    void PressPad(PadButton b) {
        engine::Input::ScriptPadButton(b, true);
        world->Frame();
        engine::Input::ScriptPadButton(b, false);
        world->Frame();
    }
    PopUpController& popups() { return *PopUpController::Instance(); }
    engine::UISystem& ui() { return *engine::UISystem::Get(); }
    // False for an object that does not exist as well as for an inactive one, so a mistyped path
    // passes any check that something is hidden. It ignores alpha: a popup that is still fading
    // out counts as shown while its object is active.
    bool Shows(const char* path) {
        auto* o = world->FindObject(path);
        return o && o->activeInHierarchy();
    }
    std::string Focused() {
        engine::Selectable* s = ui().focused();
        return s ? s->gameObject().Path() : std::string("(none)");
    }
    // The path of what a tap at the centre of `path` lands on.
    std::string TapLandsOn(const char* path) {
        // The object must exist and have a RectTransform, as neither lookup is checked. The centre
        // is taken from the rectangle on screen: x 100 and width 40 give a tap at 120.
        const engine::RectF r = world->FindObject(path)->GetComponent<engine::RectTransform>()->ScreenRect();
        // The hit is the graphic the raycast returns, which can be a child of the button, such as
        // its label. Callers therefore compare only the start of the returned path.
        engine::Graphic* hit = ui().Raycast({r.x + r.w / 2, r.y + r.h / 2});
        return hit ? hit->gameObject().Path() : std::string("(nothing)");
    }
    // A mouse click at the centre of `path`, through the pointer routing.
    void Click(const char* path) {
        const engine::RectF r = world->FindObject(path)->GetComponent<engine::RectTransform>()->ScreenRect();
        const engine::Vector2 at{r.x + r.w / 2, r.y + r.h / 2};
        // Press and release use the same point and get a frame each, so the routing sees a
        // complete click on one control.
        engine::Input::ScriptPointer({0, engine::PointerPhase::Press, at});
        world->Frame();
        engine::Input::ScriptPointer({0, engine::PointerPhase::Release, at});
        world->Frame();
    }
    // Reads the graphic's own colour. The alpha of a CanvasGroup above it is not included, so a
    // mark reads 1 even while its page is still fading in.
    float Alpha(const char* path) {
        return world->FindObject(path)->GetComponent<engine::Graphic>()->color.a;
    }
    engine::Text* Guide() {
        return world->FindObject("InGameUI/Guide/Panel/Text")->GetComponent<engine::Text>();
    }
    // Starts the game over directly through its controller and steps the world until the end panel
    // can be used. It returns void because FAIL needs that; FAIL leaves only this helper, not the
    // test that called it.
    void GameOverToTheEndPanel() {
        GameOverUIController::Instance()->ActiveGameOverPanel(GhostType::MOM);
        // At most 720 frames, twelve seconds at 60 frames a second, so a panel that never comes
        // fails the test and does not hang it.
        for (int i = 0; i < 60 * 12; ++i) {
            world->Frame();
            auto* end = world->FindObject("GameOverUI/EndPanel")->GetComponent<engine::CanvasGroup>();
            // Both conditions are needed: the group's alpha can be read while the panel is
            // inactive, and an active panel may still be fading in.
            if (end->gameObject().activeInHierarchy() && end->alpha >= 1.0f) return;
        }
        FAIL() << "the end panel never showed";
    }
    std::unique_ptr<engine::World> world;
};

TEST_F(PlayScreen, PopupsOpenedDuringAGameOverShowAboveItAndTakeTheKeys) {
    GameOverToTheEndPanel();
    // rfind with position 0 can match only at the very start, so a result of 0 means the hit is
    // the button or something below it.
    EXPECT_EQ(TapLandsOn("GameOverUI/EndPanel/RetryButton").rfind("GameOverUI/EndPanel/RetryButton", 0), 0u);

    Press(Key::Escape);
    ASSERT_TRUE(popups().IsNowOpen("QuitGame"));
    // Gives the popup time to come in before a tap is aimed at it.
    world->RunFrames(20);
    EXPECT_EQ(TapLandsOn("PopUps/QuitGame/Panel/Stay").rfind("PopUps/QuitGame/Panel/Stay", 0), 0u)
        << "the quit question is drawn over the game over";
    Press(Key::Down);
    EXPECT_EQ(Focused(), "PopUps/QuitGame/Panel/Stay") << "and takes the keys";
    Press(Key::Escape);
    // Checked straight after the press: the popup stops counting as open at once, and the frames
    // that follow are for its leaving the screen.
    EXPECT_FALSE(popups().IsNowOpen("QuitGame")) << "the next back key closes what shows";
    world->RunFrames(20);

    // A notice the advertising opens over the game over shows too, and its button answers.
    popups().OpenPopUp("SimpleNotice", std::any(std::string("The video is not ready yet.")));
    world->RunFrames(20);
    EXPECT_EQ(TapLandsOn("PopUps/SimpleNotice/Panel/Ok").rfind("PopUps/SimpleNotice/Panel/Ok", 0), 0u);
    Press(Key::Enter);
    EXPECT_FALSE(popups().IsNowOpen("SimpleNotice"));
    world->RunFrames(20);
    // The revive button is the end panel's first focus, so an Enter that leaked through the notice
    // would have ended the game over.
    EXPECT_TRUE(GameOverUIController::Instance()->isGameOver) << "Enter went to the notice, not the revive";
}

TEST_F(PlayScreen, TheGameOverPanelShowsItsFocusFromTheFirstArrow) {
    GameOverToTheEndPanel();
    // Taken once the panel is up, as the reference for the held arrow at the end of the test.
    const engine::Vector3 caughtAt = Player::Instance()->transform().position();
    // Each first press shows the focus where it is (at first the revive button) and
    // moves nothing; the next one moves it. The two buttons lie side by side, so Left
    // and Right move it as Up and Down do.
    std::string where = "GameOverUI/EndPanel/ReviveButton";
    // `where` carries the focus from one round to the next. Each round first expects the arrow to
    // show it unchanged, then stores wherever the second press took it, so the test names only the
    // starting button.
    for (Key k : {Key::Right, Key::Down, Key::Up, Key::Left}) {
        SCOPED_TRACE(static_cast<int>(k));
        // A pointer press hides the focus again, as for a player reaching for the mouse.
        engine::Input::ScriptPointer({0, engine::PointerPhase::Press, {5, 5}});
        engine::Input::ScriptPointer({0, engine::PointerPhase::Release, {5, 5}});
        // Press and release are both queued for this one frame. The click hides the focus but does
        // not lose it, which the comparison with `where` after the next key confirms.
        world->Frame();
        EXPECT_FALSE(ui().focusShown());
        Press(k);
        EXPECT_TRUE(ui().focusShown());
        EXPECT_EQ(Focused(), where);
        Press(k);
        EXPECT_NE(Focused(), where) << "the second press moves the focus";
        where = Focused();
    }
    // Held, the arrows still only answer the panel: the child under it stays put.
    engine::Input::ScriptKey(Key::Right, true);
    // Half a second of holding, the same hold that does move the child in the next test once no
    // popup is open.
    world->RunFrames(30);
    engine::Input::ScriptKey(Key::Right, false);
    world->Frame();
    EXPECT_EQ(Player::Instance()->transform().position().x, caughtAt.x);
}

TEST_F(PlayScreen, APopupInPlayPausesTheGameAndTheArrowsDoNotWalkTheChild) {
    Player* child = Player::Instance();
    ASSERT_NE(child, nullptr);
    Press(Key::Escape);
    ASSERT_TRUE(popups().IsNowOpen("QuitGame"));
    EXPECT_EQ(engine::Time::timeScale(), 0.0f) << "the quit question pauses the game as the settings do";
    // Read after the popup has opened, so any step before the pause does not count.
    const engine::Vector3 before = child->transform().position();
    engine::Input::ScriptKey(Key::Right, true);
    world->RunFrames(30);
    engine::Input::ScriptKey(Key::Right, false);
    world->Frame();
    // Compared exactly, since a paused child must not move at all, not even by a fraction of a
    // step.
    EXPECT_EQ(child->transform().position().x, before.x);
    EXPECT_FALSE(child->isMove) << "the arrows moved the question's focus only";
    // Holding Right for 30 frames counts as a first arrow: it shows the focus on Stay, which the
    // Enter below then presses.
    EXPECT_EQ(Focused(), "PopUps/QuitGame/Panel/Stay");

    Press(Key::Enter);  // Stay
    world->RunFrames(20);
    EXPECT_FALSE(popups().IsNowOpen("QuitGame"));
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    // The same 30 frame hold as above. It proves that the child had room to walk to the right, so
    // the unchanged position earlier was due to the popup and not to a wall.
    engine::Input::ScriptKey(Key::Right, true);
    world->RunFrames(30);
    engine::Input::ScriptKey(Key::Right, false);
    world->Frame();
    EXPECT_NE(child->transform().position().x, before.x) << "with the question gone the arrows walk again";
}

TEST_F(PlayScreen, TheSettingsOpenInPlayByKeyboardAndPad) {
    // One way of opening the settings. `open` is a plain function pointer, so its lambdas cannot
    // capture anything and get the fixture as an argument.
    struct Case {
        const char* how;
        void (*open)(PlayScreen&);
    };
    const Case cases[] = {
        {"Tab then Enter", [](PlayScreen& t) { t.Press(Key::Tab), t.Press(Key::Enter); }},
        {"Enter", [](PlayScreen& t) { t.Press(Key::Enter); }},
        {"pad A", [](PlayScreen& t) { t.PressPad(PadButton::A); }},
        {"pad Start", [](PlayScreen& t) { t.PressPad(PadButton::Start); }},
    };
    // The cases share one world, so each round has to end with the settings closed and the game
    // running again, or the next would start from the wrong state.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        c.open(*this);
        world->RunFrames(20);
        EXPECT_TRUE(Shows("PopUps/Setting/Panel/Desktop"));
        EXPECT_EQ(engine::Time::timeScale(), 0.0f) << "the game is paused";
        Press(Key::Escape);
        // Long enough for the page to have left the screen, as Shows stays true while its object
        // is active.
        world->RunFrames(30);
        EXPECT_FALSE(Shows("PopUps/Setting"));
        EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    }
}

TEST_F(PlayScreen, TheSettingsMusicBoxSwitchTurnsTheMusicBoxOffAndOnAndShowsWhichIsCurrent) {
    MusicBoxSound* box = MusicBoxSound::Instance();
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->IsSoundOn());
    Press(Key::Enter);  // the settings
    world->RunFrames(20);
    EXPECT_EQ(Alpha("PopUps/Setting/Panel/Desktop/BoxOn/Mark"), 1.0f) << "on is marked when the page opens";
    EXPECT_EQ(Alpha("PopUps/Setting/Panel/Desktop/BoxOff/Mark"), 0.0f);
    // Click runs just two frames, so the marks have to change with the switch itself and not after
    // a fade.
    Click("PopUps/Setting/Panel/Desktop/BoxOff");
    EXPECT_FALSE(box->IsSoundOn());
    EXPECT_EQ(Alpha("PopUps/Setting/Panel/Desktop/BoxOn/Mark"), 0.0f);
    EXPECT_EQ(Alpha("PopUps/Setting/Panel/Desktop/BoxOff/Mark"), 1.0f);
    Click("PopUps/Setting/Panel/Desktop/BoxOn");
    EXPECT_TRUE(box->IsSoundOn());
    EXPECT_EQ(Alpha("PopUps/Setting/Panel/Desktop/BoxOn/Mark"), 1.0f);
}

TEST_F(PlayScreen, TheFlashlightLevelButtonsShowWhichLevelIsCurrent) {
    const char* kButtons[] = {"Blink", "Weak", "Middle", "Strong"};
    // Joins the names of the marked buttons, so that two marks at once would read "Weak+Strong"
    // and none would read as an empty string. Both differ from the single name the checks expect.
    auto marked = [&] {
        std::string shown;
        for (const char* b : kButtons)
            if (Alpha(("PopUps/Setting/Panel/Desktop/" + std::string(b) + "/Mark").c_str()) > 0.5f)
                shown += shown.empty() ? b : std::string("+") + b;
        return shown;
    };
    // Set by the house before the page opens (a piece's entry): marked when it opens.
    Player::Instance()->ControlFlashLight(Player::FlashLightType::MiddleBlink, 0.0f);
    Press(Key::Enter);  // the settings
    world->RunFrames(20);
    // MiddleBlink must be reported as Blink alone; the Middle mark stays off although the level
    // has that word in its name.
    EXPECT_EQ(marked(), "Blink") << "a blinking level is the Flicker button's";
    // The page opens on Blink, so starting with Strong makes every click a real change. Blink
    // comes last because the check after the loop depends on it.
    for (const char* b : {"Strong", "Weak", "Middle", "Blink"}) {
        Click(("PopUps/Setting/Panel/Desktop/" + std::string(b)).c_str());
        EXPECT_EQ(marked(), b);
    }
    // The Blink button sets WeakBlink, whatever blinking level was there before: the test began
    // with MiddleBlink.
    EXPECT_EQ(Player::Instance()->CurrentFlashLight(), Player::FlashLightType::WeakBlink);
}

TEST_F(PlayScreen, TheGuideLineFollowsALiveLanguageSwitch) {
    const std::string shown = Guide()->text;
    ASSERT_EQ(shown, "Pick up the flashlight on the floor");
    Press(Key::Enter);  // the settings
    world->RunFrames(20);
    // Only the click's own two frames pass before the checks, so the hint behind the open settings
    // has to be relabelled at once, without a reload of the scene.
    Click("PopUps/Setting/Panel/Desktop/Lang2");
    EXPECT_EQ(LocalizationManager::Instance()->language, LanguageType::jp);
    EXPECT_EQ(Guide()->text, "床の懐中電灯を拾って") << "the same hint, in the new language";
    // Compares the font objects themselves, so an equal looking but separate font would not do.
    EXPECT_EQ(Guide()->font.get(), LocalizationManager::Instance()->currentFont.get()) << "with its font";
}

// Uses no fixture, because the fixture's SetUp always builds a desktop world.
TEST(PlayScreenPhone, TheBannerCoversNeitherTheGuideLineNorTheSettingsClose) {
    engine::EngineConfig c;
    c.headless = true;
    c.mobile = true;
    c.language = "en";
    c.dataDir = (fs::temp_directory_path() / "dh-play-banner").string();
    fs::remove_all(c.dataDir);
    auto world = std::make_unique<engine::World>(c);
    world->CreateRegisteredSystems();
    world->scenes().LoadSceneNow("InGame");
    world->RunFrames(120);
    engine::GameObject* banner = world->FindObject("SimulatedBanner/Banner");
    ASSERT_NE(banner, nullptr) << "the play screen asked for the banner";
    auto rect = [&](const char* path) {
        return world->FindObject(path)->GetComponent<engine::RectTransform>()->ScreenRect();
    };
    const engine::RectF strip = banner->GetComponent<engine::RectTransform>()->ScreenRect();
    // Screen y grows downwards and the banner lies at the bottom, so a rectangle is clear when its
    // lower edge is no deeper than the banner's upper edge. Half a unit is allowed for rounding:
    // with the banner at 600, a rectangle from 540 with height 60 is clear, and one with height 61
    // is not.
    const auto clear = [&](const engine::RectF& r) { return r.y + r.h <= strip.y + 0.5f; };
    EXPECT_TRUE(clear(rect("InGameUI/Guide"))) << "the guide line sits above the banner";
    EXPECT_TRUE(clear(rect("InGameUI/Captions")));
    PopUpController::Instance()->OpenPopUp("Setting");
    world->RunFrames(30);
    const engine::RectF close = rect("PopUps/Setting/Panel/Close");
    EXPECT_TRUE(clear(close));
    // Aims at nine tenths of the button's height and not its centre, since the lower edge is the
    // part nearest the banner and would be covered first.
    engine::Graphic* hit =
        engine::UISystem::Get()->Raycast({close.x + close.w / 2, close.y + close.h * 0.9f});
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->gameObject().Path().rfind("PopUps/Setting/Panel/Close", 0), 0u)
        << "a tap on Close reaches it";
    EXPECT_TRUE(clear(rect("PopUps/Setting/Panel/Mobile")));
    world.reset();
    fs::remove_all(c.dataDir);
}

// The fixture would already have run 80 frames before the test body, and a wrong hint could have
// come and gone in them. This world is watched from its first frame.
TEST(PlayScreenEntry, TheHouseOpensOnItsFirstHintWithoutAnotherShowingFirst) {
    engine::EngineConfig c;
    c.headless = true;
    c.language = "en";
    c.dataDir = (fs::temp_directory_path() / "dh-play-entry").string();
    engine::World world(c);
    world.CreateRegisteredSystems();
    world.scenes().LoadSceneNow("InGame");
    auto* text = world.FindObject("InGameUI/Guide/Panel/Text")->GetComponent<engine::Text>();
    auto* panel = world.FindObject("InGameUI/Guide/Panel")->GetComponent<engine::CanvasGroup>();
    auto* fade = world.FindObject("InGameUI/Fade")->GetComponent<engine::Graphic>();
    std::string seen;
    // Four seconds, looked at frame by frame, so that even a hint visible for a single frame is
    // caught.
    for (int frame = 0; frame < 60 * 4; ++frame) {
        world.Frame();
        // Counts the text as visible when the panel is active, panel and text alpha multiply to
        // more than 0.02, and the fade does not cover the screen. With 0.1 for each alpha the
        // product is 0.01, which is not visible.
        const bool visible = panel->gameObject().activeInHierarchy() &&
                             panel->alpha * text->color.a > 0.02f &&
                             !(fade->gameObject().activeInHierarchy() && fade->color.a > 0.9f);
        // Collects different texts in the order they appear, so a wrong first hint would give
        // "[other][Pick up…]" and fail the comparison. A text already contained in the list is not
        // added again, and an empty one never is.
        if (visible && seen.find(text->text) == std::string::npos) seen += "[" + text->text + "]";
    }
    EXPECT_EQ(seen, "[Pick up the flashlight on the floor]");
    fs::remove_all(c.dataDir);
}

}  // namespace
