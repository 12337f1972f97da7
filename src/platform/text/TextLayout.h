#pragma once
// Lays text out into lines and rasterises lines into RGBA images. Pixel units
// throughout. Handles explicit line breaks, wrapping at a width (spaces for
// alphabetic scripts and Korean, between characters for Chinese and Japanese, never
// before closing punctuation), per-glyph font fallback and the rich-text tags
// <b>...</b> and <color=#RRGGBB[AA]>...</color>; unknown tags stay as typed.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"
#include "platform/text/Font.h"

namespace engine {

struct TextStyle {
    std::shared_ptr<Font> font;  // null: DefaultFont()
    int pixelSize = 16;
    bool bold = false;         // the whole text bold
    bool richText = true;      // parse <b> and <color>
    float wrapWidth = 0;       // pixels; 0 or less: no wrapping
    float lineSpacing = 1.0f;  // multiple of the font's line height
};

// A stretch of one line in one font, weight and colour.
struct TextRun {
    std::shared_ptr<Font> font;
    bool bold = false;
    Color color = Color::white();
    std::string utf8;
    float x = 0;  // from the line's left edge
    float width = 0;
};

struct TextLine {
    std::vector<TextRun> runs;
    float width = 0;
    float top = 0;  // from the text's top edge to the line image's top
    int imageHeight = 0;
    int baseline = 0;  // from the line image's top
};

struct TextLayout {
    std::vector<TextLine> lines;
    float width = 0;   // widest line
    float height = 0;  // all lines at the line spacing
    float lineHeight = 0;
    bool ok = false;  // a font was available
};

// UTF-8 to code points; invalid bytes become U+FFFD.
std::u32string DecodeUtf8(std::string_view text);
std::string EncodeUtf8(std::u32string_view text);

TextLayout LayoutText(std::string_view text, const TextStyle& style);

struct TextImage {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // straight alpha; glyphs white unless coloured by a tag
    // The pixels with any coverage, [inkX0, inkX1] x [inkY0, inkY1]; none when
    // inkX1 < inkX0.
    int inkX0 = 0, inkY0 = 0, inkX1 = -1, inkY1 = -1;
};
// Rasterises one laid-out line at the pixel size it was laid out with.
TextImage RenderTextLine(const TextLine& line, int pixelSize);

}  // namespace engine
