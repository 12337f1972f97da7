#pragma once
// Fonts by name, as scene data references them ("NotoSansKR"). The project's font
// table (assets/project/fonts.json) names each font's files, its face inside a
// collection (Noto CJK: 0 Japanese, 1 Korean, 2 simplified, 3 traditional Chinese),
// its bold file and the fonts tried for glyphs it lacks. Faces are opened lazily per
// pixel size and kept for the run; Prepare opens one ahead of its first use.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct FontDesc {
    std::string name;
    std::string file;                    // regular face (absolute, or a path in the asset roots)
    std::string boldFile;                // empty: the regular face made bold by the rasteriser
    int face = 0;                        // face index inside a collection file
    std::vector<std::string> fallbacks;  // font names tried for missing glyphs
    // Where the system keeps the same files, used when no asset root ships them.
    std::string systemFile;
    std::string systemBoldFile;
};

class Font {
public:
    static constexpr std::string_view kAssetKind = "font";

    explicit Font(FontDesc desc);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    const std::string& name() const { return desc_.name; }
    const FontDesc& desc() const { return desc_; }
    // False when the regular face cannot be opened (logged once).
    bool valid() const;
    // True if the face has a real glyph for `codepoint` (not the missing-glyph box).
    bool HasGlyph(char32_t codepoint, bool bold = false) const;
    // Opens the face at this pixel size and weight now, with its shaping tables, so its
    // first text only has glyphs to rasterise; no glyph of the font's script is
    // touched. False if it was open already (or cannot be opened).
    bool Prepare(int pixelSize, bool bold) const;
    // Fonts tried in order for glyphs this one lacks (resolved on first use).
    const std::vector<std::shared_ptr<Font>>& fallbacks() const;

    struct Impl;
    Impl& impl() const { return *impl_; }

private:
    FontDesc desc_;
    std::unique_ptr<Impl> impl_;
};

// The font of that name from the project's font table, or null (logged once).
std::shared_ptr<Font> FindFont(const std::string& name);
// The table's default font (used by labels without a font), or null.
std::shared_ptr<Font> DefaultFont();
// Adds or replaces a font in the table (tests, tools).
void RegisterFont(FontDesc desc);

}  // namespace engine
