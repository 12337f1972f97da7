/*
 * Draws the engine's frames through SDL's renderer API and reads or writes images with SDL_image.
 * Plain copies and fills wait in a queue of batches; calls that draw another way, change the
 * target or clip, or read pixels send that queue to SDL first, so the picture keeps the order of
 * the calls. A second path draws sprites as GL points outside SDL, for which the clip and target
 * are mirrored here. Textures share a token with their renderer, which tells them whether SDL has
 * already freed them. Video starts before the window and is released after it.
 */
#include "platform/render/SdlRenderer_internal.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/render/GlHeaders.h"
#include "platform/render/ImageFile.h"

namespace engine::detail {

namespace {

// Clamps before scaling, so an overbright 1.5 gives 255 instead of wrapping round; 0.5 becomes
// 127.5 and rounds to 128.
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

// A browser has WebGL, which is GLES 2: SDL has no desktop GL renderer there.
#if defined(__ANDROID__) || defined(__IPHONEOS__) || defined(__EMSCRIPTEN__)
constexpr const char* kAcceleratedDriver = "opengles2";
#else
constexpr const char* kAcceleratedDriver = "opengl";
#endif

// The index counts SDL's built-in drivers in their own order; -1 means this build of SDL lacks the
// driver.
int DriverIndex(const char* name) {
    for (int i = 0; i < SDL_GetNumRenderDrivers(); ++i) {
        SDL_RendererInfo info;
        if (SDL_GetRenderDriverInfo(i, &info) == 0 && SDL_strcmp(info.name, name) == 0) return i;
    }
    return -1;
}

}  // namespace

SdlTexture::~SdlTexture() {
    // Once the renderer is gone SDL has freed texture_ with it, so a texture that outlives its
    // renderer must leave the pointer alone.
    if (token_->alive && texture_) {
        if (token_->owner) token_->owner->FlushQueued();  // held-back draws may use it
        SDL_DestroyTexture(texture_);
    }
}

unsigned SdlTexture::GlName() {
    if (glNameKnown_ || !sdl()) return glName_;
    // Set before the attempt, so a failure is remembered as 0 and not tried again for each draw.
    glNameKnown_ = true;
    float tw = 0, th = 0;
    // Only a plain 2D texture addressed 0..1 fits the point path.
    if (SDL_GL_BindTexture(texture_, &tw, &th) != 0) return 0;
    using GetIntegerv = void(DH_GLAPI*)(GLenum, GLint*);
    auto get = reinterpret_cast<GetIntegerv>(SDL_GL_GetProcAddress("glGetIntegerv"));
    GLint name = 0;
    // SDL does not hand out the GL name, so it is read from the binding SDL has just made. A
    // rectangle texture reports its size in pixels instead of 1 x 1 and keeps the name 0.
    if (get && tw == 1.0f && th == 1.0f) get(GL_TEXTURE_BINDING_2D, &name);
    SDL_GL_UnbindTexture(texture_);
    glName_ = static_cast<unsigned>(name);
    return glName_;
}

void SdlTexture::SetScaleLinear(bool linear) {
    // The filter belongs to the texture, not to a queued quad: draws made before the change must
    // reach SDL while the old filter is still set.
    if (token_->alive && token_->owner) token_->owner->FlushQueued();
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
    // An index of -1 would let SDL pick a driver by itself; skipping the call sends an unknown
    // name to the logged fallback instead.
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
        // Dropping r here runs the destructor, which closes the window and video if ownWindow was
        // set; a caller that passed true must not close them again.
        return nullptr;
    }
    SDL_RendererInfo info;
    SDL_GetRendererInfo(r->renderer_, &info);
    r->backend_ = info.name;
    if (r->backend_ == "opengl" || r->backend_ == "opengles2") {
        // Stays null for other drivers, and Finish() then stops at SDL's own flush.
        r->glFinish_ = reinterpret_cast<void (*)()>(SDL_GL_GetProcAddress("glFinish"));
    }
    SDL_SetRenderDrawBlendMode(r->renderer_, SDL_BLENDMODE_BLEND);
    r->token_->owner = r.get();
    return r;
}

