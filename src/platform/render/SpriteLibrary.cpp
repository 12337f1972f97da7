/*
 * Turns sprite names into shared Sprite objects from the JSON atlas tables and fills in their
 * textures on the thread that attached the renderer. A lookup re-reads the index when it is stale
 * or the asset roots have changed, then marks the atlas as wanted; lookups on other threads stop
 * there and PrepareTextures picks the atlas up later. The immediate path reads, uploads and
 * measures within one call, while the background path goes from StartDecodeLocked through
 * UploadLocked, and both end in FinishTextureLocked. One recursive mutex guards the index, the
 * atlases and the renderer pointer, and methods ending in Locked expect it to be held.
 */
#include "platform/render/SpriteLibrary.h"

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "platform/core/Assets.h"
#include "platform/core/Log.h"
#include "platform/core/Os.h"
#include "platform/core/Threads.h"
#include "platform/files/Files.h"
#include "platform/render/ImageFile.h"

namespace engine {

namespace {

constexpr int kCheckerSize = 16;  // pixels, one world unit at 16 pixels per unit
constexpr int kCheckerCell = 4;
// Bytes of atlas rows a window uploads in one frame: a few milliseconds of copying, so
// the 64 MB of the game-over art goes up over a few frames.
constexpr size_t kUploadBytesPerFrame = 8u << 20;

// Runs during static initialisation, so sprite references in scene data resolve through Find
// without a setup call.
const bool kResolverRegistered = [] {
    RegisterAssetResolver(Sprite::kAssetKind, [](const std::string& name) -> std::shared_ptr<void> {
        if (name.empty()) return nullptr;  // no sprite at all, not a missing one
        return SpriteLibrary::Get().Find(name);
    });
    return true;
}();

// Leaves out untouched and returns false when the key is absent or its value is not an integer:
// 1.5 and "3" are both refused.
bool ReadInt(const nlohmann::json& j, const char* key, int& out) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_number_integer()) return false;
    out = it->get<int>();
    return true;
}

// The non-transparent bounds of the sprite's pixels, grown by one texel so linear
// filtering at the edge still sees the transparent neighbours it blends towards.
SpriteCoverage Measure(const RectI& r, const ImageData& image) {
    SpriteCoverage out;
    // A rectangle reaching outside the image returns with known still false, so Apply leaves the
    // sprite unmeasured.
    if (r.x < 0 || r.y < 0 || r.x + r.w > image.width || r.y + r.h > image.height) return out;
    // The bounds start inside out, and x1 stays -1 if no pixel has any alpha.
    int x0 = r.w, y0 = r.h, x1 = -1, y1 = -1;
    bool opaque = true;
    for (int y = 0; y < r.h; ++y) {
        // The offset is computed in size_t so a large image cannot overflow int.
        const uint8_t* row = &image.rgba[(static_cast<size_t>(r.y + y) * image.width + r.x) * 4];
        for (int x = 0; x < r.w; ++x) {
            const uint8_t a = row[x * 4 + 3];
            if (a != 255) opaque = false;
            if (a == 0) continue;
            x0 = std::min(x0, x), x1 = std::max(x1, x);
            y0 = std::min(y0, y), y1 = std::max(y1, y);
        }
    }
    // A fully transparent sprite keeps an empty visible rectangle but still counts as known, which
    // tells it apart from one never measured.
    if (x1 >= 0) {
        x0 = std::max(0, x0 - 1), y0 = std::max(0, y0 - 1);
        // x1 and y1 are inclusive until here; adding 2 makes them exclusive plus the one texel
        // margin. In a 16 wide sprite with alpha in columns 3 to 10, x0 becomes 2 and x1 becomes
        // 12, a width of 10.
        x1 = std::min(r.w, x1 + 2), y1 = std::min(r.h, y1 + 2);
        out.visible = {x0, y0, x1 - x0, y1 - y0};
    }
    out.opaque = opaque;
    out.known = true;
    return out;
}

