#pragma once
// The Renderer on SDL's renderer API (OpenGL on the desktop, OpenGL ES 2 on phones,
// the software renderer only as a logged fallback). Internal to the render facility.

#include <SDL.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/render/GlSprites.h"
#include "platform/render/Renderer.h"

namespace engine::detail {

// Shared between a renderer and its textures: textures made by a renderer that is
// gone must neither be freed again nor drawn.
class SdlRenderer;
struct RendererToken {
    bool alive = true;
    SdlRenderer* owner = nullptr;
};

class SdlTexture final : public Texture {
public:
    SdlTexture(SDL_Texture* t, int w, int h, bool target, std::shared_ptr<RendererToken> token)
        : texture_(t), w_(w), h_(h), target_(target), token_(std::move(token)) {}
    ~SdlTexture() override;
    int width() const override { return w_; }
    int height() const override { return h_; }
    bool isTarget() const override { return target_; }
    void SetScaleLinear(bool linear) override;

    SDL_Texture* sdl() const { return token_->alive ? texture_ : nullptr; }
    const RendererToken* token() const { return token_.get(); }
    // The GL texture name behind it (0: not a plain 2D texture), looked up once.
    unsigned GlName();

private:
    SDL_Texture* texture_;
    unsigned glName_ = 0;
    bool glNameKnown_ = false;
    int w_, h_;
    bool target_;
    std::shared_ptr<RendererToken> token_;
};

class SdlRenderer final : public Renderer {
public:
    // Makes a renderer for `window` (the window stays the caller's unless ownWindow).
    // Tries the accelerated OpenGL driver first and falls back to software, logged.
    // Returns null (and logs) when no renderer can be made at all.
    static std::unique_ptr<SdlRenderer> Create(SDL_Window* window, bool vsync, bool ownWindow = false);
    ~SdlRenderer() override;

    int width() const override;
    int height() const override;
    std::shared_ptr<Texture> CreateTexture(int w, int h, const uint8_t* rgba) override;
    bool UpdateTexture(Texture& texture, RectI rect, const uint8_t* rgba) override;
    std::shared_ptr<Texture> CreateTarget(int w, int h) override;
    void SetTarget(Texture* target) override;
    void Clear(Color color) override;
    void DrawTexture(const Texture& texture, RectI src, RectF dst, Color tint, BlendMode blend,
                     float rotationDegrees, bool flipX, bool flipY) override;
    void FillRect(RectF dst, Color color, BlendMode blend) override;
    void DrawGeometry(const Texture* texture, const Vertex* vertices, int vertexCount, const int* indices,
                      int indexCount, BlendMode blend) override;
    void DrawSprites(const Texture& texture, const SpriteInstance* sprites, int count,
                     BlendMode blend) override;
    float maxPointSpriteSize() override;
    void DrawLine(Vector2 a, Vector2 b, Color color) override;
    void SetClip(const RectI* clip) override;
    bool ReadPixels(std::vector<uint8_t>& rgba) override;
    std::string backendName() const override { return backend_; }
    void Finish() override;

    // Shows the frame on the window.
    void Present();
    // Hands the queued commands to the driver without presenting (offscreen output).
    void Flush();
    SDL_Renderer* sdl() const { return renderer_; }
    SDL_Window* window() const { return window_; }
    // Draws the held-back interface quads (see Enqueue). Everything that depends on
    // draw order, state or the target's contents calls this first.
    void FlushQueued();

private:
    // Rectangles (fills and unrotated copies) are held back and merged with earlier
    // ones of the same texture and blend when nothing drawn in between overlaps them:
    // an interface of alternating panels and icons becomes two draws instead of one
    // per element, and each draw costs the driver far more than its pixels.
    struct QueuedBatch {
        SDL_Texture* texture = nullptr;
        SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
        std::vector<SDL_Vertex> vertices;
        std::vector<int> indices;
        std::vector<SDL_FRect> rects;
    };
    void Enqueue(SDL_Texture* texture, SDL_BlendMode blend, const SDL_Vertex quad[4],
                 const SDL_FRect& bounds);

    SdlRenderer() = default;
    // The SDL texture of one of our own live textures, or null.
    SDL_Texture* Own(const Texture* t) const;

    SDL_Window* window_ = nullptr;
    bool ownWindow_ = false;
    SDL_Renderer* renderer_ = nullptr;
    std::shared_ptr<RendererToken> token_ = std::make_shared<RendererToken>();
    std::string backend_;
    Texture* target_ = nullptr;
    RectI clip_;
    bool clipped_ = false;
    std::pair<bool, RectI> windowClip_{false, {}};
    std::unique_ptr<GlSprites> points_;
    bool pointsTried_ = false;
    std::vector<SDL_Vertex> scratch_;
    std::vector<QueuedBatch> queue_;
    size_t queued_ = 0;  // batches in use at the front of queue_
    void (*glFinish_)() = nullptr;
};

// Initialises SDL video for an output without a display (the offscreen driver,
// whose OpenGL renderer runs on Mesa without an X server). Pair with QuitVideo.
bool InitOffscreenVideo();
bool InitWindowedVideo();
void QuitVideo();

// Builds SDL surfaces' RGBA bytes (row-major from the top) into a PNG file.
bool SavePng(const std::string& path, int w, int h, const std::vector<uint8_t>& rgba);

}  // namespace engine::detail