// Quads still queued are dropped, not drawn. The renderer goes before its window, and the window
// before video; QuitVideo gives back the reference the maker of an owned window took.
SdlRenderer::~SdlRenderer() {
    token_->alive = false;  // SDL frees every texture with the renderer
    token_->owner = nullptr;
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (ownWindow_ && window_) SDL_DestroyWindow(window_);
    if (ownWindow_) QuitVideo();
}

// Comparing tokens rejects textures of another renderer, whose SDL handle means nothing here; null
// and dead textures give null too.
SDL_Texture* SdlRenderer::Own(const Texture* t) const {
    auto* st = dynamic_cast<const SdlTexture*>(t);
    if (!st || st->token() != token_.get()) return nullptr;
    return st->sdl();
}

int SdlRenderer::width() const {
    if (target_) return target_->width();
    // Asked anew on each call, so a resized window shows at once in layouts that use it.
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

// The rgba rows are tightly packed, w * 4 bytes each. With null rgba the pixels are left unset
// until UpdateTexture fills them. No flush is needed, since no queued quad can refer to a texture
// that is just being made.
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

bool SdlRenderer::UpdateTexture(Texture& texture, RectI rect, const uint8_t* rgba) {
    SDL_Texture* t = Own(&texture);
    // The rect must lie wholly inside the texture and is refused, not cropped: x 60 with w 8 ends
    // at 68 and fails on a texture 64 wide.
    if (!t || !rgba || rect.w <= 0 || rect.h <= 0 || rect.x < 0 || rect.y < 0 ||
        rect.x + rect.w > texture.width() || rect.y + rect.h > texture.height())
        return false;
    FlushQueued();  // held-back draws may sample the old pixels
    const SDL_Rect r{rect.x, rect.y, rect.w, rect.h};
    if (SDL_UpdateTexture(t, &r, rgba, rect.w * 4) != 0) {
        Log::Error(std::string("Render: cannot update a texture: ") + SDL_GetError());
        return false;
    }
    return true;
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
    // A new target's pixels are undefined until cleared, which takes a switch of target; the
    // earlier one is put back so that a caller in the middle of a pass does not notice.
    Texture* previous = target_;
    SetTarget(tex.get());
    Clear(Color::clear());
    SetTarget(previous);
    return tex;
}

// Queued quads belong to the old target, so they go out before the switch. target_ is a bare
// pointer that width() and height() read: the caller keeps the texture alive while it is the
// target. A refused texture leaves the current target in place.
void SdlRenderer::SetTarget(Texture* target) {
    FlushQueued();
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
    // SDL keeps the output's clip while a texture is drawn into (unclipped) and puts
    // it back after; the point path follows the same rule.
    if (target && !target_) windowClip_ = {clipped_, clip_};
    // Going from one target to another leaves windowClip_ alone. With the output clipped to A, the
    // calls SetTarget(T1), SetTarget(T2), SetTarget(nullptr) save A at the first step and restore
    // it at the last.
    if (target)
        clipped_ = false;
    else if (target_)
        clipped_ = windowClip_.first, clip_ = windowClip_.second;
    target_ = target;
}

void SdlRenderer::Clear(Color c) {
    // Quads queued before the clear would otherwise come out on top of it.
    FlushQueued();
    SDL_SetRenderDrawColor(renderer_, ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a));
    SDL_RenderClear(renderer_);
}

