// The streaming test house with its music box route and room bundles: as the child
// walks through the three pieces, the melody comes from the way ahead, each box hands
// over to the next, and only the room the child stands in is shown.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/StreamTestWalk.h"
#include "platform/core/GameObject.h"
#include "platform/core/SceneManager.h"
#include "platform/core/World.h"
#include "platform/input/InputScript.h"
#include "platform/navigation/NavMeshAgent2D.h"
#include "platform/render/SpriteRenderer.h"
#include "player/Player.h"
#include "world/MusicBox.h"
#include "world/MusicBoxController.h"
#include "world/MusicBoxSound.h"

using namespace duskhouse;

using namespace engine;

namespace {

// Watches the melody every frame, after everything has moved.
class MelodyWatch : public Component {
public:
    std::vector<std::string> boxes;  // the active box, each time it changes ("" for none)
    int ahead = 0, behind = 0;       // frames the emitter was ahead of / behind the child
    int tooFar = 0;                  // frames it was further from the child than it may be
    void LateUpdate() override {
        auto* controller = MusicBoxController::Instance();
        MusicBox* box = controller ? controller->ActiveMusicBox() : nullptr;
        const std::string name = box ? box->gameObject().Path() : "";
        if (boxes.empty() || boxes.back() != name) boxes.push_back(name);
        if (!box || !box->navAgent || !box->navAgent->hasPath()) return;
        // Far enough from the box that the emitter sits on the way, not on the box.
        const float remain = NavMesh::PathLength(box->navAgent->path().corners);
        if (remain < MusicBoxSound::Instance()->distanceFromPlayer + 1) return;
        MusicBoxSound* sound = MusicBoxSound::Instance();
        const Vector3 child = Player::Instance()->transform().position();
        const Vector3 emitter = sound->transform().position();
        (emitter.x > child.x + 0.5f ? ahead : behind) += 1;
        // Two units along the path is at most two units as the crow flies.
        if ((emitter - child).Magnitude() > sound->distanceFromPlayer + 0.05f) ++tooFar;
    }
};

}  // namespace

TEST(MusicBoxHouse, TheMelodyLeadsTheChildThroughTheThreePiecesBoxByBox) {
    EngineConfig config;
    config.headless = true;
    World world(config);
    world.CreateRegisteredSystems();
    world.scenes().LoadSceneNow("StreamTest");
    auto* watch = world.CreateObject("Watch")->AddComponent<MelodyWatch>();
    RunInputScript(world, streamtest::WalkScript());

    // The house always leads right: the melody was ahead of the child all the way.
    EXPECT_GT(watch->ahead, 300);
    EXPECT_EQ(watch->behind, 0);
    EXPECT_EQ(watch->tooFar, 0);
    // Every box was reached in turn. Each lies before its piece's map-creating trigger, so
    // the melody rests (the emitter holds its place) until the next piece brings its box.
    EXPECT_EQ(watch->boxes, (std::vector<std::string>{"Pieces/StreamTest_0/Landing__02/MusicBox", "",
                                                      "Pieces/StreamTest_1/Bathroom__04/MusicBox", "",
                                                      "Pieces/StreamTest_2/LastRoom__06/MusicBox", ""}));
    // Standing in the last room: it is shown, the study behind is dark.
    auto color = [&](const char* path) {
        return world.FindObject(path)->GetComponent<SpriteRenderer>()->color;
    };
    EXPECT_EQ(color("Pieces/StreamTest_2/Study__05/Desk"), Color::black());
    EXPECT_NE(color("Pieces/StreamTest_2/LastRoom__06/BedDouble"), Color::black());
}
