/*
 * Turns UTF-8 text with optional style tags into measured, wrapped lines, and draws such a line
 * into an RGBA image. LayoutText decodes the bytes, strips the tags into one styled entry per
 * character, gives each character except newlines a font, then wraps paragraph by paragraph and
 * groups a line's characters into runs of equal font, weight and colour. RenderTextLine draws one
 * of those lines and needs the pixel size it was laid out with, because run offsets and the
 * baseline are pixels at that size. Measuring and drawing share the faces that FontFace caches per
 * font, size and weight.
 */
#include "platform/text/TextLayout.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/core/Log.h"
#include "platform/text/Font_internal.h"

namespace engine {

// --- UTF-8 -----------------------------------------------------------------------

std::u32string DecodeUtf8(std::string_view s) {
    // Malformed input does not stop the decoding: a bad byte becomes U+FFFD and the scan resumes
    // at the very next byte, so a valid character after it is still found. A sequence cut off at
    // the end gives one U+FFFD per byte left.
    std::u32string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        // The lead byte's high bits give the sequence length; 0 marks a stray continuation byte or
        // a lead of 0xF8 and above.
        int len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        if (len == 0 || i + len > s.size()) {
            out.push_back(U'\uFFFD');
            ++i;
            continue;
        }
        // Keeps only the payload bits of the lead byte; each continuation byte then adds six more.
        // E2 82 AC: 0x2, then 0x82, then 0x20AC.
        char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
        bool bad = false;
        for (int k = 1; k < len; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) {
                bad = true;
                break;
            }
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Overlong forms, surrogates and values past Unicode are not text.
        static constexpr char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
        // kMin is indexed by length, so C0 80, which decodes to 0, falls below the two-byte
        // minimum of 0x80 and is refused.
        if (bad || cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(U'\uFFFD');
            ++i;
            continue;
        }
        out.push_back(cp);
        i += len;
    }
    return out;
}

