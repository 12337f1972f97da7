#include "platform/ui/Text.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/core/Reflection.h"
#include "platform/core/Transform.h"

namespace engine {

namespace {

// Cuts a line's image down to the pixels with ink and one transparent pixel around
// them (what filtering at the edge reads), giving where the cut starts; false when
// the line has no ink. A line image is as tall as the font's whole line, and
// everything outside the ink would only cost fill.
bool CropToInk(TextImage& img, int& ox, int& oy) {
    // A line that rasterised to nothing (no glyphs) has no pixels to read.
    if (img.rgba.size() < static_cast<size_t>(img.width) * img.height * 4) return false;
    int x0 = img.inkX0, y0 = img.inkY0, x1 = img.inkX1, y1 = img.inkY1;  // noted while drawing
    if (x1 < 0) return false;
    x0 = std::max(0, x0 - 1), y0 = std::max(0, y0 - 1);
    x1 = std::min(img.width - 1, x1 + 1), y1 = std::min(img.height - 1, y1 + 1);
    const int w = x1 - x0 + 1, h = y1 - y0 + 1;
    if (w != img.width || h != img.height) {
        std::vector<uint8_t> cut(static_cast<size_t>(w) * h * 4);
        for (int y = 0; y < h; ++y)
            std::memcpy(&cut[static_cast<size_t>(y) * w * 4],
                        &img.rgba[(static_cast<size_t>(y + y0) * img.width + x0) * 4],
                        static_cast<size_t>(w) * 4);
        img.rgba = std::move(cut);
        img.width = w;
        img.height = h;
    }
    ox = x0;
    oy = y0;
    return true;
}

}  // namespace

DH_REGISTER_COMPONENT(Text, Graphic) {
    t.Field<&Text::text>("text");
    t.Field<&Text::font>("font");
    t.Field<&Text::fontSize>("fontSize");
    t.Field<&Text::fontStyle>("fontStyle");
    t.Field<&Text::alignment>("alignment");
    t.Field<&Text::horizontalOverflow>("horizontalOverflow");
    t.Field<&Text::verticalOverflow>("verticalOverflow");
    t.Field<&Text::lineSpacing>("lineSpacing");
    t.Field<&Text::supportRichText>("supportRichText");
}

float Text::preferredWidth() const {
    return layoutScale_ > 0 ? layout_.width / layoutScale_ : 0;
}
float Text::preferredHeight() const {
    return layoutScale_ > 0 ? layout_.height / layoutScale_ : 0;
}

void Text::Prepare(const UIDrawContext& ctx) {
    const float scale = ctx.canvasScale > 0 ? ctx.canvasScale : 1.0f;
    std::shared_ptr<Font> f = font.shared();
    if (!f) {
        // Looked up once per label; the default does not change during a run.
        if (!defaultFont_) defaultFont_ = DefaultFont();
        f = defaultFont_;
    }
    // Cheap comparisons first: the text itself is compared only when the rest matches.
    const int pixelSize = std::max(1, static_cast<int>(std::lround(static_cast<float>(fontSize) * scale)));
    const bool bold = fontStyle == FontStyle::Bold;
    const int wrap = horizontalOverflow == HorizontalWrapMode::Wrap && ctx.rect.w > 0
                         ? static_cast<int>(std::floor(ctx.rect.w * scale + 0.001f))
                         : 0;
    if (laidOut_ && key_.font == f.get() && key_.pixelSize == pixelSize && key_.bold == bold &&
        key_.rich == supportRichText && key_.wrap == wrap && key_.lineSpacing == lineSpacing &&
        key_.text == text)
        return;
    key_ = {text, f.get(), pixelSize, bold, supportRichText, wrap, lineSpacing};
    TextStyle style;
    style.font = f;
    style.pixelSize = pixelSize;
    style.bold = bold;
    style.richText = supportRichText;
    style.wrapWidth = static_cast<float>(wrap);
    style.lineSpacing = lineSpacing;
    layout_ = LayoutText(text, style);
    layoutScale_ = scale;
    laidOut_ = true;
    lineImages_.clear();
    pending_.clear();
    rasterised_ = false;
    ++layoutCount_;
}

void Text::Rasterise(const UIDrawContext& ctx) {
    Prepare(ctx);
    if (layout_.lines.empty() || FinalColor(ctx.alpha).a <= 0.0f) return;
    if (!lineImages_.empty() || rasterised_) return;
    pending_.resize(layout_.lines.size());
    for (size_t i = 0; i < layout_.lines.size(); ++i) {
        PendingLine& p = pending_[i];
        p.image = RenderTextLine(layout_.lines[i], key_.pixelSize);
        if (!CropToInk(p.image, p.x, p.y)) p.image = {};
    }
    rasterised_ = true;
    ++rasterCount_;
}

void Text::Upload(Renderer& renderer, const UIDrawContext& ctx) {
    Prepare(ctx);
    if (layout_.lines.empty() || FinalColor(ctx.alpha).a <= 0.0f) return;
    if (textureOwner_ != &renderer) {
        lineImages_.clear();
        textureOwner_ = &renderer;
    }
    if (!lineImages_.empty()) return;
    Rasterise(ctx);  // done already when the system drew it
    // Lines share the renderer's atlas pages, so many labels draw together.
    lineImages_.resize(layout_.lines.size());
    for (size_t i = 0; i < pending_.size(); ++i) {
        const PendingLine& p = pending_[i];
        LineImage& li = lineImages_[i];
        if (p.image.rgba.empty()) continue;
        li.x = p.x;
        li.y = p.y;
        li.slot = renderer.atlas().Add(p.image.width, p.image.height, p.image.rgba.data());
    }
    pending_.clear();
    rasterised_ = false;
}

void Text::Draw(Renderer& renderer, const UIDrawContext& ctx) {
    Upload(renderer, ctx);  // already done when the system drew it
    if (layout_.lines.empty()) return;
    const Color c = FinalColor(ctx.alpha);
    if (c.a <= 0.0f) return;

    const float s = layoutScale_;
    const RectF& r = ctx.rect;
    const float blockH = layout_.height / s;
    const int col = static_cast<int>(alignment) % 3, row = static_cast<int>(alignment) / 3;
    float top = r.y;
    if (row == 1) top = r.y + (r.h - blockH) * 0.5f;
    if (row == 2) top = r.y + r.h - blockH;

    const Transform& t = transform();
    // Unrotated, unscaled text is snapped to whole pixels so glyphs stay sharp.
    const Vector3 origin = t.TransformPoint({0, 0, 0});
    const Vector3 unitX = t.TransformPoint({1, 0, 0}) - origin;
    const Vector3 unitY = t.TransformPoint({0, 1, 0}) - origin;
    const bool snap = std::fabs(unitX.y) < 1e-4f && std::fabs(unitY.x) < 1e-4f &&
                      std::fabs(unitX.x - s) < 1e-3f * s && std::fabs(unitY.y - s) < 1e-3f * s;

    for (size_t i = 0; i < layout_.lines.size(); ++i) {
        const TextLine& line = layout_.lines[i];
        const TextureAtlas::Slot* image = lineImages_[i].slot.get();
        if (!image) continue;
        const float lineTop = top + line.top / s;
        if (verticalOverflow == VerticalWrapMode::Truncate &&
            (line.top + static_cast<float>(line.imageHeight)) / s > r.h + 0.5f / s)
            break;
        const float lw = line.width / s;
        float x = r.x;
        if (col == 1) x = r.x + (r.w - lw) * 0.5f;
        if (col == 2) x = r.x + r.w - lw;
        RectF q{x + static_cast<float>(lineImages_[i].x) / s,
                lineTop + static_cast<float>(lineImages_[i].y) / s, static_cast<float>(image->rect().w) / s,
                static_cast<float>(image->rect().h) / s};
        if (snap) {
            const Vector3 p = t.TransformPoint({q.x, q.y, 0});
            q.x += (std::round(p.x) - p.x) / s;
            q.y += (std::round(p.y) - p.y) / s;
        }
        DrawQuad(renderer, &image->texture(), q, image->uv(), c);
    }
}

}  // namespace engine
