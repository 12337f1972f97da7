#include "platform/render/SdlRenderer_internal.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/render/ImageFile.h"

namespace engine::detail {

namespace {

uint8_t ToByte(float v) {
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

SDL_BlendMode ToSdl(BlendMode b) {
    switch (b) {
        case BlendMode::None:
            return SDL_BLENDMODE_NONE;
        case BlendMode::Blend:
            return SDL_BLENDMODE_BLEND;
        case BlendMode::Add:
            return SDL_BLENDMODE_ADD;
        case BlendMode::Multiply:
            // dst * src: SDL's "modulate" (its MUL also keeps part of dst by src alpha).
            return SDL_BLENDMODE_MOD;
    }
    return SDL_BLENDMODE_BLEND;
}

#if defined(__ANDROID__) || defined(__IPHONEOS__)
constexpr const char* kAcceleratedDriver = "opengles2";
#else
constexpr const char* kAcceleratedDriver = "opengl";
#endif

int DriverIndex(const char* name) {
    for (int i = 0; i < SDL_GetNumRenderDrivers(); ++i) {
        SDL_RendererInfo info;
        if (SDL_GetRenderDriverInfo(i, &info) == 0 && SDL_strcmp(info.name, name) == 0) return i;
    }
    return -1;
}

}  // namespace

SdlTexture::~SdlTexture() {
    if (token_->alive && texture_) SDL_DestroyTexture(texture_);
}

void SdlTexture::SetScaleLinear(bool linear) {
    if (auto* t = sdl()) SDL_SetTextureScaleMode(t, linear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
}

std::unique_ptr<SdlRenderer> SdlRenderer::Create(SDL_Window* window, bool vsync, bool ownWindow) {
    std::unique_ptr<SdlRenderer> r(new SdlRenderer());
    r->window_ = window;
    r->ownWindow_ = ownWindow;
    // Batching merges the many small sprite draws into few GL calls.
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    Uint32 flags =
        SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE | (vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
    // SDL_RENDER_DRIVER in the environment picks another driver (for comparisons).
    const char* hinted = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    const std::string wanted = hinted && *hinted ? hinted : kAcceleratedDriver;
    int index = DriverIndex(wanted.c_str());
    if (index >= 0) r->renderer_ = SDL_CreateRenderer(window, index, flags);
    if (!r->renderer_) {
        std::string why = index < 0 ? std::string("driver not built in") : SDL_GetError();
        Log::Warning("Render: the " + wanted + " renderer is unavailable (" + why +
                     "); falling back to the software renderer, which is much slower");
        int soft = DriverIndex("software");
        r->renderer_ = SDL_CreateRenderer(window, soft, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    }
    if (!r->renderer_) {
        Log::Error(std::string("Render: no renderer could be made: ") + SDL_GetError());
        if (!ownWindow) r->window_ = nullptr;  // the caller keeps it
        return nullptr;
    }
    SDL_RendererInfo info;
    SDL_GetRendererInfo(r->renderer_, &info);
    r->backend_ = info.name;
    if (r->backend_ == "opengl" || r->backend_ == "opengles2") {
        r->glFinish_ = reinterpret_cast<void (*)()>(SDL_GL_GetProcAddress("glFinish"));
        r->glFlush_ = reinterpret_cast<void (*)()>(SDL_GL_GetProcAddress("glFlush"));
    }
    SDL_SetRenderDrawBlendMode(r->renderer_, SDL_BLENDMODE_BLEND);
    return r;
}

SdlRenderer::~SdlRenderer() {
    token_->alive = false;  // SDL frees every texture with the renderer
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (ownWindow_ && window_) SDL_DestroyWindow(window_);
    if (ownWindow_) QuitVideo();
}

SDL_Texture* SdlRenderer::Own(const Texture* t) const {
    auto* st = dynamic_cast<const SdlTexture*>(t);
    if (!st || st->token() != token_.get()) return nullptr;
    return st->sdl();
}

int SdlRenderer::width() const {
    if (target_) return target_->width();
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    return w;
}

int SdlRenderer::height() const {
    if (target_) return target_->height();
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    return h;
}

std::shared_ptr<Texture> SdlRenderer::CreateTexture(int w, int h, const uint8_t* rgba) {
    if (w <= 0 || h <= 0) return nullptr;
    SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, w, h);
    if (!t) {
        Log::Error("Render: cannot create a " + std::to_string(w) + "x" + std::to_string(h) +
                   " texture: " + SDL_GetError());
        return nullptr;
    }
    if (rgba) SDL_UpdateTexture(t, nullptr, rgba, w * 4);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    return std::make_shared<SdlTexture>(t, w, h, false, token_);
}

std::shared_ptr<Texture> SdlRenderer::CreateTarget(int w, int h) {
    if (w <= 0 || h <= 0) return nullptr;
    SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!t) {
        Log::Error("Render: cannot create a " + std::to_string(w) + "x" + std::to_string(h) +
                   " render target: " + SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    auto tex = std::make_shared<SdlTexture>(t, w, h, true, token_);
    Texture* previous = target_;
    SetTarget(tex.get());
    Clear(Color::clear());
    SetTarget(previous);
    return tex;
}

void SdlRenderer::SetTarget(Texture* target) {
    SDL_Texture* t = nullptr;
    if (target) {
        t = Own(target);
        if (!t || !target->isTarget()) {
            Log::Once("render-bad-target", LogLevel::Error,
                      "Render: SetTarget was given a texture that is not a live render target");
            return;
        }
    }
    SDL_SetRenderTarget(renderer_, t);
    target_ = target;
}

void SdlRenderer::Clear(Color c) {
    SDL_SetRenderDrawColor(renderer_, ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a));
    SDL_RenderClear(renderer_);
}

void SdlRenderer::DrawTexture(const Texture& texture, RectI src, RectF dst, Color tint, BlendMode blend,
                              float rotationDegrees, bool flipX, bool flipY) {
    SDL_Texture* t = Own(&texture);
    if (!t) return;
    SDL_SetTextureColorMod(t, ToByte(tint.r), ToByte(tint.g), ToByte(tint.b));
    SDL_SetTextureAlphaMod(t, ToByte(tint.a));
    SDL_SetTextureBlendMode(t, ToSdl(blend));
    SDL_Rect s{src.x, src.y, src.w, src.h};
    if (src.w == 0 || src.h == 0) s = {0, 0, texture.width(), texture.height()};
    SDL_FRect d{dst.x, dst.y, dst.w, dst.h};
    int flip = (flipX ? SDL_FLIP_HORIZONTAL : 0) | (flipY ? SDL_FLIP_VERTICAL : 0);
    if (rotationDegrees == 0 && flip == 0)
        SDL_RenderCopyF(renderer_, t, &s, &d);
    else
        SDL_RenderCopyExF(renderer_, t, &s, &d, rotationDegrees, nullptr,
                          static_cast<SDL_RendererFlip>(flip));
}

void SdlRenderer::FillRect(RectF dst, Color c, BlendMode blend) {
    SDL_SetRenderDrawBlendMode(renderer_, ToSdl(blend));
    SDL_SetRenderDrawColor(renderer_, ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a));
    SDL_FRect d{dst.x, dst.y, dst.w, dst.h};
    SDL_RenderFillRectF(renderer_, &d);
}

void SdlRenderer::DrawGeometry(const Texture* texture, const Vertex* vertices, int vertexCount,
                               const int* indices, int indexCount, BlendMode blend) {
    if (vertexCount <= 0) return;
    SDL_Texture* t = nullptr;
    if (texture) {
        t = Own(texture);
        if (!t) return;
        // Vertex colours are the tint here; clear any tint left by DrawTexture.
        SDL_SetTextureColorMod(t, 255, 255, 255);
        SDL_SetTextureAlphaMod(t, 255);
        SDL_SetTextureBlendMode(t, ToSdl(blend));
    } else {
        // Untextured geometry takes its blend from the draw blend mode.
        SDL_SetRenderDrawBlendMode(renderer_, ToSdl(blend));
    }
    scratch_.resize(vertexCount);
    for (int i = 0; i < vertexCount; ++i) {
        const Vertex& v = vertices[i];
        scratch_[i].position = {v.position.x, v.position.y};
        scratch_[i].color = {ToByte(v.color.r), ToByte(v.color.g), ToByte(v.color.b), ToByte(v.color.a)};
        scratch_[i].tex_coord = {v.uv.x, v.uv.y};
    }
    SDL_RenderGeometry(renderer_, t, scratch_.data(), vertexCount, indices, indices ? indexCount : 0);
}

void SdlRenderer::DrawLine(Vector2 a, Vector2 b, Color c) {
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a));
    SDL_RenderDrawLineF(renderer_, a.x, a.y, b.x, b.y);
}

void SdlRenderer::SetClip(const RectI* clip) {
    if (!clip) {
        SDL_RenderSetClipRect(renderer_, nullptr);
        return;
    }
    SDL_Rect r{clip->x, clip->y, std::max(0, clip->w), std::max(0, clip->h)};
    SDL_RenderSetClipRect(renderer_, &r);
}

bool SdlRenderer::ReadPixels(std::vector<uint8_t>& rgba) {
    int w = width(), h = height();
    if (w <= 0 || h <= 0) return false;
    rgba.resize(static_cast<size_t>(w) * h * 4);
    // ABGR8888 is R, G, B, A in memory on little-endian machines: plain RGBA bytes.
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, rgba.data(), w * 4) != 0) {
        Log::Error(std::string("Render: reading pixels failed: ") + SDL_GetError());
        return false;
    }
    return true;
}

