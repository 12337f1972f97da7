#pragma once
// The drawing interface every visual facility uses (sprites, lighting, user
// interface, debug views). Screen space: pixels of the output, origin top-left,
// y down. Implemented on OpenGL 3.3 core / GL ES 3.0; no SDL or GL type appears here.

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
// With a `repeat` of non-zero width, uv counts repeats of that part of the texture
// (x, y, w, h in 0..1) instead: a tiled floor is one quad, not one per repeat.
struct Vertex {
    Vector2 position;
    Color color;
    Vector2 uv;
    RectF repeat{};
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
    virtual void DrawLine(Vector2 a, Vector2 b, Color color) = 0;
    virtual void SetClip(const RectI* clip) = 0;  // null clears
    // While set, what is drawn into the output (clears too) is lit: its colour is
    // multiplied by `lightMap` (a target, stretched over the output) at its pixel.
    // Draws into targets are never lit. Null draws unlit again.
    virtual void SetLightMap(const Texture* lightMap) { (void)lightMap; }

    // Reads the current target back as RGBA bytes, row-major from the top.
    virtual bool ReadPixels(std::vector<uint8_t>& rgba) = 0;
    // Name of the backend in use ("opengl3" for 3.3 core, "opengles3").
    virtual std::string backendName() const = 0;
    // Waits until every queued draw has reached the pixels (benchmarks time honestly).
    virtual void Finish() {}
    // GL draw calls sent since the renderer was made (clears not counted); the
    // difference across a frame is the frame's count.
    virtual uint64_t drawCallCount() const { return 0; }

private:
    std::unique_ptr<TextureAtlas> atlas_;
};

// A renderer of its own hidden w x h output without any display (SDL's offscreen
// driver, GL through EGL): for tests, benchmarks and tools. Null (logged)
// when it cannot be made. Independent of any World.
std::unique_ptr<Renderer> CreateOffscreenRenderer(int w, int h);

}  // namespace engine
