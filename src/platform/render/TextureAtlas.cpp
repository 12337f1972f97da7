/*
 * Packs small images onto shared texture pages and takes their space back when slots die. Add
 * tries the existing pages in order through Place, then opens a new page while under the limit,
 * and otherwise makes a separate texture. Place works with padded sizes, whereas a slot's rect
 * leaves the border out, so the two differ by kGap. A slot shares ownership of its page's state,
 * so it can still return its space after the atlas is gone.
 */
#include "platform/render/TextureAtlas.h"

#include <algorithm>
#include <cstring>

namespace engine {

namespace {
constexpr int kGap = 1;  // transparent border uploaded with each image against filtering bleed
}

// Shelves are stacked from row 0 without gaps, and nextY is the first row below them. Within a
// shelf the spans always add up to the page width, free or used.
struct TextureAtlas::Slot::PageState {
    struct Span {
        int x, w;
        bool used;
    };
    struct Shelf {
        int y, h;
        std::vector<Span> spans;  // in x order, covering the page width
        int used = 0;
    };
    std::shared_ptr<Texture> texture;
    int size = 0;
    int nextY = 0;
    std::vector<Shelf> shelves;

    // Finds the span by its left edge, which is unique within a shelf. An unknown shelf or span,
    // or one already free, is ignored.
    void Free(int shelfIndex, int x) {
        if (shelfIndex < 0 || shelfIndex >= static_cast<int>(shelves.size())) return;
        Shelf& s = shelves[static_cast<size_t>(shelfIndex)];
        auto it = std::find_if(s.spans.begin(), s.spans.end(), [x](const Span& sp) { return sp.x == x; });
        if (it == s.spans.end() || !it->used) return;
        it->used = false;
        // The count must match the used spans, because a shelf is dropped when it reaches zero.
        --s.used;
        // Merge with free neighbours so the space can take wider images again.
        if (std::next(it) != s.spans.end() && !std::next(it)->used) {
            it->w += std::next(it)->w;
            s.spans.erase(std::next(it));
        }
        // The right neighbour has been absorbed already, so joining to the left here also closes a
        // gap between two free spans.
        if (it != s.spans.begin() && !std::prev(it)->used) {
            std::prev(it)->w += it->w;
            s.spans.erase(it);
        }
        // The last shelf, once empty, gives its rows back to be divided anew.
        while (!shelves.empty() && shelves.back().used == 0) {
            // Only shelves at the end can go, since slots hold shelf indices and removing one from
            // the middle would shift the others. Empty shelves left in the middle are picked up by
            // this loop once those after them go.
            nextY = shelves.back().y;
            shelves.pop_back();
        }
    }
};

TextureAtlas::Slot::~Slot() {
    // The span began at the border, one gap left of the image. A slot with its own texture has no
    // page to repay.
    if (page_) page_->Free(shelf_, rect_.x - kGap);
}

RectF TextureAtlas::Slot::uv() const {
    const float tw = static_cast<float>(texture_->width()), th = static_cast<float>(texture_->height());
    return {rect_.x / tw, rect_.y / th, rect_.w / tw, rect_.h / th};
}

TextureAtlas::TextureAtlas(Renderer& renderer, int pageSize, int maxPages)
    : renderer_(renderer), pageSize_(pageSize), maxPages_(maxPages) {}

TextureAtlas::~TextureAtlas() = default;

bool TextureAtlas::Place(Slot::PageState& page, int w, int h, RectI& out, int& shelfIndex) {
    // The lowest shelf that fits without wasting much height, else a new shelf,
    // else any shelf that fits at all.
    auto fitIn = [&](Slot::PageState::Shelf& s) -> int {
        for (size_t i = 0; i < s.spans.size(); ++i)
            if (!s.spans[i].used && s.spans[i].w >= w) return static_cast<int>(i);
        return -1;
    };
    int best = -1, bestSpan = -1;
    for (size_t i = 0; i < page.shelves.size(); ++i) {
        auto& s = page.shelves[i];
        // Height 20 accepts shelves of 20 to 34 rows (20 + 10 + 4); taller ones are left for the
        // last resort below.
        if (s.h < h || s.h > h + h / 2 + 4) continue;
        const int span = fitIn(s);
        if (span >= 0 && (best < 0 || s.h < page.shelves[static_cast<size_t>(best)].h))
            best = static_cast<int>(i), bestSpan = span;
    }
    if (best < 0 && page.nextY + h <= page.size) {
        // Rounding up to a multiple of 4 lets images of nearly equal height share a shelf: 18
        // becomes 20. The minimum keeps the last shelf inside the page.
        const int rounded = std::min(page.size - page.nextY, (h + 3) / 4 * 4);
        page.shelves.push_back({page.nextY, rounded, {{0, page.size, false}}, 0});
        page.nextY += rounded;
        best = static_cast<int>(page.shelves.size()) - 1;
        bestSpan = 0;
    }
    if (best < 0) {
        for (size_t i = 0; i < page.shelves.size() && best < 0; ++i)
            if (page.shelves[i].h >= h) {
                const int span = fitIn(page.shelves[i]);
                if (span >= 0) best = static_cast<int>(i), bestSpan = span;
            }
    }
    if (best < 0) return false;
    auto& shelf = page.shelves[static_cast<size_t>(best)];
    auto& span = shelf.spans[static_cast<size_t>(bestSpan)];
    out = {span.x, shelf.y, w, h};
    // Splits the span: 30 from a free span of 100 at x 0 leaves 70 free at x 30. The insert may
    // move the vector's storage, so the span is looked up again afterwards instead of using the
    // old reference.
    if (span.w > w) shelf.spans.insert(shelf.spans.begin() + bestSpan + 1, {span.x + w, span.w - w, false});
    auto& placed = shelf.spans[static_cast<size_t>(bestSpan)];
    placed.w = w;
    placed.used = true;
    ++shelf.used;
    shelfIndex = best;
    return true;
}

std::shared_ptr<TextureAtlas::Slot> TextureAtlas::Add(int w, int h, const uint8_t* rgba) {
    if (w <= 0 || h <= 0 || !rgba) return nullptr;
    std::shared_ptr<Slot> slot(new Slot());
    const int pw = w + 2 * kGap, ph = h + 2 * kGap;
    // The border counts too, so a 1024 page takes images up to 1022 on a side.
    if (pw <= pageSize_ && ph <= pageSize_) {
        RectI at;
        int shelf = -1;
        std::shared_ptr<Slot::PageState> page;
        for (auto& p : pages_)
            if (Place(*p, pw, ph, at, shelf)) {
                page = p;
                break;
            }
        if (!page && static_cast<int>(pages_.size()) < maxPages_) {
            std::vector<uint8_t> clear(static_cast<size_t>(pageSize_) * pageSize_ * 4, 0);
            auto tex = renderer_.CreateTexture(pageSize_, pageSize_, clear.data());
            if (tex) {
                auto p = std::make_shared<Slot::PageState>();
                p->texture = std::move(tex);
                p->size = pageSize_;
                pages_.push_back(p);
                // An empty page fits anything that passed the size check above.
                if (Place(*p, pw, ph, at, shelf)) page = p;
            }
        }
        if (page) {
            // The image with its transparent border, so what was there before never
            // bleeds into its edges.
            std::vector<uint8_t> padded(static_cast<size_t>(pw) * ph * 4, 0);
            for (int y = 0; y < h; ++y)
                std::memcpy(&padded[(static_cast<size_t>(y + kGap) * pw + kGap) * 4],
                            rgba + static_cast<size_t>(y) * w * 4, static_cast<size_t>(w) * 4);
            renderer_.UpdateTexture(*page->texture, at, padded.data());
            slot->texture_ = page->texture;
            slot->rect_ = {at.x + kGap, at.y + kGap, w, h};
            // From here the slot's destructor gives the span back.
            slot->page_ = page;
            slot->shelf_ = shelf;
            return slot;
        }
    }
    // Too large, or every page full: a texture of its own.
    slot->texture_ = renderer_.CreateTexture(w, h, rgba);
    if (!slot->texture_) return nullptr;
    slot->rect_ = {0, 0, w, h};
    return slot;
}

}  // namespace engine
