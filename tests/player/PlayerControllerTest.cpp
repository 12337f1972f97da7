// The child's walking, facing, forced moves and floor kinds.

#include <gtest/gtest.h>

#include <cmath>

#include "PlayerTestWorld.h"
#include "platform/physics/BoxCollider2D.h"

using namespace playertest;

namespace {

// Facings are numbered in 45-degree sectors: 0 is down, 1 down-left, 2 left, 4 up and 6 right. The
// drag need not have unit length.
struct FacingCase {
    const char* name;
    int startFacing;
    Vector3 drag;
    int expected;
};

class PlayerFacing : public ::testing::TestWithParam<FacingCase> {};

TEST_P(PlayerFacing, OneUpdateAfterADragTurnsToTheFirstOtherSectorWithinHalfASector) {
    const FacingCase& c = GetParam();
    PlayerWorld w;
    w.MakePlayer();
    w.player->ChangeAniDir(c.startFacing, false);
    w.Drag(c.drag);
    w.world.Frame();
    EXPECT_EQ(w.Facing(), c.expected);
}

// Half of a 45-degree sector. The limit is exclusive: a drag at exactly 22.5 degrees matches
// neither neighbour and the old facing stays, while 0.01 radians less, about 21.9 degrees, turns
// to 6. Both exact cases start from a facing that is neither neighbour, so a match with either one
// would show.
const float kBoundary = 22.5f * kDeg2Rad;
INSTANTIATE_TEST_SUITE_P(
    Cases, PlayerFacing,
    ::testing::Values(
        FacingCase{"RightWhileFacingUp", 4, {1, 0, 0}, 6},
        FacingCase{"DownLeftWhileFacingDown", 0, {-1, -1, 0}, 1},
        FacingCase{"ExactBoundaryRightUpRight", 4, {std::cos(kBoundary), std::sin(kBoundary), 0}, 4},
        FacingCase{"ExactBoundaryDownDownLeft",
                   6,
                   {std::cos(-90 * kDeg2Rad - kBoundary), std::sin(-90 * kDeg2Rad - kBoundary), 0},
                   6},
        FacingCase{
            "JustPastTheBoundary", 4, {std::cos(kBoundary - 0.01f), std::sin(kBoundary - 0.01f), 0}, 6},
        FacingCase{"StillInTheCurrentSector", 4, {0.1f, 1, 0}, 4}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(PlayerController, RepeatedDragsInTheSectorOnlyMoveTheChild) {
    PlayerWorld w;
    w.MakePlayer();
    w.Drag({1, 0, 0});
    w.world.Frame();  // turns to 6 and walks
    ASSERT_EQ(w.Facing(), 6);
    // The turn to 6 may have left this trigger set. Clearing it means that finding it set after
    // the loop can only come from the repeated drags.
    w.anim->ResetTrigger("changeState");
    const float x0 = w.child->transform().position().x;
    for (int i = 0; i < 30; ++i) {
        // About 3 degrees off the axis, well inside the sector already faced.
        w.Drag({1, 0.05f, 0});
        w.world.Frame();
    }
    EXPECT_FALSE(w.anim->GetBool("changeState")) << "the animator was called";
    EXPECT_EQ(w.Facing(), 6);
    // 30 frames of 1/60 s at 2 units a second make 1 unit.
    EXPECT_NEAR(w.child->transform().position().x - x0, 30 * (1.0f / 60) * 2.0f, 0.01f);
}

TEST(PlayerController, DragsAreIgnoredDuringAForcedMoveAndAfterTheEndingBegins) {
    for (bool ending : {false, true}) {
        SCOPED_TRACE(ending ? "ending" : "forced move");
        PlayerWorld w;
        w.MakePlayer();
        if (ending)
            w.player->isGameEnding = true;
        else
            w.player->ForceMove({0, 5, 0});
        w.Drag({1, 0, 0});
        w.world.Frame();
        EXPECT_NE(w.Facing(), 6);
        EXPECT_NEAR(w.child->transform().position().x, 0, 1e-4);
        if (!ending) {
            EXPECT_GT(w.child->transform().position().y, 0.0f) << "the forced move walks on";
            EXPECT_EQ(w.recorder->Count(EVENT_TYPE::PLAYER_FORCE_MOVE), 1);
        }
    }
}

// Arrival is tested before walking. The target is 0.15 away, already within the arrival distance,
// so the callback and the end event come at once, the start event is never posted and the child is
// not snapped onto the target.
TEST(PlayerController, AForcedMoveShorterThanTheArrivalDistanceArrivesInItsFirstFrame) {
    PlayerWorld w;
    w.MakePlayer();
    int calls = 0;
    w.player->ForceMove({0.15f, 0, 0}, [&] { ++calls; });
    w.world.Frame();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(w.player->isMove);
    EXPECT_FALSE(w.player->forceMovePos.has_value());
    EXPECT_EQ(w.recorder->Count(EVENT_TYPE::PLAYER_FORCE_MOVE), 0);
    EXPECT_EQ(w.recorder->Count(EVENT_TYPE::PLAYER_FORCE_MOVE_END), 1);
    EXPECT_EQ(w.child->transform().position(), Vector3::zero());
    // Without a callback it still arrives and says so.
    w.player->ForceMove({0, 0.1f, 0}, nullptr);
    // Empties the stored callback as well, so the arrival is sure to meet an empty one.
    w.player->forceMoveCallback = nullptr;
    w.world.Frame();
    // The recorder keeps counting over both moves, hence 2.
    EXPECT_EQ(w.recorder->Count(EVENT_TYPE::PLAYER_FORCE_MOVE_END), 2);
}

// On arrival the old target must be cleared before the callback runs and the end event posted
// after it. Clearing it later would wipe out the leg that the callback has just set.
TEST(PlayerController, ACallbackStartsTheNextLegBeforeTheFirstLegsEndIsPosted) {
    PlayerWorld w;
    w.MakePlayer();
    bool secondLegSetAtEnd = false;
    struct EndWatch : Component {
        Player* p = nullptr;
        bool* seen = nullptr;
        void OnEvent(EVENT_TYPE, Component*, const EventParam&) {
            // The first target has x = 0, so x = 3 identifies the second leg. Once true, the
            // result is kept, and later end events cannot reset it.
            if (!*seen) *seen = p->forceMovePos.has_value() && p->forceMovePos->x == 3.0f;
        }
    };
    auto* watch = w.managers->AddComponent<EndWatch>();
    watch->p = w.player;
    watch->seen = &secondLegSetAtEnd;
    EventLibrary::Instance()->AddListener(EVENT_TYPE::PLAYER_FORCE_MOVE_END,
                                          EventLibrary::OnEvent(watch, &EndWatch::OnEvent));
    // The inner ForceMove replaces the stored callback while the outer one is still running. Its
    // own callback does nothing, so the chain stops after two legs.
    w.player->ForceMove({0, 1, 0}, [&] { w.player->ForceMove({3, 1, 0}, [] {}); });
    // Stops on the very frame that posts the first end event, before the second leg has been
    // walked. The cap of 40 frames keeps a move that never arrives from hanging the test.
    for (int i = 0; i < 40 && w.recorder->Count(EVENT_TYPE::PLAYER_FORCE_MOVE_END) == 0; ++i) w.world.Frame();
    ASSERT_EQ(w.recorder->Count(EVENT_TYPE::PLAYER_FORCE_MOVE_END), 1);
    EXPECT_TRUE(secondLegSetAtEnd);
    const float x = w.child->transform().position().x;
    w.world.Frame();
    EXPECT_GT(w.child->transform().position().x, x) << "the second leg is walked from the next frame";
    EXPECT_EQ(w.Facing(), 6);
}

struct FloorCase {
    const char* name;
    std::vector<int> layers;  // floor colliders under the child, by layer
    FootType expected;
};

class PlayerFloor : public ::testing::TestWithParam<FloorCase> {};

// Layers: 8 tile, 9 water, 10 carpet, 11 mat.
TEST_P(PlayerFloor, TheLastKindHitInMatCarpetTileWaterOrderWins) {
    // The kinds are checked in a fixed order and each hit overwrites the one before. With mat and
    // carpet underfoot, mat is set first and carpet then replaces it; with no hit the result is
    // GROUND.
    PlayerWorld w;
    w.MakePlayer();
    w.player->tileLayer = 1 << 8;
    w.player->waterLayer = 1 << 9;
    w.player->carpetLayer = 1 << 10;
    w.player->matLayer = 1 << 11;
    // Floors are created in the listed order, which must not matter: {8, 10} makes the tile before
    // the carpet and tile still wins.
    for (int layer : GetParam().layers) {
        auto* o = w.world.CreateObject("Floor" + std::to_string(layer));
        o->SetLayer(layer);
        auto* box = o->AddComponent<BoxCollider2D>();
        box->size = {4, 4};
        box->isTrigger = true;
    }
    w.world.RunFrames(2);
    EXPECT_EQ(w.player->currentFootType, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, PlayerFloor,
                         ::testing::Values(FloorCase{"Nothing", {}, FootType::GROUND},
                                           FloorCase{"CarpetAlone", {10}, FootType::CARPET},
                                           FloorCase{"WaterBeatsCarpet", {10, 9}, FootType::WATER},
                                           FloorCase{"CarpetBeatsMat", {11, 10}, FootType::CARPET},
                                           FloorCase{"WaterBeatsTile", {9, 8}, FootType::WATER},
                                           FloorCase{"TileBeatsCarpet", {8, 10}, FootType::TILE}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(PlayerController, SetDirStoresAnyVectorButTurnsOnlyForTheFourAxes) {
    PlayerWorld w;
    w.MakePlayer();
    ASSERT_EQ(w.Facing(), 4) << "starts facing up";
    // A diagonal is stored in dir but leaves the facing at 4.
    w.player->SetDir({0.5f, 0.5f, 0});
    EXPECT_EQ(w.player->dir, Vector3(0.5f, 0.5f, 0));
    EXPECT_EQ(w.Facing(), 4);
    w.player->SetDir({-1, 0, 0});
    EXPECT_EQ(w.Facing(), 2);
    // Turning through SetDir does not start the walking animation.
    EXPECT_FALSE(w.anim->GetBool("isMove"));
}

TEST(PlayerController, TheFlashlightSwingsTowardsTheFacingWithALag) {
    PlayerWorld w;
    w.MakePlayer();
    w.Drag({1, 0, 0});
    w.world.Frame();
    // Ends the walk, so the frames that follow just let the flashlight settle.
    w.DragEnd();
    const Vector3 up1 = w.held->transform().up();
    // Facing up gives up.x = 0 and facing right gives 1, so a value in between after one frame
    // shows the lag.
    EXPECT_GT(up1.x, 0.0f);
    EXPECT_LT(up1.x, 0.9f) << "turned part of the way, not set outright";
    w.world.RunFrames(30);
    EXPECT_NEAR(w.held->transform().up().x, 1.0f, 1e-3);
    // The hold points are indexed by facing, so 6 is the one for right. Position has to catch up
    // as well as rotation.
    const Vector3 hold = w.player->flashlightDirPos[6]->transform().position();
    EXPECT_NEAR(Vector3::Distance(w.held->transform().position(), hold), 0, 1e-3);
}

}  // namespace