// Does not check its input: surrogates or values past U+10FFFF would be written out as they are.
// The text from DecodeUtf8 holds neither.
std::string EncodeUtf8(std::u32string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t cp : text) {
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

namespace {

// One character after tag parsing. The font pointer is borrowed from the primary font or its
// fallback list and stays null for newlines, so the measuring helpers must not be given a newline.
struct StyledChar {
    char32_t cp;
    bool bold;
    Color color;
    const Font* font = nullptr;  // chosen for this glyph
};

// Accepts #RRGGBB and #RRGGBBAA in either letter case, and writes `out` only on success. #FF8000
// gives 255, 128, 0 and, with no fourth pair, the preset alpha of 255.
bool ParseHexColor(std::u32string_view v, Color& out) {
    if (v.empty() || v[0] != U'#' || (v.size() != 7 && v.size() != 9)) return false;
    auto hex = [&](size_t i) -> int {
        char32_t c = v[i];
        if (c >= U'0' && c <= U'9') return static_cast<int>(c - U'0');
        if (c >= U'a' && c <= U'f') return static_cast<int>(c - U'a' + 10);
        if (c >= U'A' && c <= U'F') return static_cast<int>(c - U'A' + 10);
        return -1;
    };
    int ch[4] = {255, 255, 255, 255};
    for (size_t k = 0; k < (v.size() - 1) / 2; ++k) {
        int hi = hex(1 + 2 * k), lo = hex(2 + 2 * k);
        if (hi < 0 || lo < 0) return false;
        ch[k] = hi * 16 + lo;
    }
    out = {ch[0] / 255.0f, ch[1] / 255.0f, ch[2] / 255.0f, ch[3] / 255.0f};
    return true;
}

// The value may stand in one pair of double quotes. Names match exactly, lower case only.
bool ParseColorValue(std::u32string_view v, Color& out) {
    if (v.size() >= 2 && v.front() == U'"' && v.back() == U'"') v = v.substr(1, v.size() - 2);
    if (ParseHexColor(v, out)) return true;
    static const struct {
        std::u32string_view name;
        Color c;
    } kNamed[] = {{U"white", {1, 1, 1, 1}},         {U"black", {0, 0, 0, 1}},
                  {U"red", {1, 0, 0, 1}},           {U"green", {0, 0.5f, 0, 1}},
                  {U"blue", {0, 0, 1, 1}},          {U"yellow", {1, 0.92f, 0.016f, 1}},
                  {U"grey", {0.5f, 0.5f, 0.5f, 1}}, {U"orange", {1, 0.65f, 0, 1}}};
    for (const auto& n : kNamed)
        if (v == n.name) {
            out = n.c;
            return true;
        }
    return false;
}

// Splits tags from the text. Bold nests by count; colours by a stack.
std::vector<StyledChar> ParseStyled(const std::u32string& text, bool rich, bool bold) {
    // Works in one pass with no nesting check between the two tag kinds: a closing tag with
    // nothing open is dropped, and an unclosed one holds to the end of the text. With `bold` set,
    // </b> cannot make text regular.
    std::vector<StyledChar> out;
    out.reserve(text.size());
    int boldDepth = 0;
    std::vector<Color> colors;
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (rich && c == U'<') {
            size_t close = text.find(U'>', i + 1);
            // The length limit keeps a lone '<' in ordinary text from pairing with a distant '>'.
            // A tag that is too long or unknown falls through and is kept as visible text,
            // starting with its '<'.
            if (close != std::u32string::npos && close - i <= 40) {
                std::u32string_view tag(text.data() + i + 1, close - i - 1);
                bool known = true;
                Color col;
                if (tag == U"b") {
                    ++boldDepth;
                } else if (tag == U"/b") {
                    if (boldDepth > 0) --boldDepth;
                } else if (tag.substr(0, 6) == U"color=" && ParseColorValue(tag.substr(6), col)) {
                    colors.push_back(col);
                } else if (tag == U"/color") {
                    if (!colors.empty()) colors.pop_back();
                } else {
                    known = false;
                }
                if (known) {
                    // Jumps to the '>', which the loop's own increment then steps over.
                    i = close;
                    continue;
                }
            }
        }
        if (c == U'\r') continue;
        if (c == U'\t') c = U' ';
        out.push_back({c, bold || boldDepth > 0, colors.empty() ? Color::white() : colors.back()});
    }
    return out;
}

bool IsSpace(char32_t c) {
    return c == U' ' || c == U'\u3000' || c == U'\u00A0';
}

// Scripts that may wrap between any two characters. Hangul syllables (U+AC00 to U+D7A3) are in
// none of these ranges, so Korean words wrap at spaces, as Latin ones do.
bool IsBreakableCjk(char32_t c) {
    return (c >= 0x2E80 && c <= 0x2FFF) ||  // radicals
           (c >= 0x3000 && c <= 0x30FF) ||  // CJK punctuation, kana
           (c >= 0x31F0 && c <= 0x31FF) ||  // kana extensions
           (c >= 0x3400 && c <= 0x4DBF) ||  // Han extension A
           (c >= 0x4E00 && c <= 0x9FFF) ||  // Han
           (c >= 0xF900 && c <= 0xFAFF) ||  // compatibility ideographs
           (c >= 0xFF00 && c <= 0xFFEF) ||  // full-width forms
           (c >= 0x20000 && c <= 0x3FFFF);  // Han extensions
}

// Characters that may not start a line (closing punctuation, small kana, marks).
bool NoBreakBefore(char32_t c) {
    static constexpr std::u32string_view kSet =
        U"!),.:;?]}\u00BB\u2019\u201D\u2026\u3001\u3002\u3009\u300B\u300D\u300F\u3011\u3015\u3017\u3019"
        U"\u301F\u3005\u303B\u309D\u309E\u30FC\u30FD\u30FE\u3041\u3043\u3045\u3047\u3049\u3063\u3083\u3085"
        U"\u3087\u308E\u30A1\u30A3\u30A5\u30A7\u30A9\u30C3\u30E3\u30E5\u30E7\u30EE\u30F5\u30F6\uFF01\uFF09"
        U"\uFF0C\uFF0E\uFF1A\uFF1B\uFF1F\uFF3D\uFF5D\uFF60\uFF61\uFF63\uFF64";
    return kSet.find(c) != std::u32string_view::npos;
}

// Characters that may not end a line (opening brackets and quotes).
bool NoBreakAfter(char32_t c) {
    static constexpr std::u32string_view kSet =
        U"([{\u00AB\u2018\u201C\u3008\u300A\u300C\u300E\u3010\u3014\u3016\u3018\u301D\uFF08\uFF3B\uFF5B"
        U"\uFF5F\uFF62";
    return kSet.find(c) != std::u32string_view::npos;
}

// Needs i of at least 1, as it looks at the character before. The order of the tests matters: a
// space stays with the line it ends, and a break after a space is allowed even before closing
// punctuation. In 漢字。 a break may come before 字 but not before 。, while two Latin letters give
// none.
bool CanBreakBefore(const std::vector<StyledChar>& t, size_t i) {
    const char32_t prev = t[i - 1].cp, cur = t[i].cp;
    if (IsSpace(cur)) return false;
    if (IsSpace(prev)) return true;
    if (NoBreakBefore(cur) || NoBreakAfter(prev)) return false;
    return IsBreakableCjk(cur) || IsBreakableCjk(prev);
}

// Searches one level only: the fallbacks' own fallbacks are not asked. The result is a plain
// pointer, kept alive by `primary`.
const Font* ChooseFont(const std::shared_ptr<Font>& primary, char32_t cp, bool bold) {
    if (primary->HasGlyph(cp, bold)) return primary.get();
    for (const auto& f : primary->fallbacks())
        if (f->HasGlyph(cp, bold)) return f.get();
    return primary.get();  // its missing-glyph box, as the font draws it
}

// Turns the pointer from ChooseFont back into its owning one, so a run in the finished layout
// keeps its font alive by itself.
std::shared_ptr<Font> Share(const std::shared_ptr<Font>& primary, const Font* f) {
    if (f == primary.get()) return primary;
    for (const auto& fb : primary->fallbacks())
        if (fb.get() == f) return fb;
    return primary;
}

// A face that cannot be opened, or a glyph without metrics, counts as zero width and so cannot
// cause a wrap.
float Advance(const StyledChar& c, int size) {
    TTF_Font* face = detail::FontFace(*c.font, size, c.bold);
    if (!face) return 0;
    int minx, maxx, miny, maxy, adv = 0;
    if (TTF_GlyphMetrics32(face, static_cast<Uint32>(c.cp), &minx, &maxx, &miny, &maxy, &adv) != 0) return 0;
    return static_cast<float>(adv);
}

// Kerning exists only within one face, so a pair that crosses a change of font or weight gets
// none.
float Kerning(const StyledChar& a, const StyledChar& b, int size) {
    if (a.font != b.font || a.bold != b.bold) return 0;
    TTF_Font* face = detail::FontFace(*a.font, size, a.bold);
    if (!face) return 0;
    return static_cast<float>(
        TTF_GetFontKerningSizeGlyphs32(face, static_cast<Uint32>(a.cp), static_cast<Uint32>(b.cp)));
}

// Cuts [begin, end) into runs and places them side by side. An empty range leaves the line without
// runs and with width 0, which is how blank lines come out.
void BuildLine(const std::shared_ptr<Font>& primary, const std::vector<StyledChar>& t, size_t begin,
               size_t end, int size, TextLine& line) {
    std::u32string buf;
    size_t i = begin;
    float x = 0;
    while (i < end) {
        const StyledChar& first = t[i];
        buf.clear();
        size_t j = i;
        // The character at i matches itself, so each run takes at least one and the outer loop
        // advances.
        while (j < end && t[j].font == first.font && t[j].bold == first.bold && t[j].color == first.color)
            buf.push_back(t[j++].cp);
        TextRun run;
        run.font = Share(primary, first.font);
        run.bold = first.bold;
        run.color = first.color;
        run.utf8 = EncodeUtf8(buf);
        // The run is measured as a whole string, apart from the per-glyph sums that LayoutText
        // wraps by, so the two widths need not agree exactly.
        int w = 0, h = 0;
        if (TTF_Font* face = detail::FontFace(*first.font, size, first.bold))
            TTF_SizeUTF8(face, run.utf8.c_str(), &w, &h);
        run.x = x;
        run.width = static_cast<float>(w);
        x += run.width;
        line.runs.push_back(std::move(run));
        i = j;
    }
    line.width = x;
}

}  // namespace

