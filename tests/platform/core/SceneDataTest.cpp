/*
 * Checks the way from scene text to live objects, and the switch from one scene to another. The
 * first tests build JSON into a World and look at Probe, a component registered here so that scene
 * text can name it. The later ones write scene files into a TempDir, give that folder to a World
 * as its assetDir and step frames by hand, because background loads and queued switches take
 * effect as frames run. Bad data reaches a direct caller as a SceneDataError, while a background
 * load reports it in the log.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/core/Callback.h"
#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/SceneManager.h"
#include "platform/core/World.h"

using namespace engine;

namespace {

// Scene text gives the number and not the name: "mood": 2 reads as Scared.
enum class Mood : int32_t { Calm = 0, Scared = 2 };

// Carries one field for each kind of value the tests load. `calls` and `awoken` are not registered
// below, so scene text cannot fill them and they show only what really ran.
class Probe : public Component {
public:
    bool flag = false;
    int count = 0;
    float speed = 0;
    std::string label;
    Vector3 offset;
    Color tint;
    Mood mood = Mood::Calm;
    std::vector<int> numbers;
    Ref<GameObject> target;
    Ref<Probe> buddy;
    std::vector<Ref<GameObject>> spots;
    CallbackList<> onHit;
    std::vector<std::string> calls;
    bool awoken = false;

    void Awake() override { awoken = true; }
    void Ping() { calls.push_back("Ping"); }
    void Say(const std::string& s) { calls.push_back("Say:" + s); }
    void SetCount(int n) { count = n; }
};

// The strings are the names scene text must use: "count" in a component entry fills Probe::count,
// and "op": "Say" in an onHit entry calls Probe::Say. A name that is not registered, such as
// "speeed" or "Fly", makes the build fail.
DH_REGISTER_COMPONENT(Probe, Component) {
    t.Field<&Probe::flag>("flag");
    t.Field<&Probe::count>("count");
    t.Field<&Probe::speed>("speed");
    t.Field<&Probe::label>("label");
    t.Field<&Probe::offset>("offset");
    t.Field<&Probe::tint>("tint");
    t.Field<&Probe::mood>("mood");
    t.Field<&Probe::numbers>("numbers");
    t.Field<&Probe::target>("target");
    t.Field<&Probe::buddy>("buddy");
    t.Field<&Probe::spots>("spots");
    t.Field<&Probe::onHit>("onHit");
    t.Op<&Probe::Ping>("Ping");
    t.Op<&Probe::Say>("Say");
    t.Op<&Probe::SetCount>("SetCount");
}

// References are slash-separated paths from the top of the file, so Hub names Lamp as "Room/Lamp".
// Lamp starts inactive, which lets the SetActive callback show an effect, and the null in "spots"
// stands for an empty reference.
const char* kScene = R"({
  "objects": [
    {"name": "Room", "position": [1, 2], "children": [
      {"name": "Lamp", "tag": "Light", "layer": 5, "active": false},
      {"name": "Door", "components": [{"type": "Probe", "label": "door"}]}
    ]},
    {"name": "Hub", "components": [{
      "type": "Probe", "flag": true, "count": 3, "speed": 1.5, "label": "hub",
      "offset": [1, 2, 3], "tint": "#FF000080", "mood": 2, "numbers": [4, 5],
      "target": "Room/Lamp", "buddy": "Room/Door", "spots": ["Room", "Room/Lamp", null],
      "onHit": [
        {"target": "Room/Door", "component": "Probe", "op": "Say", "arg": "knock"},
        {"target": "Room/Lamp", "op": "SetActive", "arg": true},
        {"target": "Room/Door", "component": "Probe", "op": "SetCount", "arg": 7}
      ]}]}
  ]})";

TEST(SceneDataTest, FillsEveryFieldKindAndWiresCallbackLists) {
    World world;
    BuildScene(world, *SceneData::FromText(kScene, "test.json"));
    auto* hub = world.FindObject("Hub")->GetComponent<Probe>();
    auto* door = world.FindObject("Room/Door")->GetComponent<Probe>();
    GameObject* lamp = world.FindObject("Room/Lamp");
    ASSERT_TRUE(hub && door && lamp);
    EXPECT_TRUE(hub->awoken);
    EXPECT_TRUE(hub->flag);
    EXPECT_EQ(hub->count, 3);
    EXPECT_FLOAT_EQ(hub->speed, 1.5f);
    EXPECT_EQ(hub->label, "hub");
    EXPECT_EQ(hub->offset, Vector3(1, 2, 3));
    // The last two hex digits of "#FF000080" are the alpha: 0x80 is 128, and 128 / 255 is about
    // 0.502.
    EXPECT_NEAR(hub->tint.a, 128 / 255.0f, 1e-6);
    EXPECT_EQ(hub->mood, Mood::Scared);
    EXPECT_EQ(hub->numbers, (std::vector<int>{4, 5}));
    EXPECT_EQ(hub->target.Get(), lamp);
    EXPECT_EQ(hub->buddy.Get(), door);
    // The null entry keeps its place, so the list has three slots with an empty third one, and the
    // indexes match the scene text.
    ASSERT_EQ(hub->spots.size(), 3u);
    EXPECT_EQ(hub->spots[2].Get(), nullptr);
    EXPECT_EQ(lamp->tag, "Light");
    EXPECT_EQ(lamp->layer(), 5);
    // The path lookup above found Lamp even though it is inactive.
    EXPECT_FALSE(lamp->activeSelf());
    EXPECT_NEAR(lamp->transform().position().x, 1, 1e-6);

    std::vector<std::string> order;
    // A listener added in code joins the three wired from the scene, and one Invoke has to run all
    // four.
    hub->onHit.AddListener([&] { order.push_back("code"); });
    hub->onHit.Invoke();
    // Each "arg" arrives as the type its operation takes: text for Say, a bool for SetActive, an
    // int for SetCount. SetCount leaves no entry in `calls`, so only Say is listed.
    EXPECT_EQ(door->calls, (std::vector<std::string>{"Say:knock"}));
    EXPECT_TRUE(lamp->activeSelf());
    EXPECT_EQ(door->count, 7);
    EXPECT_EQ(order, (std::vector<std::string>{"code"}));
}

// Builds one broken snippet after another and compares the whole message, which runs file, object
// path, field, reason. For the child B the object path is "A/B".
TEST(SceneDataTest, BadDataGivesOneLineNamingFileObjectAndField) {
    struct Case {
        const char* name;
        const char* json;
        // nullptr marks text that is refused as JSON; for those only the start of the message is
        // compared.
        const char* expected;
    };
    // The two large positions fail at different stages. 1e300 fits a double, so it parses, but it
    // is past the float range of about 3.4e38 and the position is refused. 1e400 does not fit a
    // double either, so the text already counts as invalid JSON.
    const Case cases[] = {
        {"unknown type", R"({"objects":[{"name":"A","components":[{"type":"Nope"}]}]})",
         "bad.json: A: components[0].type: unknown component type 'Nope'"},
        {"unknown field", R"({"objects":[{"name":"A","components":[{"type":"Probe","speeed":1}]}]})",
         "bad.json: A: Probe.speeed: unknown field"},
        {"wrong field type",
         R"({"objects":[{"name":"A","children":[{"name":"B","components":[{"type":"Probe","count":"x"}]}]}]})",
         "bad.json: A/B: Probe.count: expected an integer from -2147483648 to 2147483647"},
        {"integer past the int range",
         R"({"objects":[{"name":"A","components":[{"type":"Probe","count":3000000000}]}]})",
         "bad.json: A: Probe.count: expected an integer from -2147483648 to 2147483647"},
        {"number past the float range", R"({"objects":[{"name":"A","position":[1e300,0]}]})",
         "bad.json: A: position: expected [x, y] or [x, y, z]"},
        {"no objects array", R"({"things":[]})",
         "bad.json: objects: expected an \"objects\" array at the top"},
        {"dangling reference",
         R"({"objects":[{"name":"A","components":[{"type":"Probe","target":"Gone"}]}]})",
         "bad.json: A: Probe.target: reference to 'Gone' names no object in this file"},
        {"unknown operation",
         R"({"objects":[{"name":"A","components":[{"type":"Probe","onHit":[{"target":"A","component":"Probe","op":"Fly"}]}]}]})",
         "bad.json: A: Probe.onHit[0].op: Probe has no operation 'Fly'"},
        {"not json", R"({"objects": [)", nullptr},
        {"number too large for JSON", R"({"objects":[{"name":"A","position":[1e400,0]}]})", nullptr},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        World world;
        // Stays empty when nothing is thrown, so a snippet that is wrongly accepted fails either
        // comparison below.
        std::string message;
        try {
            BuildScene(world, *SceneData::FromText(c.json, "bad.json"));
        } catch (const SceneDataError& e) {
            message = e.what();
        }
        if (c.expected) {
            EXPECT_EQ(message, c.expected);
        } else {
            EXPECT_EQ(message.rfind("bad.json: not valid JSON", 0), 0u) << message;
        }
        EXPECT_EQ(message.find('\n'), std::string::npos);
        // A failed build is all or nothing: even when the bad field sits in B, below a sound
        // parent A, neither object remains.
        EXPECT_EQ(world.objectCount(), 0u);  // nothing is left behind
    }
}

// Paths inside a template are meant within one copy. "Piece/Spot" has to lead each Guard to the
// Spot beside it, not to the Spot of the other copy.
TEST(SceneDataTest, TemplateCopiesPointAtThemselves) {
    World world;
    auto data = SceneData::FromText(R"({"objects":[{"name":"Piece","children":[
        {"name":"Spot"},
        {"name":"Guard","components":[{"type":"Probe","target":"Piece/Spot","buddy":"Piece/Guard"}]}]}]})",
                                    "piece.json");
    Template tmpl(data);
    auto* parent = world.CreateObject("Map");
    // Both copies are called Piece and hang under Map, so a lookup by name in the world could not
    // tell their parts apart.
    GameObject* a = Instantiate(world, tmpl, parent, {5, 0, 0});
    GameObject* b = Instantiate(world, tmpl, parent, {-5, 0, 0});
    ASSERT_TRUE(a && b);
    auto* ga = a->FindChild("Guard")->GetComponent<Probe>();
    auto* gb = b->FindChild("Guard")->GetComponent<Probe>();
    EXPECT_EQ(ga->target.Get(), a->FindChild("Spot"));
    EXPECT_EQ(gb->target.Get(), b->FindChild("Spot"));
    // A component may refer to itself: "Piece/Guard" is the very object that holds this Probe.
    EXPECT_EQ(ga->buddy.Get(), ga);
    EXPECT_EQ(a->parent(), parent);
    EXPECT_NEAR(b->transform().position().x, -5, 1e-6);
    EXPECT_TRUE(gb->awoken);
}

// A folder of scene files for one test, removed with its contents at the end. It can only be made
// while a test is running, because its name is taken from the current test; without that name two
// tests could share a folder.
struct TempDir {
    std::filesystem::path path;
    TempDir() {
        path = std::filesystem::temp_directory_path() /
               ("dh-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that was killed leaves its folder behind, and its scene files would otherwise be
        // found by this run.
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path / "scenes");
    }
    ~TempDir() { std::filesystem::remove_all(path); }
    // The stream is a temporary, so the file is flushed and closed when the statement ends and can
    // be loaded right after. Only "scenes" exists as a subfolder, since a stream does not create
    // folders.
    void Write(const std::string& rel, const std::string& text) const { std::ofstream(path / rel) << text; }
};

// A background load has two stages: it reads up to a progress of 0.9, then waits for
// allowSceneActivation before it replaces the scene.
TEST(SceneManagerTest, BackgroundLoadHoldsAtNinetyPercentUntilAllowed) {
    TempDir dir;
    dir.Write("scenes/First.json", R"({"objects":[{"name":"Old"}]})");
    dir.Write("scenes/Second.json", R"({"objects":[{"name":"New"}]})");
    EngineConfig cfg;
    cfg.assetDir = dir.path.string();
    World world(cfg);
    world.scenes().LoadSceneNow("First");
    auto* keep = world.CreateObject("Keeper");
    // Marks Keeper to outlive the switch; Old, which came from the scene file, gets no such mark
    // and goes.
    world.DontDestroyOnLoad(keep);

    auto op = world.scenes().LoadSceneAsync("Second");
    // Has to be cleared before the next Frame, or the new scene could be switched in as soon as it
    // is read.
    op->allowSceneActivation = false;
    // The sleep gives the load real time to proceed between frames. The limit of 500 rounds turns
    // a load that hangs into a failed check instead of an endless test.
    for (int i = 0; i < 500 && op->progress() < 0.9f; ++i) {
        world.Frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    // More frames show that the load holds at 0.9 and was not just caught there in passing.
    world.RunFrames(5);
    EXPECT_FALSE(op->isDone());
    EXPECT_NE(world.FindObject("Old"), nullptr);
    // From here a single frame is enough to finish: Old is gone, New is there and Keeper has been
    // carried over.
    op->allowSceneActivation = true;
    world.Frame();
    EXPECT_TRUE(op->isDone());
    EXPECT_EQ(world.FindObject("Old"), nullptr);
    EXPECT_NE(world.FindObject("New"), nullptr);
    EXPECT_NE(world.FindObject("Keeper"), nullptr);
    EXPECT_EQ(world.activeScene().name, "Second");
}

// "Nowhere" has no file and "Broken" is cut off in the middle of its JSON. In both cases nothing
// is thrown at the caller: the operation ends as done, one error is logged and the old scene
// stays.
TEST(SceneManagerTest, AFailedBackgroundLoadLogsOneLineAndKeepsTheScene) {
    TempDir dir;
    dir.Write("scenes/Here.json", R"({"objects":[{"name":"Here"}]})");
    dir.Write("scenes/Broken.json", R"({"objects":[{"name": )");
    EngineConfig cfg;
    cfg.assetDir = dir.path.string();
    World world(cfg);
    world.scenes().LoadSceneNow("Here");
    for (const char* scene : {"Nowhere", "Broken"}) {
        SCOPED_TRACE(scene);
        LogCapture log;
        auto op = world.scenes().LoadSceneAsync(scene);
        for (int i = 0; i < 500 && !op->isDone(); ++i) {
            world.Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Runs on after the end, so that an error repeated on each frame would break the exact
        // counts below.
        world.RunFrames(3);
        EXPECT_TRUE(op->isDone());
        size_t errors = 0;
        // The comparison adds 1 for an error line and 0 for any other.
        for (const auto& l : log.lines()) errors += l.level == LogLevel::Error;
        EXPECT_EQ(errors, 1u);
        EXPECT_EQ(log.Count("Cannot load scene ", true), 1u);
        EXPECT_EQ(log.Count(scene, true), 1u) << "naming the scene";
        EXPECT_NE(world.FindObject("Here"), nullptr) << "the scene shown stays";
    }
}

// A bare name is looked up as scenes/<name>.json, while a name that already ends in .json is taken
// as a path and, as its message says, also tried from the current folder.
TEST(SceneManagerTest, AMissingSceneNamesWhatWasLookedForAndTheFoldersSearched) {
    TempDir dir;
    EngineConfig cfg;
    cfg.assetDir = dir.path.string();
    World world(cfg);
    // The trailing comma shows that at least one more root follows the asset folder. The text
    // after it is not compared.
    const std::string roots = dir.path.string() + ", ";
    struct Case {
        const char* scene;
        std::string expected;
    } cases[] = {
        {"Nowhere", "Nowhere: no such scene (no scenes/Nowhere.json in " + roots},
        {"rooms/Gone.json", "rooms/Gone.json: no such scene (not from here, nor in " + roots},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scene);
        try {
            world.scenes().LoadSceneNow(c.scene);
            // Reached only if the load returned normally; without it a missing exception would
            // pass unnoticed.
            ADD_FAILURE() << "loaded a scene that is not there";
        } catch (const SceneDataError& e) {
            EXPECT_EQ(std::string(e.what()).rfind(c.expected, 0), 0u) << e.what();
        }
    }
}

// LoadScene only queues the switch. It happens within the next Frame, and the listener is then
// handed the record of the scene that goes, "A", not of the one that comes.
TEST(SceneManagerTest, SceneUnloadedListenersHearTheOldScene) {
    TempDir dir;
    dir.Write("scenes/A.json", R"({"objects":[{"name":"a"}]})");
    dir.Write("scenes/B.json", R"({"objects":[{"name":"b"}]})");
    EngineConfig cfg;
    cfg.assetDir = dir.path.string();
    World world(cfg);
    world.scenes().LoadSceneNow("A");
    std::vector<std::string> heard;
    world.AddSceneUnloadedListener([&](const SceneRecord& s) { heard.push_back(s.name); });
    world.scenes().LoadScene("B");
    EXPECT_NE(world.FindObject("a"), nullptr);  // switches at the end of the frame
    world.Frame();
    EXPECT_EQ(heard, (std::vector<std::string>{"A"}));
    EXPECT_NE(world.FindObject("b"), nullptr);
}

}  // namespace