void SdlRenderer::Finish() {
    SDL_RenderFlush(renderer_);
    if (glFinish_) glFinish_();
}

void SdlRenderer::Submit() {
    SDL_RenderFlush(renderer_);
    if (glFlush_) glFlush_();
}

void SdlRenderer::Present() {
    SDL_RenderPresent(renderer_);
}

void SdlRenderer::Flush() {
    SDL_RenderFlush(renderer_);
}

namespace {
// Tests and tools open many outputs: video and the GL driver stay loaded for the
// process instead of restarting EGL for each one (unloading Mesa would also hide its
// allocations from leak checks).
void KeepVideoLoaded() {
    static bool kept = false;
    if (kept) return;
    kept = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    SDL_GL_LoadLibrary(nullptr);
}
}  // namespace

bool InitOffscreenVideo() {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        // A headless run never opens a display, whatever the environment says.
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    }
    int rc = SDL_InitSubSystem(SDL_INIT_VIDEO);
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    if (rc != 0) {
        Log::Error(std::string("Render: offscreen video could not start: ") + SDL_GetError());
        return false;
    }
    KeepVideoLoaded();
    return true;
}

bool InitWindowedVideo() {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Log::Error(std::string("Render: video could not start: ") + SDL_GetError());
        return false;
    }
    KeepVideoLoaded();
    return true;
}