// The first known measurement stays; later ones are ignored.
void Apply(Sprite& s, const SpriteCoverage& v) {
    if (s.visibleKnown || !v.known) return;
    s.visible = v.visible;
    s.opaque = v.opaque;
    s.visibleKnown = true;
}

}  // namespace

SpriteLibrary& SpriteLibrary::Get() {
    static SpriteLibrary library;
    (void)kResolverRegistered;
    return library;
}

// Destroying a joinable std::thread ends the program, and the worker writes through a raw pointer
// to this object, so it has to finish before the members go.
SpriteLibrary::Decode::~Decode() {
    if (worker.joinable()) worker.join();
}

SpriteLibrary::~SpriteLibrary() {
    std::lock_guard lock(mutex_);
    atlases_.clear();  // joins the workers still reading
}

void SpriteLibrary::SetLoading(Loading mode) {
    std::lock_guard lock(mutex_);
    loading_ = mode;
}

bool SpriteLibrary::loading() {
    std::lock_guard lock(mutex_);
    for (const auto& a : atlases_)
        if (a.decode && !a.texture && !a.failed) return true;
    return false;
}

// False on every thread until AttachRenderer has run, since a default thread id matches no running
// thread.
bool SpriteLibrary::OnRenderThread() const {
    return std::this_thread::get_id() == renderThread_;
}

void SpriteLibrary::LoadIndexLocked() {
    atlases_.clear();  // joins the workers still reading
    byName_.clear();
    placeholders_.clear();
    loadedDir_ = files::DescribeRoots(files::Roots());
    // Set before anything is read, so roots without atlases are not searched again on every
    // lookup.
    indexLoaded_ = true;

    namespace fs = std::filesystem;
    // The folders that can be listed, and the build's own list for a package whose
    // assets cannot be.
    std::set<std::string> names;
    // The set drops names found in both sources and fixes the order of reading, which decides the
    // winner when atlases share a sprite name.
    for (auto& name : files::List("art", ".json")) names.insert(std::move(name));
    if (std::string list; files::Read("art/atlases.txt", list)) {
        std::istringstream lines(list);
        for (std::string line; std::getline(lines, line);)
            if (!line.empty()) names.insert(line);
    }
    std::vector<fs::path> atlasFiles;
    for (const auto& name : names)
        if (auto found = files::Find("art/" + name)) atlasFiles.push_back(os::PathFromUtf8(*found));
    if (atlasFiles.empty()) {
        Log::Once("sprite-no-atlases:" + loadedDir_, LogLevel::Warning,
                  "Sprites: no art atlases in art/ of " + loadedDir_ + " (is the art built?)");
        return;
    }

    for (const auto& file : atlasFiles) {
        const std::string where = os::Utf8(file);
        nlohmann::json j;
        try {
            std::string text, error;
            // Thrown so that read and parse failures share one handler; a bad atlas is logged and
            // skipped while the others still load.
            if (!files::ReadFullPath(where, text, &error)) throw std::runtime_error(error);
            j = nlohmann::json::parse(text);
        } catch (const std::exception& ex) {
            Log::Error(where + ": unreadable art atlas: " + ex.what());
            continue;
        }
        if (!j.is_object() || !j.contains("sprites") || !j["sprites"].is_array() || !j.contains("texture") ||
            !j["texture"].is_string()) {
            Log::Error(where + ": art atlas needs \"texture\" and a \"sprites\" array");
            continue;
        }
        Atlas atlas;
        atlas.family = j.value("family", os::Utf8(file.stem()));
        atlas.texturePath = os::Utf8(file.parent_path() / os::PathFromUtf8(j["texture"].get<std::string>()));
        // The position this atlas will take when it is pushed below; nothing may skip that push
        // once entries hold the index.
        int index = static_cast<int>(atlases_.size());
        size_t n = 0;
        for (const auto& s : j["sprites"]) {
            auto sprite = std::make_shared<Sprite>();
            bool ok = s.is_object() && s.contains("name") && s["name"].is_string();
            if (ok) sprite->name = s["name"].get<std::string>();
            ok = ok && ReadInt(s, "x", sprite->rect.x) && ReadInt(s, "y", sprite->rect.y) &&
                 ReadInt(s, "w", sprite->rect.w) && ReadInt(s, "h", sprite->rect.h) && sprite->rect.w > 0 &&
                 sprite->rect.h > 0;
            if (!ok) {
                Log::Error(where + ": sprites[" + std::to_string(n) + "]: needs name, x, y, w and h");
                // Rejected entries count too, so the logged index matches the position in the JSON
                // array.
                ++n;
                continue;
            }
            ++n;
            if (auto p = s.find("pivot"); p != s.end() && p->is_array() && p->size() == 2)
                sprite->pivot = {(*p)[0].get<float>(), (*p)[1].get<float>()};
            // The lower bound keeps worldSize from dividing by zero.
            sprite->pixelsPerUnit = std::max(1e-3f, s.value("pixelsPerUnit", 100.0f));
            atlas.sprites.push_back(sprite);
            // With "floor" in families a and b, read in that order, the plain name gives a's
            // sprite and "b/floor" still reaches b's.
            for (const std::string& key : {sprite->name, atlas.family + "/" + sprite->name}) {
                auto [it, inserted] = byName_.try_emplace(key, Entry{sprite, index});
                if (!inserted && key == sprite->name)
                    Log::Warning("Sprites: '" + key + "' is in more than one atlas; using the one of '" +
                                 atlases_[it->second.atlas].family + "'");
            }
        }
        atlases_.push_back(std::move(atlas));
    }
}

