// Footsteps of the child, the distance-based maker and the print pool.

#include <gtest/gtest.h>

#include "PlayerTestWorld.h"
#include "platform/core/Log.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/render/SpriteRenderer.h"
#include "player/Footprint.h"
#include "player/FootprintMaker.h"

using namespace duskhouse;

using namespace playertest;

namespace {

TEST(Footprints, TwoSecondsOnCarpetLeaveFourAlternatingPrintsWithMatchingSounds) {
    PlayerWorld w;
    FootprintPool* pool = w.MakePool(8);
    w.MakePlayer(pool);
    // The field is a bit mask, not a layer number: bit 10 matches the carpet object's layer 10.
    w.player->carpetLayer = 1 << 10;
    auto* carpet = w.world.CreateObject("Carpet");
    carpet->SetLayer(10);
    auto* box = carpet->AddComponent<BoxCollider2D>();
    box->size = {40, 40};
    box->isTrigger = true;
    w.world.Frame();

    const double start = w.world.time().time;
    w.Drag({1, 0, 0});
    struct Step {
        double at;
        bool right;
        bool soundMatches;
    };
    std::vector<Step> steps;
    int active = pool->ActiveCount();
    for (int i = 0; i < 120; ++i) {
        w.world.Frame();
        // A rise in the active count marks a new step. Prints stay up for three seconds, longer
        // than this two-second walk, so none returns to the pool and hides a step by lowering the
        // count.
        if (pool->ActiveCount() > active) {
            active = pool->ActiveCount();
            const bool right = w.player->isRightFoot;
            const SFX expected = right ? SFX::FootCarpet1 : SFX::FootCarpet2;
            steps.push_back({w.world.time().time - start, right,
                             w.player->CurrentFootSound() == expected && w.sound->IsPlayingSFX(expected)});
            auto* print = w.player->createFootObject->GetComponent<Footprint>();
            // The two feet share one sprite mirrored by the sign of its x scale: positive for the
            // right foot, negative for the left.
            EXPECT_EQ(print->footprintUnderLight->transform().localScale().x > 0, right);
        }
    }
    // The steps are 0.55 seconds apart after a first one at 0.18; a fifth would come at 2.38,
    // after the walk has ended.
    const double expectedAt[] = {0.18, 0.73, 1.28, 1.83};
    ASSERT_EQ(steps.size(), 4u);
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        // Allows one frame of delay and 2.5 frames either way, so the first step may be seen from
        // about 0.155 to 0.238 seconds.
        EXPECT_NEAR(steps[i].at, expectedAt[i] + 1.0 / 60, 2.5 / 60);
        EXPECT_EQ(steps[i].right, i % 2 == 1) << "the first step after a start is the left foot";
        EXPECT_TRUE(steps[i].soundMatches);
    }
}

TEST(Footprints, APrintShowsThreeSecondsFadesAndGoesBackToThePool) {
    PlayerWorld w;
    FootprintPool* pool = w.MakePool(1);
    Footprint* print = pool->Get({2, 3, 0});
    ASSERT_NE(print, nullptr);
    EXPECT_EQ(print->transform().position(), Vector3(2, 3, 0));
    w.Seconds(2.9f);
    EXPECT_EQ(print->footprintUnderLight->color.a, 1.0f);
    // At 3.35 seconds the fade has begun but not finished; the next wait takes the print to 4.45,
    // when it must be back in the pool.
    w.Seconds(0.45f);
    EXPECT_TRUE(print->currentFadingOut);
    EXPECT_LT(print->footprintUnderLight->color.a, 0.6f);
    EXPECT_LE(print->footprintOnLight->color.a, print->colorA + 1e-6f) << "never above the fading alpha";
    w.Seconds(1.1f);
    EXPECT_FALSE(print->gameObject().activeSelf());
    EXPECT_EQ(pool->ActiveCount(), 0);
}

TEST(Footprints, AnEmptyPoolGrowsAndSaysSoOnce) {
    PlayerWorld w;
    FootprintPool* pool = w.MakePool(1);
    LogCapture log;
    // The first call takes the only print and the next two each grow the pool by one, yet the
    // message may appear just once.
    for (int i = 0; i < 3; ++i) EXPECT_NE(pool->Get({0, 0, 0}), nullptr);
    EXPECT_EQ(pool->Size(), 3);
    EXPECT_EQ(pool->ActiveCount(), 3);
    EXPECT_EQ(log.Count("no free print, growing the pool", true), 1u);
}

TEST(Footprints, TheMakerMovedFartherThanTwoDistancesInOneFrameMakesOnePrint) {
    PlayerWorld w;
    FootprintPool* pool = w.MakePool(4);
    auto* o = w.world.CreateObject("Walker");
    auto* maker = o->AddComponent<FootprintMaker>();
    maker->footCreateDist = 0.5f;
    maker->footPool = pool;
    // This frame gives the maker its starting position and must leave no print.
    w.world.Frame();
    EXPECT_EQ(pool->ActiveCount(), 0);
    o->transform().SetPosition({1.2f, 0, 0});
    w.world.Frame();
    EXPECT_EQ(pool->ActiveCount(), 1);
    // The last print position jumps to where the walker is, not forward by one distance to 0.5.
    // Otherwise the 0.7 left over would bring another print on the next, motionless frame.
    EXPECT_EQ(maker->lastPrintPos, Vector3(1.2f, 0, 0));
    EXPECT_FALSE(maker->isRightFoot);
    w.world.Frame();
    EXPECT_EQ(pool->ActiveCount(), 1);
}

TEST(Footprints, InDarknessTheOverLightSpriteShowsUnlessShowOnlyLight) {
    for (bool onlyLight : {false, true}) {
        PlayerWorld w;
        FootprintPool* pool = w.MakePool(1);
        Footprint* print = pool->Get({0, 0, 0});
        print->isShowOnlyLight = onlyLight;
        // One second is well before the fade begins at three, so an alpha of 1 or 0 here comes
        // from the darkness and the flag alone.
        w.Seconds(1.0f);  // no receiver: reads as dark
        EXPECT_NEAR(print->footprintOnLight->color.a, onlyLight ? 0.0f : 1.0f, 0.01f);
    }
}

}  // namespace
