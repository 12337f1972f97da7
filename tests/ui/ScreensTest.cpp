// The screens as they are played: the shipped logo and title scenes with their popups,
// driven by scripted keys through the real input and the user interface's focus.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "audio/SoundManager.h"
#include "core/DataManager.h"
#include "core/KeyBindings.h"
#include "core/SettingsKeys.h"
#include "platform/animation/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Settings.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/device/Device.h"
#include "platform/input/Input.h"
#include "platform/input/InputScript.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UISystem.h"
#include "ui/KeyRebindButton.h"
#include "ui/LocalizationManager.h"
#include "ui/LogoUIController.h"
#include "ui/PopUp.h"
#include "ui/PopUp_Setting.h"
#include "ui/PopUps.h"
#include "ui/Screens.h"

using namespace duskhouse;

namespace fs = std::filesystem;
using engine::Key;

namespace {

// Starts headless worlds on the Logo or Title scene and plays them by keys, checking labels,
// popups, focus and what is stored. Start may be called again within a test: the data directory is
// emptied only around the test, so a second call behaves as a restart of the game on the same
// installation. Keys come from Press or from a script whose lines begin with a frame number.
// Popups report two states, and the tests use both: IsNowOpen changes with the key press, while
// Shows follows the object and turns false only after the popup has left.
class Screens : public ::testing::Test {
protected:
    fs::path dir =
        fs::temp_directory_path() /
        ("dh-screens-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Emptied here and not in Start, so that what one run stores is still there for the next.
    void SetUp() override { fs::remove_all(dir); }
    void TearDown() override {
        world.reset();
        fs::remove_all(dir);
    }
    // One run of the game on the test's data directory, starting at `scene`.
    void Start(const char* scene, bool mobile = false, const char* language = "en") {
        // The old world is released first. Otherwise make_unique would build the new one while the
        // old still lived, and two worlds would share one data directory.
        world.reset();
        engine::EngineConfig c;
        c.headless = true;
        c.dataDir = dir.string();
        c.mobile = mobile;
        c.language = language;
        world = std::make_unique<engine::World>(c);
        world->CreateRegisteredSystems();
        world->scenes().LoadSceneNow(scene);
        // Just enough for the scene to start. Tests that send keys to the title wait about 70
        // frames more for it to come in.
        world->RunFrames(2);
    }
    void Press(Key k) {
        engine::Input::ScriptKey(k, true);
        world->Frame();
        engine::Input::ScriptKey(k, false);
        world->Frame();
    }
    PopUpController& popups() { return *PopUpController::Instance(); }
    // Find gives the general popup, and the cast reaches the settings' own methods. The result is
    // not checked for null, so call this only while a scene with the Setting popup is loaded.
    PopUp_Setting& setting() { return *dynamic_cast<PopUp_Setting*>(popups().Find("Setting")); }
    // The object and its Text must both exist. It reads the label even when the object is hidden,
    // which lets a test check the layout that is not in use.
    std::string Label(const char* path) {
        return world->FindObject(path)->GetComponent<engine::Text>()->text;
    }
    bool Shows(const char* path) {
        auto* o = world->FindObject(path);
        return o && o->activeInHierarchy();
    }
    std::unique_ptr<engine::World> world;
};

TEST_F(Screens, TheLogoShowLastsTwelveAndAHalfSecondsThenTheTitleComes) {
    Start("Logo");
    ASSERT_NE(LogoUIController::Instance(), nullptr);
    auto* ready = world->FindObject("Canvas/Ready")->GetComponent<engine::CanvasGroup>();
    // With the next two waits this brackets the change of scene: still Logo after 7 + 5 = 12
    // seconds, Title after 13.
    world->RunFrames(60 * 7);
    EXPECT_GT(ready->alpha, 0.9f) << "the ready panel shows while the markers pulse";
    world->RunFrames(60 * 5);
    EXPECT_EQ(world->activeScene().name, "Logo");
    world->RunFrames(60 * 1);
    EXPECT_EQ(world->activeScene().name, "Title");
    // The managers came along: the same localisation manager labels the title.
    EXPECT_NE(LocalizationManager::Instance(), nullptr);
    // Lets the title come in before its label is read. No language is stored yet, so the
    // configured "en" decides it.
    world->RunFrames(70);
    EXPECT_EQ(Label("Canvas/Start/Label"), "Enter");
}

TEST_F(Screens, TheBackKeyClosesTheTopPopupThenAsksToQuit) {
    Start("Title");
    world->RunFrames(70);
    Press(Key::Escape);
    EXPECT_TRUE(popups().IsNowOpen("QuitGame")) << "nothing open: the quit question";
    Press(Key::Escape);
    EXPECT_FALSE(popups().IsNowOpen("QuitGame")) << "the quit popup is the last layer";
    // The popup stopped counting as open with the key press; its object goes inactive only after
    // it has left the screen.
    world->RunFrames(20);
    EXPECT_FALSE(Shows("PopUps/QuitGame"));

    // Two popups: the later registered closes first.
    popups().OpenPopUp("RateUs");  // not on a desktop: nothing
    EXPECT_FALSE(popups().IsNowOpen("RateUs"));
    popups().OpenPopUp("QuitGame");
    // std::any keeps the exact type it is given, so the text is wrapped in a std::string. A bare
    // literal would be stored as a const char pointer, a different type to whoever unpacks it.
    popups().OpenPopUp("SimpleNotice", std::any(std::string("hello")));
    world->RunFrames(15);
    EXPECT_EQ(Label("PopUps/SimpleNotice/Panel/Content"), "hello");
    // Each Escape takes away one layer: the notice first, with the quit question still open
    // beneath it, then the question.
    Press(Key::Escape);
    EXPECT_FALSE(popups().IsNowOpen("SimpleNotice"));
    EXPECT_TRUE(popups().IsNowOpen("QuitGame"));
    Press(Key::Escape);
    EXPECT_FALSE(popups().IsNowOpen("QuitGame"));

    // The loading cover swallows the back key.
    popups().OpenPopUp("Loading");
    // The key neither closes the cover nor falls through to the quit question, so both are
    // checked.
    Press(Key::Escape);
    EXPECT_TRUE(popups().IsNowOpen("Loading"));
    EXPECT_FALSE(popups().IsNowOpen("QuitGame"));
}

TEST_F(Screens, OnAPhoneTheBackKeyAsksToQuitOverTheSettings) {
    Start("Title", true);
    world->RunFrames(70);
    popups().OpenPopUp("Setting");
    world->Frame();
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    EXPECT_TRUE(Shows("PopUps/Setting/Panel/Mobile"));
    EXPECT_FALSE(Shows("PopUps/Setting/Panel/Desktop"));
    // On a phone the settings page is on screen and pauses the game, yet it does not count as an
    // open popup. The back key therefore finds nothing to close and asks to quit, where on a
    // desktop it closes the page.
    EXPECT_FALSE(popups().IsNowOpen("Setting"));
    Press(Key::Escape);
    EXPECT_TRUE(popups().IsNowOpen("QuitGame"));
    // The rate-us request shows once per installation on a phone.
    popups().OpenPopUp("RateUs");
    EXPECT_TRUE(popups().IsNowOpen("RateUs"));
    // The mark is stored as soon as the request opens, without waiting for an answer.
    EXPECT_TRUE(world->settings().HasKey(SettingsKeys::isCompletedRateUsPopUp));
}

TEST_F(Screens, SettingsByKeyboardSurviveARestart) {
    Start("Title");
    world->RunFrames(70);
    // Remembered and not assumed, so the checks below hold whichever way the switch starts.
    const bool shadowBefore = DataManager::Instance()->isActiveShadow;
    engine::LogCapture log;
    // Title: Down shows the focus on Start, Down moves to Settings, Enter opens it.
    // Settings: Down shows the focus on the shadow switch; Enter flips it; seven Downs
    // reach the music slider, three Lefts take it to 0.7; four more Downs reach
    // Japanese; Enter switches the language; Escape closes. Then Enter starts.
    engine::RunInputScript(*world, R"(
0 key down Down
1 key up Down
2 key down Down
3 key up Down
4 key down Enter
5 key up Enter
30 key down Down
31 key up Down
32 key down Enter
33 key up Enter
)");
    EXPECT_NE(DataManager::Instance()->isActiveShadow, shadowBefore);
    // The label names what the next press would do, not the current state: if shadows were on, the
    // press turned them off and the switch now reads "On".
    EXPECT_EQ(Label("PopUps/Setting/Panel/Desktop/Shadow/Label"), shadowBefore ? "On" : "Off");
    std::string steps;
    int f = 0;
    // Writes one key press as two script lines and moves `f` on by two frames. Two calls with Down
    // give "0 key down Down", "1 key up Down", "2 key down Down" and "3 key up Down", so no two
    // presses overlap.
    auto key = [&](const char* k) {
        steps += std::to_string(f) + " key down " + k + "\n" + std::to_string(f + 1) + " key up " + k + "\n";
        f += 2;
    };
    for (int i = 0; i < 7; ++i) key("Down");
    for (int i = 0; i < 3; ++i) key("Left");
    // Six Downs lead from the music slider to the button for Japanese. The counts depend on the
    // order of the controls on the page, so adding or moving a control means counting again.
    for (int i = 0; i < 6; ++i) key("Down");
    key("Enter");
    engine::RunInputScript(*world, steps);
    // The slider has to reach both places, the stored setting and the source that plays the music.
    // The tolerance is there because 0.7 has no exact floating point value.
    EXPECT_NEAR(world->settings().GetFloat(SettingsKeys::volumeBGM), 0.7f, 1e-4);
    EXPECT_NEAR(SoundManager::Instance()->BGMsource->volume, 0.7f, 1e-4);
    EXPECT_EQ(LocalizationManager::Instance()->language, LanguageType::jp);
    EXPECT_EQ(Label("PopUps/Setting/Panel/Title"), "設定") << "relabelled live";
    EXPECT_EQ(Label("Canvas/Start/Label"), "入る");

    Press(Key::Escape);
    world->RunFrames(30);
    EXPECT_FALSE(Shows("PopUps/Setting")) << "Escape closes the settings on a desktop";
    EXPECT_FALSE(popups().IsNowOpen("QuitGame"));
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    // Checked for null with ASSERT because the next line follows the pointer.
    ASSERT_NE(engine::UISystem::Get()->focused(), nullptr);
    EXPECT_EQ(engine::UISystem::Get()->focused()->name(), "Settings")
        << "the focus is back on the button that opened the settings";

    // The focus is on Settings, so one Up takes it to Start, which Enter then presses.
    Press(Key::Up);
    Press(Key::Enter);
    // Covers the start clip and the fade after it before the next scene is expected.
    world->RunFrames(140);
    EXPECT_EQ(world->activeScene().name, "StartShow") << "the start button leads to the intro";
    // Content without the next scene: the screen logs it and stays.
    EXPECT_FALSE(duskhouse::Screens::LoadFirstExisting({"NoSuchIntro"}, "Title"));
    EXPECT_EQ(log.Count("Title: no scene to go on to (NoSuchIntro); staying"), 1u);

    // A restart keeps the language and the volume.
    Start("Title");
    // Start passes "en" again, so Japanese here shows that the stored language wins over the
    // configured one.
    EXPECT_EQ(LocalizationManager::Instance()->language, LanguageType::jp);
    world->RunFrames(120);  // the title's music has come in
    EXPECT_NEAR(SoundManager::Instance()->BGMsource->volume, 0.7f, 1e-4);
    EXPECT_EQ(Label("Canvas/Start/Label"), "入る");
}

TEST_F(Screens, StartingPlaysTheTitlesStartClipBeforeTheFade) {
    Start("Title");
    world->RunFrames(70);
    auto* anim = world->FindObject("Canvas")->GetComponent<engine::Animator>();
    ASSERT_NE(anim, nullptr);
    // The starting state is pinned down first, so that "Start" below is known to come from the
    // key.
    EXPECT_EQ(anim->currentStateName(), "Idle");
    auto image = [&](const char* path) { return world->FindObject(path)->GetComponent<engine::Image>(); };
    EXPECT_EQ(image("Canvas/House/DoorLight")->color.a, 0.0f) << "the door is shut until the start";
    engine::RunInputScript(*world, "0 key down Enter\n1 key up Enter\n");
    EXPECT_EQ(anim->currentStateName(), "Start") << "Enter on the title starts the start clip";
    world->RunFrames(40);  // two thirds of a second: the clip is at its end, the fade not yet begun
    EXPECT_EQ(image("Canvas/House/Girl")->sprite.get()->name, "ui_title_girl_back") << "she turned away";
    // A red value below one half shows that the girl was darkened as well as turned.
    EXPECT_LT(image("Canvas/House/Girl")->color.r, 0.5f);
    EXPECT_EQ(image("Canvas/House/DoorLight")->color.a, 1.0f) << "the door stands open a crack";
    EXPECT_LT(image("Canvas/Lettering")->color.a, 0.5f) << "the title lettering dimmed";
    // The fade must still be almost clear at this point, or the clip's last picture would be
    // hidden before it was seen.
    EXPECT_LT(image("Canvas/Fade")->color.a, 0.05f);
    // With the two frames of the key and the 40 above, that makes 122 frames from the press to the
    // intro.
    world->RunFrames(80);
    EXPECT_EQ(world->activeScene().name, "StartShow");
}

TEST_F(Screens, AGamepadAloneOpensTheSettingsAndShowsItsGlyphs) {
    Start("Title");
    world->RunFrames(70);
    // The pad connects two frames before its first button. From there it takes the keyboard's
    // route: one Down shows the focus on Start, the next moves it to Settings, and A opens the
    // page.
    engine::RunInputScript(*world, R"(
0 pad connect
2 pad down DPadDown
3 pad up DPadDown
4 pad down DPadDown
5 pad up DPadDown
6 pad down A
7 pad up A
)");
    world->RunFrames(20);
    EXPECT_TRUE(Shows("PopUps/Setting/Panel/Desktop"));
    EXPECT_TRUE(Shows("PopUps/Setting/Panel/Desktop/Hints/Pad"));
    EXPECT_FALSE(Shows("PopUps/Setting/Panel/Desktop/Hints/Keys"));
    EXPECT_EQ(Label("PopUps/Setting/Panel/Desktop/Hints/Pad"), "Ⓐ select   Ⓑ back   ✚ move");
    // B closes the page and then the pad goes away, so the title underneath has to change its
    // hints back to the keyboard's.
    engine::RunInputScript(*world, "0 pad down B\n1 pad up B\n2 pad disconnect\n");
    world->RunFrames(30);
    EXPECT_FALSE(Shows("PopUps/Setting"));
    EXPECT_TRUE(Shows("Canvas/Hints/Keys"));
}

TEST_F(Screens, ADamagedStoreStartsWithClampedVolumesAndTheDefaultLanguage) {
    {
        // This Settings object lives only inside the block, so it is gone before Start opens the
        // same directory.
        engine::Settings s(dir.string());
        s.SetFloat(SettingsKeys::volumeBGM, 3.5f);
        s.SetFloat(SettingsKeys::volumeSFX, -2.0f);
        s.SetInt(SettingsKeys::Language, 42);
    }
    engine::LogCapture log;
    Start("Title");
    world->RunFrames(120);
    // Clamped to the nearest end of 0 to 1: 3.5 plays as 1 and, below, -2 as 0. The values are
    // exact, so no tolerance is needed.
    EXPECT_EQ(SoundManager::Instance()->BGMsource->volume, 1.0f);
    EXPECT_EQ(SoundManager::Instance()->SFXsource[0]->volume, 0.0f);
    EXPECT_EQ(log.Count("Stored volumeBGM", true), 1u);
    // A stored 42 is no language, and the result is Korean although Start configured "en". A
    // damaged entry thus leads to the game's default and not to the configured language.
    EXPECT_EQ(LocalizationManager::Instance()->language, LanguageType::ko);
    EXPECT_EQ(log.Count("Stored Language 42", true), 1u);
    EXPECT_EQ(Label("Canvas/Start/Label"), "들어가기");
    // Clamping affects the value in use, not the store, which still holds 3.5 after the run.
    EXPECT_EQ(world->settings().GetFloat(SettingsKeys::volumeBGM), 3.5f) << "nothing stored is lost";
}

TEST_F(Screens, SettingsCloseOnceAndTheRestoreNoticeComesAfterASecond) {
    Start("Title");
    world->RunFrames(70);
    popups().OpenPopUp("Setting");
    world->RunFrames(30);
    auto* titleCanvas = world->FindObject("Canvas")->GetComponent<engine::Canvas>();
    EXPECT_FALSE(titleCanvas->enabled()) << "the settings page covers the title: it is not drawn";
    setting().ClosePopUp();
    // A single frame is enough: the title must be drawn again while the page is still fading, or
    // the fade would reveal an empty screen.
    world->Frame();
    EXPECT_TRUE(titleCanvas->enabled()) << "back as soon as the page fades";
    // A marker value. Closing the settings sets the time scale back to 1, so if the second close
    // did anything, 0.5 would not survive it.
    engine::Time::SetTimeScale(0.5f);  // something else changed it meanwhile
    setting().ClosePopUp();
    EXPECT_EQ(engine::Time::timeScale(), 0.5f) << "the second close does nothing";
    // Back to normal speed, so the second half of the test starts from a running game.
    engine::Time::SetTimeScale(1);

    popups().OpenPopUp("Setting");
    setting().ClickRestore();
    EXPECT_TRUE(popups().IsNowOpen("Loading"));
    // The two waits bracket one second: 50 frames are too few for the notice, and 65 are enough.
    // The settings hold the time scale at 0 meanwhile, so a wait counted in game time would never
    // end.
    world->RunFrames(50);
    EXPECT_FALSE(popups().IsNowOpen("SimpleNotice")) << "real time runs while the game is paused";
    world->RunFrames(15);
    EXPECT_FALSE(popups().IsNowOpen("Loading"));
    EXPECT_TRUE(popups().IsNowOpen("SimpleNotice"));
    EXPECT_EQ(Label("PopUps/SimpleNotice/Panel/Content"), "Your purchases have been restored.");
}

TEST_F(Screens, EscapeClosesTheRestoreNoticeAndTheFocusGoesBackToRestore) {
    Start("Title");
    world->RunFrames(70);
    // Down twice and Enter: the settings; Down shows the shadow switch, ten more reach
    // Restore, Enter presses it.
    std::string steps;
    int f = 0;
    auto key = [&](const char* k) {
        steps += std::to_string(f) + " key down " + k + "\n" + std::to_string(f + 1) + " key up " + k + "\n";
        f += 2;
    };
    key("Down"), key("Down"), key("Enter");
    // Eleven Downs, because the first only shows the focus and ten move it. Like the counts in the
    // restart test, this depends on the order of the controls.
    for (int i = 0; i < 11; ++i) key("Down");
    engine::RunInputScript(*world, steps);
    world->RunFrames(20);
    // Stops the test if the focus is anywhere else, since Enter would then press another control
    // and the later failures would mislead.
    ASSERT_EQ(engine::UISystem::Get()->focused()->gameObject().Path(),
              "PopUps/Setting/Panel/Desktop/Restore");
    Press(Key::Enter);
    // One second for the restore and half a second for the notice to come in.
    world->RunFrames(90);
    ASSERT_TRUE(popups().IsNowOpen("SimpleNotice"));

    Press(Key::Escape);
    EXPECT_FALSE(popups().IsNowOpen("SimpleNotice")) << "Escape closes the notice, as the hint line says";
    world->RunFrames(20);
    EXPECT_TRUE(Shows("PopUps/Setting/Panel/Desktop")) << "and only the notice";
    EXPECT_FALSE(popups().IsNowOpen("QuitGame"));
    EXPECT_EQ(engine::UISystem::Get()->focused()->gameObject().Path(), "PopUps/Setting/Panel/Desktop/Restore")
        << "the focus is back on the control that opened the notice";
    EXPECT_TRUE(engine::UISystem::Get()->focusShown());
    Press(Key::Escape);
    world->RunFrames(30);
    EXPECT_FALSE(Shows("PopUps/Setting")) << "a second Escape closes the settings";
}

TEST_F(Screens, TheShadowSwitchSaysWhatAPressDoesAndItsRowSaysTheState) {
    // The texts expected in one language. The row's label names the current state and the switch's
    // label the opposite one, the state a press would bring.
    struct Case {
        const char* language;
        const char* stateOn;
        const char* pressOn;  // the switch's label while shadows are on
        const char* stateOff;
    };
    const Case cases[] = {
        {"ko", "그림자: 켜짐", "꺼짐", "그림자: 꺼짐"},  {"en", "Shadows: On", "Off", "Shadows: Off"},
        {"ja", "影：オン", "オフ", "影：オフ"},          {"zh-Hant", "陰影：開啟", "關閉", "陰影：關閉"},
        {"zh-Hans", "阴影：开启", "关闭", "阴影：关闭"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        // Every language restarts on the same data directory. No language is ever stored in this
        // test, so the configured one counts.
        Start("Title", false, c.language);
        world->RunFrames(70);
        ASSERT_TRUE(DataManager::Instance()->isActiveShadow);
        popups().OpenPopUp("Setting");
        world->RunFrames(20);
        // Both layouts are checked although a desktop shows one of them: labels are filled in on
        // the hidden layout too.
        for (const char* layout : {"Mobile", "Desktop"}) {
            const std::string row = std::string("PopUps/Setting/Panel/") + layout;
            // The path uses the object's name, which stays the same in every language; only the
            // text it holds is translated.
            EXPECT_EQ(Label((row + "/L그림자").c_str()), c.stateOn);
            EXPECT_EQ(Label((row + "/Shadow/Label").c_str()), c.pressOn);
        }
        setting().ClickShadowSetting();
        EXPECT_EQ(Label("PopUps/Setting/Panel/Desktop/L그림자"), c.stateOff);
        // Turns shadows on again. The next language starts on the same stored settings and
        // requires them to be on.
        setting().ClickShadowSetting();
    }
}

TEST_F(Screens, TheTitlesQuitQuestionDoesNotWarnAboutTheHouse) {
    Start("Title");
    world->RunFrames(70);
    Press(Key::Escape);
    ASSERT_TRUE(popups().IsNowOpen("QuitGame"));
    EXPECT_EQ(Label("PopUps/QuitGame/Panel/Title"), "Quit the game?");
    // The whole body is compared, line break included, so any warning added to the title's
    // question fails here.
    EXPECT_EQ(Label("PopUps/QuitGame/Panel/Body"), "Nothing is lost.\nThe house will be waiting.");
}

TEST_F(Screens, WalkingAndFlashlightKeysAreChosenInTheSettingsAndKept) {
    Start("Title");
    world->RunFrames(70);
    popups().OpenPopUp("Setting");
    world->RunFrames(20);
    // Key0 is the row for walking up and Key1 the one for walking down, as the bindings read below
    // show.
    auto* up = world->FindObject("PopUps/Setting/Panel/Desktop/Key0")->GetComponent<KeyRebindButton>();
    auto* down = world->FindObject("PopUps/Setting/Panel/Desktop/Key1")->GetComponent<KeyRebindButton>();
    EXPECT_EQ(Label("PopUps/Setting/Panel/Desktop/Key0/Label"), "W");
    // Called directly and not through a click. The label changes within the call, before any frame
    // runs.
    up->StartRebind();
    EXPECT_EQ(Label("PopUps/Setting/Panel/Desktop/Key0/Label"), "Press a key…");
    engine::RunInputScript(*world, "0 key down Escape\n1 key up Escape\n");
    EXPECT_FALSE(up->waiting());
    EXPECT_TRUE(Shows("PopUps/Setting")) << "Escape gave up the wait, it did not close the settings";
    EXPECT_EQ(KeyBindings::Get(BindAction::WalkUp), Key::W);

    up->StartRebind();
    // Enter is ignored without ending the wait, so the same StartRebind goes on to accept Q.
    engine::RunInputScript(*world, "0 key down Enter\n1 key up Enter\n2 key down Q\n3 key up Q\n");
    EXPECT_EQ(KeyBindings::Get(BindAction::WalkUp), Key::Q) << "Enter is not a key to walk with";
    EXPECT_EQ(Label("PopUps/Setting/Panel/Desktop/Key0/Label"), "Q");
    // Taking a key that is in use swaps the two.
    down->StartRebind();
    // Q belongs to walking up at this point. Walking down takes it and hands over its own S, so no
    // action is left without a key and no key serves both.
    engine::RunInputScript(*world, "0 key down Q\n1 key up Q\n");
    EXPECT_EQ(KeyBindings::Get(BindAction::WalkDown), Key::Q);
    EXPECT_EQ(KeyBindings::Get(BindAction::WalkUp), Key::S);
    EXPECT_EQ(Label("PopUps/Setting/Panel/Desktop/Key0/Label"), "S");

    // Kept across a restart; a damaged stored key reads as its default, logged once.
    world->settings().SetInt(SettingsKeys::keyFlashlight, static_cast<int>(Key::Escape));
    // Begins before the restart, so it also catches a message logged while the stored keys are
    // first read.
    engine::LogCapture log;
    Start("Title");
    EXPECT_EQ(KeyBindings::Get(BindAction::WalkDown), Key::Q);
    EXPECT_EQ(KeyBindings::Get(BindAction::Flashlight), Key::F);
    // Read a second time on purpose: the count of one below then shows that the message is not
    // repeated with every read.
    EXPECT_EQ(KeyBindings::Get(BindAction::Flashlight), Key::F);
    EXPECT_EQ(log.Count("Stored keyFlashlight", true), 1u);
}

}  // namespace