std::shared_ptr<Texture> SpriteLibrary::CheckerLocked() {
    if (!renderer_) return nullptr;
    if (!checker_) {
        std::vector<uint8_t> px(kCheckerSize * kCheckerSize * 4);
        for (int y = 0; y < kCheckerSize; ++y) {
            for (int x = 0; x < kCheckerSize; ++x) {
                // Cells alternate by the parity of their column plus row: pixel (5, 2) is in cell
                // (1, 0), odd and black; pixel (5, 4) is in cell (1, 1), even and magenta.
                bool magenta = ((x / kCheckerCell) + (y / kCheckerCell)) % 2 == 0;
                uint8_t* p = &px[(y * kCheckerSize + x) * 4];
                p[0] = magenta ? 255 : 0;
                p[1] = 0;
                p[2] = magenta ? 255 : 0;
                p[3] = 255;
            }
        }
        checker_ = renderer_->CreateTexture(kCheckerSize, kCheckerSize, px.data());
        if (checker_) checker_->SetScaleLinear(false);
    }
    return checker_;
}

void SpriteLibrary::LoadTextureLocked(Atlas& atlas) {
    if (!renderer_ || atlas.texture || atlas.failed) return;
    // Without threads (a browser build without them) the art is read at once.
    if ((loading_ == Loading::Background && threads::Available()) || atlas.decode) {
        // An atlas that already has a decode stays on this path even if the mode has since changed
        // to Immediate.
        StartDecodeLocked(atlas);
        return;
    }
    ImageData image;
    if (!LoadImageFile(atlas.texturePath, image)) {
        atlas.failed = true;
        return;
    }
    FinishTextureLocked(atlas, renderer_->CreateTexture(image.width, image.height, image.rgba.data()), image);
}