// Without a usable font the result comes back empty with `ok` not set. Empty text still gives one
// blank line, so it has a height.
TextLayout LayoutText(std::string_view text, const TextStyle& style) {
    TextLayout out;
    std::shared_ptr<Font> primary = style.font ? style.font : DefaultFont();
    const int size = std::max(1, style.pixelSize);
    TTF_Font* primaryFace = primary ? detail::FontFace(*primary, size, style.bold) : nullptr;
    if (!primaryFace) return out;
    out.ok = true;

    // Fonts must be chosen before wrapping starts, because Advance and Kerning read each
    // character's font.
    std::vector<StyledChar> chars = ParseStyled(DecodeUtf8(text), style.richText, style.bold);
    for (auto& c : chars)
        if (c.cp != U'\n') c.font = ChooseFont(primary, c.cp, c.bold);

    const int primaryAscent = TTF_FontAscent(primaryFace);
    out.lineHeight = static_cast<float>(TTF_FontLineSkip(primaryFace)) * style.lineSpacing;

    auto emit = [&](size_t begin, size_t end) {
        while (end > begin && IsSpace(chars[end - 1].cp)) --end;  // trailing spaces do not count
        TextLine line;
        BuildLine(primary, chars, begin, end, size, line);
        // SDL_ttf reports the descent as a negative number, hence the sign change. A fallback font
        // taller than the primary one enlarges the line's image.
        int ascent = primaryAscent, descent = -TTF_FontDescent(primaryFace);
        for (const auto& r : line.runs)
            if (TTF_Font* f = detail::FontFace(*r.font, size, r.bold)) {
                ascent = std::max(ascent, TTF_FontAscent(f));
                descent = std::max(descent, -TTF_FontDescent(f));
            }
        line.baseline = ascent;
        line.imageHeight = ascent + descent;
        // Moves the image up by the extra ascent, so baselines stay evenly spaced whatever fonts a
        // line uses. With a primary ascent of 20 and a fallback of 26, the first line has its
        // baseline at 26 inside the image and its top at -6, which puts the baseline at 20 again.
        line.top = static_cast<float>(out.lines.size()) * out.lineHeight +
                   static_cast<float>(primaryAscent - ascent);
        out.width = std::max(out.width, line.width);
        out.lines.push_back(std::move(line));
    };

    size_t para = 0;
    // The test is <= so that text ending in a newline gets a final blank line: "a\n" has size 2,
    // and the second round starts at 2 with an empty paragraph.
    while (para <= chars.size()) {
        size_t paraEnd = para;
        while (paraEnd < chars.size() && chars[paraEnd].cp != U'\n') ++paraEnd;
        // Greedy wrapping inside the paragraph.
        size_t lineStart = para;
        while (true) {
            size_t breakAt = paraEnd;
            // A wrap width of 0 or less leaves the paragraph on one line.
            if (style.wrapWidth > 0) {
                float w = 0;
                size_t lastBreak = lineStart;
                for (size_t i = lineStart; i < paraEnd; ++i) {
                    // Noted before the overflow test, so the character that does not fit may
                    // itself begin the next line.
                    if (i > lineStart && CanBreakBefore(chars, i)) lastBreak = i;
                    float adv =
                        Advance(chars[i], size) + (i > lineStart ? Kerning(chars[i - 1], chars[i], size) : 0);
                    // Spaces may hang past the edge, since emit trims them. The first character of
                    // a line is accepted even if too wide; otherwise the line would be empty and
                    // the loop would not advance. With advances of 10 and a width of 40, "aa bb"
                    // overflows at the last b and breaks at index 3, giving "aa" and "bb".
                    if (w + adv > style.wrapWidth && i > lineStart && !IsSpace(chars[i].cp)) {
                        // A word longer than the line has no break point, so it is split at the
                        // character that overflowed.
                        breakAt = lastBreak > lineStart ? lastBreak : i;
                        break;
                    }
                    w += adv;
                }
            }
            emit(lineStart, breakAt);
            if (breakAt >= paraEnd) break;
            lineStart = breakAt;
            while (lineStart < paraEnd && IsSpace(chars[lineStart].cp)) ++lineStart;
            if (lineStart >= paraEnd) break;
        }
        para = paraEnd + 1;
    }
    // The last line counts with the font's full height, not the line step: three lines with a step
    // of 24 and a font height of 22 give 70.
    if (!out.lines.empty())
        out.height = static_cast<float>(out.lines.size() - 1) * out.lineHeight +
                     static_cast<float>(TTF_FontHeight(primaryFace));
    return out;
}

