#include "platform/render/RenderSystem.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <unordered_map>

#include "platform/core/Assets.h"
#include "platform/core/EngineConfig.h"
#include "platform/core/Flags.h"
#include "platform/core/Log.h"
#include "platform/core/Threads.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/files/Files.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/render/GlRenderer_internal.h"
#include "platform/render/SpriteLibrary.h"
#include "platform/render/SpriteRenderer.h"

namespace engine {

namespace {

constexpr Color kLoadingDark{0.02f, 0.025f, 0.05f, 1.0f};  // the house's dark, never plain black

const FlagRegistrar kScreenshotFlag{"--screenshot", "FILE",
                                    "write the last frame as a PNG (with --headless: rendered offscreen; "
                                    "after --frames N frames, else when the game quits)",
                                    flagcheck::OutputFile()};

const std::vector<std::string> kDefaultLayers = {"Background", "Floor",  "Default",   "Object",
                                                 "Character",  "Effect", "OverLight", "Top"};

// A corner of a sprite quad on screen, with its texture coordinate.
struct ClipVertex {
    Vector2 p;
    Vector2 uv;
};

// One Sutherland-Hodgman step: keeps the part of the convex polygon `in` (n corners)
// on the inner side of the line `axis` (0: x, 1: y) = `bound`; `keepAbove` keeps
// values >= bound. Returns the corner count written to `out` (at most n + 1).
int ClipAgainst(const ClipVertex* in, int n, ClipVertex* out, int axis, float bound, bool keepAbove) {
    auto coord = [axis](const ClipVertex& v) { return axis == 0 ? v.p.x : v.p.y; };
    auto inside = [&](const ClipVertex& v) { return keepAbove ? coord(v) >= bound : coord(v) <= bound; };
    int m = 0;
    for (int i = 0; i < n; ++i) {
        const ClipVertex& a = in[i];
        const ClipVertex& b = in[(i + 1) % n];
        const bool ina = inside(a), inb = inside(b);
        if (ina) out[m++] = a;
        if (ina != inb) {
            const float t = (bound - coord(a)) / (coord(b) - coord(a));
            ClipVertex c{{a.p.x + (b.p.x - a.p.x) * t, a.p.y + (b.p.y - a.p.y) * t},
                         {a.uv.x + (b.uv.x - a.uv.x) * t, a.uv.y + (b.uv.y - a.uv.y) * t}};
            // The crossing lies exactly on the line; keep the clipped coordinate exact.
            (axis == 0 ? c.p.x : c.p.y) = bound;
            out[m++] = c;
        }
    }
    return m;
}

class RenderSystemImpl final : public RenderSystem {
public:
    RenderSystemImpl(World& world, const EngineConfig& config);
    ~RenderSystemImpl() override;

    Renderer* renderer() override { return renderer_.get(); }
    int AddPass(RenderStage stage, int order, std::function<void(Renderer&)> fn) override;
    void RemovePass(int id) override;
    void SetPassCover(int id, std::function<bool(Renderer&)> covers) override;
    int SortingLayerIndex(const std::string& name) const override;
    int FirstOverLightingLayer() const override { return firstOverLighting_; }
    bool SaveScreenshot(const std::string& path) override;
    bool FinishRequestedOutput() override;
    bool SetFullscreen(bool fullscreen) override;
    bool isFullscreen() const override { return fullscreen_; }

    void OnInput() override;
    void OnRender() override;

private:
    struct Pass {
        int id;
        RenderStage stage;
        int order;
        std::function<void(Renderer&)> fn;
        std::function<bool(Renderer&)> covers;
    };
    struct DrawItem {
        int layer;
        int order;
        uint64_t serial;
        SpriteRenderer* renderer;
    };

    void LoadSortingLayers();
    bool OpenWindow(const EngineConfig& config);
    bool OpenOffscreen(const EngineConfig& config);
    void OnWindowEvent(const WindowEvent& e);
    void UpdateScreenSize();
    void RunPasses(RenderStage stage);
    // Id of the last pass that will cover the whole output this frame (0: none).
    int CoveringPass();
    void CollectSprites();
    // Whether a sprite still waiting for its atlas would show in the camera's view.
    bool WaitingSpriteInView(const Camera& camera) const;
    void DrawSprites(size_t begin, size_t end, const Camera& camera);
    // Adds one image quad (screen corners carrying the image's bottom-left,
    // bottom-right, top-right and top-left) to the batch: culled and cut to the view,
    // flushing what it cannot join.
    // A repeating quad (a whole tiled area) carries `repeat`, the image's part of the
    // texture, and counts as `weight` sprites towards an opaque run.
    void DrawQuad(const Texture& texture, bool opaque, const Vector2* p, float u0, float v0, float u1,
                  float v1, Color c, float sw, float sh, const RectF& repeat = {}, size_t weight = 1);
    // Whether the opaque sprites that are drawn first leave no pixel of the view
    // uncovered (so the clear under them can be skipped).
    bool OpaqueSpritesCoverTheView(const Camera& camera) const;
    void FlushBatch();
    int LayerOf(const SpriteRenderer& sr) const;

    World& world_;
    std::vector<const SpriteRenderer*> waiting_;  // this frame's, waiting for their atlas
    std::vector<std::string> layers_;
    std::unordered_map<std::string, int> layerIndex_;
    int firstOverLighting_ = 0;
    int defaultLayer_ = 0;

