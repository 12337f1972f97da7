#pragma once
// A text label: font, size (canvas units), colour, alignment, wrapping, explicit
// line breaks and the rich-text tags <b> and <color=#RRGGBB>. The layout is redone
// and the lines re-rasterised onto the renderer's shared atlas only when the text, font, size, style,
// wrap width or canvas scale change; colour and alignment changes cost nothing.
// Headless (no renderer) the label still lays out, so its size is known.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Assets.h"
#include "platform/render/TextureAtlas.h"
#include "platform/text/Font.h"
#include "platform/text/TextLayout.h"
#include "platform/ui/Graphic.h"

namespace engine {

enum class TextAnchor : uint32_t {
    UpperLeft = 0,
    UpperCenter = 1,
    UpperRight = 2,
    MiddleLeft = 3,
    MiddleCenter = 4,
    MiddleRight = 5,
    LowerLeft = 6,
    LowerCenter = 7,
    LowerRight = 8,
};
enum class FontStyle : uint32_t { Normal = 0, Bold = 1 };
enum class HorizontalWrapMode : uint32_t { Wrap = 0, Overflow = 1 };
enum class VerticalWrapMode : uint32_t { Truncate = 0, Overflow = 1 };

class Text : public Graphic {
public:
    std::string text;
    Asset<Font> font;  // none: the font table's default
    int fontSize = 32;
    FontStyle fontStyle = FontStyle::Normal;
    TextAnchor alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    // Truncate drops lines that do not fit the rectangle's height.
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Overflow;
    float lineSpacing = 1.0f;
    bool supportRichText = true;

    void SetText(std::string value) { text = std::move(value); }

    // Size of the laid-out text in canvas units, as of the last layout.
    float preferredWidth() const;
    float preferredHeight() const;
    int lineCount() const { return static_cast<int>(layout_.lines.size()); }
    const TextLayout& layout() const { return layout_; }
    // The pixel size of the last layout (fontSize x canvas scale), 0 before the first.
    int pixelSize() const { return laidOut_ ? key_.pixelSize : 0; }
    // How often the text was laid out / its lines rasterised (cache checks).
    uint64_t layoutCount() const { return layoutCount_; }
    uint64_t rasterCount() const { return rasterCount_; }

    // Lays out now for the given rectangle and scale if anything changed.
    void Prepare(const UIDrawContext& ctx) override;
    // Rasterises the lines if they are on no atlas yet (and it is seen), for Upload.
    void Rasterise(const UIDrawContext& ctx) override;
    // Puts the lines onto the atlas if they are not there yet (and it is seen).
    void Upload(Renderer& renderer, const UIDrawContext& ctx) override;
    void Draw(Renderer& renderer, const UIDrawContext& ctx) override;

private:
    struct Key {
        std::string text;
        const Font* font = nullptr;
        int pixelSize = 0;
        bool bold = false;
        bool rich = true;
        int wrap = 0;
        float lineSpacing = 1;
        bool operator==(const Key&) const = default;
    };
    TextLayout layout_;
    Key key_;
    std::shared_ptr<Font> defaultFont_;
    bool laidOut_ = false;
    float layoutScale_ = 1;  // screen pixels per canvas unit of layout_
    // Each line's image, cut down to its ink (and a pixel around it), and where that
    // part sits in the line.
    struct LineImage {
        std::shared_ptr<TextureAtlas::Slot> slot;
        int x = 0, y = 0;
    };
    std::vector<LineImage> lineImages_;
    // Lines rasterised for the next upload, each cut to its ink (x, y: where the cut
    // starts; an empty image: no ink).
    struct PendingLine {
        TextImage image;
        int x = 0, y = 0;
    };
    std::vector<PendingLine> pending_;
    bool rasterised_ = false;  // pending_ holds this layout's lines
    const Renderer* textureOwner_ = nullptr;
    uint64_t layoutCount_ = 0;
    uint64_t rasterCount_ = 0;
};

}  // namespace engine
