/*
 * Drives the game-over screen controller through its public calls and checks what is visible
 * afterwards. Each case builds its own world and runs one frame before acting, so the hidden
 * starting state is in place. From there a catch opens one panel and posts one event, a bad ghost
 * type changes nothing, and the end panel fades together with the backdrop.
 */
#include <gtest/gtest.h>

#include "GameOverTestWorld.h"
#include "platform/core/Log.h"

using namespace gameovertest;

TEST(GameOverUIController, FirstFrameHidesEveryPanelAndTheEndPanel) {
    ScreenWorld w;
    w.world.Frame();
    EXPECT_EQ(w.ActivePanels(), 0);
    EXPECT_FALSE(w.endPanel->activeSelf());
    EXPECT_FLOAT_EQ(w.endGroup->alpha, 0.0f);
    EXPECT_FLOAT_EQ(w.backImage->color.a, 0.0f);
    EXPECT_FALSE(w.controller->isGameOver);
}

TEST(GameOverUIController, ACatchShowsThatGhostsPanelAndPostsGameOverOnce) {
    for (int type = 0; type < 5; ++type) {
        SCOPED_TRACE("ghost " + std::to_string(type));
        ScreenWorld w;
        w.world.Frame();
        // Two ghosts touching the child in the same frame: one game over.
        w.controller->ActiveGameOverPanel(static_cast<GhostType>(type));
        // The second catch names a different ghost, wrapping from 4 to 0, so a controller that let
        // it through would show two panels or the wrong one.
        w.controller->ActiveGameOverPanel(static_cast<GhostType>((type + 1) % 5));
        EXPECT_TRUE(w.controller->isGameOver);
        EXPECT_EQ(w.recorder->Count(EVENT_TYPE::GAME_OVER), 1);
        EXPECT_EQ(w.ActivePanels(), 1);
        EXPECT_TRUE(w.panels[type]->activeSelf());
        // The end panel waits for the panel's animation.
        w.Seconds(1.0f);
        EXPECT_FALSE(w.endPanel->activeSelf());
    }
}

TEST(GameOverUIController, AnUnknownGhostTypeIsLoggedOnceAndStartsNothing) {
    for (int bad : {-1, 5, 1000}) {
        ScreenWorld w;
        w.world.Frame();
        LogCapture log;
        w.controller->ActiveGameOverPanel(static_cast<GhostType>(bad));
        EXPECT_EQ(log.Count("unknown ghost type " + std::to_string(bad), true), 1u) << bad;
        // The total is checked too, so a second message with other wording would also fail.
        EXPECT_EQ(log.lines().size(), 1u);
        EXPECT_FALSE(w.controller->isGameOver);
        EXPECT_EQ(w.recorder->Count(EVENT_TYPE::GAME_OVER), 0);
        EXPECT_EQ(w.ActivePanels(), 0);
        // A real catch afterwards still works.
        w.controller->ActiveGameOverPanel(GhostType::DAD);
        EXPECT_EQ(w.recorder->Count(EVENT_TYPE::GAME_OVER), 1);
    }
}

TEST(GameOverUIController, EndPanelFadesInAndOut) {
    ScreenWorld w;
    w.world.Frame();
    w.controller->ControlActiveEndPanel(true);
    EXPECT_TRUE(w.endPanel->activeSelf());
    w.Seconds(0.6f);
    EXPECT_FLOAT_EQ(w.endGroup->alpha, 1.0f);
    EXPECT_FLOAT_EQ(w.backImage->color.a, 1.0f);

    w.controller->ControlActiveEndPanel(false);
    // An InQuart curve has covered only a sixteenth of its change at half time, which is why the
    // backdrop can still be mostly opaque 18 frames in.
    w.Seconds(0.3f);
    EXPECT_TRUE(w.endPanel->activeSelf());
    EXPECT_GT(w.backImage->color.a, 0.5f);  // InQuart: slow start
    w.Seconds(0.3f);
    EXPECT_FALSE(w.endPanel->activeSelf());
    w.Seconds(0.5f);
    EXPECT_FLOAT_EQ(w.backImage->color.a, 0.0f);
}