    SDL_Window* window_ = nullptr;
    std::unique_ptr<detail::GlRenderer> renderer_;
    bool offscreen_ = false;
    bool videoStarted_ = false;
    bool fullscreen_ = false;
    std::optional<Key> fullscreenKey_;
    int windowListener_ = 0;

    std::vector<Pass> passes_;
    int nextPassId_ = 1;
    // Passes this frame does not run: they come before the one that covers the output.
    std::vector<int> hiddenPasses_;

    std::string screenshotPath_;
    long screenshotFrame_ = -1;       // -1: when the run ends
    bool screenshotTaken_ = false;    // attempted
    bool screenshotWritten_ = false;  // and the file is there
    long renderedFrames_ = 0;

    std::vector<DrawItem> items_;
    std::vector<DrawItem> sorted_;
    // Last frame's collected renderers (in collection order) and the order that sorted them.
    std::vector<const SpriteRenderer*> lastCollected_;
    std::vector<uint32_t> lastOrder_;
    std::vector<Vertex> batchVerts_;
    std::vector<int> batchIdx_;
    // Scratch for cutting a sprite to the view; members, so the common uncut sprite
    // does not pay for clearing them.
    ClipVertex clipA_[8], clipB_[8];
    size_t batchSprites_ = 0;
    const Texture* batchTexture_ = nullptr;
    BlendMode batchBlend_ = BlendMode::Blend;
};

RenderSystemImpl::RenderSystemImpl(World& world, const EngineConfig& config)
    : world_(world), fullscreenKey_(config.fullscreenKey) {
    LoadSortingLayers();
    if (auto it = config.extra.find("screenshot"); it != config.extra.end() && !it->second.empty()) {
        screenshotPath_ = it->second;
        // The app has checked --frames; anything else here means "at the end".
        if (auto f = config.extra.find("frames"); f != config.extra.end())
            if (auto n = ParseWholeNumber(f->second)) screenshotFrame_ = static_cast<long>(*n);
    }
    const bool offscreenWanted = !screenshotPath_.empty() || config.extra.count("offscreen") > 0;
    SetScreenSize(config.windowWidth, config.windowHeight);
    if (!config.headless)
        OpenWindow(config);
    else if (offscreenWanted)
        OpenOffscreen(config);
    if (renderer_) {
        UpdateScreenSize();
        SpriteLibrary::Get().AttachRenderer(renderer_.get());
    } else if (!screenshotPath_.empty()) {
        Log::Error("Render: no output could be opened; the screenshot '" + screenshotPath_ +
                   "' will not be written");
    }
    windowListener_ = Input::AddWindowListener([this](const WindowEvent& e) { OnWindowEvent(e); });
}

RenderSystemImpl::~RenderSystemImpl() {
    Input::RemoveWindowListener(windowListener_);
    // Offscreen output is never presented, so the last frame is still there to read.
    if (renderer_ && offscreen_ && !screenshotTaken_) FinishRequestedOutput();
    if (renderer_) SpriteLibrary::Get().DetachRenderer(renderer_.get());
    if (renderer_ && !offscreen_) SpriteLibrary::Get().SetLoading(SpriteLibrary::Loading::Immediate);
    renderer_.reset();
    if (window_) SDL_DestroyWindow(window_);
    if (videoStarted_) detail::QuitVideo();
    SetScreenSize(1280, 720);  // the default for worlds without an output
}

void RenderSystemImpl::LoadSortingLayers() {
    const std::string path =
        files::Find("project/sorting_layers.json").value_or("project/sorting_layers.json");
    layers_ = kDefaultLayers;
    std::string first = "OverLight";
    try {
        std::string text, error;
        if (!files::Read(path, text, &error)) throw std::runtime_error(error);
        auto j = nlohmann::json::parse(text);
        if (!j.is_object() || !j.contains("layers") || !j["layers"].is_array() || j["layers"].empty())
            throw std::runtime_error("expected {\"layers\": [names...], \"firstOverLighting\": name}");
        std::vector<std::string> names;
        for (auto& n : j["layers"]) {
            if (!n.is_string()) throw std::runtime_error("layers: every entry must be a name");
            names.push_back(n.get<std::string>());
        }
        std::string f = j.value("firstOverLighting", std::string());
        if (std::find(names.begin(), names.end(), f) == names.end())
            throw std::runtime_error("firstOverLighting: '" + f + "' is not one of the layers");
        layers_ = std::move(names);
        first = f;
    } catch (const std::exception& ex) {
        Log::Error(path + ": " + ex.what() + "; using the built-in sorting layers");
    }
    layerIndex_.clear();
    for (size_t i = 0; i < layers_.size(); ++i) layerIndex_.emplace(layers_[i], static_cast<int>(i));
    firstOverLighting_ = layerIndex_.count(first) ? layerIndex_[first] : static_cast<int>(layers_.size());
    defaultLayer_ = layerIndex_.count("Default") ? layerIndex_["Default"] : 0;
}

bool RenderSystemImpl::OpenWindow(const EngineConfig& config) {
    if (!detail::InitWindowedVideo()) return false;
    videoStarted_ = true;
    // Drawable size in pixels on high-density displays; the renderer draws at that size.
    detail::PrepareGlWindow(detail::PrefersGlEs());
    window_ = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               config.windowWidth, config.windowHeight,
                               SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) {
        Log::Error(std::string("Render: cannot open the window: ") + SDL_GetError());
        return false;
    }
    SDL_SetWindowMinimumSize(window_, 320, 180);
    renderer_ = detail::GlRenderer::Create(window_, config.vsync);
    // A window reads the art in the background, so no frame stops for a large atlas; a
    // build without threads (the browser's) reads it at once.
    if (renderer_ && threads::Available())
        SpriteLibrary::Get().SetLoading(SpriteLibrary::Loading::Background);
    return renderer_ != nullptr;
}

bool RenderSystemImpl::OpenOffscreen(const EngineConfig& config) {
    if (!detail::InitOffscreenVideo()) return false;
    videoStarted_ = true;
    offscreen_ = true;
    detail::PrepareGlWindow(detail::PrefersGlEs());
    window_ = SDL_CreateWindow(config.title.c_str(), 0, 0, config.windowWidth, config.windowHeight,
                               SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window_) {
        Log::Error(std::string("Render: cannot open an offscreen output: ") + SDL_GetError());
        return false;
    }
    renderer_ = detail::GlRenderer::Create(window_, false);
    return renderer_ != nullptr;
}

void RenderSystemImpl::UpdateScreenSize() {
    if (!renderer_) return;
    renderer_->SetTarget(nullptr);
    SetScreenSize(renderer_->width(), renderer_->height());
}

void RenderSystemImpl::OnWindowEvent(const WindowEvent& e) {
    switch (e.kind) {
        case WindowEventKind::Quit:
            world_.RequestQuit();
            break;
        case WindowEventKind::Resized:
            if (renderer_)
                UpdateScreenSize();
            else if (e.width > 0 && e.height > 0)
                SetScreenSize(e.width, e.height);
            break;
        default:
            break;
    }
}

void RenderSystemImpl::OnInput() {
    if (!window_ || offscreen_) return;
    const bool alt = (SDL_GetModState() & KMOD_ALT) != 0;
    if ((fullscreenKey_ && Input::GetKeyDown(*fullscreenKey_)) || (alt && Input::GetKeyDown(Key::Enter)))
        SetFullscreen(!fullscreen_);
}

bool RenderSystemImpl::SetFullscreen(bool fullscreen) {
    if (!window_ || offscreen_) {
        fullscreen_ = fullscreen;
        return true;
    }
    if (fullscreen == fullscreen_) return true;
    if (SDL_SetWindowFullscreen(window_, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        Log::Warning(std::string("Render: fullscreen toggle failed: ") + SDL_GetError());
        return false;
    }
    fullscreen_ = fullscreen;
    UpdateScreenSize();
    return true;
}

int RenderSystemImpl::AddPass(RenderStage stage, int order, std::function<void(Renderer&)> fn) {
    int id = nextPassId_++;
    Pass p{id, stage, order, std::move(fn)};
    auto pos = std::upper_bound(passes_.begin(), passes_.end(), p, [](const Pass& a, const Pass& b) {
        if (a.stage != b.stage) return a.stage < b.stage;
        return a.order < b.order;
    });
    passes_.insert(pos, std::move(p));
    return id;
}

void RenderSystemImpl::RemovePass(int id) {
    std::erase_if(passes_, [id](const Pass& p) { return p.id == id; });
}

void RenderSystemImpl::SetPassCover(int id, std::function<bool(Renderer&)> covers) {
    for (auto& p : passes_)
        if (p.id == id) p.covers = std::move(covers);
}

int RenderSystemImpl::CoveringPass() {
    // Asked from the top down: the first that covers hides everything below it.
    for (size_t i = passes_.size(); i-- > 0;)
        if (passes_[i].covers && passes_[i].covers(*renderer_)) return passes_[i].id;
    return 0;
}

int RenderSystemImpl::SortingLayerIndex(const std::string& name) const {
    auto it = layerIndex_.find(name);
    return it == layerIndex_.end() ? -1 : it->second;
}

void RenderSystemImpl::RunPasses(RenderStage stage) {
    // A pass may add or remove passes: walk a copy of this stage's ids.
    std::vector<int> ids;
    for (const auto& p : passes_)
        if (p.stage == stage) ids.push_back(p.id);
    for (int id : ids) {
        auto it = std::find_if(passes_.begin(), passes_.end(), [id](const Pass& p) { return p.id == id; });
        if (it == passes_.end() ||
            std::find(hiddenPasses_.begin(), hiddenPasses_.end(), id) != hiddenPasses_.end())
            continue;
        auto fn = it->fn;  // the pass may remove itself
        fn(*renderer_);
        // Passes may draw into their own targets; the next one starts on the output.
        renderer_->SetTarget(nullptr);
        renderer_->SetClip(nullptr);
    }
}

int RenderSystemImpl::LayerOf(const SpriteRenderer& sr) const {
    SpriteRenderer::LayerMemo& memo = sr.layerMemo;
    if (memo.table == this && memo.name == sr.sortingLayerName) return memo.index;
    int index = defaultLayer_;
    if (auto it = layerIndex_.find(sr.sortingLayerName); it != layerIndex_.end()) {
        index = it->second;
    } else {
        Log::Once("render-unknown-layer:" + sr.sortingLayerName, LogLevel::Warning,
                  "Render: unknown sorting layer '" + sr.sortingLayerName + "' (on '" +
                      sr.gameObject().Path() + "'); drawn in Default");
    }
    memo = {sr.sortingLayerName, index, this};
    return index;
}

void RenderSystemImpl::CollectSprites() {
    items_.clear();
    waiting_.clear();
    for (SpriteRenderer* sr : SpriteRenderer::Enabled()) {
        if (&sr->gameObject().world() != &world_ || !sr->isActiveAndEnabled()) continue;
        const Sprite* s = sr->sprite.get();
        if (s && !s->texture && s->loading && sr->color.a > 0.0f) waiting_.push_back(sr);
        if (!s || !s->texture || sr->color.a <= 0.0f) continue;
        items_.push_back({LayerOf(*sr), sr->sortingOrder, sr->serial(), sr});
    }
    auto before = [](const DrawItem& a, const DrawItem& b) {
        if (a.layer != b.layer) return a.layer < b.layer;
        if (a.order != b.order) return a.order < b.order;
        return a.serial < b.serial;
    };
    // Most frames draw the same sprites as the last one in the same order: when the
    // collected list matches, last frame's order is tried first and kept if it is
    // still sorted, which costs one pass instead of a sort.
    bool same = items_.size() == lastCollected_.size();
    for (size_t i = 0; same && i < items_.size(); ++i) same = items_[i].renderer == lastCollected_[i];
    if (same) {
        sorted_.clear();
        for (uint32_t i : lastOrder_) sorted_.push_back(items_[i]);
        if (std::is_sorted(sorted_.begin(), sorted_.end(), before)) {
            items_.swap(sorted_);
            return;
        }
    }
    lastCollected_.clear();
    for (const DrawItem& d : items_) lastCollected_.push_back(d.renderer);
    lastOrder_.resize(items_.size());
    for (uint32_t i = 0; i < lastOrder_.size(); ++i) lastOrder_[i] = i;
    std::sort(lastOrder_.begin(), lastOrder_.end(),
              [&](uint32_t a, uint32_t b) { return before(items_[a], items_[b]); });
    sorted_.clear();
    for (uint32_t i : lastOrder_) sorted_.push_back(items_[i]);
    items_.swap(sorted_);
}

bool RenderSystemImpl::WaitingSpriteInView(const Camera& camera) const {
    const float upp = camera.UnitsPerPixel();
    const Vector3 c = camera.transform().position();
    const float hw = static_cast<float>(renderer_->width()) * 0.5f * upp;
    const float hh = static_cast<float>(renderer_->height()) * 0.5f * upp;
    for (const SpriteRenderer* sr : waiting_) {
        Vector3 k[4];
        if (!sr->GetWorldCorners(k)) continue;
        float x0 = k[0].x, x1 = k[0].x, y0 = k[0].y, y1 = k[0].y;
        for (const Vector3& v : k) {
            x0 = std::min(x0, v.x), x1 = std::max(x1, v.x);
            y0 = std::min(y0, v.y), y1 = std::max(y1, v.y);
        }
        if (x1 >= c.x - hw && x0 <= c.x + hw && y1 >= c.y - hh && y0 <= c.y + hh) return true;
    }
    return false;
}

void RenderSystemImpl::FlushBatch() {
    if (batchTexture_ && !batchIdx_.empty())
        renderer_->DrawGeometry(batchTexture_, batchVerts_.data(), static_cast<int>(batchVerts_.size()),
                                batchIdx_.data(), static_cast<int>(batchIdx_.size()), batchBlend_);
    batchVerts_.clear();
    batchIdx_.clear();
    batchSprites_ = 0;
    batchTexture_ = nullptr;
}

// An opaque run at least this long is drawn on its own without blending rather than
// folded into the blended batch after it.
constexpr size_t kMinOpaqueRun = 32;

// The screen corners of the part of the sprite's image that shows anything
// (bottom-left, bottom-right, top-right, top-left of the image); false when none does.
bool VisibleScreenCorners(const SpriteRenderer& sr, const Camera& camera, float sw, float sh, Vector2 p[4],
                          RectI& vis) {
    const Sprite& s = *sr.sprite;
    Vector3 corners[4];
    if (!sr.GetWorldCorners(corners)) return false;
    // Only the part of the image that shows anything is drawn: the same picture
    // with less fill, and small props lose their transparent margins.
    vis = {0, 0, s.rect.w, s.rect.h};
    if (s.visibleKnown) vis = s.visible;
    if (vis.w <= 0 || vis.h <= 0) return false;
    const Vector3 centre = camera.transform().position();
    const float ppu = 1.0f / camera.UnitsPerPixel();
    Vector2 full[4];
    for (int k = 0; k < 4; ++k)
        full[k] = {sw * 0.5f + (corners[k].x - centre.x) * ppu, sh * 0.5f - (corners[k].y - centre.y) * ppu};
    const Vector2 ex = full[1] - full[0], ey = full[3] - full[0];
    const float sx0 = static_cast<float>(vis.x) / s.rect.w,
                sx1 = static_cast<float>(vis.x + vis.w) / s.rect.w;
    // Rows run down the image while ey runs up it.
    const float ty0 = 1.0f - static_cast<float>(vis.y + vis.h) / s.rect.h;
    const float ty1 = 1.0f - static_cast<float>(vis.y) / s.rect.h;
    p[0] = full[0] + ex * sx0 + ey * ty0;
    p[1] = full[0] + ex * sx1 + ey * ty0;
    p[2] = full[0] + ex * sx1 + ey * ty1;
    p[3] = full[0] + ex * sx0 + ey * ty1;
    return true;
}

bool RenderSystemImpl::OpaqueSpritesCoverTheView(const Camera& camera) const {
    const int w = ScreenWidth(), h = ScreenHeight();
    const float sw = static_cast<float>(w), sh = static_cast<float>(h);
    // The pixels (half-open ranges, by the fill rule on pixel centres) of the leading
    // opaque, unrotated sprites; a hair is given up on each side so rounding in the
    // rasteriser can only make the check fail, never pass wrongly.
    struct Span {
        int x0, y0, x1, y1;
    };
    std::vector<Span> spans;
    constexpr size_t kMaxSpans = 512;
    constexpr float kHair = 1.0f / 64.0f;
    for (const DrawItem& item : items_) {
        if (item.layer >= firstOverLighting_ || spans.size() == kMaxSpans) break;
        const SpriteRenderer& sr = *item.renderer;
        const Sprite& s = *sr.sprite;
        if (!s.opaque || mathf::Clamp01(sr.color.a) < 1.0f) break;
        // A tiled image covers its whole area only when no margin of it is trimmed.
        if (sr.isTiled() && s.visibleKnown &&
            (s.visible.x != 0 || s.visible.y != 0 || s.visible.w != s.rect.w || s.visible.h != s.rect.h))
            break;
        Vector2 p[4];
        RectI vis;
        if (!VisibleScreenCorners(sr, camera, sw, sh, p, vis)) break;
        if (std::fabs(p[0].y - p[1].y) > kHair || std::fabs(p[0].x - p[3].x) > kHair) break;  // turned
        const float minX = std::min(p[0].x, p[1].x), maxX = std::max(p[0].x, p[1].x);
        const float minY = std::min(p[0].y, p[3].y), maxY = std::max(p[0].y, p[3].y);
        Span sp{static_cast<int>(std::ceil(minX - 0.5f + kHair)),
                static_cast<int>(std::ceil(minY - 0.5f + kHair)),
                static_cast<int>(std::ceil(maxX - 0.5f - kHair)),
                static_cast<int>(std::ceil(maxY - 0.5f - kHair))};
        sp.x0 = std::max(sp.x0, 0), sp.y0 = std::max(sp.y0, 0);
        sp.x1 = std::min(sp.x1, w), sp.y1 = std::min(sp.y1, h);
        if (sp.x0 < sp.x1 && sp.y0 < sp.y1) spans.push_back(sp);
    }
    if (spans.empty()) return false;
    // Union coverage on the grid of the spans' own edges.
    std::vector<int> xs{0, w}, ys{0, h};
    for (const Span& sp : spans) {
        xs.push_back(sp.x0), xs.push_back(sp.x1);
        ys.push_back(sp.y0), ys.push_back(sp.y1);
    }
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    const size_t cols = xs.size() - 1, rows = ys.size() - 1;
    if (cols * rows > 65536) return false;
    std::vector<uint8_t> covered(cols * rows, 0);
    auto index = [](const std::vector<int>& v, int value) {
        return static_cast<size_t>(std::lower_bound(v.begin(), v.end(), value) - v.begin());
    };
    for (const Span& sp : spans) {
        const size_t cx0 = index(xs, sp.x0), cx1 = index(xs, sp.x1);
        const size_t cy0 = index(ys, sp.y0), cy1 = index(ys, sp.y1);
        for (size_t y = cy0; y < cy1; ++y)
            for (size_t x = cx0; x < cx1; ++x) covered[y * cols + x] = 1;
    }
    return std::all_of(covered.begin(), covered.end(), [](uint8_t c) { return c != 0; });
}

// The object's units to screen pixels: its origin and unit axes on screen (flips mirror
// the area about the pivot).
struct ScreenAxes {
    Vector2 o, ex, ey;
    Vector2 At(float x, float y) const { return o + ex * x + ey * y; }
};

ScreenAxes ScreenAxesOf(const SpriteRenderer& sr, const Camera& camera, float sw, float sh) {
    const Transform& t = sr.transform();
    const Vector3 centre = camera.transform().position();
    const float ppu = 1.0f / camera.UnitsPerPixel();
    auto screen = [&](Vector3 w) {
        return Vector2{sw * 0.5f + (w.x - centre.x) * ppu, sh * 0.5f - (w.y - centre.y) * ppu};
    };
    ScreenAxes a;
    a.o = screen(t.TransformPoint({0, 0, 0}));
    a.ex = screen(t.TransformPoint({1, 0, 0})) - a.o;
    a.ey = screen(t.TransformPoint({0, 1, 0})) - a.o;
    if (sr.flipX) a.ex = a.ex * -1.0f;
    if (sr.flipY) a.ey = a.ey * -1.0f;
    return a;
}

// The screen corners of every repeat of a tiled sprite's image over its area (as
// VisibleScreenCorners gives them for one image), each cut to the area, with its
// texture coordinates; `emit` gets the corners and u0, v0, u1, v1 (v1 at the bottom).
// Neighbouring repeats share their edges exactly, so the area has no seams or gaps.
template <typename Emit>
void ForEachTile(const SpriteRenderer& sr, const Camera& camera, float sw, float sh, Emit&& emit) {
    const Sprite& s = *sr.sprite;
    RectI vis{0, 0, s.rect.w, s.rect.h};
    if (s.visibleKnown) vis = s.visible;
    if (vis.w <= 0 || vis.h <= 0 || s.rect.w <= 0 || s.rect.h <= 0) return;
    const Vector2 area = sr.size, tile = sr.TileSize();
    if (tile.x <= 0 || tile.y <= 0) return;
    const ScreenAxes axes = ScreenAxesOf(sr, camera, sw, sh);
    auto at = [&](float x, float y) { return axes.At(x, y); };

    const float ax0 = -s.pivot.x * area.x, ax1 = ax0 + area.x;
    const float ay0 = -s.pivot.y * area.y, ay1 = ay0 + area.y;
    const int cols = static_cast<int>(std::ceil(area.x / tile.x - 1e-4f));
    const int rows = static_cast<int>(std::ceil(area.y / tile.y - 1e-4f));
    const Texture* tex = s.texture.get();
    const float tw = static_cast<float>(tex->width()), th = static_cast<float>(tex->height());
    // The image's visible part as fractions of a repeat (x right, y up).
    const bool fullX0 = vis.x == 0, fullX1 = vis.x + vis.w == s.rect.w;
    const bool fullY0 = vis.y + vis.h == s.rect.h, fullY1 = vis.y == 0;
    const float fx0 = static_cast<float>(vis.x) / s.rect.w,
                fx1 = static_cast<float>(vis.x + vis.w) / s.rect.w;
    const float fy0 = 1.0f - static_cast<float>(vis.y + vis.h) / s.rect.h;
    const float fy1 = 1.0f - static_cast<float>(vis.y) / s.rect.h;
    auto u = [&](float f) { return (s.rect.x + f * s.rect.w) / tw; };
    auto v = [&](float f) { return (s.rect.y + (1.0f - f) * s.rect.h) / th; };
    for (int j = 0; j < rows; ++j) {
        const float ty0 = ay0 + j * tile.y, ty1 = j + 1 == rows ? ay1 : ay0 + (j + 1) * tile.y;
        float qy0 = fullY0 ? ty0 : ty0 + fy0 * tile.y, qy1 = fullY1 ? ty1 : ty0 + fy1 * tile.y;
        qy1 = std::min(qy1, ay1);
        if (qy1 <= qy0) continue;
        const float v1 = v((qy0 - ty0) / tile.y), v0 = v((qy1 - ty0) / tile.y);
        for (int i = 0; i < cols; ++i) {
            const float tx0 = ax0 + i * tile.x, tx1 = i + 1 == cols ? ax1 : ax0 + (i + 1) * tile.x;
            float qx0 = fullX0 ? tx0 : tx0 + fx0 * tile.x, qx1 = fullX1 ? tx1 : tx0 + fx1 * tile.x;
            qx1 = std::min(qx1, ax1);
            if (qx1 <= qx0) continue;
            const Vector2 p[4] = {at(qx0, qy0), at(qx1, qy0), at(qx1, qy1), at(qx0, qy1)};
            emit(p, u((qx0 - tx0) / tile.x), v0, u((qx1 - tx0) / tile.x), v1);
        }
    }
}

// A tiled sprite whose image has no trimmed margin as one quad over its whole area:
// the corners (as ForEachTile gives them), their coordinates in repeats (x right from
// the area's left, y down from its bottom, so the cut last row and column fall where
// they did) and the image's part of the texture. False when the image is trimmed.
bool WholeAreaQuad(const SpriteRenderer& sr, const Camera& camera, float sw, float sh, Vector2 p[4],
                   Vector2& repeats, RectF& part) {
    const Sprite& s = *sr.sprite;
    if (s.rect.w <= 0 || s.rect.h <= 0) return false;
    if (s.visibleKnown &&
        (s.visible.x != 0 || s.visible.y != 0 || s.visible.w != s.rect.w || s.visible.h != s.rect.h))
        return false;
    const Vector2 area = sr.size, tile = sr.TileSize();
    if (tile.x <= 0 || tile.y <= 0 || area.x <= 0 || area.y <= 0) return false;
    const ScreenAxes axes = ScreenAxesOf(sr, camera, sw, sh);
    auto at = [&](float x, float y) { return axes.At(x, y); };
    const float ax0 = -s.pivot.x * area.x, ax1 = ax0 + area.x;
    const float ay0 = -s.pivot.y * area.y, ay1 = ay0 + area.y;
    p[0] = at(ax0, ay0), p[1] = at(ax1, ay0), p[2] = at(ax1, ay1), p[3] = at(ax0, ay1);
    repeats = {area.x / tile.x, area.y / tile.y};
    const float tw = static_cast<float>(s.texture->width()), th = static_cast<float>(s.texture->height());
    part = {s.rect.x / tw, s.rect.y / th, s.rect.w / tw, s.rect.h / th};
    return true;
}

void RenderSystemImpl::DrawSprites(size_t begin, size_t end, const Camera& camera) {
    const float sw = static_cast<float>(ScreenWidth()), sh = static_cast<float>(ScreenHeight());
    for (size_t i = begin; i < end; ++i) {
        SpriteRenderer& sr = *items_[i].renderer;
        const Sprite& s = *sr.sprite;
        const Color c{mathf::Clamp01(sr.color.r), mathf::Clamp01(sr.color.g), mathf::Clamp01(sr.color.b),
                      mathf::Clamp01(sr.color.a)};
        const bool opaque = s.opaque && c.a >= 1.0f;
        if (sr.isTiled()) {
            Vector2 whole[4], repeats;
            RectF part;
            if (WholeAreaQuad(sr, camera, sw, sh, whole, repeats, part)) {
                const size_t tiles = static_cast<size_t>(std::ceil(repeats.x - 1e-4f)) *
                                     static_cast<size_t>(std::ceil(repeats.y - 1e-4f));
                DrawQuad(*s.texture, opaque, whole, 0, -repeats.y, repeats.x, 0, c, sw, sh, part, tiles);
                continue;
            }
            ForEachTile(sr, camera, sw, sh, [&](const Vector2* p, float u0, float v0, float u1, float v1) {
                DrawQuad(*s.texture, opaque, p, u0, v0, u1, v1, c, sw, sh);
            });
            continue;
        }
        if (sr.drawMode != SpriteDrawMode::Simple)
            Log::Once("render-draw-mode:" + sr.gameObject().Path(), LogLevel::Warning,
                      "Render: '" + sr.gameObject().Path() + "' has " +
                          (sr.drawMode == SpriteDrawMode::Tiled ? std::string("no size to tile over")
                                                                : "an unknown draw mode") +
                          "; drawn as a single image");
        Vector2 p[4];
        RectI vis;
        if (!VisibleScreenCorners(sr, camera, sw, sh, p, vis)) continue;
        const Texture* tex = s.texture.get();
        const float tw = static_cast<float>(tex->width()), th = static_cast<float>(tex->height());
        const float u0 = (s.rect.x + vis.x) / tw, u1 = (s.rect.x + vis.x + vis.w) / tw;
        const float v0 = (s.rect.y + vis.y) / th, v1 = (s.rect.y + vis.y + vis.h) / th;
        DrawQuad(*tex, opaque, p, u0, v0, u1, v1, c, sw, sh);
    }
    FlushBatch();
}

void RenderSystemImpl::DrawQuad(const Texture& texture, bool opaque, const Vector2* p, float u0, float v0,
                                float u1, float v1, Color c, float sw, float sh, const RectF& repeat,
                                size_t weight) {
    // Cut a little inside the edge: pixel centres sit half a pixel in, so no pixel
    // changes, and rounding can never put a corner back outside the view.
    constexpr float kClipInset = 1.0f / 16.0f;
    float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
    for (int k = 0; k < 4; ++k) {
        minX = std::min(minX, p[k].x), maxX = std::max(maxX, p[k].x);
        minY = std::min(minY, p[k].y), maxY = std::max(maxY, p[k].y);
    }
    if (maxX < 0 || maxY < 0 || minX > sw || minY > sh) return;  // off screen

    const Texture* tex = &texture;
    // Image rows run top to bottom, world y runs up: the bottom corners take v1.
    ClipVertex quad[4] = {{p[0], {u0, v1}}, {p[1], {u1, v1}}, {p[2], {u1, v0}}, {p[3], {u0, v0}}};

    // A sprite crossing the output's edge is cut to it here: one vertex outside
    // the view sends the driver's whole draw down its slow clipping path.
    ClipVertex* poly = clipA_;
    ClipVertex* tmp = clipB_;
    int n = 4;
    const bool crossesEdge =
        minX < kClipInset || minY < kClipInset || maxX > sw - kClipInset || maxY > sh - kClipInset;
    if (crossesEdge) {
        n = ClipAgainst(quad, n, tmp, 0, kClipInset, true);
        n = ClipAgainst(tmp, n, poly, 0, sw - kClipInset, false);
        n = ClipAgainst(poly, n, tmp, 1, kClipInset, true);
        n = ClipAgainst(tmp, n, poly, 1, sh - kClipInset, false);
        if (n < 3) return;
    }
    if (tex != batchTexture_) {
        FlushBatch();
        batchTexture_ = tex;
        batchBlend_ = BlendMode::None;
    }
    // A batch of opaque images at full opacity replaces what is under it: blending
    // would give the same pixels at the cost of reading the target. One sprite that
    // needs blending makes the whole batch blend (same pixels again), so the blend
    // mode never splits a batch into more draws.
    if (!opaque) {
        // Except after a long opaque run (a floor): that one keeps its cheaper mode.
        if (batchBlend_ == BlendMode::None && batchSprites_ >= kMinOpaqueRun) {
            FlushBatch();
            batchTexture_ = tex;
        }
        batchBlend_ = BlendMode::Blend;
    }
    batchSprites_ += weight;
    if (!crossesEdge) {
        const int base = static_cast<int>(batchVerts_.size());
        for (const ClipVertex& v : quad) batchVerts_.push_back({v.p, c, v.uv, repeat});
        // Triangles in strip order (top-left, top-right, bottom-left; then the rest),
        // which llvmpipe rasterises a little faster.
        for (int k : {3, 2, 0, 0, 2, 1}) batchIdx_.push_back(base + k);
    } else {
        const int base = static_cast<int>(batchVerts_.size());
        for (int k = 0; k < n; ++k) batchVerts_.push_back({poly[k].p, c, poly[k].uv, repeat});
        for (int k = 1; k + 1 < n; ++k)
            for (int j : {0, k, k + 1}) batchIdx_.push_back(base + j);
    }
}

void RenderSystemImpl::OnRender() {
    if (!renderer_) return;
    SpriteLibrary::Get().PrepareTextures();
    UpdateScreenSize();
    renderer_->SetClip(nullptr);
    renderer_->SetLightMap(nullptr);

    // Under an opaque full-screen pass (a page of the interface) nothing drawn before it
    // can show: the clear, the world, the lighting and the passes below are left out.
    hiddenPasses_.clear();
    const int cover = CoveringPass();
    if (cover)
        for (const auto& p : passes_) {
            if (p.id == cover) break;
            hiddenPasses_.push_back(p.id);
        }
    Camera* camera = cover ? nullptr : Camera::main();
    size_t split = 0;
    if (camera) {
        CollectSprites();
        split = std::partition_point(items_.begin(), items_.end(),
                                     [this](const DrawItem& d) { return d.layer < firstOverLighting_; }) -
                items_.begin();
    }
    if (camera && WaitingSpriteInView(*camera)) {
        // Half a house is worse than a moment of dark.
        DrawLoadingCover(*renderer_, world_.time().unscaledTime);
    } else {
        // The light map comes first: the layers under the lighting sample it as they are
        // drawn (a pass sets it with Renderer::SetLightMap), so no multiply follows them.
        RunPasses(RenderStage::LightMap);
        // A floor of opaque images drawn first replaces every pixel; clearing under it
        // would only cost the rasteriser a screen of writes.
        if (!cover && (!camera || !OpaqueSpritesCoverTheView(*camera)))
            renderer_->Clear(camera ? camera->backgroundColor : Color::black());
        // The frame goes to the driver whole: no flush in between (see docs/render.md).
        if (camera) DrawSprites(0, split, *camera);
        renderer_->SetLightMap(nullptr);
        RunPasses(RenderStage::Lighting);
        if (camera) DrawSprites(split, items_.size(), *camera);
        RunPasses(RenderStage::WorldOverlay);
        RunPasses(RenderStage::UI);
    }
    items_.clear();
    ++renderedFrames_;

    if (!screenshotPath_.empty() && !screenshotTaken_ &&
        (renderedFrames_ == screenshotFrame_ || world_.quitRequested())) {
        SaveScreenshot(screenshotPath_);
        screenshotTaken_ = true;
    }
    if (offscreen_)
        renderer_->Flush();  // nothing to show; the frame stays readable
    else
        renderer_->Present();
}

bool RenderSystemImpl::SaveScreenshot(const std::string& path) {
    if (!renderer_) {
        Log::Error("Render: no output to take the screenshot '" + path + "' from");
        return false;
    }
    renderer_->SetTarget(nullptr);
    std::vector<uint8_t> rgba;
    if (!renderer_->ReadPixels(rgba)) return false;
    // The output is opaque whatever alpha the draws left behind.
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    bool ok = detail::SavePng(path, renderer_->width(), renderer_->height(), rgba);
    if (path == screenshotPath_) {
        screenshotTaken_ = true;
        screenshotWritten_ = ok;
    }
    if (ok) Log::Info("Render: screenshot written to '" + path + "'");
    return ok;
}

bool RenderSystemImpl::FinishRequestedOutput() {
    if (screenshotPath_.empty()) return true;
    if (!screenshotTaken_) {
        if (!renderer_) {
            // Said when the output failed to open.
        } else if (renderedFrames_ == 0) {
            Log::Error("Render: no frame was rendered; the screenshot '" + screenshotPath_ +
                       "' was not written");
        } else {
            SaveScreenshot(screenshotPath_);
        }
        screenshotTaken_ = true;
    }
    return screenshotWritten_;
}

const SystemRegistrar kRenderSystem{
    "render", 900, [](World& world, const EngineConfig& config) -> std::unique_ptr<EngineSystem> {
        return std::make_unique<RenderSystemImpl>(world, config);
    }};

}  // namespace

std::unique_ptr<RenderSystem> CreateRenderSystem(World& world, const EngineConfig& config) {
    return std::make_unique<RenderSystemImpl>(world, config);
}

void RequestOffscreenOutput(EngineConfig& config, int width, int height) {
    config.windowWidth = width;
    config.windowHeight = height;
    config.extra.emplace("offscreen", "1");
}

void DrawLoadingCover(Renderer& renderer, double seconds) {
    renderer.Clear(kLoadingDark);
    // The glow sits where the flashlight button will be, a candle's breath: 1.6 s.
    const float w = static_cast<float>(renderer.width()), h = static_cast<float>(renderer.height());
    const float unit = std::min(w, h) / 720.0f;
    const Vector2 centre{w - 90.0f * unit, h - 90.0f * unit};
    const float breath = 0.5f + 0.5f * static_cast<float>(std::sin(seconds * 3.9));
    const float radius = (26.0f + 6.0f * breath) * unit;
    constexpr int kSides = 24;
    Vertex v[kSides + 1];
    int idx[kSides * 3];
    v[0] = {centre, {1.0f, 0.86f, 0.55f, 0.55f + 0.3f * breath}, {}};
    for (int i = 0; i < kSides; ++i) {
        const float a = 6.2831853f * static_cast<float>(i) / kSides;
        v[i + 1] = {
            {centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)}, {1.0f, 0.7f, 0.35f, 0}, {}};
        idx[i * 3] = 0, idx[i * 3 + 1] = i + 1, idx[i * 3 + 2] = (i + 1) % kSides + 1;
    }
    renderer.DrawGeometry(nullptr, v, kSides + 1, idx, kSides * 3);
}

EngineConfig OffscreenConfig(int width, int height) {
    EngineConfig c;
    c.headless = true;
    RequestOffscreenOutput(c, width, height);
    return c;
}

RenderSystem* GetRenderSystem() {
    World* w = World::CurrentOrNull();
    return w ? w->GetSystem<RenderSystem>() : nullptr;
}

}  // namespace engine