void SdlRenderer::DrawTexture(const Texture& texture, RectI src, RectF dst, Color tint, BlendMode blend,
                              float rotationDegrees, bool flipX, bool flipY) {
    SDL_Texture* t = Own(&texture);
    if (!t) return;
    SDL_Rect s{src.x, src.y, src.w, src.h};
    if (src.w == 0 || src.h == 0) s = {0, 0, texture.width(), texture.height()};
    // Rotated, flipped or empty rectangles take the direct call below, because the queue's overlap
    // test knows upright boxes alone.
    if (rotationDegrees == 0 && !flipX && !flipY && dst.w > 0 && dst.h > 0) {
        const float tw = static_cast<float>(texture.width()), th = static_cast<float>(texture.height());
        // Source pixels become fractions of the texture: x 32 and w 32 in a texture 128 wide give
        // u0 = 0.25 and u1 = 0.5.
        const float u0 = s.x / tw, u1 = (s.x + s.w) / tw, v0 = s.y / th, v1 = (s.y + s.h) / th;
        const SDL_Color c{ToByte(tint.r), ToByte(tint.g), ToByte(tint.b), ToByte(tint.a)};
        const float x0 = dst.x, y0 = dst.y, x1 = dst.x + dst.w, y1 = dst.y + dst.h;
        const SDL_Vertex quad[4] = {{{x0, y0}, c, {u0, v0}},
                                    {{x1, y0}, c, {u1, v0}},
                                    {{x1, y1}, c, {u1, v1}},
                                    {{x0, y1}, c, {u0, v1}}};
        Enqueue(t, ToSdl(blend), quad, {dst.x, dst.y, dst.w, dst.h});
        return;
    }
    FlushQueued();
    // These settings stay on the SDL texture after the draw, which is why FlushQueued and
    // DrawGeometry put the tint back to 255 before they use it.
    SDL_SetTextureColorMod(t, ToByte(tint.r), ToByte(tint.g), ToByte(tint.b));
    SDL_SetTextureAlphaMod(t, ToByte(tint.a));
    SDL_SetTextureBlendMode(t, ToSdl(blend));
    SDL_FRect d{dst.x, dst.y, dst.w, dst.h};
    int flip = (flipX ? SDL_FLIP_HORIZONTAL : 0) | (flipY ? SDL_FLIP_VERTICAL : 0);
    // A null centre makes SDL turn the copy about the middle of d, as the interface promises.
    SDL_RenderCopyExF(renderer_, t, &s, &d, rotationDegrees, nullptr, static_cast<SDL_RendererFlip>(flip));
}

void SdlRenderer::FillRect(RectF dst, Color c, BlendMode blend) {
    // Enqueue drops empty boxes, so these go to SDL directly with the state they need.
    if (dst.w <= 0 || dst.h <= 0) {
        FlushQueued();
        SDL_SetRenderDrawBlendMode(renderer_, ToSdl(blend));
        SDL_SetRenderDrawColor(renderer_, ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a));
        SDL_FRect d{dst.x, dst.y, dst.w, dst.h};
        SDL_RenderFillRectF(renderer_, &d);
        return;
    }
    const SDL_Color col{ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)};
    const float x0 = dst.x, y0 = dst.y, x1 = dst.x + dst.w, y1 = dst.y + dst.h;
    const SDL_Vertex quad[4] = {
        {{x0, y0}, col, {0, 0}}, {{x1, y0}, col, {0, 0}}, {{x1, y1}, col, {0, 0}}, {{x0, y1}, col, {0, 0}}};
    Enqueue(nullptr, ToSdl(blend), quad, {dst.x, dst.y, dst.w, dst.h});
}

// Looks back from the newest batch for one with the same texture and blend. Say panel A, icon B
// and panel C are drawn in turn: if C is clear of B, it joins A's batch and is drawn before B,
// which changes no pixel; if it touches B, the search stops and C opens a third batch.
void SdlRenderer::Enqueue(SDL_Texture* texture, SDL_BlendMode blend, const SDL_Vertex quad[4],
                          const SDL_FRect& bounds) {
    if (bounds.w <= 0 || bounds.h <= 0) return;
    // A margin of a pixel keeps quads that merely touch (or round into each other) in order.
    auto overlaps = [&](const SDL_FRect& r) {
        // The margin counts as overlap: a box from 0 to 10 collides with one starting at 10, but
        // not with one starting at 11.
        return bounds.x < r.x + r.w + 1 && r.x < bounds.x + bounds.w + 1 && bounds.y < r.y + r.h + 1 &&
               r.y < bounds.y + bounds.h + 1;
    };
    QueuedBatch* into = nullptr;
    for (size_t i = queued_; i-- > 0;) {
        QueuedBatch& b = queue_[i];
        // Tested before the overlap, since a quad added to the end of its own batch still lands on
        // top of the quads already there.
        if (b.texture == texture && b.blend == blend) {
            into = &b;
            break;
        }
        // Moving the quad back past this batch would change what is on top.
        if (std::any_of(b.rects.begin(), b.rects.end(), overlaps)) break;
    }
    if (!into) {
        constexpr size_t kMaxBatches = 64;  // bounds the overlap search
        // The flush sets queued_ to 0, so the new batch below takes slot 0.
        if (queued_ == kMaxBatches) FlushQueued();
        // Slots past queued_ are left from earlier flushes, emptied but with their memory, and are
        // reused before the queue grows.
        if (queued_ == queue_.size()) queue_.emplace_back();
        into = &queue_[queued_++];
        into->texture = texture;
        into->blend = blend;
    }
    const int base = static_cast<int>(into->vertices.size());
    into->vertices.insert(into->vertices.end(), quad, quad + 4);
    // Two triangles share the edge between corners 1 and 3. For the second quad of a batch, base
    // is 4 and the indices are 4, 5, 7, 7, 5, 6.
    for (int k : {0, 1, 3, 3, 1, 2}) into->indices.push_back(base + k);
    into->rects.push_back(bounds);
}