// Takes the texture by value because UploadLocked passes atlas.partial, which is reset here before
// the texture is stored. A null texture marks the atlas failed, and that stays until the next
// AttachRenderer. The decode must still be present, as its measurements are read below.
void SpriteLibrary::FinishTextureLocked(Atlas& atlas, std::shared_ptr<Texture> texture,
                                        const ImageData& image) {
    for (auto& s : atlas.sprites) s->loading = false;
    atlas.partial.reset();
    atlas.uploadedRows = 0;
    if (!texture) {
        atlas.failed = true;
        return;
    }
    atlas.texture = std::move(texture);
    // Measured on the worker when the image was read there.
    const std::vector<SpriteCoverage>* measured = atlas.decode ? &atlas.decode->visible : nullptr;
    for (size_t i = 0; i < atlas.sprites.size(); ++i) {
        Sprite& s = *atlas.sprites[i];
        s.texture = atlas.texture;
        // After a renderer change the sprites are already measured, so their pixels are not
        // scanned again.
        if (s.visibleKnown) continue;
        Apply(s, measured && i < measured->size() ? (*measured)[i] : Measure(s.rect, image));
    }
}

void SpriteLibrary::StartDecodeLocked(Atlas& atlas) {
    if (atlas.decode) return;
    auto decode = std::make_shared<Decode>();
    Decode* d = decode.get();
    const std::string path = atlas.texturePath;
    std::vector<RectI> rects;
    for (const auto& sprite : atlas.sprites) rects.push_back(sprite->rect);
    // The worker gets a raw pointer, since an owning one could make it drop the last reference and
    // join itself. It works on copies of the path and rectangles, so it needs no lock.
    d->worker = std::thread([d, path, rects = std::move(rects)] {
        d->ok = LoadImageFile(path, d->image);
        if (d->ok)
            for (const RectI& r : rects) d->visible.push_back(Measure(r, d->image));
        // Stored last: a thread that sees done set can also read ok, image and visible.
        d->done = true;
    });
    atlas.decode = std::move(decode);
    for (auto& s : atlas.sprites) s->loading = true;
}

// Returns true on failure as well as on success. Rows already sent are kept in uploadedRows, so
// the next call continues below them.
bool SpriteLibrary::UploadLocked(Atlas& atlas, size_t& budget) {
    Decode& d = *atlas.decode;
    if (!d.done) return false;
    if (!d.ok) {
        FinishTextureLocked(atlas, nullptr, d.image);
        return true;
    }
    const ImageData& image = d.image;
    if (!atlas.partial) atlas.partial = renderer_->CreateTexture(image.width, image.height, nullptr);
    if (!atlas.partial) {
        FinishTextureLocked(atlas, nullptr, image);
        return true;
    }
    const size_t rowBytes = static_cast<size_t>(image.width) * 4;
    while (atlas.uploadedRows < image.height && budget > 0) {
        // At least one row goes up even when the budget is smaller than a row, so wide images
        // still advance. A 4096 wide image has 16384 bytes a row, so a full 8 MB budget sends 512
        // rows and a 4096 high one takes 8 calls.
        const int rows =
            std::clamp(static_cast<int>(budget / rowBytes), 1, image.height - atlas.uploadedRows);
        const RectI band{0, atlas.uploadedRows, image.width, rows};
        if (!renderer_->UpdateTexture(
                *atlas.partial, band,
                image.rgba.data() + static_cast<size_t>(atlas.uploadedRows) * rowBytes)) {
            FinishTextureLocked(atlas, nullptr, image);
            return true;
        }
        atlas.uploadedRows += rows;
        // The min stops the unsigned budget from wrapping when that forced row costs more than was
        // left.
        budget -= std::min(budget, static_cast<size_t>(rows) * rowBytes);
    }
    if (atlas.uploadedRows < image.height) return false;
    FinishTextureLocked(atlas, atlas.partial, image);
    atlas.decode.reset();  // the image is on the GPU now; its pixels go
    return true;
}

