// Map streaming and save points, driven by the child touching map-creating triggers.

#include <gtest/gtest.h>

#include "core/MapStreamingTestWorld.h"
#include "core/Object_BakeNavMesh.h"
#include "platform/navigation/NavMeshAgent2D.h"
#include "platform/navigation/NavMeshSource2D.h"

using namespace duskhouse;

using namespace streamtest;

namespace {

// A -> B -> C -> D, each trigger creating the next; C's trigger destroys one piece.
std::vector<PieceSpec> Chain() {
    // The fields are name, next template, destroy amount and flashLightType. B's trigger therefore
    // destroys nothing, C's destroys one piece, and D names no next piece.
    return {{"B", "C", 0, 4}, {"C", "D", 1, 2}, {"D", "", 0}};
}
// The piece the scene starts with. Build writes its template itself, so A is not part of the list
// given to StreamWorld.
const PieceSpec kFirst{"A", "B", 0, 3};

}  // namespace

TEST(MapStreaming, TriggersBuildPiecesInARowAndTheOldestGoesByItsDestroyAmount) {
    StreamWorld s(Chain());
    s.Build(kFirst);
    DataManager* data = DataManager::Instance();
    EXPECT_EQ(data->GameCount(), 1);
    // The starting piece is reported as Map_0_0, not under its object name A, while later pieces
    // are reported under their own names.
    EXPECT_EQ(data->currentCreatedMapName, "Map_0_0");
    ASSERT_EQ(s.Pieces(), (std::vector<std::string>{"A"}));
    ASSERT_EQ(s.Sent("create_map").size(), 1u);
    EXPECT_EQ(s.Sent("create_map")[0].Param("createdMap"), "Map_0_0");

    // A trigger sits 8 units into a piece 10 units wide, so A's is at x 8, B's at 18 and C's at
    // 28.
    s.Put({8, 0});
    ASSERT_EQ(s.Pieces(), (std::vector<std::string>{"A", "B"}));
    // B's anchor lies on A's next spot; the first save point records no piece.
    EXPECT_EQ(s.Piece(1)->transform().position(), (Vector3{10, 0, 0}));
    EXPECT_EQ(data->currentCreatedMapName, "B");
    ASSERT_EQ(s.Sent("create_map").size(), 2u);
    EXPECT_EQ(s.Sent("create_map")[1].Param("createdMap"), "B");
    ASSERT_TRUE(s.maps->curSavePoint);
    EXPECT_FALSE(s.maps->curSavePoint->map);
    EXPECT_FALSE(s.world().FindObject("Pieces/A/Trigger")->activeSelf());  // one-shot

    s.Put({18, 0});
    // B's trigger has added C without taking anything away. C's trigger adds D and removes one
    // piece from the old end, which is A, so D ends up at index 2 and at x 30.
    s.Put({28, 0});
    EXPECT_EQ(s.Pieces(), (std::vector<std::string>{"B", "C", "D"}));
    EXPECT_EQ(s.world().FindObject("Pieces/A"), nullptr);
    EXPECT_EQ(s.Piece(2)->transform().position(), (Vector3{30, 0, 0}));
    EXPECT_EQ(s.maps->curSavePoint->map.Get(), s.Piece(1));  // the piece holding C's trigger
    EXPECT_EQ(s.maps->curSavePoint->playerPos, (Vector3{28, 0, 0}));
}