// Sends the batches oldest first, the order Enqueue relied on when it moved quads back. The tint
// is already in the vertex colours, so the texture's own tint is neutral here. Clearing keeps the
// vectors' memory for the next frame.
void SdlRenderer::FlushQueued() {
    for (size_t i = 0; i < queued_; ++i) {
        QueuedBatch& b = queue_[i];
        if (b.texture) {
            SDL_SetTextureColorMod(b.texture, 255, 255, 255);
            SDL_SetTextureAlphaMod(b.texture, 255);
            SDL_SetTextureBlendMode(b.texture, b.blend);
        } else {
            SDL_SetRenderDrawBlendMode(renderer_, b.blend);
        }
        SDL_RenderGeometry(renderer_, b.texture, b.vertices.data(), static_cast<int>(b.vertices.size()),
                           b.indices.data(), static_cast<int>(b.indices.size()));
        b.vertices.clear();
        b.indices.clear();
        b.rects.clear();
    }
    queued_ = 0;
}

void SdlRenderer::DrawGeometry(const Texture* texture, const Vertex* vertices, int vertexCount,
                               const int* indices, int indexCount, BlendMode blend) {
    if (vertexCount <= 0) return;
    FlushQueued();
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
        // SDL refuses a whole batch if one coordinate leaves [0, 1], and rounding
        // gives -1e-8 now and then: clamp, which changes no sampled texel.
        scratch_[i].tex_coord = {std::clamp(v.uv.x, 0.0f, 1.0f), std::clamp(v.uv.y, 0.0f, 1.0f)};
    }
    // Without indices SDL takes the vertices three by three as separate triangles.
    SDL_RenderGeometry(renderer_, t, scratch_.data(), vertexCount, indices, indices ? indexCount : 0);
}

// Tries to set up the point path at the first call and remembers the outcome, so a failed attempt
// is not repeated. A result of 0 means points cannot be used and DrawSprites takes the general
// path.
float SdlRenderer::maxPointSpriteSize() {
    if (!pointsTried_) {
        pointsTried_ = true;
        if (backend_ == "opengl" || backend_ == "opengles2") {
            FlushQueued();
            SDL_RenderFlush(renderer_);
            points_ = GlSprites::Create(backend_ == "opengles2");
        }
    }
    return points_ ? points_->maxPointSize() : 0.0f;
}

void SdlRenderer::DrawSprites(const Texture& texture, const SpriteInstance* sprites, int count,
                              BlendMode blend) {
    if (count <= 0) return;
    auto* st = dynamic_cast<SdlTexture*>(const_cast<Texture*>(&texture));
    if (!st || st->token() != token_.get() || !st->sdl()) return;
    // Add and Multiply do not use points. The order of the tests matters: GlName() is asked for
    // once points_ is known to exist, so a name other than 0 also proves that points_ may be used
    // below.
    const unsigned name = (blend == BlendMode::None || blend == BlendMode::Blend) && maxPointSpriteSize() > 0
                              ? st->GlName()
                              : 0;
    if (!name) {
        Renderer::DrawSprites(texture, sprites, count, blend);
        return;
    }
    // SDL's queued commands go first; the points are drawn now, in order after them.
    FlushQueued();
    SDL_RenderFlush(renderer_);
    // The points bypass SDL, so they are told the size, target and clip that SDL would have
    // applied itself.
    GlSprites::Target t{width(), height(), target_ != nullptr, clipped_ ? &clip_ : nullptr};
    if (!points_->Draw(name, sprites, count, blend, t)) Renderer::DrawSprites(texture, sprites, count, blend);
}

void SdlRenderer::DrawLine(Vector2 a, Vector2 b, Color c) {
    FlushQueued();
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a));
    SDL_RenderDrawLineF(renderer_, a.x, a.y, b.x, b.y);
}

