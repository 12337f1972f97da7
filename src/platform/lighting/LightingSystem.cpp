#include "platform/lighting/LightingSystem.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/EngineConfig.h"
#include "platform/core/Flags.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/lighting/Light2D.h"
#include "platform/lighting/LightEventReceiver2D.h"
#include "platform/lighting/LightRegistry_internal.h"
#include "platform/lighting/LightSprite2D.h"
#include "platform/lighting/ShadowCaster2D.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"

namespace engine {

namespace lighting {

Registry& RegistryFor(const World& world) {
    // One registry per world; a world is made and torn down on the main thread.
    static std::vector<std::pair<const World*, std::unique_ptr<Registry>>> registries;
    for (auto& [w, r] : registries)
        if (w == &world) return *r;
    // Held by pointer, so references handed out earlier stay valid when the vector grows.
    registries.emplace_back(&world, std::make_unique<Registry>());
    return *registries.back().second;
}

}  // namespace lighting

namespace {

const FlagRegistrar kLightMapFlag{"--light-map-scale", "N",
                                  "light map resolution as a divisor of the screen's: 1, 2 (default) or 4",
                                  flagcheck::OneOf({"1", "2", "4"})};

Color Clamp01(Color c) {
    // Alpha is fixed at 1: strength has already been multiplied into the channels.
    return {mathf::Clamp01(c.r), mathf::Clamp01(c.g), mathf::Clamp01(c.b), 1};
}

// The fan a light is drawn with: its lit outline (points ordered counter-clockwise
// round `c`), where every run of points that reached the range (no edge between them,
// so nothing within range in that sector is shadowed) is replaced by its two ends
// pushed out to the falloff texture's square and the square's corners between them.
// Beyond the range the texture is zero, so the picture is the same with far fewer
// triangles: a software rasteriser sets each one up on the main thread. A light
// with no shadow in view becomes its square alone.
void SquareOffRuns(const std::vector<Vector2>& in, bool closed, Vector2 c, Vector2 axis, float range,
                   std::vector<Vector2>& out) {
    out.clear();
    const int n = static_cast<int>(in.size());
    const Vector2 left{-axis.y, axis.x};
    const float reach = range * range * 0.9999f;
    auto atRange = [&](int i) { return (in[i] - c).SqrMagnitude() >= reach; };
    auto angle = [&](Vector2 p) { return std::atan2(Vector2::Dot(p - c, left), Vector2::Dot(p - c, axis)); };
    auto toSquare = [&](Vector2 p) {
        const Vector2 d = p - c;
        const float m = std::max(std::fabs(Vector2::Dot(d, axis)), std::fabs(Vector2::Dot(d, left)));
        return m > 0 ? c + d * (range / m) : p;
    };
    constexpr float kTwoPi = 6.28318530718f;
    auto ccw = [&](float from, float to) {  // 0..2pi going counter-clockwise
        float d = std::fmod(to - from, kTwoPi);
        return d < 0 ? d + kTwoPi : d;
    };
    const Vector2 corners[4] = {c + (axis + left) * range, c + (left - axis) * range,
                                c - (axis + left) * range, c + (axis - left) * range};
    auto addCorners = [&](float from, float span) {
        float best[4];
        int order[4], m = 0;
        for (int k = 0; k < 4; ++k) {
            const float d = ccw(from, angle(corners[k]));
            if (d > 0 && d < span) best[m] = d, order[m++] = k;
        }
        for (int a = 0; a < m; ++a)
            for (int b = a + 1; b < m; ++b)
                if (best[b] < best[a]) std::swap(best[a], best[b]), std::swap(order[a], order[b]);
        for (int a = 0; a < m; ++a) out.push_back(corners[order[a]]);
    };
    int start = 0;
    if (closed) {
        while (start < n && atRange(start)) ++start;
        if (start == n) {  // nothing shadows it: the square
            out.assign(corners, corners + 4);
            return;
        }
    }
    for (int step = 0; step < n;) {
        const int i = (start + step) % n;
        if (!atRange(i)) {
            out.push_back(in[i]);
            ++step;
            continue;
        }
        int last = step;
        while (last + 1 < n && atRange((start + last + 1) % n)) ++last;
        const int j = (start + last) % n;
        out.push_back(toSquare(in[i]));
        if (j != i) {
            const float a0 = angle(in[i]);
            addCorners(a0, ccw(a0, angle(in[j])));
            out.push_back(toSquare(in[j]));
        }
        step = last + 1;
    }
}

// World point to light-map pixels.
struct ToPixels {
    // The origin's image and the steps for one world unit along x and y. Camera zoom and rotation
    // are contained in them.
    Vector2 origin, ex, ey;
    Vector2 operator()(Vector2 p) const { return origin + ex * p.x + ey * p.y; }
};

}  // namespace

struct LightingSystem::State {
    Renderer* renderer = nullptr;
    std::shared_ptr<Texture> lightMap;
    int w = 0, h = 0;
    // Keeps the error to one log entry, since creating the target is tried again on each draw.
    bool failed = false;

