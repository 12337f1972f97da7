#pragma once
// The drawing interface every visual facility uses (sprites, lighting, user
// interface, debug views). Screen space: pixels of the output, origin top-left,
// y down. Implemented on SDL's OpenGL renderer; no SDL type appears here.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace engine {

struct RectF {
    float x = 0, y = 0, w = 0, h = 0;
};
struct RectI {
    int x = 0, y = 0, w = 0, h = 0;
};

enum class BlendMode : uint32_t {
    None,      // replace
    Blend,     // alpha blend (premultiplied-free, classic src-alpha)
    Add,       // additive: dst + src*alpha
    Multiply,  // dst * src
};

// A GPU texture or render target. Opaque; made by the Renderer.
class Texture {
public:
    Texture() { live_.fetch_add(1, std::memory_order_relaxed); }
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;
    virtual ~Texture() { live_.fetch_sub(1, std::memory_order_relaxed); }
    // Textures alive in the process: a leak shows as a count that keeps growing.
    static int LiveCount() { return live_.load(std::memory_order_relaxed); }
    virtual int width() const = 0;
    virtual int height() const = 0;
    virtual bool isTarget() const = 0;
    virtual void SetScaleLinear(bool linear) = 0;

private:
    static inline std::atomic<int> live_{0};
};

// A vertex for DrawGeometry: screen position, colour (0..1), texture coordinate (0..1).
struct Vertex {
    Vector2 position;
    Color color;
    Vector2 uv;
};

// One rectangular sprite for DrawSprites, in target pixels: its centre and the
// vectors from the centre to the middle of the image's right edge and of its bottom
// edge (perpendicular; mirrored images simply point the other way), with the texture
// coordinates of the image's top-left and bottom-right corners.
struct SpriteInstance {
    Vector2 center;
    Vector2 right;
    Vector2 down;
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    Color color = Color::white();
};

class TextureAtlas;

class Renderer {
public:
    Renderer();
    virtual ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;
    // Shared pages for small images that come and go (text lines); made on first use.
    TextureAtlas& atlas();

    // Size of the current target in pixels (the window's drawable size by default).
    virtual int width() const = 0;
    virtual int height() const = 0;

    virtual std::shared_ptr<Texture> CreateTexture(int w, int h, const uint8_t* rgba) = 0;
    // Replaces the pixels of `rect` (inside the texture) with rect.w x rect.h RGBA bytes.
    virtual bool UpdateTexture(Texture& texture, RectI rect, const uint8_t* rgba) = 0;
    // A texture that can be drawn into (light maps); cleared to transparent.
    virtual std::shared_ptr<Texture> CreateTarget(int w, int h) = 0;
    // Draws into `target` (null: the output) until changed.
    virtual void SetTarget(Texture* target) = 0;
    virtual void Clear(Color color) = 0;

    // src in texture pixels (w or h 0: whole texture); dst in target pixels; rotation
    // in degrees clockwise on screen about the dst centre.
    virtual void DrawTexture(const Texture& texture, RectI src, RectF dst, Color tint,
                             BlendMode blend = BlendMode::Blend, float rotationDegrees = 0,
                             bool flipX = false, bool flipY = false) = 0;
    virtual void FillRect(RectF dst, Color color, BlendMode blend = BlendMode::Blend) = 0;
    // Triangles; `texture` may be null for flat colours (the vertex colours).
    virtual void DrawGeometry(const Texture* texture, const Vertex* vertices, int vertexCount,
                              const int* indices, int indexCount, BlendMode blend = BlendMode::Blend) = 0;
    // Rectangles, in order. The default draws two triangles each; a backend may draw
    // each as one point sprite, which a software rasteriser sets up at half the cost.
    // Only None and Blend are supported there; other modes take the default.
    virtual void DrawSprites(const Texture& texture, const SpriteInstance* sprites, int count,
                             BlendMode blend = BlendMode::Blend);
    // The largest sprite (side of the square around it, in pixels) DrawSprites draws as
    // a point, whole even where its centre is outside the target; 0 when it never does.
    // Callers keep larger sprites as triangles.
    virtual float maxPointSpriteSize() { return 0; }
    virtual void DrawLine(Vector2 a, Vector2 b, Color color) = 0;
    virtual void SetClip(const RectI* clip) = 0;  // null clears

    // Reads the current target back as RGBA bytes, row-major from the top.
    virtual bool ReadPixels(std::vector<uint8_t>& rgba) = 0;
    // Name of the backend in use ("opengl", "opengles2", "software").
    virtual std::string backendName() const = 0;
    // Waits until every queued draw has reached the pixels (benchmarks time honestly).
    virtual void Finish() {}

private:
    std::unique_ptr<TextureAtlas> atlas_;
};

// A renderer of its own hidden w x h output without any display (SDL's offscreen
// driver with its OpenGL renderer): for tests, benchmarks and tools. Null (logged)
// when it cannot be made. Independent of any World.
std::unique_ptr<Renderer> CreateOffscreenRenderer(int w, int h);

}  // namespace engine
