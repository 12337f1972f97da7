#include "platform/render/SpriteLibrary.h"

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "platform/core/Assets.h"
#include "platform/core/Log.h"
#include "platform/files/Files.h"
#include "platform/render/ImageFile.h"

namespace engine {

namespace {

constexpr int kCheckerSize = 16;  // pixels, one world unit at 16 pixels per unit
constexpr int kCheckerCell = 4;

const bool kResolverRegistered = [] {
    RegisterAssetResolver(Sprite::kAssetKind, [](const std::string& name) -> std::shared_ptr<void> {
        if (name.empty()) return nullptr;  // no sprite at all, not a missing one
        return SpriteLibrary::Get().Find(name);
    });
    return true;
}();

bool ReadInt(const nlohmann::json& j, const char* key, int& out) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_number_integer()) return false;
    out = it->get<int>();
    return true;
}

// The non-transparent bounds of the sprite's pixels, grown by one texel so linear
// filtering at the edge still sees the transparent neighbours it blends towards.
void MeasureVisible(Sprite& s, const ImageData& image) {
    const RectI r = s.rect;
    if (r.x < 0 || r.y < 0 || r.x + r.w > image.width || r.y + r.h > image.height) return;
    int x0 = r.w, y0 = r.h, x1 = -1, y1 = -1;
    bool opaque = true;
    for (int y = 0; y < r.h; ++y) {
        const uint8_t* row = &image.rgba[(static_cast<size_t>(r.y + y) * image.width + r.x) * 4];
        for (int x = 0; x < r.w; ++x) {
            const uint8_t a = row[x * 4 + 3];
            if (a != 255) opaque = false;
            if (a == 0) continue;
            x0 = std::min(x0, x), x1 = std::max(x1, x);
            y0 = std::min(y0, y), y1 = std::max(y1, y);
        }
    }
    if (x1 < 0) {
        s.visible = {0, 0, 0, 0};
    } else {
        x0 = std::max(0, x0 - 1), y0 = std::max(0, y0 - 1);
        x1 = std::min(r.w, x1 + 2), y1 = std::min(r.h, y1 + 2);
        s.visible = {x0, y0, x1 - x0, y1 - y0};
    }
    s.opaque = opaque;
    s.visibleKnown = true;
}

}  // namespace

SpriteLibrary& SpriteLibrary::Get() {
    static SpriteLibrary library;
    (void)kResolverRegistered;
    return library;
}

bool SpriteLibrary::OnRenderThread() const {
    return std::this_thread::get_id() == renderThread_;
}

void SpriteLibrary::LoadIndexLocked() {
    atlases_.clear();
    byName_.clear();
    placeholders_.clear();
    loadedDir_ = files::DescribeRoots(files::Roots());
    indexLoaded_ = true;

    namespace fs = std::filesystem;
    // The folders that can be listed, and the build's own list for a package whose
    // assets cannot be.
    std::set<std::string> names;
    for (auto& name : files::List("art", ".json")) names.insert(std::move(name));
    if (std::string list; files::Read("art/atlases.txt", list)) {
        std::istringstream lines(list);
        for (std::string line; std::getline(lines, line);)
            if (!line.empty()) names.insert(line);
    }
    std::vector<fs::path> atlasFiles;
    for (const auto& name : names)
        if (auto found = files::Find("art/" + name)) atlasFiles.push_back(*found);
    if (atlasFiles.empty()) {
        Log::Once("sprite-no-atlases:" + loadedDir_, LogLevel::Warning,
                  "Sprites: no art atlases in art/ of " + loadedDir_ + " (is the art built?)");
        return;
    }

    for (const auto& file : atlasFiles) {
        const std::string where = file.string();
        nlohmann::json j;
        try {
            std::string text, error;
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
        atlas.family = j.value("family", file.stem().string());
        atlas.texturePath = (file.parent_path() / j["texture"].get<std::string>()).string();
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
                ++n;
                continue;
            }
            ++n;
            if (auto p = s.find("pivot"); p != s.end() && p->is_array() && p->size() == 2)
                sprite->pivot = {(*p)[0].get<float>(), (*p)[1].get<float>()};
            sprite->pixelsPerUnit = std::max(1e-3f, s.value("pixelsPerUnit", 100.0f));
            atlas.sprites.push_back(sprite);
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
    ImageData image;
    if (!LoadImageFile(atlas.texturePath, image)) {
        atlas.failed = true;
        return;
    }
    atlas.texture = renderer_->CreateTexture(image.width, image.height, image.rgba.data());
    if (!atlas.texture) {
        atlas.failed = true;
        return;
    }
    for (auto& s : atlas.sprites) {
        s->texture = atlas.texture;
        if (!s->visibleKnown) MeasureVisible(*s, image);
    }
}

std::shared_ptr<Sprite> SpriteLibrary::Find(const std::string& name) {
    std::lock_guard lock(mutex_);
    if (!indexLoaded_ || loadedDir_ != files::DescribeRoots(files::Roots())) LoadIndexLocked();
    if (auto it = byName_.find(name); it != byName_.end()) {
        if (it->second.atlas >= 0) {
            Atlas& atlas = atlases_[it->second.atlas];
            atlas.wanted = true;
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
    byName_[name] = Entry{sprite, -1};
    placeholders_.push_back(sprite);
    return sprite;
}

bool SpriteLibrary::Contains(const std::string& name) {
    std::lock_guard lock(mutex_);
    if (!indexLoaded_ || loadedDir_ != files::DescribeRoots(files::Roots())) LoadIndexLocked();
    auto it = byName_.find(name);
    return it != byName_.end() && it->second.atlas >= 0;
}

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
    if (renderer_ && renderer_ != renderer) DetachRenderer(renderer_);
    renderer_ = renderer;
    renderThread_ = std::this_thread::get_id();
    for (auto& p : placeholders_) p->texture = CheckerLocked();
    for (auto& a : atlases_) {
        a.failed = false;
        if (a.wanted) LoadTextureLocked(a);
    }
}

void SpriteLibrary::DetachRenderer(Renderer* renderer) {
    std::lock_guard lock(mutex_);
    if (renderer_ != renderer) return;
    for (auto& a : atlases_) {
        a.texture.reset();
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
    for (auto& a : atlases_)
        if (a.wanted) LoadTextureLocked(a);
}

void SpriteLibrary::Reload() {
    std::lock_guard lock(mutex_);
    indexLoaded_ = false;
}

}  // namespace engine
