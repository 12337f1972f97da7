/*
 * Checks two panels driven by calls and frames: a tab controller that shows one panel at a time,
 * and a guide panel that shows a hint for a set time. Each test wires the references and options
 * between BeginConstruction and EndConstruction, then activates the object and steps a frame
 * before checking. The tab test counts listener calls to tell a repeated update from a skipped
 * one. The guide test counts frames to tell the timers of two overlapping hints apart.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Text.h"
#include "ui/GuidePanel.h"
#include "ui/LocalizationManager.h"

using namespace duskhouse;

namespace {

TEST(TapController, SelectsOneTabAndRemembersItThroughANegativeIndex) {
    engine::World world(engine::EngineConfig{});
    auto* root = world.CreateObject("Tabs");
    world.BeginConstruction();
    auto* tabs = root->AddComponent<TapController>();
    int actives[3] = {0, 0, 0}, inactives[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        auto* b = world.CreateObject("Button" + std::to_string(i), root)->AddComponent<TapButton>();
        b->onActive.AddListener([&actives, i] { ++actives[i]; });
        b->onInactive.AddListener([&inactives, i] { ++inactives[i]; });
        // Button and panel are added in the same pass, so index i means the same tab in both
        // lists.
        tabs->tapButtonList.emplace_back(b);
        tabs->tapPanelList.emplace_back(world.CreateObject("Panel" + std::to_string(i), root));
    }
    tabs->isInitOnStart = true;
    tabs->isInitOnEnable = true;
    tabs->startTapIndex = 1;
    world.EndConstruction();
    world.ActivateBuilt(root);
    world.Frame();
    auto panel = [&](int i) { return tabs->tapPanelList[i]->activeSelf(); };
    EXPECT_EQ(tabs->NowTapIndex(), 1);
    EXPECT_TRUE(panel(1) && !panel(0) && !panel(2));

    EXPECT_FALSE(tabs->UpdateTapPanel(1, false)) << "the current tab again does nothing";
    // Still one call, although initialising on start and on enable are both switched on: the start
    // tab was announced once.
    EXPECT_EQ(actives[1], 1);
    tabs->isPossibleReselect = true;
    // The result is false here too, so only the listener count shows that the update ran.
    EXPECT_FALSE(tabs->UpdateTapPanel(1, false));
    EXPECT_EQ(actives[1], 2) << "reselect runs the update again";

    EXPECT_TRUE(tabs->UpdateTapPanel(2, false));
    EXPECT_FALSE(tabs->UpdateTapPanel(-1, false));
    EXPECT_TRUE(!panel(0) && !panel(1) && !panel(2));
    // A sum over all the selections so far, so it sets a lower bound and does not tie the calls to
    // one step.
    EXPECT_EQ(inactives[0] + inactives[1] + inactives[2] > 3, true);
    EXPECT_EQ(tabs->NowTapIndex(), 2) << "a negative index keeps the previous one";

    // Reactivation: the requested tab, forced.
    tabs->OnEnableWithTapIndex(0);
    root->SetActive(false);
    EXPECT_TRUE(!panel(0) && !panel(1) && !panel(2));
    root->SetActive(true);
    // The requested tab 0 wins over both startTapIndex 1 and the remembered 2.
    EXPECT_EQ(tabs->NowTapIndex(), 0);
    EXPECT_TRUE(panel(0));
    // The request is used up: -1 means that none is waiting.
    EXPECT_EQ(tabs->isOnEnableWithTapIndex, -1);
}

TEST(GuidePanel, ANewTimedHintReplacesTheRunningOne) {
    engine::World world(engine::EngineConfig{});
    auto* loc = world.CreateObject("Loc");
    world.BeginConstruction();
    loc->AddComponent<LocalizationManager>()->LoadSheetText(
        R"([{"key": "a", "kr": "가", "en": "first", "jp": "a", "tw": "a", "cn": "a"},
            {"key": "b", "kr": "나", "en": "second", "jp": "b", "tw": "b", "cn": "b"},
            {"key": "인게임하단텍스트1", "kr": "따라가", "en": "follow", "jp": "c", "tw": "c", "cn": "c"}])",
        "test");
    world.EndConstruction();
    world.ActivateBuilt(loc);
    auto* panelObj = world.CreateObject("Guide");
    auto* group = panelObj->AddComponent<engine::CanvasGroup>();
    auto* textObj = world.CreateObject("Text", panelObj);
    auto* label = textObj->AddComponent<engine::Text>();
    world.BeginConstruction();
    auto* guide = panelObj->AddComponent<GuidePanel>();
    guide->guidePanelCanvasGruop.Reset(group);
    guide->guideText.Reset(label);
    guide->activeDuration = 2;
    world.EndConstruction();
    world.ActivateBuilt(panelObj);
    world.Frame();
    // No hint was asked for yet; this is the English text of the sheet's third key, which the
    // panel shows by itself.
    EXPECT_EQ(label->text, "follow");
    EXPECT_TRUE(guide->isFadeDir);
    EXPECT_NEAR(label->color.a, guide->minAlpha, 1e-4) << "no music box: the quietest";

    guide->ActiveDuration("a");
    world.RunFrames(60);
    guide->ActiveDuration("b");
    EXPECT_EQ(label->text, "second");
    // At 60 frames a second the first hint is now 130 frames old, about 2.2 s of its 2, and the
    // second 70, about 1.2 s. A timer left over from the first would have begun to hide the panel.
    world.RunFrames(70);  // the first hint's time is up, the second's is not
    EXPECT_TRUE(panelObj->activeSelf());
    EXPECT_GT(group->alpha, 0.99f);
    // The second hint reaches 190 frames, about 3.2 s, which leaves over a second for fading out.
    world.RunFrames(120);
    EXPECT_FALSE(panelObj->activeSelf());
    EXPECT_FALSE(guide->isFadeDir);
    EXPECT_EQ(label->color.a, 1.0f) << "the text keeps the alpha it faded to";
}

}  // namespace
