// Streaming: a piece made again by a revive keeps what happened to its props; a new
// game resets it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../core/MapStreamingTestWorld.h"
#include "platform/animation/Animator.h"
#include "world/EventPropFlags.h"
#include "world/Object_FishBowl.h"
#include "world/Object_Frame.h"

using namespace duskhouse;

namespace {

// The drop is posted on the bowl directly, then the piece is rebuilt twice: once with the flags
// kept, once after clearing them. The water's active flag tells the two outcomes apart.
TEST(EventProps, ADroppedBowlStaysDroppedInItsPieceRebuiltByAReviveAndStandsAgainAfterTheReset) {
    EventPropFlags::ResetForNewGame();
    // The text starts with a comma because it is appended to JSON that the piece already has.
    // Paths inside it start at the piece, "B/Bowl/Water", while lookups in the world start at
    // "Pieces".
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

    // Runs a whole revive and returns the water of the new piece. Pointers taken before the call
    // belong to the old piece and must not be used afterwards.
    auto rebuilt = [&] {
        s.maps->LoadSavePoint();
        while (s.maps->IsReloading()) s.w->world.Frame();
        s.w->world.Frame();  // the new piece's first frame
        return s.world().FindObject("Pieces/B/Bowl/Water");
    };
    // A Ref turns false when its object is destroyed, which a raw pointer cannot show, so this is
    // what proves the piece was really replaced.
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

namespace {

// What each frame of a rebuilt piece shows of a prop's animator.
std::vector<std::string> StatesShown(streamtest::StreamWorld& s, const char* path, int frames) {
    std::vector<std::string> out;
    // Steps first and samples afterwards, starting with the first frame after the call. Frames in
    // which the object is not found add nothing, so the result can be shorter than `frames`, or
    // empty.
    for (int i = 0; i < frames; ++i) {
        s.w->world.Frame();
        if (engine::GameObject* o = s.world().FindObject(path))
            out.push_back(o->GetComponent<engine::Animator>()->currentStateName());
    }
    return out;
}

}  // namespace

TEST(EventProps, APieceRebuiltAfterTheBowlFellAndTheFrameDroppedShowsThemAsTheyEndedNotFallingAgain) {
    EventPropFlags::ResetForNewGame();
    const std::string props = R"(,{"name":"Bowl","position":[4,0],"components":[
        {"type":"Animator","controller":"FishBowl"},
        {"type":"Object_FishBowl","fishBowlAni":"B/Bowl","fishAni":"B/Bowl/Fish"}],
      "children":[{"name":"Glass","components":[{"type":"SpriteRenderer"}]},{"name":"Water"},
        {"name":"Fish","components":[{"type":"SpriteRenderer"},{"type":"Animator","controller":"Fish"}]}]},
      {"name":"Frame","position":[6,1],"components":[{"type":"Animator","controller":"Frame"},
        {"type":"Object_Frame","frameAni":"B/Frame"}],
      "children":[{"name":"Picture","components":[{"type":"SpriteRenderer"}]}]})";
    streamtest::StreamWorld s({{"B", "C", 0, 3, props}, {"C", "", 0}});
    // The controllers named in the props have to be in the test world's assets before Build makes
    // the pieces that use them.
    for (const char* a : {"animators/FishBowl.json", "animators/Fish.json", "animators/Frame.json"})
        s.CopyGameAsset(a);
    s.Build({"A", "B", 0});
    s.Put({8, 0});
    s.Put({18, 0});
    ASSERT_TRUE(s.world().FindObject("Pieces/B/Bowl"));
    auto* bowl = s.world().FindObject("Pieces/B/Bowl")->GetComponent<Object_FishBowl>();
    bowl->PostDropEvent();
    bowl->PostDeathFishEvent();
    s.world().FindObject("Pieces/B/Frame")->GetComponent<Object_Frame>()->PostDropEvent();
    s.w->world.RunFrames(120);  // played out in the piece the child saw it happen in
    // Makes sure the fall really finished in the old piece; the later checks compare the rebuilt
    // bowl with this end state.
    ASSERT_EQ(s.world().FindObject("Pieces/B/Bowl")->GetComponent<engine::Animator>()->currentStateName(),
              "Broken");

    s.maps->LoadSavePoint();
    while (s.maps->IsReloading()) s.w->world.Frame();
    // Thirty frames in a row are sampled, because a replayed fall could be over by the time a
    // single late check looked.
    const auto bowlShown = StatesShown(s, "Pieces/B/Bowl", 30);
    // Without this, an empty list would let the loop below pass without checking anything.
    ASSERT_FALSE(bowlShown.empty());
    for (const std::string& st : bowlShown) EXPECT_EQ(st, "Broken") << "the bowl does not fall again";
    auto* bowlAnim = s.world().FindObject("Pieces/B/Bowl")->GetComponent<engine::Animator>();
    // The state name alone would also match a clip just starting over; a normalized time of 1 or
    // more means it has been played to its end.
    EXPECT_GE(bowlAnim->normalizedTime(), 1.0f) << "at the end of its clip";
    EXPECT_EQ(
        s.world().FindObject("Pieces/B/Bowl/Fish")->GetComponent<engine::Animator>()->currentStateName(),
        "Dead");
    EXPECT_EQ(s.world().FindObject("Pieces/B/Frame")->GetComponent<engine::Animator>()->currentStateName(),
              "Fallen");
    // The flags are static, so they are cleared again for whichever test runs next.
    EventPropFlags::ResetForNewGame();
}
