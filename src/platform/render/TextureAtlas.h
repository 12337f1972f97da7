#pragma once
// Small images that come and go (rasterised text lines) packed onto shared pages,
// so an interface full of labels draws from one texture in a few merged draws
// instead of one draw per label. Pages are split into shelves (rows); a shelf hands
// out spans first-fit and takes them back when their slot is dropped, and a shelf
// with nothing left on it is open to images of any height again. Images too large
// for a page, or arriving when every page is full, get a texture of their own.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/render/Renderer.h"

namespace engine {

class TextureAtlas {
public:
    // One image on the atlas; the space is given back when the last copy goes.
    class Slot {
    public:
        ~Slot();
        Slot(const Slot&) = delete;
        Slot& operator=(const Slot&) = delete;
        const Texture& texture() const { return *texture_; }
        RectI rect() const { return rect_; }  // pixels in texture()
        RectF uv() const;                     // the same in 0..1

    private:
        friend class TextureAtlas;
        struct PageState;
        Slot() = default;
        std::shared_ptr<Texture> texture_;
        RectI rect_;
        std::shared_ptr<PageState> page_;  // null for an image with a texture of its own
        int shelf_ = -1;
    };

    explicit TextureAtlas(Renderer& renderer, int pageSize = 1024, int maxPages = 4);
    ~TextureAtlas();
    TextureAtlas(const TextureAtlas&) = delete;
    TextureAtlas& operator=(const TextureAtlas&) = delete;

    // Copies the w x h RGBA image onto the atlas. Null only if no texture at all
    // could be made.
    std::shared_ptr<Slot> Add(int w, int h, const uint8_t* rgba);

    const Renderer& renderer() const { return renderer_; }
    int pageCount() const { return static_cast<int>(pages_.size()); }

private:
    bool Place(Slot::PageState& page, int w, int h, RectI& out, int& shelf);

    Renderer& renderer_;
    int pageSize_;
    int maxPages_;
    std::vector<std::shared_ptr<Slot::PageState>> pages_;
};

}  // namespace engine
