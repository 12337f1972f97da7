#include "platform/text/Font.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <utility>

#include "platform/core/Assets.h"
#include "platform/core/Log.h"
#include "platform/core/Os.h"
#include "platform/files/Files.h"
#include "platform/text/Font_internal.h"

namespace engine {

namespace {

constexpr int kProbeSize = 16;  // size used for glyph coverage questions

struct FontTable {
    std::map<std::string, std::shared_ptr<Font>, std::less<>> fonts;
    std::string defaultName;
};

using os::MappedFile;  // null data: not mapped, opened by name instead

struct FontState {
    // One table per font-table file: tests may point worlds at other asset folders.
    std::map<std::string, FontTable> tables;
    std::map<std::string, std::shared_ptr<Font>, std::less<>> registered;
    std::map<std::string, MappedFile> files;  // by resolved path, kept for the run
};

FontState& State() {
    // Kept for the whole run: faces stay open, and destruction order at exit
    // would otherwise race SDL_ttf's own teardown.
    static FontState* s = new FontState();
    return *s;
}

// A font file shipped in the asset roots, else the system's copy of it.
std::string ResolvePath(const std::string& file, const std::string& systemFile) {
    if (auto found = files::Find(file)) return *found;
    if (!systemFile.empty()) return systemFile;
    return file;
}

// Each font file is mapped into memory once and every face of it reads from there.
// Through a file stream each of FreeType's small reads (a table, a glyph's outline)
// was a seek and a read call: opening a Noto CJK face and loading glyphs the first
// time took about 1.6 times as long. The mapping only costs the pages touched.
MappedFile MapFontFile(const std::string& path) {
    auto& files = State().files;
    if (auto it = files.find(path); it != files.end()) return it->second;
    const MappedFile m = os::MapReadOnly(path);
    files[path] = m;
    return m;
}

TTF_Font* OpenFace(const std::string& path, int pixelSize, int face) {
    const MappedFile m = MapFontFile(path);
    if (m.data)
        if (SDL_RWops* rw = SDL_RWFromConstMem(m.data, static_cast<int>(m.size)))
            return TTF_OpenFontIndexRW(rw, 1, pixelSize, face);
    return TTF_OpenFontIndex(path.c_str(), pixelSize, face);
}

FontTable LoadTable(const std::string& path) {
    FontTable table;
    std::string text, error;
    if (!files::Read(path, text, &error)) {
        Log::Once("font-table:" + path, LogLevel::Error,
                  "Font: font table '" + path + "' cannot be read: " + error);
        return table;
    }
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object() || !j.contains("fonts") || !j["fonts"].is_array()) {
        Log::Once("font-table:" + path, LogLevel::Error,
                  "Font: font table '" + path + "' is not an object with a \"fonts\" array");
        return table;
    }
    size_t index = 0;
    for (const auto& e : j["fonts"]) {
        const std::string where = path + ": fonts[" + std::to_string(index++) + "]";
        if (!e.is_object() || !e.contains("name") || !e["name"].is_string() || !e.contains("file") ||
            !e["file"].is_string()) {
            Log::Error("Font: " + where + ": needs string members \"name\" and \"file\"; skipped");
            continue;
        }
        FontDesc d;
        d.name = e["name"].get<std::string>();
        d.file = e["file"].get<std::string>();
        if (e.contains("boldFile") && e["boldFile"].is_string())
            d.boldFile = e["boldFile"].get<std::string>();
        if (e.contains("systemFile") && e["systemFile"].is_string())
            d.systemFile = e["systemFile"].get<std::string>();
        if (e.contains("systemBoldFile") && e["systemBoldFile"].is_string())
            d.systemBoldFile = e["systemBoldFile"].get<std::string>();
        if (e.contains("face") && e["face"].is_number_integer()) d.face = e["face"].get<int>();
        if (e.contains("fallbacks") && e["fallbacks"].is_array())
            for (const auto& f : e["fallbacks"])
                if (f.is_string()) d.fallbacks.push_back(f.get<std::string>());
        std::string name = d.name;
        table.fonts[name] = std::make_shared<Font>(std::move(d));
    }
    if (j.contains("default") && j["default"].is_string())
        table.defaultName = j["default"].get<std::string>();
    return table;
}

FontTable& CurrentTable() {
    const std::string path = files::Find("project/fonts.json").value_or("project/fonts.json");
    auto& tables = State().tables;
    auto it = tables.find(path);
    if (it == tables.end()) it = tables.emplace(path, LoadTable(path)).first;
    return it->second;
}

std::shared_ptr<Font> Lookup(std::string_view name) {
    auto& reg = State().registered;
    if (auto it = reg.find(name); it != reg.end()) return it->second;
    auto& table = CurrentTable();
    if (auto it = table.fonts.find(name); it != table.fonts.end()) return it->second;
    return nullptr;
}

[[maybe_unused]] const bool kResolverRegistered = [] {
    RegisterAssetResolver(Font::kAssetKind,
                          [](const std::string& name) -> std::shared_ptr<void> { return FindFont(name); });
    return true;
}();

}  // namespace