void SdlRenderer::SetClip(const RectI* clip) {
    // Queued quads were drawn under the old clip and must be sent before it changes.
    FlushQueued();
    clipped_ = clip != nullptr;
    if (!clip) {
        SDL_RenderSetClipRect(renderer_, nullptr);
        return;
    }
    clip_ = *clip;
    SDL_Rect r{clip->x, clip->y, std::max(0, clip->w), std::max(0, clip->h)};
    SDL_RenderSetClipRect(renderer_, &r);
}

bool SdlRenderer::ReadPixels(std::vector<uint8_t>& rgba) {
    int w = width(), h = height();
    if (w <= 0 || h <= 0) return false;
    // Without this the quads still held back would be absent from the pixels read.
    FlushQueued();
    // The cast widens the product before it can overflow int; 1920 x 1080 needs 8,294,400 bytes.
    // If the read then fails, the vector keeps this new size.
    rgba.resize(static_cast<size_t>(w) * h * 4);
    // ABGR8888 is R, G, B, A in memory on little-endian machines: plain RGBA bytes.
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, rgba.data(), w * 4) != 0) {
        Log::Error(std::string("Render: reading pixels failed: ") + SDL_GetError());
        return false;
    }
    return true;
}

// Work passes through three stages: our queue to SDL, SDL's commands to the driver, and glFinish,
// which waits for the GPU. Leaving out an earlier stage would leave its draws out of the measured
// time.
void SdlRenderer::Finish() {
    FlushQueued();
    SDL_RenderFlush(renderer_);
    if (glFinish_) glFinish_();
}

void SdlRenderer::Present() {
    FlushQueued();
    SDL_RenderPresent(renderer_);
}

void SdlRenderer::Flush() {
    FlushQueued();
    SDL_RenderFlush(renderer_);
}

namespace {
// Tests and tools open many outputs: video and the GL driver stay loaded for the
// process instead of restarting EGL for each one (unloading Mesa would also hide its
// allocations from leak checks).
void KeepVideoLoaded() {
    // SDL counts the users of video. This one extra reference is never given back, so QuitVideo
    // cannot bring the count to zero; a failed attempt leaves kept false and is repeated at the
    // next call.
    static bool kept = false;
    if (kept) return;
    kept = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    SDL_GL_LoadLibrary(nullptr);
}
}  // namespace

bool InitOffscreenVideo() {
    // The driver is chosen when video first starts; if it is already running, this call adds a
    // reference and the driver stays as it is.
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
#ifdef _WIN32
        // SDL's offscreen driver draws through EGL, which Windows lacks: the output is a
        // hidden window of the system's own driver there.
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "windows", SDL_HINT_OVERRIDE);
#else
        // A headless run never opens a display, whatever the environment says.
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
#endif
    }
    int rc = SDL_InitSubSystem(SDL_INIT_VIDEO);
    // The override must not outlast this start, or it would steer a later one as well.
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

// Gives back one reference, so it is called once for each init that returned true.
void QuitVideo() {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool SavePng(const std::string& path, int w, int h, const std::vector<uint8_t>& rgba) {
    if (w <= 0 || h <= 0 || rgba.size() < static_cast<size_t>(w) * h * 4) return false;
    // The surface borrows the caller's bytes without copying them: rgba has to stay unchanged
    // until the surface is freed, and freeing it leaves the vector intact. Saving reads the pixels
    // without writing, which is what makes the const_cast acceptable.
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

// Converts whatever format the file has to RGBA bytes. On failure out keeps its earlier contents,
// as it is written after both steps have succeeded.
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
    // Rows are copied one at a time because a surface's pitch may be larger than width * 4, while
    // ImageData has no padding between rows.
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
    SDL_Window* window = SDL_CreateWindow("", 0, 0, w, h, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window) {
        Log::Error(std::string("Render: cannot open an offscreen output: ") + SDL_GetError());
        // No renderer owns the video reference yet, so it is given back here.
        detail::QuitVideo();
        return nullptr;
    }
    // From here on the renderer owns the window and the video reference, whether Create succeeds
    // or not. Vsync is off, as a hidden output has no display to wait for.
    auto r = detail::SdlRenderer::Create(window, false, true);
    if (!r) return nullptr;  // it closed the window and video
    return r;
}

}  // namespace engine