    // A light's falloff (radial and, for cones, angular) drawn once into a texture
    // in the light's own frame: 1 unit of range to the texture's edge, axis up.
    struct FalloffKey {
        // Values are rounded to steps so that nearly equal lights share one texture. Colour,
        // strength and absolute range are left out because the vertices apply them.
        bool cone;
        int innerRatio;            // inner / outer radius, 1/64 steps
        int falloff;               // 1/16 steps
        int innerHalf, outerHalf;  // half degrees
        bool operator==(const FalloffKey&) const = default;
    };
    // Every shape in use has a slot of one atlas, so all the lights are one draw.
    static constexpr int kSlot = 256, kColumns = 8, kRows = 4;
    struct Falloff {
        FalloffKey key;
        int slot = 0;
        uint64_t lastUse = 0;
    };
    std::vector<Falloff> falloffs;
    std::shared_ptr<Texture> falloffAtlas;
    std::vector<Vertex> verts;
    std::vector<int> idx;
    uint64_t drawCount = 0;
    std::vector<Vector2> outline;
    std::vector<Vector2> fan;

    Falloff* FalloffFor(Renderer& r, const lighting::LightInfo& l);
};

LightingSystem::State::Falloff* LightingSystem::State::FalloffFor(Renderer& r, const lighting::LightInfo& l) {
    FalloffKey key{};
    key.cone = l.cone && l.innerHalfAngle < 180.0f;  // there is an angular fade to draw
    key.innerRatio =
        l.outerRadius > 0 ? static_cast<int>(std::lround(l.innerRadius / l.outerRadius * 64)) : 0;
    key.falloff = static_cast<int>(std::lround(std::max(l.falloff, 0.0f) * 16));
    key.innerHalf = key.cone ? static_cast<int>(std::lround(l.innerHalfAngle * 2)) : 0;
    key.outerHalf = key.cone ? static_cast<int>(std::lround(l.outerHalfAngle * 2)) : 0;
    for (auto& f : falloffs)
        if (f.key == key) {
            f.lastUse = drawCount;
            return &f;
        }
    // Few distinct shapes exist in a house; keep the ones in recent use.
    if (falloffs.size() >= static_cast<size_t>(kColumns * kRows)) {
        auto oldest =
            std::min_element(falloffs.begin(), falloffs.end(),
                             [](const Falloff& x, const Falloff& y) { return x.lastUse < y.lastUse; });
        if (oldest->lastUse == drawCount) {  // never one this frame still draws
            Log::Once(
                "Lighting.falloffs", LogLevel::Warning,
                "Lighting: more light shapes in one frame than the falloff atlas holds; some are not drawn");
            return nullptr;
        }
        falloffs.erase(oldest);
    }
    if (!falloffAtlas) {
        falloffAtlas = r.CreateTexture(kSlot * kColumns, kSlot * kRows, nullptr);
        if (!falloffAtlas) return nullptr;
        falloffAtlas->SetScaleLinear(true);
    }
    int slot = 0;
    while (std::any_of(falloffs.begin(), falloffs.end(), [slot](const Falloff& f) { return f.slot == slot; }))
        ++slot;
    lighting::LightInfo unit;
    unit.outerRadius = 1;
    unit.innerRadius = key.innerRatio / 64.0f;
    unit.falloff = key.falloff / 16.0f;
    unit.cone = key.cone;
    unit.innerHalfAngle = key.cone ? key.innerHalf * 0.5f : 180.0f;
    unit.outerHalfAngle = key.cone ? key.outerHalf * 0.5f : 180.0f;
    constexpr int kSize = kSlot;
    std::vector<uint8_t> px(static_cast<size_t>(kSize) * kSize * 4);
    for (int j = 0; j < kSize; ++j)
        for (int i = 0; i < kSize; ++i) {
            Vector2 p{(i + 0.5f) / kSize * 2 - 1, 1 - (j + 0.5f) / kSize * 2};
            auto v = static_cast<uint8_t>(std::lround(lighting::Attenuation(unit, p) * 255));
            uint8_t* q = &px[(static_cast<size_t>(j) * kSize + i) * 4];
            q[0] = q[1] = q[2] = v;
            q[3] = 255;
        }
    Falloff f;
    f.key = key;
    f.slot = slot;
    if (!r.UpdateTexture(*falloffAtlas, {slot % kColumns * kSlot, slot / kColumns * kSlot, kSlot, kSlot},
                         px.data()))
        return nullptr;
    f.lastUse = drawCount;
    falloffs.push_back(std::move(f));
    return &falloffs.back();
}

LightingSystem::LightingSystem(World& world, const EngineConfig& config)
    : world_(world), state_(std::make_unique<State>()) {
    if (auto it = config.extra.find("light-map-scale"); it != config.extra.end()) {
        // Stays 0 when the text is not a number, so such input ends in the warning below and
        // divisor_ keeps its value.
        int d = 0;
        try {
            d = std::stoi(it->second);
        } catch (const std::exception&) {
        }
        if (d == 1 || d == 2 || d == 4)
            divisor_ = d;
        else
            Log::Warning("Lighting: --light-map-scale '" + it->second + "' is not 1, 2 or 4; using 2");
    }
}

// Clearing the alive flag makes the pass callback do nothing should it still be called after this
// object is gone.
LightingSystem::~LightingSystem() {
    *alive_ = false;
    // The render system is made after this one and so torn down first; only a
    // render system still in the world is told.
    if (passId_ != 0 && World::CurrentOrNull() == &world_)
        if (auto* rs = world_.GetSystem<RenderSystem>()) rs->RemovePass(passId_);
}

LightingSystem* LightingSystem::Get(World& world) {
    return world.GetSystem<LightingSystem>();
}

float LightingSystem::MeasureNow(const LightEventReceiver2D& receiver) {
    World& world = receiver.gameObject().world();
    if (auto* sys = Get(world)) {
        // The model is rebuilt at most once per frame here; further calls in the same frame
        // measure against the existing one.
        if (sys->sceneFrame_ != world.time().frameCount) {
            sys->Rebuild();
            sys->sceneFrame_ = world.time().frameCount;
        }
        return sys->Measure(receiver);
    }
    // A world without the system (a unit test's bare world): measure on a model of its own.
    LightingSystem temporary(world, world.config());
    // Constructing a system registers no pass, so the temporary only reads the world's registry
    // and is then dropped.
    temporary.Rebuild();
    return temporary.Measure(receiver);
}

void LightingSystem::SetLightMapDivisor(int divisor) {
    // Rounds to a supported divisor: 0 or less becomes 1, 3 becomes 2, and anything above 4
    // becomes 4.
    divisor_ = divisor <= 1 ? 1 : (divisor >= 4 ? 4 : 2);
}

// A light without target layers always takes part, and so does any light while there is no render
// system to look layers up in.
bool LightingSystem::LightTakesPart(const Light2D& light) const {
    if (light.targetSortingLayers.empty()) return true;
    auto* rs = world_.GetSystem<RenderSystem>();
    if (!rs) return true;
    // All layers under the lighting share one light map: a light takes part when
    // it lights any of them.
    for (const auto& name : light.targetSortingLayers) {
        int index = rs->SortingLayerIndex(name);
        if (index < 0) {
            // Keyed by layer name, so several lights naming the same unknown layer warn once
            // between them. A light that names only unknown layers takes no part.
            Log::Once("Lighting.layer." + name, LogLevel::Warning,
                      "Light2D on '" + light.gameObject().Path() + "': unknown sorting layer '" + name + "'");
            continue;
        }
        if (index < rs->FirstOverLightingLayer()) return true;
    }
    return false;
}

// Refills the scene from the enabled components and must end with Build, after everything is
// added. Also called by the drawing pass, so it has to depend on nothing but the world's current
// state.
const lighting::LightingScene& LightingSystem::Rebuild() {
    scene_.Clear();
    sceneLights_.clear();
    sceneSprites_.clear();
    auto& reg = lighting::RegistryFor(world_);
    Color ambient{0, 0, 0, 1};
    reg.lights.ForEach([&](Light2D& l) {
        if (!l.isActiveAndEnabled()) return;
        float s = l.strength();
        if (s <= 0 || !LightTakesPart(l)) return;
        if (l.type == LightType2D::Global) {
            // Global lights have no position; they only add to the ambient colour. The clamp waits
            // until all are summed.
            ambient.r += l.color.r * s;
            ambient.g += l.color.g * s;
            ambient.b += l.color.b * s;
            return;
        }
        lighting::LightInfo info;
        const Transform& t = l.transform();
        info.position = t.position();
        info.direction = t.up();
        info.color = l.color;
        info.strength = s;
        info.innerRadius = l.innerRadius;
        info.outerRadius = l.outerRadius;
        info.falloff = l.falloff;
        info.cone = l.type == LightType2D::Cone;
        info.innerHalfAngle = l.innerAngle * 0.5f;
        // Components store full opening angles and the scene half angles: an outer angle of 90
        // becomes 45.
        info.outerHalfAngle = l.outerAngle * 0.5f;
        info.shadows = l.shadowsEnabled;
        scene_.AddLight(info);
        // Pushed together with AddLight, so the same index refers to the component and its scene
        // entry.
        sceneLights_.push_back(&l);
    });
    scene_.SetAmbient(Clamp01(ambient));

    std::vector<Vector2> poly;
    reg.casters.ForEach([&](ShadowCaster2D& c) {
        if (!c.isActiveAndEnabled()) return;
        bool closed = true;
        c.WorldPolygon(poly, &closed);
        if (closed || poly.size() < 3) {
            scene_.AddCaster(poly);
            return;
        }
        // An open outline is split into two-point casters, so 4 points make 3 two-sided segments
        // and nothing joins the last point to the first.
        for (size_t i = 0; i + 1 < poly.size(); ++i) scene_.AddCaster(std::span<const Vector2>(&poly[i], 2));
    });
    reg.sprites.ForEach([&](LightSprite2D& s) {
        // affectsReceivers matters only for measuring; DrawLighting draws the sprite either way.
        if (!s.isActiveAndEnabled() || !s.affectsReceivers || !s.sprite) return;
        float b = std::max(0.0f, s.color.a) * std::max(s.color.r, std::max(s.color.g, s.color.b));
        if (b <= 0) return;
        const Transform& t = s.transform();
        const Sprite& sp = *s.sprite;
        Vector2 size = sp.worldSize();
        lighting::SpriteLightInfo info;
        // The quad's centre differs from the object's position unless the pivot is central. With
        // pivot (0.5, 0) and size 2 by 4 the local offset is (0, 2), then transformed to world
        // space.
        info.center =
            t.TransformPoint(Vector3((0.5f - sp.pivot.x) * size.x, (0.5f - sp.pivot.y) * size.y, 0));
        Vector2 ax = Vector2(t.TransformDirection(Vector3(1, 0, 0))).Normalized();
        info.axisX = ax.SqrMagnitude() > 0 ? ax : Vector2{1, 0};
        info.halfSize = s.worldSize() * 0.5f;
        info.brightness = b;
        scene_.AddSprite(info);
        sceneSprites_.push_back(&s);
    });
    scene_.Build();
    return scene_;
}

// Uses the scene as it stands, so callers rebuild it first when needed. The sample buffer is
// reused between receivers.
float LightingSystem::Measure(const LightEventReceiver2D& receiver) {
    receiver.SamplePoints(samples_);
    return scene_.LitFraction(samples_, receiver.threshold, receiver.includeAmbient);
}

void LightingSystem::EnsurePass() {
    if (passId_ != 0) return;
    auto* rs = world_.GetSystem<RenderSystem>();
    if (!rs || !rs->renderer()) return;
    std::weak_ptr<bool> alive = alive_;
    passId_ = rs->AddPass(RenderStage::LightMap, 0, [this, alive](Renderer& r) {
        auto a = alive.lock();
        if (a && *a) DrawLighting(r);
    });
}

void LightingSystem::OnLateFrame() {
    EnsurePass();
    Rebuild();
    // Marks the model as current, so a MeasureNow from a listener reuses it.
    sceneFrame_ = world_.time().frameCount;
    // Listeners may switch lights or destroy receivers: walk a copy of the list,
    // all measured against this frame's model.
    std::vector<Ref<LightEventReceiver2D>> receivers;
    lighting::RegistryFor(world_).receivers.ForEach(
        [&](LightEventReceiver2D& r) { receivers.emplace_back(&r); });
    for (auto& ref : receivers) {
        LightEventReceiver2D* r = ref.Get();
        // An earlier listener may have destroyed or disabled this receiver since the copy was
        // made.
        if (!r || !r->isActiveAndEnabled()) continue;
        r->Report(Measure(*r));
    }
}

void LightingSystem::SetDisplayGain(float gain) {
    gain_ = std::isfinite(gain) ? std::clamp(gain, 0.25f, 4.0f) : 1.0f;
}

void LightingSystem::DrawLighting(Renderer& r) {
    stats_ = {};
    Camera* cam = Camera::main();
    State& st = *state_;
    const int screenW = r.width(), screenH = r.height();
    if (!cam || screenW <= 0 || screenH <= 0) return;
    const int w = std::max(1, (screenW + divisor_ - 1) / divisor_);
    const int h = std::max(1, (screenH + divisor_ - 1) / divisor_);
    if (st.renderer != &r) {  // textures belong to their renderer
        st.falloffs.clear();
        st.falloffAtlas.reset();
    }
    if (st.renderer != &r || st.w != w || st.h != h || !st.lightMap) {
        st.renderer = &r;
        st.w = w;
        st.h = h;
        st.lightMap = r.CreateTarget(w, h);
        if (!st.lightMap) {
            if (!st.failed)
                Log::Error("Lighting: cannot make the light map target; the frame is drawn unlit");
            st.failed = true;
            return;
        }
        st.lightMap->SetScaleLinear(true);
    }
    st.drawCount++;

    // The model as the frame ends (destruction may have run since the late frame).
    Rebuild();

    const float sx = static_cast<float>(w) / screenW, sy = static_cast<float>(h) / screenH;
    Vector2 o = cam->WorldToScreenPoint(Vector3(0, 0, 0));
    Vector2 ex = Vector2(cam->WorldToScreenPoint(Vector3(1, 0, 0))) - o;
    Vector2 ey = Vector2(cam->WorldToScreenPoint(Vector3(0, 1, 0))) - o;
    ToPixels map{{o.x * sx, o.y * sy}, {ex.x * sx, ex.y * sy}, {ey.x * sx, ey.y * sy}};

    st.verts.clear();
    st.idx.clear();
    // Each light: the fan of its lit outline (its shadows already cut out), textured
    // with its falloff and tinted with colour x strength.
    const auto& lights = scene_.lights();
    for (int i = 0; i < static_cast<int>(lights.size()); ++i) {
        const auto& l = lights[i];
        const float range = l.outerRadius;
        Vector2 corners[4] = {
            map(l.position + Vector2{-range, -range}), map(l.position + Vector2{range, -range}),
            map(l.position + Vector2{range, range}), map(l.position + Vector2{-range, range})};
        float x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
        for (auto& q : corners) {
            x0 = std::min(x0, q.x), x1 = std::max(x1, q.x);
            y0 = std::min(y0, q.y), y1 = std::max(y1, q.y);
        }
        if (x1 < 0 || y1 < 0 || x0 > w || y0 > h) continue;  // out of view
        State::Falloff* f = st.FalloffFor(r, l);
        if (!f) continue;
        st.outline.clear();
        bool closed = true;
        scene_.AppendLitOutline(i, st.outline, &closed);
        if (st.outline.size() < 2) continue;
        SquareOffRuns(st.outline, closed, l.position, l.direction, range, st.fan);
        const int n = static_cast<int>(st.fan.size());
        stats_.lightsDrawn++;
        if (scene_.shadowEdgeCount(i) > 0) stats_.shadowedLights++;
        stats_.outlinePoints += n;

        // The light map holds 0..1 per channel: a light stronger than 1 is drawn as
        // several equal layers that add up to it.
        float peak = l.strength * gain_ * std::max(l.color.r, std::max(l.color.g, l.color.b));
        int layers = std::clamp(static_cast<int>(std::ceil(peak - 1e-4f)), 1, 8);
        float k = l.strength * gain_ / layers;
        Color tint = Clamp01(Color{l.color.r * k, l.color.g * k, l.color.b * k, 1});
        const Vector2 axis = l.direction, right{axis.y, -axis.x};
        const float inv = range > 0 ? 0.5f / range : 0.0f;
        // The shape's slot of the atlas.
        constexpr float kU = 1.0f / State::kColumns, kV = 1.0f / State::kRows;
        const float u0 = static_cast<float>(f->slot % State::kColumns) * kU;
        const float v0 = static_cast<float>(f->slot / State::kColumns) * kV;
        auto vertex = [&](Vector2 p) {
            Vector2 d = p - l.position;
            return Vertex{map(p),
                          tint,
                          {u0 + (0.5f + Vector2::Dot(d, right) * inv) * kU,
                           v0 + (0.5f - Vector2::Dot(d, axis) * inv) * kV}};
        };
        for (int layer = 0; layer < layers; ++layer) {
            int centre = static_cast<int>(st.verts.size());
            st.verts.push_back(vertex(l.position));
            for (auto& p : st.fan) st.verts.push_back(vertex(p));
            for (int j = 0; j + 1 < n; ++j)
                st.idx.insert(st.idx.end(), {centre, centre + 1 + j, centre + 2 + j});
            if (closed) st.idx.insert(st.idx.end(), {centre, centre + n, centre + 1});
        }
    }

    r.SetTarget(st.lightMap.get());
    r.SetClip(nullptr);
    r.Clear(scene_.ambient());
    if (!st.idx.empty() && st.falloffAtlas) {
        r.DrawGeometry(st.falloffAtlas.get(), st.verts.data(), static_cast<int>(st.verts.size()),
                       st.idx.data(), static_cast<int>(st.idx.size()), BlendMode::Add);
        stats_.draws++;
    }

    // Light sprites, added unshadowed.
    float ppuX = std::sqrt(map.ex.x * map.ex.x + map.ex.y * map.ex.y);
    float ppuY = std::sqrt(map.ey.x * map.ey.x + map.ey.y * map.ey.y);
    lighting::RegistryFor(world_).sprites.ForEach([&](LightSprite2D& s) {
        if (!s.isActiveAndEnabled() || !s.sprite || !s.sprite->texture || s.color.a <= 0) return;
        const Sprite& sp = *s.sprite;
        const Transform& t = s.transform();
        Vector2 size = sp.worldSize();
        Vector2 center =
            map(t.TransformPoint(Vector3((0.5f - sp.pivot.x) * size.x, (0.5f - sp.pivot.y) * size.y, 0)));
        Vector2 ws = s.worldSize();
        float dw = ws.x * ppuX, dh = ws.y * ppuY;
        RectF dst{center.x - dw * 0.5f, center.y - dh * 0.5f, dw, dh};
        float reach = std::max(dw, dh);  // rotated quads stay within this
        if (center.x - reach > w || center.y - reach > h || center.x + reach < 0 || center.y + reach < 0)
            return;
        Vector3 scale = t.lossyScale();
        Color tint = s.color;
        tint.a = std::min(1.0f, tint.a * gain_);  // added as colour x alpha
        r.DrawTexture(*sp.texture, sp.rect, dst, tint, BlendMode::Add, -t.rotation(), scale.x < 0,
                      scale.y < 0);
        stats_.spritesDrawn++;
    });

    // The layers under the lighting are drawn next, each pixel times the light here.
    r.SetTarget(nullptr);
    r.SetLightMap(st.lightMap.get());
}

const SystemRegistrar kLightingSystem{
    "lighting", 800, [](World& world, const EngineConfig& config) -> std::unique_ptr<EngineSystem> {
        return std::make_unique<LightingSystem>(world, config);
    }};

}  // namespace engine
