/*
 * Lays out styled UTF-8 text, renders the resulting lines and checks both the structure and the
 * pixels. Style finds a font by name and fills a TextStyle, LayoutText splits the text into lines
 * of runs, and RenderTextLine turns one line into an RGBA image. Lines and Glyph reduce those
 * results to something a test can compare directly. Fonts live in a registry keyed by name, so a
 * test that needs a damaged or duplicate font registers it before looking it up. Tests that count
 * log messages create a World and a LogCapture before the calls that log.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/Assets.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/text/Font.h"
#include "platform/text/TextLayout.h"

using namespace engine;

namespace {

// Joins the runs of a line, so a comparison does not depend on where a font or style change splits
// it. A line without runs gives an empty string and keeps its place in the result.
std::vector<std::string> Lines(const TextLayout& l) {
    std::vector<std::string> out;
    for (const auto& line : l.lines) {
        std::string s;
        for (const auto& r : line.runs) s += r.utf8;
        out.push_back(s);
    }
    return out;
}

// A wrap width of 0 leaves the text unwrapped; other widths are in pixels, not font sizes.
TextStyle Style(const char* font, int size = 20, float wrap = 0) {
    TextStyle s;
    s.font = FindFont(font);
    s.pixelSize = size;
    s.wrapWidth = wrap;
    return s;
}

// The image of one character drawn alone.
TextImage Glyph(const std::shared_ptr<Font>& font, const std::u32string& ch, int size) {
    TextStyle s;
    s.font = font;
    s.pixelSize = size;
    s.richText = false;
    TextLayout l = LayoutText(EncodeUtf8(ch), s);
    // A layout without lines gives an empty image, which the caller has to rule out before using
    // it as a reference.
    return l.lines.empty() ? TextImage{} : RenderTextLine(l.lines[0], size);
}

}  // namespace

TEST(TextLayout, EveryLanguageFontDrawsRealGlyphsNotTheMissingGlyphBox) {
    struct Case {
        const char* font;
        const char32_t* text;
    };
    const Case cases[] = {
        {"NotoSansKR", U"생존하라그림자속에서"},
        {"DejaVuSans", U"Survive the dark house"},
        {"NotoSansKR", U"Survive"},
        {"NotoSansJP", U"ひかりをみつけてにげろ館"},
        {"NotoSansTC", U"繁體中文與鬼魂的房子"},
        {"NotoSansSC", U"简体中文与鬼魂的房子"},
    };
    const char32_t kMissing = U'\U000F0001';  // private use: no face here has it
    for (const auto& c : cases) {
        SCOPED_TRACE(c.font);
        auto font = FindFont(c.font);
        ASSERT_NE(font, nullptr);
        ASSERT_TRUE(font->valid());
        // The reference box is a real missing-glyph image only if the font lacks this character.
        ASSERT_FALSE(font->HasGlyph(kMissing));
        const TextImage box = Glyph(font, std::u32string(1, kMissing), 24);
        // An empty reference would differ from any drawn glyph, and the comparison below would
        // then prove nothing.
        ASSERT_FALSE(box.rgba.empty());
        for (const char32_t* p = c.text; *p; ++p) {
            // A space has no shape to tell apart from the box.
            if (*p == U' ') continue;
            EXPECT_TRUE(font->HasGlyph(*p)) << "U+" << std::hex << static_cast<uint32_t>(*p);
            const TextImage g = Glyph(font, std::u32string(1, *p), 24);
            // HasGlyph alone shows what the font claims; the image shows what was drawn. Width is
            // compared too, because equal bytes with another row length would be another picture.
            EXPECT_FALSE(g.width == box.width && g.rgba == box.rgba)
                << "U+" << std::hex << static_cast<uint32_t>(*p) << " is drawn as the missing-glyph box";
        }
    }
}

TEST(TextLayout, ALatinFontFallsBackToTheCjkFontForGlyphsItLacks) {
    auto latin = FindFont("DejaVuSans");
    ASSERT_NE(latin, nullptr);
    // The fallback is exercised only while the Latin font really lacks Hangul.
    ASSERT_FALSE(latin->HasGlyph(U'한'));
    TextLayout l = LayoutText("Hi 한국", Style("DejaVuSans"));
    ASSERT_EQ(l.lines.size(), 1u);
    // The text splits where the font changes: the Latin part is one run, and the two Hangul
    // characters share the second, without the space before them.
    ASSERT_EQ(l.lines[0].runs.size(), 2u);
    EXPECT_EQ(l.lines[0].runs[0].font->name(), "DejaVuSans");
    EXPECT_EQ(l.lines[0].runs[1].font->name(), "NotoSansKR");
    EXPECT_EQ(l.lines[0].runs[1].utf8, "한국");
}

TEST(TextLayout, ExplicitBreaksAndWrappingFollowEachScript) {
    struct Case {
        const char* what;
        const char* font;
        const char* text;
        float wrapEm;  // wrap width in font sizes (20 px)
        std::vector<std::string> lines;
    };
    // In the last case 3 em is 60 px, room for three full-width characters. Breaking after the
    // third would put the full stop at the start of a line, so that third character moves down
    // with it, giving two characters and then three.
    const Case cases[] = {
        {"explicit breaks, empty lines kept", "DejaVuSans", "one\n\ntwo", 0, {"one", "", "two"}},
        {"a carriage return is not a line", "DejaVuSans", "one\r\ntwo", 0, {"one", "two"}},
        {"Latin wraps at spaces, dropping them", "DejaVuSans", "aaa bbb ccc", 3.0f, {"aaa", "bbb", "ccc"}},
        {"a word longer than the line breaks inside", "DejaVuSans", "mmmmmmm", 3.0f, {"mmm", "mmm", "m"}},
        {"Korean wraps between words", "NotoSansKR", "가나다 라마바", 4.0f, {"가나다", "라마바"}},
        {"Japanese wraps between characters", "NotoSansJP", "あいうえおか", 3.0f, {"あいう", "えおか"}},
        {"closing punctuation never starts a line", "NotoSansSC", "一二三。四", 3.0f, {"一二", "三。四"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The em count becomes pixels here: 3 em at 20 px is 60 px, and 0 stays 0, which turns
        // wrapping off.
        TextLayout l = LayoutText(c.text, Style(c.font, 20, c.wrapEm * 20));
        ASSERT_TRUE(l.ok);
        EXPECT_EQ(Lines(l), c.lines);
        if (c.wrapEm > 0) {
            // One pixel of tolerance is allowed, so a 60 px wrap accepts a line up to 61 px wide.
            for (const auto& line : l.lines) EXPECT_LE(line.width, c.wrapEm * 20 + 1);
        }
    }
}

TEST(TextLayout, RichTextTagsSetBoldAndColourAndUnknownTagsStayAsTyped) {
    TextStyle s = Style("NotoSansKR");
    TextLayout l = LayoutText("부활\n<b>(3/3)</b> <color=#FF000080>red</color> <i>x</i> a<b", s);
    ASSERT_EQ(Lines(l), (std::vector<std::string>{"부활", "(3/3) red <i>x</i> a<b"}));
    const auto& runs = l.lines[1].runs;
    // Line two starts with bold "(3/3)", a plain space and coloured "red". The rest may be split
    // further, so the count is a lower bound.
    ASSERT_GE(runs.size(), 4u);
    EXPECT_TRUE(runs[0].bold);
    EXPECT_EQ(runs[0].utf8, "(3/3)");
    EXPECT_FALSE(runs[1].bold);
    EXPECT_EQ(runs[2].utf8, "red");
    EXPECT_NEAR(runs[2].color.r, 1, 1e-6f);
    EXPECT_NEAR(runs[2].color.g, 0, 1e-6f);
    // The last two hex digits are the alpha: 80 is 128, and 128 / 255 is about 0.502.
    EXPECT_NEAR(runs[2].color.a, 128 / 255.0f, 1e-6f);

    // With rich text off even a known tag is ordinary text.
    s.richText = false;
    EXPECT_EQ(Lines(LayoutText("<b>x</b>", s)), (std::vector<std::string>{"<b>x</b>"}));
}

TEST(TextLayout, BoldTextIsWiderThanRegular) {
    TextStyle s = Style("NotoSansKR", 24);
    const float regular = LayoutText("Revive 부활", s).width;
    const float bold = LayoutText("<b>Revive 부활</b>", s).width;
    // Bold must change the measured width and not just the drawn strokes; the 2 percent margin
    // keeps a rounding difference from passing.
    EXPECT_GT(bold, regular * 1.02f);
}

TEST(TextLayout, DamagedUtf8BecomesReplacementCharactersWithoutFailing) {
    // C3 is a lead byte whose follower 28 is a plain "(", F0 9F is a four-byte sequence cut short,
    // and ED A0 80 encodes a surrogate, which UTF-8 forbids.
    const std::string bad = std::string("ok") + '\xC3' + '\x28' + "\xF0\x9F" + "\xED\xA0\x80" + "!";
    std::u32string cps = DecodeUtf8(bad);
    // Each bad byte gives one U+FFFD: one for C3, two for F0 9F and three for ED A0 80. The "("
    // after C3 is kept, since it is valid by itself.
    EXPECT_EQ(cps, (std::u32string{U'o', U'k', U'\uFFFD', U'(', U'\uFFFD', U'\uFFFD', U'\uFFFD', U'\uFFFD',
                                   U'\uFFFD', U'!'}));
    // Covers encoded lengths of three, one and four bytes.
    EXPECT_EQ(EncodeUtf8(U"가a😀"), "가a😀");
    TextLayout l = LayoutText(bad, Style("NotoSansKR"));
    EXPECT_EQ(l.lines.size(), 1u);
}

TEST(TextLayout, AnUnknownFontNameIsLoggedOnceAndGivesNoFont) {
    World world;  // a fresh once-only log
    LogCapture log;
    EXPECT_EQ(FindFont("NoSuchFont"), nullptr);
    EXPECT_EQ(FindFont("NoSuchFont"), nullptr);
    // Both lookups return null, but the second adds no message.
    EXPECT_EQ(log.Count("Font: no font named 'NoSuchFont'"), 1u);
    bool known = false;
    EXPECT_EQ(ResolveAsset("font", "NoSuchFont", &known), nullptr);
    // The flag is set although the name finds nothing, so it speaks of the asset kind and not of
    // the name.
    EXPECT_TRUE(known);
    EXPECT_NE(ResolveAsset("font", "NotoSansJP"), nullptr);
}

TEST(TextLayout, AFontWhoseFileIsMissingIsInvalidAndLaysOutNothing) {
    World world;
    LogCapture log;
    RegisterFont({"BrokenFont", "/nonexistent/font.ttf", "", 0, {}});
    auto f = FindFont("BrokenFont");
    // Registration succeeds without a readable file; the failure shows in valid() and in the
    // layout, not as a null font.
    ASSERT_NE(f, nullptr);
    EXPECT_FALSE(f->valid());
    TextStyle s;
    s.font = f;
    EXPECT_FALSE(LayoutText("abc", s).ok);
    // valid() and LayoutText both meet the unreadable file, yet it is reported once.
    EXPECT_EQ(log.Count("cannot open '/nonexistent/font.ttf'", true), 1u);
}

TEST(TextLayout, AFontFileThatIsNotAFontIsLoggedAndLaysOutNothing) {
    const std::string dir = ::testing::TempDir();
    struct Case {
        const char* name;
        const char* bytes;
    } cases[] = {{"garbage.ttf", "this is no font file"}, {"empty.ttf", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir + "/dh-" + c.name;
        // The temporary stream closes at the end of this statement, so the bytes are on disk
        // before the font tries to read them.
        std::ofstream(path, std::ios::binary) << c.bytes;
        World world;
        LogCapture log;
        // A separate name per case keeps FindFont from returning the font of the previous case.
        RegisterFont({std::string("Damaged-") + c.name, path, "", 0, {}});
        auto f = FindFont(std::string("Damaged-") + c.name);
        ASSERT_NE(f, nullptr);
        EXPECT_FALSE(f->Prepare(20, false));
        TextStyle s;
        s.font = f;
        s.pixelSize = 20;
        EXPECT_FALSE(LayoutText("abc", s).ok);
        // The file exists but cannot be used as a font, and it gives the same message as an absent
        // one, once for Prepare and LayoutText together.
        EXPECT_EQ(log.Count("cannot open '" + path + "'", true), 1u);
    }
}

TEST(TextLayout, AFaceOpenedAheadDrawsAndMeasuresAsOneOpenedOnFirstUse) {
    // Two fonts of the same file and face, each with faces of its own: one opened ahead
    // at the sizes and weights below, the other when the text first needs them.
    const auto jp = FindFont("NotoSansJP");
    ASSERT_NE(jp, nullptr);
    // Copying the description keeps the file and face identical; changing the name alone makes
    // RegisterFont create a separate font.
    FontDesc d = jp->desc();
    d.name = "AheadJP";
    RegisterFont(d);
    d.name = "OnUseJP";
    RegisterFont(d);
    const auto ahead = FindFont("AheadJP"), onUse = FindFont("OnUseJP");
    const struct {
        int size;
        bool bold;
    } cases[] = {{29, false}, {31, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        EXPECT_TRUE(ahead->Prepare(c.size, c.bold));
        // False means that nothing was newly opened. The damaged-file test gets the same value for
        // a failure, so the result alone does not tell the two apart.
        EXPECT_FALSE(ahead->Prepare(c.size, c.bold));  // open already
        TextStyle a = Style("AheadJP", c.size, 120), b = Style("OnUseJP", c.size, 120);
        a.bold = b.bold = c.bold;
        const std::string text = "懐中電灯の明るさ Fi 設定";
        const TextLayout la = LayoutText(text, a), lb = LayoutText(text, b);
        // The loop below indexes both layouts with one counter, so the line counts must agree
        // first.
        ASSERT_EQ(la.lines.size(), lb.lines.size());
        // The first eight full-width characters alone need about 8 x 29 = 232 px, so the 120 px
        // wrap forces several lines.
        EXPECT_GT(la.lines.size(), 1u);
        for (size_t i = 0; i < la.lines.size(); ++i) {
            EXPECT_EQ(la.lines[i].width, lb.lines[i].width);
            const TextImage ia = RenderTextLine(la.lines[i], c.size),
                            ib = RenderTextLine(lb.lines[i], c.size);
            EXPECT_EQ(ia.width, ib.width);
            EXPECT_EQ(ia.height, ib.height);
            // Comparing inside EXPECT_TRUE keeps a failure from printing both pixel buffers.
            EXPECT_TRUE(ia.rgba == ib.rgba) << "line " << i;
        }
    }
}

TEST(TextLayout, ALinesInkBoxIsExactlyWhereItsPixelsHaveCoverage) {
    // Labels cut their line images to this box, so a box too small cuts glyphs off.
    const struct {
        const char* font;
        const char* text;
    } cases[] = {
        {"NotoSansJP", "懐中電灯の明るさ"},
        {"NotoSansKR", "<color=#FF000080>Half</color> <b>bold</b> jy"},  // runs, a faint one, descenders
        {"DejaVuSans", "Enter \xE2\x86\x91\xE2\x86\x93"},                // a fallback run
        {"NotoSansKR", "   "},                                           // no ink at all
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const TextLayout l = LayoutText(c.text, Style(c.font, 23));
        ASSERT_EQ(l.lines.size(), 1u);
        const TextImage img = RenderTextLine(l.lines[0], 23);
        // The box starts inverted, so the first inked pixel sets all four edges, and x1 stays -1
        // when there is none.
        int x0 = img.width, y0 = img.height, x1 = -1, y1 = -1;
        // Reads the alpha byte, the fourth of each pixel: in an image 10 px wide, pixel (2, 1) has
        // it at (1 x 10 + 2) x 4 + 3 = 51. An empty buffer is skipped, whatever its stated size.
        // Anything above zero counts, so faint edges belong to the box.
        for (int y = 0; y < img.height && !img.rgba.empty(); ++y)
            for (int x = 0; x < img.width; ++x)
                if (img.rgba[(static_cast<size_t>(y) * img.width + x) * 4 + 3] != 0)
                    x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
        // A line without ink reports an inverted box, right edge below left edge, which users of
        // the box must expect.
        if (x1 < 0) {
            EXPECT_LT(img.inkX1, img.inkX0);
            continue;
        }
        // The edges are inclusive: inkX1 is the last column with coverage, not the one after it.
        EXPECT_EQ(img.inkX0, x0);
        EXPECT_EQ(img.inkX1, x1);
        EXPECT_EQ(img.inkY0, y0);
        EXPECT_EQ(img.inkY1, y1);
    }
}
