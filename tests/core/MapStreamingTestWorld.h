#pragma once
// A small streaming house for tests: piece templates written to a scratch asset
// folder (each 10 units wide, floor, a room or two, a map-creating trigger near its
// right end and the spot where the next piece goes), a scene with the managers, the
// navigation surface and the first piece, and the child with a body so it sets
// triggers off through real contacts.

#include <gtest/gtest.h>

#include <unistd.h>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/DataManager.h"
#include "core/Map.h"
#include "core/MapController.h"
#include "platform/core/Log.h"
#include "platform/core/Os.h"
#include "platform/core/SceneLoader.h"
#include "platform/navigation/NavMeshSurface2D.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "player/PlayerTestWorld.h"
#include "services/EventLogManager.h"
#include "services/ServiceFakes.h"
#include "world/MusicBox.h"
#include "world/MusicBoxController.h"
#include "world/Object_Trigger_MapCreator.h"

using namespace duskhouse;

namespace streamtest {

using namespace engine;
using playertest::PlayerWorld;

struct PieceSpec {
    std::string name;
    std::string next;  // template the trigger creates ("" for none)
    int destroy = 0;
    int flash = 3;           // Middle
    std::string extra = "";  // more children, JSON objects with a leading comma
    bool withTrigger = true;
    std::string mapFields = "";  // more fields of the piece's Map, with a leading comma
};

// One piece as template JSON: anchor at its left edge, trigger at x 8, next spot at x 10.
inline std::string PieceJson(const PieceSpec& p) {
    const std::string n = p.name;
    std::string trigger;
    if (p.withTrigger)
        trigger =
            R"(,{"name":"Trigger","position":[8,0],"components":[{"type":"BoxCollider2D","isTrigger":true},
            {"type":"Object_Trigger_MapCreator","playerDir":2,"flashLightType":)" +
            std::to_string(p.flash) + R"(,"createPos":")" + n + R"(/Next","createMapTemplate":")" + p.next +
            R"(","destroyMapAmount":)" + std::to_string(p.destroy) + "}]}";
    return R"({"objects":[{"name":")" + n + R"(","components":[{"type":"Map","createdPos":")" + n +
           R"(/Anchor")" + p.mapFields + R"(}],"children":[
        {"name":"Anchor","position":[0,0]},
        {"name":"Next","position":[10,0]},
        {"name":"Floor","components":[{"type":"NavMeshFloor2D","size":[10,6],"offset":[5,0]}]},
        {"name":"Room__01","position":[3,0]})" +
           trigger + p.extra + "]}]}";
}

class StreamWorld {
public:
    // Templates go to a fresh scratch folder, so each test reads its own pieces.
    explicit StreamWorld(const std::vector<PieceSpec>& templates) : dir_(ScratchDir()) {
        std::filesystem::create_directories(engine::os::PathFromUtf8(dir_) / "templates");
        for (const auto& p : templates)
            std::ofstream(dir_ + "/templates/" + p.name + ".json") << PieceJson(p);
        EngineConfig config = playertest::Config();
        config.assetDir = dir_;
        w = std::make_unique<PlayerWorld>(config);
    }
    ~StreamWorld() {
        w.reset();
        std::error_code ec;
        std::filesystem::remove_all(engine::os::PathFromUtf8(dir_), ec);
    }

    // Copies one of the game's own asset files (an animator controller the pieces
    // name) into the scratch folder, before Build.
    void CopyGameAsset(const std::string& relative) {
        const std::filesystem::path to = engine::os::PathFromUtf8(dir_) / relative;
        std::filesystem::create_directories(to.parent_path());
        std::filesystem::copy_file(std::filesystem::path(DH_SOURCE_DIR) / "assets" / relative, to,
                                   std::filesystem::copy_options::overwrite_existing);
    }

    // The scene: data store, map controller, surface, piece parent and the first piece.
    void Build(const PieceSpec& first) {
        std::ofstream(dir_ + "/templates/" + first.name + ".json") << PieceJson(first);
        World& world = w->world;
        fakes = ServiceFakes::Install(world);
        auto scene = SceneData::FromText(R"({"objects":[
            {"name":"Data","components":[{"type":"DataManager"},{"type":"EventLogManager"},
                                               {"type":"MusicBoxController"}]},
            {"name":"Nav","components":[{"type":"NavMeshSurface2D"}]},
            {"name":"Pieces","children":[{"name":")" +
                                             first.name + R"(","template":")" + first.name + R"("}]},
            {"name":"Maps","components":[{"type":"MapController","navSurface":"Nav","createParent":"Pieces"}]}]})",
                                         "stream-scene");
        BuildScene(world, *scene);
        maps = MapController::Instance();
        player = w->MakePlayer();
        child = w->child;
        body = child->AddComponent<Rigidbody2D>();
        child->AddComponent<CircleCollider2D>()->radius = 0.3f;
        surface = world.FindObject("Nav")->GetComponent<NavMeshSurface2D>();
        world.RunFrames(2);
    }

    // Puts the child on a spot (a jump, as a revive does) and lets physics see it.
    void Put(Vector2 pos, int frames = 4) {
        body->SetPosition(pos);
        w->world.RunFrames(frames);
    }
    // The names of the live pieces, oldest first.
    std::vector<std::string> Pieces() const {
        std::vector<std::string> out;
        for (auto& m : maps->currentMaps)
            if (Map* p = m.Get()) out.push_back(p->gameObject().name);
        return out;
    }
    // The analytics events of one name, in order.
    std::vector<ServiceFakes::FakeAnalytics::Event> Sent(const std::string& name) const {
        std::vector<ServiceFakes::FakeAnalytics::Event> out;
        for (auto& e : fakes.analytics->events)
            if (e.name == name) out.push_back(e);
        return out;
    }
    Map* Piece(size_t i) const { return maps->currentMaps.at(i).Get(); }
    void Seconds(float s) { w->Seconds(s); }
    World& world() { return w->world; }

    std::unique_ptr<PlayerWorld> w;
    MapController* maps = nullptr;
    Player* player = nullptr;
    GameObject* child = nullptr;
    Rigidbody2D* body = nullptr;
    NavMeshSurface2D* surface = nullptr;
    ServiceFakes::Set fakes{};

private:
    static std::string ScratchDir() {
        static std::atomic<int> n{0};
        return (std::filesystem::temp_directory_path() /
                ("dh-stream-" + std::to_string(::getpid()) + "-" + std::to_string(n++)))
            .string();
    }
    std::string dir_;
};

}  // namespace streamtest