std::shared_ptr<Sprite> SpriteLibrary::Find(const std::string& name) {
    std::lock_guard lock(mutex_);
    if (!indexLoaded_ || loadedDir_ != files::DescribeRoots(files::Roots())) LoadIndexLocked();
    if (auto it = byName_.find(name); it != byName_.end()) {
        if (it->second.atlas >= 0) {
            Atlas& atlas = atlases_[it->second.atlas];
            atlas.wanted = true;
            // Textures are created on the render thread alone; for other threads the wanted flag
            // is enough.
            if (renderer_ && OnRenderThread()) LoadTextureLocked(atlas);
        }
        return it->second.sprite;
    }
    Log::Once("sprite-missing:" + name, LogLevel::Warning,
              "Missing sprite '" + name + "': drawing a placeholder");
    auto sprite = std::make_shared<Sprite>();
    sprite->name = name;
    sprite->rect = {0, 0, kCheckerSize, kCheckerSize};
    sprite->pixelsPerUnit = static_cast<float>(kCheckerSize);
    sprite->placeholder = true;
    if (OnRenderThread()) sprite->texture = CheckerLocked();
    // Cached under the missing name, so later lookups share this placeholder; the index -1 makes
    // Contains answer false for it.
    byName_[name] = Entry{sprite, -1};
    placeholders_.push_back(sprite);
    return sprite;
}

// Does not mark the atlas as wanted, so asking never starts a texture load.
bool SpriteLibrary::Contains(const std::string& name) {
    std::lock_guard lock(mutex_);
    if (!indexLoaded_ || loadedDir_ != files::DescribeRoots(files::Roots())) LoadIndexLocked();
    auto it = byName_.find(name);
    return it != byName_.end() && it->second.atlas >= 0;
}

// Gives plain names without the family; a name held by two atlases appears twice.
std::vector<std::string> SpriteLibrary::Names() {
    std::lock_guard lock(mutex_);
    if (!indexLoaded_ || loadedDir_ != files::DescribeRoots(files::Roots())) LoadIndexLocked();
    std::vector<std::string> out;
    for (auto& a : atlases_)
        for (auto& s : a.sprites) out.push_back(s->name);
    return out;
}

void SpriteLibrary::AttachRenderer(Renderer* renderer) {
    std::lock_guard lock(mutex_);
    // DetachRenderer locks the mutex again, which is why it is recursive.
    if (renderer_ && renderer_ != renderer) DetachRenderer(renderer_);
    renderer_ = renderer;
    renderThread_ = std::this_thread::get_id();
    for (auto& p : placeholders_) p->texture = CheckerLocked();
    for (auto& a : atlases_) {
        // A failure under the previous renderer gets another try with this one.
        a.failed = false;
        if (a.wanted) LoadTextureLocked(a);
    }
}

void SpriteLibrary::DetachRenderer(Renderer* renderer) {
    std::lock_guard lock(mutex_);
    // A renderer that was already replaced can detach late without clearing its successor's
    // textures.
    if (renderer_ != renderer) return;
    for (auto& a : atlases_) {
        a.texture.reset();
        a.partial.reset();
        // A decode in progress is kept, so the next renderer starts again from row 0 without
        // reading the file twice.
        a.uploadedRows = 0;
        for (auto& s : a.sprites) s->texture.reset();
    }
    for (auto& p : placeholders_) p->texture.reset();
    checker_.reset();
    renderer_ = nullptr;
}

void SpriteLibrary::PrepareTextures() {
    std::lock_guard lock(mutex_);
    if (!renderer_ || !OnRenderThread()) return;
    for (auto& p : placeholders_)
        if (!p->texture) p->texture = CheckerLocked();
    // One budget is shared by all atlases in index order, so an early large one can make later
    // ones wait for another frame.
    size_t budget = kUploadBytesPerFrame;
    for (auto& a : atlases_) {
        if (!a.wanted) continue;
        LoadTextureLocked(a);
        if (a.decode && !a.texture && !a.failed) UploadLocked(a, budget);
    }
}

// Only marks the index stale; the next Find, Contains or Names does the reading.
void SpriteLibrary::Reload() {
    std::lock_guard lock(mutex_);
    indexLoaded_ = false;
}

}  // namespace engine