// A line without runs returns early, with its size set but no pixels written. A run that cannot be
// rendered is left out and the others are still drawn.
TextImage RenderTextLine(const TextLine& line, int pixelSize) {
    TextImage img;
    // A little room for glyphs that overhang their advance (bold, italics).
    img.width = static_cast<int>(std::ceil(line.width)) + 2;
    img.height = line.imageHeight;
    if (line.runs.empty() || img.height <= 0) return img;
    // Transparent white, so filtered edges do not pull the glyphs towards black.
    img.rgba.assign(static_cast<size_t>(img.width) * img.height * 4, 255);
    for (size_t i = 3; i < img.rgba.size(); i += 4) img.rgba[i] = 0;
    // Starts as an inverted box, so the first inked pixel sets all four edges; inkX1 still at -1
    // afterwards means nothing was drawn.
    int inkX0 = img.width, inkY0 = img.height, inkX1 = -1, inkY1 = -1;
    const SDL_Color white{255, 255, 255, 255};
    for (const auto& run : line.runs) {
        if (run.utf8.empty()) continue;
        TTF_Font* face = detail::FontFace(*run.font, pixelSize, run.bold);
        if (!face) continue;
        SDL_Surface* s = TTF_RenderUTF8_Blended(face, run.utf8.c_str(), white);
        if (!s) continue;
        // The loop below reads alpha from the top byte of 32-bit pixels, which holds only for this
        // format.
        if (s->format->format != SDL_PIXELFORMAT_ARGB8888) {
            SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
            SDL_FreeSurface(s);
            s = c;
            if (!s) continue;
        }
        SDL_LockSurface(s);
        const int ox = static_cast<int>(std::lround(run.x));
        // Lowers a run with a smaller ascent so that it sits on the shared baseline: with a
        // baseline of 26 and an ascent of 20 it starts at row 6.
        const int oy = line.baseline - TTF_FontAscent(face);
        // Colour components are expected between 0 and 1; other values would wrap in the cast to a
        // byte.
        const auto r = static_cast<uint8_t>(std::lround(run.color.r * 255));
        const auto g = static_cast<uint8_t>(std::lround(run.color.g * 255));
        const auto b = static_cast<uint8_t>(std::lround(run.color.b * 255));
        // The run's alpha applied to each coverage value once, not per pixel.
        uint8_t alpha[256];
        for (int v = 0; v < 256; ++v) alpha[v] = static_cast<uint8_t>(std::lround(v * run.color.a));
        // Clips columns once per run, which keeps x + ox inside the image. An image 50 wide with
        // ox 45 takes only the first 5 columns of a run.
        const int x0 = std::max(0, -ox), x1 = std::min(s->w, img.width - ox);
        for (int y = 0; y < s->h; ++y) {
            const int dy = y + oy;
            if (dy < 0 || dy >= img.height) continue;
            const auto* row =
                reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch);
            uint8_t* out = &img.rgba[static_cast<size_t>(dy) * img.width * 4];
            int rowX0 = x1, rowX1 = -1;
            for (int x = x0; x < x1; ++x) {
                // The text was rendered in white, so only the coverage in the alpha byte matters;
                // the colour comes from the run.
                const uint8_t a = alpha[row[x] >> 24];
                if (a == 0) continue;
                rowX0 = std::min(rowX0, x);
                rowX1 = x;
                uint8_t* d = &out[static_cast<size_t>(x + ox) * 4];
                if (a <= d[3]) continue;  // overlapping neighbours keep the stronger coverage
                d[0] = r;
                d[1] = g;
                d[2] = b;
                d[3] = a;
            }
            if (rowX1 >= 0) {
                inkX0 = std::min(inkX0, rowX0 + ox), inkX1 = std::max(inkX1, rowX1 + ox);
                inkY0 = std::min(inkY0, dy), inkY1 = std::max(inkY1, dy);
            }
        }
        SDL_UnlockSurface(s);
        SDL_FreeSurface(s);
    }
    // The edges are inclusive: the last inked column is inkX1 itself. Without ink the image keeps
    // its initial values.
    if (inkX1 >= 0) img.inkX0 = inkX0, img.inkY0 = inkY0, img.inkX1 = inkX1, img.inkY1 = inkY1;
    return img;
}

}  // namespace engine
