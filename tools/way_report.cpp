// How readable the way through the house is, measured over a walk through it: plays an
// input script (the key walk by default) headless with a hidden 1280x720 output, reads
// every drawn frame back and prints, per map piece:
//   doorway  share of frames in which the next doorway on the way (the piece's
//            Doorways/Doorway__NN markers, in walking order; within 8 units of the
//            child and in view) stands out from its wall: the mean luma of the opening
//            differs by at least 8/255 from the mean luma of the wall 0.5 units beside
//            each jamb (the average of both sides);
//   luma     mean luma of the whole frame (0..255, in percent);
//   ahead    share of the child's moving frames in which the melody sounds and its
//            emitter lies within 45 degrees of the way walked (from the child to where it
//            is once it has walked 2 more units, as far as the emitter sits ahead of it on
//            the path), or within 0.3 units of the child;
//   rest     share of those frames in which the melody is silent;
//   dark     the longest stretch, in seconds, in which the switched-on beam shone at
//            less than a quarter of the Weak level (alpha below 0.025).
// Luma is Rec. 709 on the stored 8-bit values. Frames from the ending on are not play
// and are left out.
//
//   duskhouse_way_report [--script FILE] [--brightness 0..1] [--beam off] [--trace]
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/GameFacts.h"
#include "core/DataManager.h"
#include "core/Map.h"
#include "core/SettingsKeys.h"
#include "ghosts/GameOverUIController.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Assets.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Settings.h"
#include "platform/core/World.h"
#include "platform/input/InputScript.h"
#include "platform/lighting/Light2D.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"
#include "player/Player.h"
#include "world/MusicBoxSound.h"
#include "world/VisibleElement_Light.h"

using namespace duskhouse;

using namespace engine;

