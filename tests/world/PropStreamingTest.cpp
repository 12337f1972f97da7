// Streaming: a piece made again by a revive keeps what happened to its props; a new
// game resets it.

#include <gtest/gtest.h>

#include "../core/MapStreamingTestWorld.h"
#include "world/EventPropFlags.h"
#include "world/Object_FishBowl.h"

namespace {

TEST(EventProps, ADroppedBowlStaysDroppedInItsPieceRebuiltByAReviveAndStandsAgainAfterTheReset) {
    EventPropFlags::ResetForNewGame();
    const std::string bowl = R"(,{"name":"Bowl","position":[4,0],"components":[{"type":"Object_FishBowl",
        "inactiveInDrop":["B/Bowl/Water"]}],"children":[{"name":"Water"}]})";
    streamtest::StreamWorld s({{"B", "C", 0, 3, bowl}, {"C", "", 0}});
    s.Build({"A", "B", 0});
    s.Put({8, 0});   // A's trigger builds B
    s.Put({18, 0});  // B's trigger builds C and saves in B
    engine::GameObject* water = s.world().FindObject("Pieces/B/Bowl/Water");
    ASSERT_TRUE(water);
    s.world().FindObject("Pieces/B/Bowl")->GetComponent<Object_FishBowl>()->PostDropEvent();
    EXPECT_FALSE(water->activeSelf());

    auto rebuilt = [&] {
        s.maps->LoadSavePoint();
        while (s.maps->IsReloading()) s.w->world.Frame();
        s.w->world.Frame();  // the new piece's first frame
        return s.world().FindObject("Pieces/B/Bowl/Water");
    };
    const engine::Ref<engine::GameObject> before = water;
    engine::GameObject* again = rebuilt();
    ASSERT_TRUE(again);
    EXPECT_FALSE(before) << "the revive made the piece anew";
    EXPECT_FALSE(again->activeSelf()) << "dropped from the rebuilt piece's first frame";

    EventPropFlags::ResetForNewGame();  // what a full retry and the ending do
    engine::GameObject* fresh = rebuilt();
    ASSERT_TRUE(fresh);
    EXPECT_TRUE(fresh->activeSelf()) << "standing again in the new game";
}

}  // namespace