void QuitVideo() {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool SavePng(const std::string& path, int w, int h, const std::vector<uint8_t>& rgba) {
    if (w <= 0 || h <= 0 || rgba.size() < static_cast<size_t>(w) * h * 4) return false;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(rgba.data()), w, h, 32, w * 4,
                                                        SDL_PIXELFORMAT_RGBA32);
    if (!s) {
        Log::Error("Render: cannot write '" + path + "': " + SDL_GetError());
        return false;
    }
    bool ok = IMG_SavePNG(s, path.c_str()) == 0;
    if (!ok) Log::Error("Render: cannot write '" + path + "': " + IMG_GetError());
    SDL_FreeSurface(s);
    return ok;
}

}  // namespace engine::detail

namespace engine {

bool LoadImageFile(const std::string& path, ImageData& out) {
    SDL_Surface* loaded = IMG_Load(path.c_str());
    SDL_Surface* rgba = loaded ? SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
    if (loaded) SDL_FreeSurface(loaded);
    if (!rgba) {
        Log::Error("Image: cannot read '" + path + "': " + IMG_GetError());
        return false;
    }
    out.width = rgba->w;
    out.height = rgba->h;
    out.rgba.resize(static_cast<size_t>(rgba->w) * rgba->h * 4);
    for (int y = 0; y < rgba->h; ++y)
        SDL_memcpy(&out.rgba[static_cast<size_t>(y) * rgba->w * 4],
                   static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch,
                   static_cast<size_t>(rgba->w) * 4);
    SDL_FreeSurface(rgba);
    return true;
}

bool SaveImageFile(const std::string& path, const ImageData& image) {
    return detail::SavePng(path, image.width, image.height, image.rgba);
}

std::unique_ptr<Renderer> CreateOffscreenRenderer(int w, int h) {
    if (!detail::InitOffscreenVideo()) return nullptr;
    SDL_Window* window = SDL_CreateWindow("Duskhouse", 0, 0, w, h, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window) {
        Log::Error(std::string("Render: cannot open an offscreen output: ") + SDL_GetError());
        detail::QuitVideo();
        return nullptr;
    }
    auto r = detail::SdlRenderer::Create(window, false, true);
    if (!r) return nullptr;  // it closed the window and video
    return r;
}

}  // namespace engine