namespace {

constexpr int kW = 1280, kH = 720;
constexpr float kDoorwayReach = 8.0f;
constexpr float kStandsOut = 8.0f;  // luma steps of 255
constexpr float kAheadDegrees = 45.0f;
constexpr float kWayAhead = 2.0f;  // units of the child's own track (the emitter sits 2 ahead)

struct Doorway {
    std::string piece;
    Vector2 centre;
    Vector2 along;  // the wall's direction
    float width = 1;
    bool passed = false;
};

struct Sample {
    std::string piece;
    Vector2 child;
    Vector2 emitter;
    bool sounding = false;
};

struct Tally {
    int frames = 0;
    double luma = 0;
    int doorwayFrames = 0, doorwaySeen = 0;
    int moving = 0, ahead = 0, resting = 0;
    int darkRun = 0, darkLongest = 0;
};

class Frame {
public:
    std::vector<uint8_t> px;
    bool Read(Renderer& r) { return r.ReadPixels(px) && px.size() >= static_cast<size_t>(kW * kH * 4); }
    float LumaAt(int x, int y) const {
        const uint8_t* p = &px[(static_cast<size_t>(y) * kW + x) * 4];
        return 0.2126f * p[0] + 0.7152f * p[1] + 0.0722f * p[2];
    }
    double MeanLuma() const {
        double sum = 0;
        for (int y = 0; y < kH; y += 2)
            for (int x = 0; x < kW; x += 2) sum += LumaAt(x, y);
        return sum / ((kW / 2) * (kH / 2));
    }
    // Mean luma over a patch of the wall line (half sizes in world units), or nothing
    // when any of it is out of view.
    std::optional<float> Patch(const Camera& cam, Vector2 centre, Vector2 along, float halfAlong,
                               float halfAcross) const {
        const Vector2 across{-along.y, along.x};
        float sum = 0;
        int n = 0;
        for (int i = -2; i <= 2; ++i)
            for (int j = -1; j <= 1; ++j) {
                Vector2 w = centre + along * (halfAlong * i / 2.0f) + across * (halfAcross * j);
                Vector2 s = cam.WorldToScreenPoint(Vector3(w.x, w.y, 0));
                int x = static_cast<int>(std::floor(s.x)), y = static_cast<int>(std::floor(s.y));
                if (x < 0 || y < 0 || x >= kW || y >= kH) return std::nullopt;
                sum += LumaAt(x, y);
                ++n;
            }
        return sum / n;
    }
};

int Usage(const char* why) {
    std::fprintf(stderr,
                 "duskhouse_way_report: %s\nusage: duskhouse_way_report [--script FILE] [--brightness 0..1] "
                 "[--beam off] [--trace]\n",
                 why);
    return 2;
}

std::vector<Doorway> DoorwaysOf(World& world, const std::string& piece) {
    std::vector<Doorway> out;
    for (int k = 1; k < 100; ++k) {
        char name[64];
        std::snprintf(name, sizeof name, "Pieces/%s/Doorways/Doorway__%02d", piece.c_str(), k);
        GameObject* o = world.FindObject(name);
        if (!o) break;
        const Transform& t = o->transform();
        Vector3 p = t.position(), up = t.up();
        out.push_back({piece, {p.x, p.y}, {up.x, up.y}, t.lossyScale().x});
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    UseGameFileNames();
    std::string script = AssetPath("scripts/HouseWalk.txt");
    float brightness = 0.5f;
    std::optional<bool> beam;
    bool trace = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (a == "--script") {
            const char* v = value();
            if (!v) return Usage("--script needs a file");
            script = v;
        } else if (a == "--brightness") {
            const char* v = value();
            char* end = nullptr;
            brightness = v ? std::strtof(v, &end) : -1;
            if (!v || *end || !(brightness >= 0 && brightness <= 1))
                return Usage("--brightness takes a number from 0 to 1");
        } else if (a == "--beam") {
            const char* v = value();
            if (!v || std::string(v) != "off") return Usage("--beam takes off");
            beam = false;
        } else if (a == "--trace") {
            trace = true;
        } else {
            return Usage(("unknown argument '" + a + "'").c_str());
        }
    }
    std::optional<InputScript> walk;
    try {
        walk = InputScript::Load(script);
    } catch (const InputScriptError& e) {
        std::fprintf(stderr, "duskhouse_way_report: %s\n", e.what());
        return 1;
    }

    std::string dir = (std::filesystem::temp_directory_path() / "duskhouse-way-XXXXXX").string();
    if (!mkdtemp(dir.data())) return Usage("cannot make a settings folder under the temporary folder");
    EngineConfig config = OffscreenConfig(kW, kH);
    config.dataDir = dir;
    config.language = "en";
    Log::SetConsole(false);
    World world(config);
    world.settings().SetFloat(SettingsKeys::brightness, brightness);
    world.CreateRegisteredSystems();
    world.scenes().LoadSceneNow("InGame");
    // Without the beam Mom cannot be held: the walk goes on uncaught so every piece is seen.
    if (beam && !*beam)
        if (auto* data = DataManager::Instance()) data->isInvincivility = true;
    Renderer* renderer = GetRenderSystem() ? GetRenderSystem()->renderer() : nullptr;
    if (!renderer) {
        std::fprintf(stderr, "duskhouse_way_report: no offscreen output could be made\n");
        return 1;
    }

    InputScriptPlayer player(world, std::move(*walk));
    std::map<std::string, std::vector<Doorway>> doorways;
    std::map<std::string, Tally> tally;
    std::vector<std::string> order;
    std::vector<Sample> samples;
    Frame frame;
    int run = 0, caught = 0;
    bool over = false;
    while (!player.done() && run < 36000) {
        player.BeforeFrame();
        world.Frame(config.fixedFrameTime);
        ++run;
        const GameOverUIController* screen = GameOverUIController::Instance();
        const bool nowOver = screen && screen->isGameOver;
        if (nowOver && !over) ++caught;
        over = nowOver;
        if (world.activeScene().name != "InGame") continue;
        Player* child = Player::Instance();
        Camera* cam = Camera::main();
        if (!child || !cam || child->isGameEnding) continue;  // the ending is not play
        if (beam && !*beam)
            for (auto& o : child->flashlight)
                if (o && o->activeSelf()) o->SetActive(false);
        const Vector3 c3 = child->transform().position();
        const Vector2 c{c3.x, c3.y};
        // The piece the child stands in.
        std::string piece;
        for (Map* m : world.FindAll<Map>()) {
            GameObject& o = m->gameObject();
            GameObject* next = world.FindObject(o.Path() + "/NextPos");
            float x0 = o.transform().position().x, x1 = next ? next->transform().position().x : x0;
            if (c.x >= x0 && c.x < x1) piece = o.name;
            if (!doorways.count(o.name)) doorways[o.name] = DoorwaysOf(world, o.name);
        }
        if (piece.empty()) continue;
        if (std::find(order.begin(), order.end(), piece) == order.end()) order.push_back(piece);
        Tally& t = tally[piece];
        if (!frame.Read(*renderer)) {
            std::fprintf(stderr, "duskhouse_way_report: the frame could not be read back\n");
            return 1;
        }
        ++t.frames;
        t.luma += frame.MeanLuma();
        // The beam as drawn: its lights' alpha, while the flashlight is switched on.
        bool beamOn = false;
        float beamAlpha = 0;
        if (VisibleElement_Light* b = child->flashLight.Get(); b && b->gameObject().activeInHierarchy()) {
            beamOn = true;
            for (auto& l : b->lights)
                if (const Light2D* light = l.Get(); light && light->isActiveAndEnabled())
                    beamAlpha = std::max(beamAlpha, light->color.a);
        }
        if (beamOn && beamAlpha < 0.025f) {
            ++t.darkRun;
            t.darkLongest = std::max(t.darkLongest, t.darkRun);
        } else {
            if (trace && t.darkRun >= 18)
                std::printf("%d %s beam dark for %d frames, child (%.1f,%.1f)\n", run, piece.c_str(),
                            t.darkRun, c.x, c.y);
            t.darkRun = 0;
        }

        // The next doorway on the way: the first not yet reached.
        Doorway* next = nullptr;
        for (auto& d : doorways[piece]) {
            if (!d.passed && (d.centre - c).Magnitude() < 0.6f) {
                for (auto& e : doorways[piece]) {
                    e.passed = true;
                    if (&e == &d) break;
                }
            }
        }
        for (auto& d : doorways[piece])
            if (!d.passed) {
                next = &d;
                break;
            }
        if (next && (next->centre - c).Magnitude() <= kDoorwayReach) {
            auto open =
                frame.Patch(*cam, next->centre, next->along, std::min(0.3f, next->width * 0.3f), 0.1f);
            const float off = next->width * 0.5f + 0.5f;
            auto left = frame.Patch(*cam, next->centre - next->along * off, next->along, 0.15f, 0.1f);
            auto right = frame.Patch(*cam, next->centre + next->along * off, next->along, 0.15f, 0.1f);
            if (open && (left || right)) {
                float wall = left && right ? (*left + *right) * 0.5f : (left ? *left : *right);
                ++t.doorwayFrames;
                if (std::fabs(*open - wall) >= kStandsOut) ++t.doorwaySeen;
                if (trace)
                    std::printf("%d %s doorway (%.1f,%.1f) open %.1f wall %.1f\n", run, piece.c_str(),
                                next->centre.x, next->centre.y, *open, wall);
            }
        }

        Sample s{piece, c, c, false};
        if (MusicBoxSound* m = MusicBoxSound::Instance()) {
            Vector3 e = m->transform().position();
            s.emitter = {e.x, e.y};
            const AudioSource* a = m->sound.Get();
            s.sounding = a && a->isActiveAndEnabled() && a->isPlaying() && a->volume > 0.05f;
        }
        samples.push_back(s);
    }

    for (size_t i = 0; i + 1 < samples.size(); ++i) {
        const Sample& s = samples[i];
        if ((samples[i + 1].child - s.child).Magnitude() < 0.002f) continue;
        Tally& t = tally[s.piece];
        ++t.moving;
        if (!s.sounding) {
            ++t.resting;
            continue;
        }
        // Where the child is once it has walked as far as the emitter sits ahead of it.
        size_t j = i;
        for (float walked = 0; j + 1 < samples.size() && walked < kWayAhead; ++j)
            walked += (samples[j + 1].child - samples[j].child).Magnitude();
        const Vector2 way = samples[j].child - s.child, to = s.emitter - s.child;
        bool ahead = to.Magnitude() < 0.3f;
        if (!ahead && way.Magnitude() > 1e-3f) {
            float cosine = Vector2::Dot(way, to) / (way.Magnitude() * to.Magnitude());
            ahead = std::acos(std::clamp(cosine, -1.0f, 1.0f)) * 57.29578f <= kAheadDegrees;
        }
        if (ahead) ++t.ahead;
        if (trace)
            std::printf("%zu %s child (%.2f,%.2f) emitter (%.2f,%.2f) %s\n", i, s.piece.c_str(), s.child.x,
                        s.child.y, s.emitter.x, s.emitter.y, ahead ? "ahead" : "off");
    }

    std::printf("way report: %s, brightness %.2f%s, %d frames, caught %d times\n", script.c_str(), brightness,
                beam ? ", beam off" : "", run, caught);
    std::printf("%-10s %7s %8s %7s %7s %7s %7s\n", "piece", "frames", "doorway", "luma%", "ahead", "rest",
                "dark s");
    auto share = [](int n, int d) { return d ? 100.0 * n / d : 0.0; };
    for (const auto& name : order) {
        const Tally& t = tally[name];
        std::printf("%-10s %7d %7.0f%% %6.2f%% %6.0f%% %6.0f%% %7.2f   (doorway in reach %d, moving %d)\n",
                    name.c_str(), t.frames, share(t.doorwaySeen, t.doorwayFrames),
                    t.frames ? t.luma / t.frames / 2.55 : 0.0, share(t.ahead, t.moving),
                    share(t.resting, t.moving), t.darkLongest / 60.0, t.doorwayFrames, t.moving);
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return 0;
}