TEST(MapStreaming, AReviveRebuildsTheSavePointsPieceAndItsTriggerBuildsTheNextAgain) {
    StreamWorld s({{"B", "C", 0, 4}, {"C", "", 0}});
    s.Build(kFirst);
    s.Put({8, 0});
    s.Put({18, 0});
    ASSERT_EQ(s.Pieces(), (std::vector<std::string>{"A", "B", "C"}));
    Map* oldB = s.Piece(1);
    // The positions are copied now because the reload destroys both pieces, after which the old
    // pointers cannot be read.
    const Vector3 bPos = oldB->transform().position(), cPos = s.Piece(2)->transform().position();
    // Kept to show at the end that the trigger fired again and made a new save point instead of
    // reusing this one.
    auto saved = s.maps->curSavePoint;
    ASSERT_EQ(saved->map.Get(), oldB);

    int revives = 0;
    s.Put({3, 0});  // walked back into A when caught
    s.maps->LoadSavePoint();
    EXPECT_TRUE(s.player->IsReviving());
    // The save point belongs to B's trigger, so B and the later C leave the list at once while A
    // stays. Their objects are looked up only after the next frame.
    EXPECT_EQ(s.Pieces(), (std::vector<std::string>{"A"}));
    s.w->world.Frame();
    EXPECT_EQ(s.world().FindObject("Pieces/B"), nullptr);
    EXPECT_EQ(s.world().FindObject("Pieces/C"), nullptr);

    // 0.1 s later B is back where it was, with the child on its trigger, facing right.
    while (s.maps->IsReloading()) s.w->world.Frame();
    ASSERT_EQ(s.Pieces(), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(s.Piece(1)->transform().position(), bPos);
    // B's left edge at 10 plus the trigger's offset of 8.
    EXPECT_EQ(s.child->transform().position().x, 18.0f);
    EXPECT_EQ(s.w->Facing(), 6);
    // Until the trigger fires, the save point still rebuilds B (not the destroyed C).
    EXPECT_EQ(saved->map.Get(), s.Piece(1));
    // The listener has to go on the rebuilt trigger, since the old one went with the old B. There
    // is still time for it because the new trigger has not fired yet.
    s.world()
        .FindObject("Pieces/B/Trigger")
        ->GetComponent<Object_Trigger_MapCreator>()
        ->onRevive.AddListener([&] { ++revives; });

    s.w->world.RunFrames(4);
    ASSERT_EQ(s.Pieces(), (std::vector<std::string>{"A", "B", "C"}));
    // C returns to its old spot because it is placed on B's next spot, and B itself came back to
    // its old position.
    EXPECT_EQ(s.Piece(2)->transform().position(), cPos);
    EXPECT_FALSE(s.player->IsReviving());
    EXPECT_EQ(revives, 1);
    EXPECT_EQ(s.maps->curSavePoint->map.Get(), s.Piece(1));
    EXPECT_NE(s.maps->curSavePoint, saved);
}

TEST(MapStreaming, APiecesMusicBoxesJoinTheRouteAndARebuiltPieceBringsItsOwnAgain) {
    PieceSpec b{"B", "C", 0, 4};
    // Past B's trigger, where the revive sets the child down: still ahead of it.
    b.extra =
        R"(,{"name":"Box","position":[9,2],"components":[{"type":"MusicBox"},{"type":"NavMeshAgent2D"}]})";
    // The piece's Map lists its boxes by path, and through this list the box gets into the route.
    b.mapFields = R"(,"musicBoxs":["B/Box"])";
    StreamWorld s({b, {"C", "", 0}});
    s.Build(kFirst);
    // A reference, not a copy, so the later checks see the controller's route as it changes.
    auto& route = MusicBoxController::Instance()->musicBoxList;
    s.Put({8, 0});
    ASSERT_EQ(route.size(), 1u);
    // A Ref reads as null once its object is destroyed, which tells the old box from the new one
    // even if both had the same address.
    Ref<MusicBox> first = route[0];
    EXPECT_EQ(&first->gameObject(), s.world().FindObject("Pieces/B/Box"));
    s.Put({18, 0});
    s.maps->LoadSavePoint();
    // The route loses the box as soon as the reload begins, before the new B exists, so the route
    // can be empty for a while during a revive.
    EXPECT_TRUE(route.empty());
    // Long enough for the 0.1 s wait before the rebuild and for the new box to join the route.
    s.Seconds(0.3f);
    ASSERT_EQ(route.size(), 1u);
    ASSERT_NE(route[0].Get(), nullptr);
    EXPECT_EQ(first.Get(), nullptr);  // the old piece's box went with it
    EXPECT_EQ(&route[0]->gameObject(), s.world().FindObject("Pieces/B/Box"));
}

TEST(MapStreaming, WhileRevivingATriggersDestroyAmountDestroysNothing) {
    // B's trigger would destroy five pieces, more than the two that exist, so ignoring the amount
    // during a revive shows clearly. It creates nothing either.
    StreamWorld s({{"B", "", 5, 4}});
    s.Build(kFirst);
    s.Put({8, 0});
    int revives = 0;
    s.world()
        .FindObject("Pieces/B/Trigger")
        ->GetComponent<Object_Trigger_MapCreator>()
        ->onRevive.AddListener([&] { ++revives; });
    // B's trigger has not fired so far, so the flag alone turns its first contact into a revive.
    // Firing also ends the revive: onRevive runs once and the flag is cleared.
    s.player->SetIsReviving(true);  // as the revive flow leaves it
    s.Put({18, 0});
    EXPECT_EQ(s.Pieces(), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(revives, 1);
    EXPECT_FALSE(s.player->IsReviving());
}

TEST(MapStreaming, ARevivBeforeAnySavePointSendsTheChildBackToItsStartAndKeepsEveryPiece) {
    StreamWorld s({{"B", "", 0}});
    s.Build(kFirst);
    const auto before = s.Pieces();
    // Short of the trigger at x 8, so no save point exists and the revive can only return the
    // child to its start at 0, 0.
    s.Put({5, 1.5f});
    s.player->SetDir(Vector3::down());
    s.maps->LoadSavePoint();
    s.Seconds(0.3f);
    EXPECT_EQ(s.Pieces(), before);
    EXPECT_NEAR(s.child->transform().position().x, 0.0f, 1e-4);
    EXPECT_NEAR(s.child->transform().position().y, 0.0f, 1e-4);
    EXPECT_EQ(s.w->Facing(), 4);
    EXPECT_FALSE(s.player->IsReviving());
}

// The first save point's piece is the scene's own: caught in the next piece, the child
// goes back onto the first trigger, which fires again and builds that piece afresh (a
// piece that had shut its way back would otherwise leave the child locked out).
TEST(MapStreaming, ARevivFromTheFirstSavePointFiresItsTriggerAgainAndRebuildsTheNextPiece) {
    StreamWorld s({{"B", "", 0}});
    s.Build(kFirst);
    int revives = 0;
    // A stays through the revive, so this listener survives it. The first, ordinary firing does
    // not raise onRevive, which is why the total is 1 after two firings.
    s.world()
        .FindObject("Pieces/A/Trigger")
        ->GetComponent<Object_Trigger_MapCreator>()
        ->onRevive.AddListener([&] { ++revives; });
    s.Put({8, 0});
    ASSERT_EQ(s.Pieces(), (std::vector<std::string>{"A", "B"}));
    // A handle, not an address: a fresh piece may be allocated where the old one was.
    const engine::Ref<Map> oldB = s.maps->currentMaps.at(1);
    s.Put({13, 1.5f});  // caught in B
    s.maps->LoadSavePoint();
    s.Seconds(0.3f);
    EXPECT_EQ(s.Pieces(), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(oldB.Get(), nullptr) << "the old B is gone";
    EXPECT_NE(s.Piece(1), nullptr) << "B is built afresh";
    EXPECT_NEAR(s.child->transform().position().x, 8.0f, 1e-3);
    EXPECT_EQ(s.w->Facing(), 6);  // the trigger says Right
    EXPECT_EQ(revives, 1);
    EXPECT_FALSE(s.player->IsReviving());
}

TEST(MapStreaming, ActiveRoomsSwitchesOnlyTheNumberedRooms) {
    // Rooms are matched by the number after the double underscore, so 1 means Room__01. A repeated
    // 3 does no harm. An entry that is no number costs one warning and is skipped, while its
    // neighbours still apply, spaces around them included.
    struct Case {
        const char* rooms;
        const char* on;  // rooms expected active, by suffix
        int warnings;
    } cases[] = {
        {"1,3,3,12", "01 03 12", 0},
        {"1, x ,3", "01 03", 1},
        {"", "01 02 03 12", 0},  // empty: nothing changes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rooms);
        PieceSpec first = kFirst;
        // Together with the Room__01 that every piece has, this gives four numbered rooms. Lamp
        // and Switch carry no number, one starting inactive and the other active, and both must
        // stay as they are.
        first.extra = std::string(R"(,{"name":"Hall__02"},{"name":"Bath__03"},{"name":"Attic__12"},
            {"name":"Lamp","active":false},{"name":"Switch","position":[5,2],"components":[
              {"type":"BoxCollider2D","isTrigger":true},
              {"type":"Object_Trigger","onTriggerEnter":[{"target":"A","component":"Map","op":"ActiveRooms"}]}]})");
        StreamWorld s({});
        s.Build(first);
        // The field is read when the switch's trigger calls ActiveRooms, so setting it after Build
        // is early enough.
        s.Piece(0)->activeRooms = c.rooms;
        LogCapture log;
        s.Put({5, 2});
        const std::string on = c.on;
        for (const char* room : {"Room__01", "Hall__02", "Bath__03", "Attic__12"}) {
            const std::string name = room;
            // The last two characters of the name are the room number; finding them in the case's
            // list means the room should be active.
            EXPECT_EQ(s.world().FindObject("Pieces/A/" + name)->activeSelf(),
                      on.find(name.substr(name.size() - 2)) != std::string::npos)
                << name;
        }
        EXPECT_FALSE(s.world().FindObject("Pieces/A/Lamp")->activeSelf());
        EXPECT_TRUE(s.world().FindObject("Pieces/A/Switch")->activeSelf());
        EXPECT_EQ(log.Count("A: Map.activeRooms", true), static_cast<size_t>(c.warnings));
    }
}

TEST(MapStreaming, BadTriggerDataCreatesNothingLogsOneLineAndTheGameGoesOn) {
    struct Case {
        PieceSpec first;
        const char* line;
    } cases[] = {
        {{"A", "NoSuchPiece", 0, 4},
         "A/Trigger: Object_Trigger_MapCreator.createMapTemplate: no piece template 'NoSuchPiece'"},
        {{"A", "", 0, 4}, "A/Trigger: Object_Trigger_MapCreator.createMapTemplate: not set"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Capturing starts before the world exists, so the count of one covers building the scene
        // as well as firing the trigger.
        LogCapture log;
        StreamWorld s({});
        s.Build(c.first);
        s.Put({8, 0});
        EXPECT_EQ(s.Pieces(), (std::vector<std::string>{"A"}));
        EXPECT_FALSE(s.maps->curSavePoint);
        EXPECT_EQ(log.Count(c.line, true), 1u);
        // The trigger is used up even though it created nothing, so walking over the spot again
        // does not repeat the complaint.
        EXPECT_FALSE(s.world().FindObject("Pieces/A/Trigger")->activeSelf());
        s.Seconds(1.2f);
        EXPECT_NEAR(s.w->beamLight->color.a, 0.3f, 1e-4);  // the stretch's level still applies
    }
}

TEST(MapStreaming, AGhostKeepsWalkingWhileTheSurfaceIsSwappedForANewPiece) {
    StreamWorld s({{"B", "C", 0, 4}, {"C", "", 0}});
    s.Build(kFirst);
    s.Put({8, 0});
    while (s.surface->isUpdating()) s.w->world.Frame();
    s.w->world.RunFrames(2);

    // Position and speed are set inside the construction bracket, so the agent has both by the
    // time it is activated.
    s.w->world.BeginConstruction();
    auto* ghostObj = s.world().CreateObject("Ghost");
    ghostObj->transform().SetPosition({1, -2, 0});
    auto* ghost = ghostObj->AddComponent<NavMeshAgent2D>();
    ghost->speed = 3.0f;
    s.w->world.EndConstruction();
    s.w->world.ActivateBuilt(ghostObj);
    s.w->world.Frame();
    ASSERT_TRUE(ghost->isOnNavMesh());
    // The path from x 1 to x 19 lies on A and B, which cover 0 to 20. The ghost does not need C,
    // so a stop on the way can be put down to the swap.
    ASSERT_TRUE(ghost->SetDestination({19, -2, 0}));

    // Read after the update for B has finished, so a later change of version belongs to C.
    const uint64_t version = s.surface->meshVersion();
    float lastX = ghostObj->transform().position().x;
    int stalled = 0;
    bool swapped = false;
    bool appeared = false;
    // The frame limit ends the test if the ghost gets stuck; normally the loop ends near x 18.9.
    for (int i = 0; i < 600 && ghostObj->transform().position().x < 18.9f; ++i) {
        // Half way along, C appears: the surface is rebuilt behind the ghost's back and
        // swapped in while it walks.
        if (!appeared && lastX > 8.0f) {
            // Moves the child onto B's trigger directly. Put would run four frames of its own, in
            // which the ghost's progress would go unchecked.
            s.body->SetPosition({18, 0});
            appeared = true;
        }
        s.w->world.Frame();
        const float x = ghostObj->transform().position().x;
        // Counts frames in a row without progress and returns to 0 as soon as the ghost advances
        // by more than 1e-4. Two such frames are tolerated, a third fails.
        stalled = x > lastX + 1e-4f ? 0 : stalled + 1;
        EXPECT_LT(stalled, 3) << "frame " << i;
        lastX = x;
        swapped = swapped || s.surface->meshVersion() != version;
    }
    // Without this check the walk could pass although no swap took place during it.
    EXPECT_TRUE(swapped);
    EXPECT_TRUE(ghost->isOnNavMesh());
    EXPECT_NEAR(ghostObj->transform().position().x, 19.0f, 0.2f);
}

TEST(MapStreaming, TheTriggerRunsItsStepsInOrder) {
    StreamWorld s({{"B", "", 0, 4}});
    s.Build(kFirst);
    auto* trigger = s.world().FindObject("Pieces/A/Trigger")->GetComponent<Object_Trigger_MapCreator>();
    std::vector<std::string> steps;
    // The steps record the state at the moment of the call as well as the order. One piece here
    // and two in onRevive show that B is created between them.
    trigger->onTriggerEnter.AddListener([&](Collider2D*) {
        steps.push_back("enter with " + std::to_string(s.maps->currentMaps.size()) + " piece(s)");
    });
    trigger->onRevive.AddListener([&] {
        steps.push_back(std::string("revive with ") + std::to_string(s.maps->currentMaps.size()) +
                        " piece(s), " + (trigger->gameObject().activeSelf() ? "active" : "inactive") + ", " +
                        (s.player->IsReviving() ? "reviving" : "not reviving"));
    });
    // Set by hand so that onRevive runs as well. Its listeners still see the flag set and the
    // trigger already inactive; the flag is cleared after them.
    s.player->SetIsReviving(true);
    s.Put({8, 0});
    EXPECT_EQ(steps, (std::vector<std::string>{"enter with 1 piece(s)",
                                               "revive with 2 piece(s), inactive, reviving"}));
    EXPECT_FALSE(s.player->IsReviving());
}

TEST(MapStreaming, BakeNavMeshRebuildsTheSurfaceFromTheNextFrame) {
    StreamWorld s({});
    s.Build(kFirst);
    while (s.surface->isUpdating()) s.w->world.Frame();
    // Read once the surface is idle, because an update still running would change the version by
    // itself.
    const uint64_t before = s.surface->meshVersion();
    s.world().FindObject("Pieces/A/Floor")->GetComponent<NavMeshFloor2D>()->size = {10, 8};
    auto* bake = s.world().CreateObject("Baker")->AddComponent<Object_BakeNavMesh>();
    // The call only requests a rebuild. The surface is not updating right after it, starts in the
    // next frame and shows a new mesh version one frame later, so callers must not expect the new
    // surface at once.
    bake->BakeNavMesh();
    EXPECT_FALSE(s.surface->isUpdating());
    s.w->world.Frame();
    EXPECT_TRUE(s.surface->isUpdating());
    s.w->world.Frame();
    EXPECT_NE(s.surface->meshVersion(), before);
}