struct Font::Impl {
    struct Key {
        int size;
        bool bold;
        bool operator<(const Key& o) const { return size != o.size ? size < o.size : bold < o.bold; }
    };
    std::map<Key, TTF_Font*> faces;
    std::map<Key, bool> failed;
    std::vector<std::shared_ptr<Font>> fallbacks;
    bool fallbacksResolved = false;
};

Font::Font(FontDesc desc) : desc_(std::move(desc)), impl_(std::make_unique<Impl>()) {}

Font::~Font() {
    // SDL_ttf may already be gone at process exit; faces of fonts dropped earlier close here.
    if (TTF_WasInit())
        for (auto& [key, face] : impl_->faces) TTF_CloseFont(face);
}

bool Font::valid() const {
    return detail::FontFace(*this, kProbeSize, false) != nullptr;
}

bool Font::HasGlyph(char32_t codepoint, bool bold) const {
    // Coverage does not depend on the size: any open face of this weight answers, and
    // opening one more face only to ask costs as much as laying out a screen.
    TTF_Font* f = nullptr;
    for (const auto& [key, face] : impl_->faces)
        if (key.bold == bold) {
            f = face;
            break;
        }
    if (!f) f = detail::FontFace(*this, kProbeSize, bold);
    return f && TTF_GlyphIsProvided32(f, static_cast<Uint32>(codepoint)) != 0;
}

bool Font::Prepare(int pixelSize, bool bold) const {
    pixelSize = std::max(1, pixelSize);
    const Impl::Key key{pixelSize, bold};
    if (impl_->faces.count(key) || impl_->failed.count(key)) return false;
    TTF_Font* f = detail::FontFace(*this, pixelSize, bold);
    if (!f) return false;
    // The first shaping reads the face's layout tables (a quarter of a millisecond for
    // the CJK faces); a space does it without rasterising anything.
    int w = 0, h = 0;
    TTF_SizeUTF8(f, " ", &w, &h);
    return true;
}

const std::vector<std::shared_ptr<Font>>& Font::fallbacks() const {
    if (!impl_->fallbacksResolved) {
        impl_->fallbacksResolved = true;
        for (const auto& n : desc_.fallbacks) {
            if (n == desc_.name) continue;
            if (auto f = FindFont(n)) impl_->fallbacks.push_back(std::move(f));
        }
    }
    return impl_->fallbacks;
}

std::shared_ptr<Font> FindFont(const std::string& name) {
    auto f = Lookup(name);
    if (!f) Log::Once("font-missing:" + name, LogLevel::Error, "Font: no font named '" + name + "'");
    return f;
}

std::shared_ptr<Font> DefaultFont() {
    auto& table = CurrentTable();
    if (table.defaultName.empty()) {
        Log::Once("font-default", LogLevel::Error, "Font: the font table names no default font");
        return nullptr;
    }
    return FindFont(table.defaultName);
}

void RegisterFont(FontDesc desc) {
    std::string name = desc.name;
    State().registered[name] = std::make_shared<Font>(std::move(desc));
}

namespace detail {

bool EnsureTtf() {
    if (TTF_WasInit()) return true;
    if (TTF_Init() != 0) {
        Log::Once("ttf-init", LogLevel::Error, std::string("Font: SDL_ttf cannot start: ") + TTF_GetError());
        return false;
    }
    return true;
}

TTF_Font* FontFace(const Font& font, int pixelSize, bool bold) {
    if (pixelSize < 1) pixelSize = 1;
    auto& impl = font.impl();
    const Font::Impl::Key key{pixelSize, bold};
    if (auto it = impl.faces.find(key); it != impl.faces.end()) return it->second;
    if (impl.failed.count(key)) return nullptr;
    if (!EnsureTtf()) return nullptr;
    const FontDesc& d = font.desc();
    const bool boldFile = bold && !d.boldFile.empty();
    const std::string path =
        boldFile ? ResolvePath(d.boldFile, d.systemBoldFile) : ResolvePath(d.file, d.systemFile);
    TTF_Font* f = OpenFace(path, pixelSize, d.face);
    if (!f) {
        Log::Once("font-open:" + path + ":" + std::to_string(d.face), LogLevel::Error,
                  "Font: '" + d.name + "': cannot open '" + path + "' face " + std::to_string(d.face) + ": " +
                      TTF_GetError());
        impl.failed[key] = true;
        // A missing bold file still leaves the regular face, made bold.
        if (boldFile) {
            TTF_Font* regular = OpenFace(ResolvePath(d.file, d.systemFile), pixelSize, d.face);
            if (regular) {
                TTF_SetFontStyle(regular, TTF_STYLE_BOLD);
                impl.failed.erase(key);
                impl.faces[key] = regular;
            }
            return regular;
        }
        return nullptr;
    }
    if (bold && !boldFile) TTF_SetFontStyle(f, TTF_STYLE_BOLD);
    TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
    impl.faces[key] = f;
    return f;
}

}  // namespace detail

}  // namespace engine
