#pragma once
// The Renderer on OpenGL 3.3 core (desktop) or OpenGL ES 3.0 (phones, WebGL 2 in a
// browser). SDL keeps the window and the GL context; every draw of a frame goes into
// one vertex and index stream and a list of draws, merged where their state matches,
// and reaches the driver in one upload when the frame (or a read, an upload, a
// texture's end) needs it. Internal to the render facility.

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/render/Renderer.h"

namespace engine::detail {

class GlRenderer;
// Shared between a renderer and its textures: textures of a renderer that is gone
// must neither be freed again nor drawn.
struct RendererToken {
    GlRenderer* owner = nullptr;
};

class GlTexture final : public Texture {
public:
    GlTexture(unsigned name, unsigned framebuffer, int w, int h, std::shared_ptr<RendererToken> token)
        : name_(name), framebuffer_(framebuffer), w_(w), h_(h), token_(std::move(token)) {}
    ~GlTexture() override;
    int width() const override { return w_; }
    int height() const override { return h_; }
    bool isTarget() const override { return framebuffer_ != 0; }
    void SetScaleLinear(bool linear) override;

    unsigned name() const { return name_; }
    unsigned framebuffer() const { return framebuffer_; }
    const RendererToken* token() const { return token_.get(); }

private:
    friend class GlRenderer;
    unsigned name_;
    unsigned framebuffer_;
    int w_, h_;
    bool linear_ = true;
    std::shared_ptr<RendererToken> token_;
};

class GlRenderer final : public Renderer {
public:
    // Makes a GL context on `window` (made with SDL_WINDOW_OPENGL after
    // PrepareGlWindow) and the renderer on it (the window stays the caller's unless
    // ownWindow). Null, logged, when neither GL 3.3 core nor GL ES 3.0 is there.
    static std::unique_ptr<GlRenderer> Create(SDL_Window* window, bool vsync, bool ownWindow = false);
    ~GlRenderer() override;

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
    void DrawLine(Vector2 a, Vector2 b, Color color) override;
    void SetClip(const RectI* clip) override;
    void SetLightMap(const Texture* lightMap) override;
    bool ReadPixels(std::vector<uint8_t>& rgba) override;
    std::string backendName() const override { return backend_; }
    void Finish() override;
    uint64_t drawCallCount() const override { return draws_; }

    // Shows the frame on the window.
    void Present();
    // Hands the frame to the driver without presenting (offscreen output).
    void Flush();
    SDL_Window* window() const { return window_; }

    // Sends every recorded draw to the driver. Anything that changes what a recorded
    // draw would read (a texture's pixels, filtering or end) calls this first.
    void Submit();

private:
    struct GlState;
    // A run of indices drawn with one state; consecutive draws of equal state merge.
    struct Command {
        unsigned mode = 0;  // GL primitive; 0 is a clear
        const GlTexture* target = nullptr;
        unsigned texture = 0;
        unsigned lightMap = 0;
        BlendMode blend = BlendMode::Blend;
        bool repeat = false;  // some vertices repeat a part of the texture
        bool clipped = false;
        RectI clip;
        Color clear;
        uint32_t first = 0, count = 0;
    };
    // Rectangles (fills and upright copies) are held back and merged with earlier
    // ones of the same texture and blend when nothing drawn in between overlaps them:
    // an interface of alternating panels and icons becomes two draws, not one each.
    struct QueuedBatch {
        unsigned texture = 0;
        BlendMode blend = BlendMode::Blend;
        std::vector<uint32_t> vertexStarts;  // each quad's first vertex in quadVertices
        std::vector<RectF> rects;
    };
    struct PackedVertex {
        float x, y, u, v;
        uint8_t rgba[4];
        float repeat[4] = {0, 0, 0, 0};
    };

    GlRenderer() = default;
    bool Init(bool es);
    // The GL texture of one of our own live textures, or 0.
    unsigned Own(const Texture* t) const;
    Command StateFor(unsigned mode, unsigned texture, BlendMode blend) const;
    // Records `count` indices (already appended) from `first` with `state`.
    void Record(Command state, uint32_t first, uint32_t count);
    void Enqueue(unsigned texture, BlendMode blend, const PackedVertex quad[4], const RectF& bounds);
    void FlushQueued();
    void Release(GlTexture& texture);
    void ApplyTarget(const GlTexture* target);
    // Several outputs may live at once (tests): each draws with its own context.
    void MakeCurrent() {
        if (SDL_GL_GetCurrentContext() != context_) SDL_GL_MakeCurrent(window_, context_);
    }

    friend class GlTexture;

    SDL_Window* window_ = nullptr;
    bool ownWindow_ = false;
    SDL_GLContext context_ = nullptr;
    std::shared_ptr<RendererToken> token_ = std::make_shared<RendererToken>();
    std::unique_ptr<GlState> gl_;
    std::string backend_;
    const GlTexture* target_ = nullptr;
    RectI clip_;
    bool clipped_ = false;
    std::pair<bool, RectI> windowClip_{false, {}};
    unsigned lightMap_ = 0;
    int outputW_ = 0, outputH_ = 0;  // the drawable size as last read

    std::vector<PackedVertex> vertices_;
    std::vector<uint32_t> indices_;
    std::vector<Command> commands_;
    std::vector<PackedVertex> quadVertices_;  // held-back quads, four vertices each
    std::vector<QueuedBatch> queue_;
    size_t queued_ = 0;  // batches in use at the front of queue_
    uint64_t draws_ = 0;
};

// Asks SDL for the GL context the renderer needs (3.3 core, or ES 3.0 where es):
// before the window is made, since the window's pixel format follows it.
void PrepareGlWindow(bool es);
// Whether GL ES is what this build asks for first (phones, browsers).
bool PrefersGlEs();

// Initialises SDL video for an output without a display (the offscreen driver,
// whose EGL runs on Mesa without an X server). Pair with QuitVideo.
bool InitOffscreenVideo();
bool InitWindowedVideo();
void QuitVideo();

// Builds SDL surfaces' RGBA bytes (row-major from the top) into a PNG file.
bool SavePng(const std::string& path, int w, int h, const std::vector<uint8_t>& rgba);

}  // namespace engine::detail
