/*
 * Draws textured quads, fills, lines and triangle lists through OpenGL 3.3 core or ES 3.0, and
 * opens the contexts, windows and image files this needs. Axis-aligned quads wait in a small queue
 * that groups them by texture and blend mode; FlushQueued turns them into vertices, indices and
 * commands, and Submit uploads that stream and replays the commands in order. Other drawing calls
 * flush the queue first and then record directly, so what is on top stays on top. Queued quads
 * carry no target, clip or light map of their own, so code that changes these must flush before
 * the change. Textures reach their renderer through a shared token whose owner is cleared when the
 * renderer dies.
 */
#include "platform/render/Gl_internal.h"
// GL's own header goes first (libepoxy refuses to follow another GL header).
#include "platform/render/GlRenderer_internal.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/core/Log.h"
#include "platform/render/ImageFile.h"

namespace engine::detail {

namespace {

// Converts one colour channel to a byte: 0.5 becomes 127.5 + 0.5 = 128, and 1.5 is clamped to 1
// and gives 255.
uint8_t ToByte(float v) {
    // Clamped first, so the cast cannot overflow; +0.5 rounds as lround does here.
    return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

// Attribute slots of the one vertex format.
enum : GLuint { kPosition = 0, kUv = 1, kColor = 2, kRepeat = 3 };

// The source has no version line because Init puts one in front, and GLSL wants it first. The
// attribute locations must match the slot enum above. u_view holds a scale in xy and an offset in
// zw, which Submit sets for the target in use. v_repeat is written in each variant, though only
// the REPEAT fragment shader reads it.
const char* kVertexSource = R"(
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec4 a_repeat;
uniform vec4 u_view;
out vec2 v_uv;
out vec4 v_color;
out vec4 v_repeat;
#ifdef LIT
uniform vec4 u_lightView;
out vec2 v_light;
#endif
void main() {
    gl_Position = vec4(a_position * u_view.xy + u_view.zw, 0.0, 1.0);
#ifdef LIT
    // Where the pixel is on the light map: an interpolated input rather than
    // gl_FragCoord keeps llvmpipe's linear fast path open to the shader.
    v_light = a_position * u_lightView.xy + u_lightView.zw;
#endif
    v_uv = a_uv;
    v_color = a_color;
    v_repeat = a_repeat;
}
)";

// Albedo x tint; lit draws multiply by the light map at their own pixel, so the
// frame needs no full-screen multiply after them. Repeating vertices (a tiled floor)
// wrap their coordinate into the image's part of the atlas.
const char* kFragmentSource = R"(
uniform sampler2D u_texture;
#ifdef REPEAT
in vec4 v_repeat;
#endif
#ifdef LIT
uniform sampler2D u_light;
in vec2 v_light;
#endif
in vec2 v_uv;
in vec4 v_color;
out vec4 o_color;
void main() {
#ifdef REPEAT
    vec2 uv = v_repeat.z > 0.0 ? v_repeat.xy + fract(v_uv) * v_repeat.zw : v_uv;
#else
    vec2 uv = v_uv;
#endif
    vec4 c = texture(u_texture, uv) * v_color;
#ifdef LIT
    c.rgb *= texture(u_light, v_light).rgb;
#endif
    o_color = c;
}
)";

}  // namespace

// GL object names of one context. Zero means not created, which lets the destructor clean up after
// an Init that stopped halfway.
struct GlRenderer::GlState {
    bool es = false;
    // By lit (0, 1) + 2 x repeating (0, 1).
    GLuint programs[4] = {0, 0, 0, 0};
    // Uniform locations belong to a program, so they are kept per variant, with the same index as
    // programs.
    GLint view[4] = {-1, -1, -1, -1};
    // Stays -1 for the unlit variants, whose shaders have no such uniform.
    GLint lightView[4] = {-1, -1, -1, -1};
    // The vertex array remembers the attribute layout and the index buffer, so binding it in
    // Submit restores both.
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLuint white = 0;  // 1x1 white: fills and lines sample it
    GLint maxTexture = 0;
};

// A texture may outlive its renderer. The token then has no owner and nothing is left to free,
// since the names went with the context.
GlTexture::~GlTexture() {
    if (token_->owner) token_->owner->Release(*this);
}

// Filtering is a property of the texture object rather than of a draw, so it cannot change while
// recorded draws still wait for the old value. Without a live renderer, or when nothing changes,
// the call does nothing.
void GlTexture::SetScaleLinear(bool linear) {
    GlRenderer* r = token_->owner;
    if (!r || linear == linear_) return;
    r->FlushQueued();
    r->Submit();  // recorded draws sample with the filtering they were given
    // Submit returns early when no command is recorded, so it cannot be relied on to make the
    // context current.
    r->MakeCurrent();
    linear_ = linear;
    glBindTexture(GL_TEXTURE_2D, name_);
    const GLint f = linear ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, f);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, f);
}

// Sets SDL's global GL attributes, which apply to windows and contexts created afterwards; call it
// before SDL_CreateWindow. It asks for ES 3.0 or desktop core 3.3. No depth or stencil bits are
// requested, because drawing order alone decides what is visible.
void PrepareGlWindow(bool es) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                        es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
}

// Decided at build time. Even when this is false, Create can still fall back to ES at run time.
bool PrefersGlEs() {
    return DH_GL_ES_ONLY != 0;
}

// Builds a renderer on an existing window, or logs the reason and returns null. With ownWindow the
// renderer takes over the window and one count of SDL's video subsystem, and both are given up on
// failure too, when the half-built object is destroyed. Otherwise the window stays the caller's.
std::unique_ptr<GlRenderer> GlRenderer::Create(SDL_Window* window, bool vsync, bool ownWindow) {
    std::unique_ptr<GlRenderer> r(new GlRenderer());
    r->window_ = window;
    r->ownWindow_ = ownWindow;
    bool es = PrefersGlEs();
    PrepareGlWindow(es);
    r->context_ = SDL_GL_CreateContext(window);
    if (!r->context_ && !es) {
        // Copied before the second attempt, which can replace SDL's error text.
        const std::string why = SDL_GetError();
        PrepareGlWindow(true);
        r->context_ = SDL_GL_CreateContext(window);
        if (r->context_) {
            Log::Warning("Render: OpenGL 3.3 core is unavailable (" + why + "); drawing with OpenGL ES 3.0");
            es = true;
        }
        // The attributes are global, so they go back to desktop GL for windows created later,
        // whether or not the fallback worked.
        PrepareGlWindow(false);
    }
    if (!r->context_) {
        Log::Error(std::string("Render: no ") + (es ? "OpenGL ES 3.0" : "OpenGL 3.3 core or ES 3.0") +
                   " context could be made (" + SDL_GetError() + "); nothing will be drawn");
        if (!ownWindow) r->window_ = nullptr;  // the caller keeps it
        return nullptr;
    }
    // Init issues GL calls at once, and those act on the current context.
    SDL_GL_MakeCurrent(window, r->context_);
    // Vsync where asked; a driver that refuses it still draws.
    SDL_GL_SetSwapInterval(vsync ? 1 : 0);
    if (!r->Init(es)) {
        if (!ownWindow) r->window_ = nullptr;
        return nullptr;
    }
    // Set only after Init has succeeded. From here on textures holding the token can find their
    // way back to this renderer.
    r->token_->owner = r.get();
    return r;
}

// Builds the four shader programs, the vertex layout and the white texel in the current context.
// On failure it returns false and leaves what it already made to the destructor.
bool GlRenderer::Init(bool es) {
    gl_ = std::make_unique<GlState>();
    gl_->es = es;
    backend_ = es ? "opengles3" : "opengl3";
#if !DH_GL_ES_ONLY
    // epoxy reports the version as ten times the major plus the minor number, so 3.3 is 33 and 3.0
    // is 30. A driver may hand out a context other than the one asked for, hence the check.
    const int version = epoxy_gl_version();
    if (version < (es ? 30 : 33)) {
        Log::Error("Render: the GL context is version " + std::to_string(version / 10) + "." +
                   std::to_string(version % 10) + ", " + (es ? "ES 3.0" : "3.3") +
                   " is needed; nothing will be drawn");
        return false;
    }
#endif
    // The version directive has to come before the defines and the shader body. ES also needs a
    // default float precision in fragment shaders.
    const std::string header = es ? "#version 300 es\nprecision highp float;\n" : "#version 330 core\n";
    // Joins header, defines and body, compiles them and returns the shader, or 0 after logging the
    // compiler's message and deleting it.
    auto compile = [&](GLenum type, const std::string& defines, const char* body) -> GLuint {
        const std::string source = header + defines + body;
        const GLchar* text = source.c_str();
        GLuint sh = glCreateShader(type);
        glShaderSource(sh, 1, &text, nullptr);
        glCompileShader(sh);
        GLint ok = 0;
        glGetShaderiv(sh, GL_COMPILE_STATUS, &ok);
        if (!ok) {
            char log[1024] = {0};
            glGetShaderInfoLog(sh, sizeof log, nullptr, log);
            Log::Error(std::string("Render: a shader was refused: ") + log);
            glDeleteShader(sh);
            return 0;
        }
        return sh;
    };
    // Bit 0 of the variant means lit and bit 1 means repeating, so variant 3 is both. Submit
    // computes the same index from a command.
    for (int variant = 0; variant < 4; ++variant) {
        const bool lit = variant & 1;
        const std::string defines =
            std::string(lit ? "#define LIT 1\n" : "") + (variant & 2 ? "#define REPEAT 1\n" : "");
        // The vertex source has no REPEAT branch, so it is compiled with the LIT define alone.
        GLuint vs = compile(GL_VERTEX_SHADER, lit ? "#define LIT 1\n" : "", kVertexSource);
        GLuint fs = vs ? compile(GL_FRAGMENT_SHADER, defines, kFragmentSource) : 0;
        if (!vs || !fs) {
            if (vs) glDeleteShader(vs);
            return false;
        }
        GLuint p = glCreateProgram();
        glAttachShader(p, vs);
        glAttachShader(p, fs);
        glLinkProgram(p);
        // GL keeps an attached shader alive until its program is deleted, so deleting it here
        // means only the program has to be tracked.
        glDeleteShader(vs);
        glDeleteShader(fs);
        GLint linked = 0;
        glGetProgramiv(p, GL_LINK_STATUS, &linked);
        if (!linked) {
            char log[1024] = {0};
            glGetProgramInfoLog(p, sizeof log, nullptr, log);
            Log::Error(std::string("Render: the shaders did not link: ") + log);
            glDeleteProgram(p);
            return false;
        }
        gl_->programs[variant] = p;
        gl_->view[variant] = glGetUniformLocation(p, "u_view");
        glUseProgram(p);
        // glUniform calls act on the program in use, so this follows glUseProgram. The units are
        // fixed once: image on unit 0, light map on unit 1, as Submit binds them.
        glUniform1i(glGetUniformLocation(p, "u_texture"), 0);
        if (lit) {
            glUniform1i(glGetUniformLocation(p, "u_light"), 1);
            gl_->lightView[variant] = glGetUniformLocation(p, "u_lightView");
        }
    }
    glGenVertexArrays(1, &gl_->vao);
    // Bound before the index buffer and the attributes, because both are stored in the vertex
    // array that is current at the time.
    glBindVertexArray(gl_->vao);
    glGenBuffers(1, &gl_->vbo);
    glGenBuffers(1, &gl_->ibo);
    glBindBuffer(GL_ARRAY_BUFFER, gl_->vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gl_->ibo);
    glEnableVertexAttribArray(kPosition);
    glEnableVertexAttribArray(kUv);
    glEnableVertexAttribArray(kColor);
    glEnableVertexAttribArray(kRepeat);
    // The byte offsets below spell out the layout of PackedVertex: position at 0, texture
    // coordinate at 8, four colour bytes at 16, repeat rectangle at 20. Changing the order or size
    // of its fields means changing these as well.
    const GLsizei stride = sizeof(PackedVertex);
    glVertexAttribPointer(kPosition, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
    glVertexAttribPointer(kUv, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(8));
    // The normalised flag maps bytes 0 to 255 onto 0.0 to 1.0 in the shader.
    glVertexAttribPointer(kColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(16));
    glVertexAttribPointer(kRepeat, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(20));

    // Sampling white leaves the vertex colour unchanged, so untextured shapes use the same
    // programs as images.
    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &gl_->white);
    glBindTexture(GL_TEXTURE_2D, gl_->white);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &gl_->maxTexture);
    // Pixel arrays are passed as tightly packed rows in both directions.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // GL keeps an error flag until it is read, so one check covers the setup calls above.
    if (glGetError() != GL_NO_ERROR) {
        Log::Error("Render: setting up GL failed; nothing will be drawn");
        return false;
    }
    return true;
}

// Draws that are still queued or recorded are dropped. The token is cleared first, so textures
// destroyed later no longer call Release on this object.
GlRenderer::~GlRenderer() {
    token_->owner = nullptr;  // textures still around become empty handles
    if (context_) {
        // Deletes act on the current context, and another renderer's may be current at this point.
        SDL_GL_MakeCurrent(window_, context_);
        if (gl_) {
            for (GLuint p : gl_->programs)
                if (p) glDeleteProgram(p);
            if (gl_->vao) glDeleteVertexArrays(1, &gl_->vao);
            if (gl_->vbo) glDeleteBuffers(1, &gl_->vbo);
            if (gl_->ibo) glDeleteBuffers(1, &gl_->ibo);
            if (gl_->white) glDeleteTextures(1, &gl_->white);
        }
        SDL_GL_MakeCurrent(window_, nullptr);
        SDL_GL_DeleteContext(context_);  // frees every texture and target with it
    }
    // The window goes before the video subsystem that it belongs to.
    if (ownWindow_ && window_) SDL_DestroyWindow(window_);
    if (ownWindow_) QuitVideo();
}

// Returns the GL name of a texture made by this renderer, or 0 for null, another kind of texture
// or one from another renderer. Names are only numbers within a context, so a foreign one could
// silently select an unrelated image here.
unsigned GlRenderer::Own(const Texture* t) const {
    auto* gt = dynamic_cast<const GlTexture*>(t);
    if (!gt || gt->token() != token_.get()) return 0;
    return gt->name();
}

// Size of what is being drawn into: the current target or the window's drawable. The drawable is
// measured in pixels, which can be more than the window's own size on high-density screens.
int GlRenderer::width() const {
    if (target_) return target_->width();
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return w;
}

int GlRenderer::height() const {
    if (target_) return target_->height();
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return h;
}

// Makes an RGBA texture with linear filtering and clamped edges, or returns null for an empty
// size, one above the GL's limit or a GL failure. A null rgba allocates the storage with undefined
// contents, as CreateTarget uses it.
std::shared_ptr<Texture> GlRenderer::CreateTexture(int w, int h, const uint8_t* rgba) {
    if (w <= 0 || h <= 0) return nullptr;
    MakeCurrent();
    const GLint maxSize = gl_->maxTexture;
    if (w > maxSize || h > maxSize) {
        Log::Error("Render: cannot create a " + std::to_string(w) + "x" + std::to_string(h) +
                   " texture: larger than the GL's " + std::to_string(maxSize));
        return nullptr;
    }
    GLuint name = 0;
    glGenTextures(1, &name);
    // Binding here does not disturb later drawing, because Submit starts without assuming any
    // bound texture.
    glBindTexture(GL_TEXTURE_2D, name);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    if (glGetError() != GL_NO_ERROR) {
        Log::Error("Render: cannot create a " + std::to_string(w) + "x" + std::to_string(h) + " texture");
        glDeleteTextures(1, &name);
        return nullptr;
    }
    return std::make_shared<GlTexture>(name, 0, w, h, token_);
}

// Replaces a rectangle with tightly packed RGBA rows. A rectangle that reaches outside the texture
// is refused as a whole instead of being cut, and false means that nothing changed.
bool GlRenderer::UpdateTexture(Texture& texture, RectI rect, const uint8_t* rgba) {
    const unsigned name = Own(&texture);
    if (!name || !rgba || rect.w <= 0 || rect.h <= 0 || rect.x < 0 || rect.y < 0 ||
        rect.x + rect.w > texture.width() || rect.y + rect.h > texture.height())
        return false;
    FlushQueued();
    Submit();  // recorded draws may sample the old pixels
    MakeCurrent();
    glBindTexture(GL_TEXTURE_2D, name);
    glTexSubImage2D(GL_TEXTURE_2D, 0, rect.x, rect.y, rect.w, rect.h, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return true;
}

// A target is an ordinary texture with a framebuffer attached, so it can be drawn into and later
// sampled. Returns null when either part cannot be made.
std::shared_ptr<Texture> GlRenderer::CreateTarget(int w, int h) {
    auto tex = std::dynamic_pointer_cast<GlTexture>(CreateTexture(w, h, nullptr));
    if (!tex) return nullptr;
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex->name(), 0);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        Log::Error("Render: cannot create a " + std::to_string(w) + "x" + std::to_string(h) +
                   " render target (framebuffer status " + std::to_string(status) + ")");
        // The texture does not know this framebuffer yet, so it is deleted here; the texture
        // itself is freed when tex goes out of scope.
        glDeleteFramebuffers(1, &fbo);
        return nullptr;
    }
    tex->framebuffer_ = fbo;
    const GlTexture* previous = target_;
    target_ = tex.get();
    Clear(Color::clear());
    target_ = previous;
    return tex;
}

// Called from the texture's destructor. Recorded commands hold plain GL names and target pointers,
// so those that mention this texture must be drawn before it goes. If none does, the recorded work
// can keep waiting and stay in one batch.
void GlRenderer::Release(GlTexture& texture) {
    FlushQueued();
    const GLuint name = texture.name();
    if (std::any_of(commands_.begin(), commands_.end(), [&](const Command& c) {
            return c.texture == name || c.lightMap == name || c.target == &texture;
        }))
        Submit();
    // Neither the current target nor the light map may keep pointing at the dead texture.
    if (target_ == &texture) target_ = nullptr;
    if (lightMap_ == name) lightMap_ = 0;
    MakeCurrent();
    if (texture.framebuffer()) {
        const GLuint fbo = texture.framebuffer();
        glDeleteFramebuffers(1, &fbo);
    }
    glDeleteTextures(1, &name);
}

// Chooses where later draws go; null means the output. A texture that is not a target of this
// renderer is logged once and the current target stays.
void GlRenderer::SetTarget(Texture* target) {
    FlushQueued();
    const GlTexture* t = nullptr;
    if (target) {
        t = dynamic_cast<const GlTexture*>(target);
        if (!t || t->token() != token_.get() || !t->isTarget()) {
            Log::Once("render-bad-target", LogLevel::Error,
                      "Render: SetTarget was given a texture that is not a live render target");
            return;
        }
    }
    // A target is drawn into unclipped; the output's clip comes back with the output.
    if (t && !target_) windowClip_ = {clipped_, clip_};
    if (t)
        clipped_ = false;
    else if (target_)
        clipped_ = windowClip_.first, clip_ = windowClip_.second;
    target_ = t;
}

// Null turns clipping off. Negative sizes become 0, which clips everything away, because glScissor
// rejects negative ones.
void GlRenderer::SetClip(const RectI* clip) {
    FlushQueued();
    clipped_ = clip != nullptr;
    if (clip) clip_ = {clip->x, clip->y, std::max(0, clip->w), std::max(0, clip->h)};
}

// Null, or a texture that is not this renderer's, switches lighting off.
void GlRenderer::SetLightMap(const Texture* lightMap) {
    FlushQueued();
    lightMap_ = lightMap ? Own(lightMap) : 0;
}

// Captures the current target, light map and clip for one command. Mode 0 stands for a clear, and
// texture 0 is replaced by the white texel. The index range and the repeat flag are left to the
// caller.
GlRenderer::Command GlRenderer::StateFor(unsigned mode, unsigned texture, BlendMode blend) const {
    Command c;
    c.mode = mode;
    c.target = target_;
    c.texture = texture ? texture : gl_->white;
    c.lightMap = target_ ? 0 : lightMap_;  // only the output is lit
    c.blend = blend;
    c.clipped = clipped_;
    c.clip = clip_;
    return c;
}

// Adds a command, or extends the last one when the state is equal and the indices follow on
// directly: a range of 0 to 5 followed by 6 to 11 becomes one draw of 12. This works because only
// separate triangles and separate lines are recorded, never strips.
void GlRenderer::Record(Command c, uint32_t first, uint32_t count) {
    if (count == 0) return;
    if (!commands_.empty()) {
        Command& last = commands_.back();
        // The rectangles matter only when clipping is on, so leftover values in clip_ do not
        // prevent a merge.
        const bool sameClip =
            last.clipped == c.clipped && (!c.clipped || (last.clip.x == c.clip.x && last.clip.y == c.clip.y &&
                                                         last.clip.w == c.clip.w && last.clip.h == c.clip.h));
        if (last.mode == c.mode && last.target == c.target && last.texture == c.texture &&
            last.repeat == c.repeat && last.lightMap == c.lightMap && last.blend == c.blend && sameClip &&
            last.first + last.count == first) {
            last.count += count;
            return;
        }
    }
    c.first = first;
    c.count = count;
    commands_.push_back(c);
}

// Fills the whole current target and ignores the clip. Earlier draws stay recorded in front of it.
void GlRenderer::Clear(Color c) {
    FlushQueued();
    Command cmd = StateFor(0, 0, BlendMode::None);
    // Black times any light is still black, so a black clear can take the plain path even with a
    // light map set.
    const bool lit = cmd.lightMap != 0 && (c.r > 0 || c.g > 0 || c.b > 0);
    if (!lit) {
        cmd.lightMap = 0;
        cmd.clear = c;
        commands_.push_back(cmd);
        return;
    }
    // A lit clear is the colour times the light: drawn as a lit quad over the target.
    const RectI keep = clip_;
    const bool keepClipped = clipped_;
    // A plain clear is not clipped, so the quad that replaces it must not be either.
    clipped_ = false;
    const float w = static_cast<float>(width()), h = static_cast<float>(height());
    const uint32_t base = static_cast<uint32_t>(vertices_.size());
    const uint8_t b[4] = {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)};
    for (Vector2 p : {Vector2{0, 0}, Vector2{w, 0}, Vector2{w, h}, Vector2{0, h}})
        vertices_.push_back({p.x, p.y, 0, 0, {b[0], b[1], b[2], b[3]}});
    const uint32_t first = static_cast<uint32_t>(indices_.size());
    // Two triangles from corners given as top left, top right, bottom right, bottom left: 0-1-3
    // and 3-1-2. Adding base makes the indices refer to the shared vertex stream.
    for (uint32_t k : {0u, 1u, 3u, 3u, 1u, 2u}) indices_.push_back(base + k);
    Record(StateFor(GL_TRIANGLES, 0, BlendMode::None), first, 6);
    clip_ = keep;
    clipped_ = keepClipped;
}

// Draws part of a texture into dst. A src with zero width or height means the whole image, and a
// texture that is not this renderer's draws nothing.
void GlRenderer::DrawTexture(const Texture& texture, RectI src, RectF dst, Color tint, BlendMode blend,
                             float rotationDegrees, bool flipX, bool flipY) {
    const unsigned name = Own(&texture);
    if (!name) return;
    RectI s = src;
    if (src.w == 0 || src.h == 0) s = {0, 0, texture.width(), texture.height()};
    const float tw = static_cast<float>(texture.width()), th = static_cast<float>(texture.height());
    // Pixels to texture coordinates: in a texture 64 wide, x 16 with width 16 gives 0.25 to 0.5.
    // Flipping swaps these ends and leaves the corners in place.
    float u0 = s.x / tw, u1 = (s.x + s.w) / tw, v0 = s.y / th, v1 = (s.y + s.h) / th;
    if (flipX) std::swap(u0, u1);
    if (flipY) std::swap(v0, v1);
    const uint8_t b[4] = {ToByte(tint.r), ToByte(tint.g), ToByte(tint.b), ToByte(tint.a)};
    Vector2 p[4] = {
        {dst.x, dst.y}, {dst.x + dst.w, dst.y}, {dst.x + dst.w, dst.y + dst.h}, {dst.x, dst.y + dst.h}};
    const float uv[4][2] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
    PackedVertex quad[4];
    // Only unrotated quads of positive size may be queued, since the queue uses dst as the covered
    // area when it looks for overlaps.
    const bool upright = rotationDegrees == 0 && dst.w > 0 && dst.h > 0;
    if (!upright && rotationDegrees != 0) {
        // Clockwise on screen (y down) about the centre.
        const float a = rotationDegrees * 3.14159265358979f / 180.0f, cs = std::cos(a), sn = std::sin(a);
        const Vector2 c{dst.x + dst.w * 0.5f, dst.y + dst.h * 0.5f};
        // At 90 degrees an offset of (1, 0) becomes (0, 1), so the right side turns to the bottom.
        for (Vector2& q : p) {
            const Vector2 d = q - c;
            q = {c.x + d.x * cs - d.y * sn, c.y + d.x * sn + d.y * cs};
        }
    }
    for (int k = 0; k < 4; ++k) quad[k] = {p[k].x, p[k].y, uv[k][0], uv[k][1], {b[0], b[1], b[2], b[3]}};
    if (upright) {
        Enqueue(name, blend, quad, dst);
        return;
    }
    // A quad that cannot be queued has to come after those already waiting.
    FlushQueued();
    const uint32_t base = static_cast<uint32_t>(vertices_.size());
    vertices_.insert(vertices_.end(), quad, quad + 4);
    const uint32_t first = static_cast<uint32_t>(indices_.size());
    for (uint32_t k : {0u, 1u, 3u, 3u, 1u, 2u}) indices_.push_back(base + k);
    Record(StateFor(GL_TRIANGLES, name, blend), first, 6);
}

void GlRenderer::FillRect(RectF dst, Color c, BlendMode blend) {
    // A negative size is turned around: x 10 with width -4 becomes x 6 with width 4. Enqueue drops
    // sizes that are not positive.
    if (dst.w < 0) dst.x += dst.w, dst.w = -dst.w;
    if (dst.h < 0) dst.y += dst.h, dst.h = -dst.h;
    const uint8_t b[4] = {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)};
    const float x0 = dst.x, y0 = dst.y, x1 = dst.x + dst.w, y1 = dst.y + dst.h;
    const PackedVertex quad[4] = {{x0, y0, 0, 0, {b[0], b[1], b[2], b[3]}},
                                  {x1, y0, 0, 0, {b[0], b[1], b[2], b[3]}},
                                  {x1, y1, 0, 0, {b[0], b[1], b[2], b[3]}},
                                  {x0, y1, 0, 0, {b[0], b[1], b[2], b[3]}}};
    Enqueue(0, blend, quad, dst);
}

// Puts a quad into the newest batch with the same texture and blend mode, provided it overlaps
// nothing in the batches it would move behind. With image A, then image B elsewhere, then A again,
// the third quad joins the first and two draws are enough.
void GlRenderer::Enqueue(unsigned texture, BlendMode blend, const PackedVertex quad[4], const RectF& bounds) {
    if (bounds.w <= 0 || bounds.h <= 0) return;
    // A margin of a pixel keeps quads that merely touch (or round into each other) in order.
    auto overlaps = [&](const RectF& r) {
        // With the margin, a rectangle ending at x 10 counts as overlapping one that starts at 10,
        // since 10 < 11.
        return bounds.x < r.x + r.w + 1 && r.x < bounds.x + bounds.w + 1 && bounds.y < r.y + r.h + 1 &&
               r.y < bounds.y + bounds.h + 1;
    };
    QueuedBatch* into = nullptr;
    // Runs from the newest batch to the oldest. A match is tested before the overlap, because a
    // quad appended to its own batch is still drawn after the quads already there.
    for (size_t i = queued_; i-- > 0;) {
        QueuedBatch& b = queue_[i];
        if (b.texture == texture && b.blend == blend) {
            into = &b;
            break;
        }
        // Moving the quad back past this batch would change what is on top.
        if (std::any_of(b.rects.begin(), b.rects.end(), overlaps)) break;
    }
    if (!into) {
        constexpr size_t kMaxBatches = 64;  // bounds the overlap search
        if (queued_ == kMaxBatches) FlushQueued();
        // Used batches stay in queue_ and queued_ counts the live ones, so their vectors keep
        // their memory from one flush to the next.
        if (queued_ == queue_.size()) queue_.emplace_back();
        into = &queue_[queued_++];
        into->texture = texture;
        into->blend = blend;
    }
    // Stores where the quad starts in quadVertices_, since quads of different batches lie mixed in
    // there.
    into->vertexStarts.push_back(static_cast<uint32_t>(quadVertices_.size()));
    quadVertices_.insert(quadVertices_.end(), quad, quad + 4);
    into->rects.push_back(bounds);
}

// Writes the queued quads out batch by batch, so that each batch has one unbroken run of indices
// and becomes one command. The state is read here and not when a quad was queued, which is why the
// setters call this before they change anything.
void GlRenderer::FlushQueued() {
    for (size_t i = 0; i < queued_; ++i) {
        QueuedBatch& b = queue_[i];
        const uint32_t first = static_cast<uint32_t>(indices_.size());
        for (uint32_t start : b.vertexStarts) {
            const uint32_t base = static_cast<uint32_t>(vertices_.size());
            vertices_.insert(vertices_.end(), quadVertices_.begin() + start,
                             quadVertices_.begin() + start + 4);
            for (uint32_t k : {0u, 1u, 3u, 3u, 1u, 2u}) indices_.push_back(base + k);
        }
        // Record may still join this batch to the command before it.
        Record(StateFor(GL_TRIANGLES, b.texture, b.blend), first,
               static_cast<uint32_t>(indices_.size()) - first);
        b.vertexStarts.clear();
        b.rects.clear();
    }
    queued_ = 0;
    quadVertices_.clear();
}

// Draws a triangle list, with or without indices. A null texture means plain vertex colours, while
// a texture of another renderer draws nothing.
void GlRenderer::DrawGeometry(const Texture* texture, const Vertex* vertices, int vertexCount,
                              const int* indices, int indexCount, BlendMode blend) {
    if (vertexCount <= 0) return;
    unsigned name = 0;
    if (texture) {
        name = Own(texture);
        if (!name) return;
    }
    FlushQueued();
    const uint32_t base = static_cast<uint32_t>(vertices_.size());
    vertices_.resize(vertices_.size() + static_cast<size_t>(vertexCount));
    PackedVertex* out = vertices_.data() + base;
    // Neighbouring vertices mostly share a colour: convert it once per run.
    Color last{-1, -1, -1, -1};
    uint8_t b[4] = {0, 0, 0, 0};
    bool repeat = false;
    for (int i = 0; i < vertexCount; ++i) {
        const Vertex& v = vertices[i];
        // The starting value of -1 lies outside the colour range, so the first vertex gets
        // converted as well.
        if (v.color.r != last.r || v.color.g != last.g || v.color.b != last.b || v.color.a != last.a) {
            last = v.color;
            b[0] = ToByte(last.r), b[1] = ToByte(last.g), b[2] = ToByte(last.b), b[3] = ToByte(last.a);
        }
        const RectF& rp = v.repeat;
        // One repeating vertex selects the repeating shader for the whole call. That shader looks
        // at the width again, so vertices without a repeat rectangle still use their coordinate as
        // it is.
        repeat = repeat || rp.w > 0;
        out[i] = {
            v.position.x, v.position.y, v.uv.x, v.uv.y, {b[0], b[1], b[2], b[3]}, {rp.x, rp.y, rp.w, rp.h}};
    }
    const uint32_t first = static_cast<uint32_t>(indices_.size());
    if (indices && indexCount > 0) {
        indices_.resize(indices_.size() + static_cast<size_t>(indexCount));
        uint32_t* idx = indices_.data() + first;
        for (int i = 0; i < indexCount; ++i) {
            const int k = indices[i];
            if (k < 0 || k >= vertexCount) {  // a bad index draws nothing rather than stray memory
                // Both streams go back to their old length, so the refused call leaves no trace.
                indices_.resize(first);
                vertices_.resize(base);
                return;
            }
            idx[i] = base + static_cast<uint32_t>(k);
        }
    } else {
        // Without indices each three vertices form a triangle and a remainder is ignored: 7
        // vertices give 2 triangles.
        for (int i = 0; i + 2 < vertexCount; i += 3)
            for (int k = 0; k < 3; ++k) indices_.push_back(base + static_cast<uint32_t>(i + k));
    }
    Command state = StateFor(GL_TRIANGLES, name, blend);
    state.repeat = repeat;
    Record(state, first, static_cast<uint32_t>(indices_.size()) - first);
}

// Draws a blended line in the white texel's colour times c. Consecutive lines with the same state
// merge into one command.
void GlRenderer::DrawLine(Vector2 a, Vector2 b, Color c) {
    FlushQueued();
    const uint8_t k[4] = {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)};
    const uint32_t base = static_cast<uint32_t>(vertices_.size());
    // Through pixel centres, as the lines were drawn before.
    vertices_.push_back({a.x + 0.5f, a.y + 0.5f, 0, 0, {k[0], k[1], k[2], k[3]}});
    vertices_.push_back({b.x + 0.5f, b.y + 0.5f, 0, 0, {k[0], k[1], k[2], k[3]}});
    const uint32_t first = static_cast<uint32_t>(indices_.size());
    indices_.push_back(base);
    indices_.push_back(base + 1);
    Record(StateFor(GL_LINES, 0, BlendMode::Blend), first, 2);
}

// Binds the framebuffer and fits the viewport to it. The two belong together, because u_view is
// computed from the same size.
void GlRenderer::ApplyTarget(const GlTexture* target) {
    int w = 0, h = 0;
    if (target) {
        w = target->width(), h = target->height();
    } else {
        SDL_GL_GetDrawableSize(window_, &w, &h);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, target ? target->framebuffer() : 0);
    glViewport(0, 0, w, h);
}

// Replays the recorded commands and empties the streams. GL state is changed only where it differs
// from the previous command, and what is remembered for that lasts for this call only, as other
// methods bind things in between.
void GlRenderer::Submit() {
    if (commands_.empty()) return;
    MakeCurrent();
    GlState& g = *gl_;
    glBindVertexArray(g.vao);
    // One upload of the whole stream, into fresh storage each time (orphaned), so the
    // driver never waits for draws still reading the last one.
    const size_t vb = vertices_.size() * sizeof(PackedVertex), ib = indices_.size() * sizeof(uint32_t);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vb), vertices_.data(), GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(ib), indices_.data(), GL_STREAM_DRAW);

    int outW = 0, outH = 0;
    SDL_GL_GetDrawableSize(window_, &outW, &outH);
    // Null already means the output, so a pointer value that no texture has marks the unknown
    // state and makes the first command bind its target.
    const GlTexture* boundTarget = reinterpret_cast<const GlTexture*>(1);  // nothing yet
    int tw = 0, th = 0;
    GLuint program = 0, texture = 0, light = 0;
    int blend = -1;
    // -1 is unknown, 0 off and 1 on, so the first command sets the scissor test whatever was left
    // from before.
    int scissor = -1;
    RectI scissorRect{-1, -1, -1, -1};
    // Uniforms are stored per program, so each variant remembers which target its view was last
    // set for.
    const GlTexture* viewFor[4];
    std::fill(viewFor, viewFor + 4, reinterpret_cast<const GlTexture*>(1));
    glActiveTexture(GL_TEXTURE0);
    for (const Command& c : commands_) {
        if (c.target != boundTarget) {
            ApplyTarget(c.target);
            boundTarget = c.target;
            tw = c.target ? c.target->width() : outW;
            th = c.target ? c.target->height() : outH;
        }
        if (c.mode == 0) {
            // glClear obeys the scissor test, so it has to be off for a full clear.
            if (scissor != 0) glDisable(GL_SCISSOR_TEST), scissor = 0;
            glClearColor(c.clear.r, c.clear.g, c.clear.b, c.clear.a);
            glClear(GL_COLOR_BUFFER_BIT);
            continue;
        }
        const int lit = c.lightMap ? 1 : 0;
        const int variant = lit + (c.repeat ? 2 : 0);
        if (g.programs[variant] != program) {
            program = g.programs[variant];
            glUseProgram(program);
        }
        if (viewFor[variant] != c.target) {
            // Screen pixels (y down) to clip space; the output's rows run bottom-up in
            // GL, a target's stay as its texture holds them (row 0 at the top).
            viewFor[variant] = c.target;
            // At a height of 720, y 180 becomes 180 * -2/720 + 1 = 0.5 on the output, and 180 *
            // 2/720 - 1 = -0.5 in a target.
            if (c.target)
                glUniform4f(g.view[variant], 2.0f / tw, 2.0f / th, -1.0f, -1.0f);
            else
                glUniform4f(g.view[variant], 2.0f / tw, -2.0f / th, -1.0f, 1.0f);
            // Stretches the light map over the whole output, whatever its own size: pixel 0 maps
            // to 0 and the far edge to 1.
            if (lit) glUniform4f(g.lightView[variant], 1.0f / outW, 1.0f / outH, 0.0f, 0.0f);
        }
        if (lit && c.lightMap != light) {
            light = c.lightMap;
            // The light map goes on unit 1, and unit 0 is made active again for the image bind
            // that follows.
            glActiveTexture(GL_TEXTURE1);
            glBindTexture(GL_TEXTURE_2D, light);
            glActiveTexture(GL_TEXTURE0);
        }
        if (c.texture != texture) {
            texture = c.texture;
            glBindTexture(GL_TEXTURE_2D, texture);
        }
        if (static_cast<int>(c.blend) != blend) {
            blend = static_cast<int>(c.blend);
            switch (c.blend) {
                case BlendMode::None:
                    glDisable(GL_BLEND);
                    break;
                case BlendMode::Blend:
                    glEnable(GL_BLEND);
                    // The colour is mixed by source alpha, but alpha itself adds up as coverage:
                    // 0.5 over an empty target gives 0.5 + 0 * 0.5 = 0.5. Using the source alpha
                    // as its factor too would give 0.25.
                    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
                    break;
                case BlendMode::Add:
                    glEnable(GL_BLEND);
                    // Adds the colour weighted by its alpha and keeps the destination's alpha.
                    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
                    break;
                case BlendMode::Multiply:
                    glEnable(GL_BLEND);
                    // Multiplies the destination by the source colour. The source alpha has no
                    // effect and the destination's alpha is kept.
                    glBlendFuncSeparate(GL_ZERO, GL_SRC_COLOR, GL_ZERO, GL_ONE);
                    break;
            }
        }
        if (c.clipped) {
            if (scissor != 1) glEnable(GL_SCISSOR_TEST), scissor = 1;
            RectI r = c.clip;
            // glScissor counts from the bottom of the output: at a height of 720, y 10 with height
            // 100 becomes 720 - 10 - 100 = 610. Targets keep row 0 first and need no flip.
            if (!c.target) r.y = th - r.y - r.h;
            if (r.x != scissorRect.x || r.y != scissorRect.y || r.w != scissorRect.w ||
                r.h != scissorRect.h) {
                scissorRect = r;
                glScissor(r.x, r.y, r.w, r.h);
            }
        } else if (scissor != 0) {
            glDisable(GL_SCISSOR_TEST);
            scissor = 0;
        }
        // GL takes the start as a byte offset into the index buffer, so index 6 is passed as 24.
        glDrawElements(c.mode, static_cast<GLsizei>(c.count), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(static_cast<uintptr_t>(c.first) * sizeof(uint32_t)));
        // Counts draw calls only; clears leave the loop earlier.
        ++draws_;
    }
    commands_.clear();
    vertices_.clear();
    indices_.clear();
}

// Reads the current target, or the output when none is set, as RGBA with the top row first.
// Waiting draws are carried out beforehand so the pixels include them. Returns false for an empty
// size or a GL error.
bool GlRenderer::ReadPixels(std::vector<uint8_t>& rgba) {
    const int w = width(), h = height();
    if (w <= 0 || h <= 0) return false;
    FlushQueued();
    Submit();
    MakeCurrent();
    rgba.resize(static_cast<size_t>(w) * h * 4);
    // Submit leaves the framebuffer of its last command bound, which need not be the current
    // target.
    glBindFramebuffer(GL_FRAMEBUFFER, target_ ? target_->framebuffer() : 0);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    if (glGetError() != GL_NO_ERROR) {
        Log::Error("Render: reading pixels failed");
        return false;
    }
    if (!target_) {
        // The output's rows come bottom-up.
        const size_t row = static_cast<size_t>(w) * 4;
        std::vector<uint8_t> tmp(row);
        // Swaps rows from the outside in. With 5 rows, 0 and 4 then 1 and 3 change places, and row
        // 2 stays.
        for (int y = 0; y < h / 2; ++y) {
            uint8_t* a = &rgba[static_cast<size_t>(y) * row];
            uint8_t* b = &rgba[static_cast<size_t>(h - 1 - y) * row];
            std::memcpy(tmp.data(), a, row);
            std::memcpy(a, b, row);
            std::memcpy(b, tmp.data(), row);
        }
    }
    return true;
}

// Returns only when the GL has completed the work, unlike Flush, which just hands it over.
void GlRenderer::Finish() {
    FlushQueued();
    Submit();
    glFinish();
}

// Draws what is waiting and shows the frame. This can block for the display when vsync is on.
void GlRenderer::Present() {
    FlushQueued();
    Submit();
    SDL_GL_SwapWindow(window_);
}

void GlRenderer::Flush() {
    FlushQueued();
    Submit();
    glFlush();
}

namespace {
// Tests and tools open many outputs: video and the GL driver stay loaded for the
// process instead of restarting EGL for each one (unloading Mesa would also hide its
// allocations from leak checks).
void KeepVideoLoaded() {
    // SDL counts subsystem starts. One extra start that is never given back keeps QuitVideo from
    // reaching zero, and a failed start leaves the flag unset so the next call tries again.
    static bool kept = false;
    if (kept) return;
    kept = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    SDL_GL_LoadLibrary(nullptr);
}
}  // namespace

// Starts video without a visible display. If video is already running, its driver stays in use and
// only the count goes up. A successful call is balanced by one QuitVideo.
bool InitOffscreenVideo() {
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
    // The override is needed only for this start. Left in place, it would also decide the driver
    // of a later windowed start.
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

// Gives back one count taken by either of the two starts above.
void QuitVideo() {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// Writes tightly packed RGBA rows as a PNG. An empty size or a buffer shorter than w * h * 4 bytes
// is refused without a log entry; other failures are logged.
bool SavePng(const std::string& path, int w, int h, const std::vector<uint8_t>& rgba) {
    if (w <= 0 || h <= 0 || rgba.size() < static_cast<size_t>(w) * h * 4) return false;
    // The surface refers to the caller's pixels without copying them, so rgba must stay unchanged
    // until the save is done. The cast only satisfies SDL's signature.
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

// Decodes a file that SDL_image can read and converts it to RGBA bytes, whatever its own format.
// On failure the reason is logged and out is left as it was.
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
    // Copied row by row, because a surface's pitch may include padding that the packed result must
    // not have.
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

// Opens a hidden window and a renderer that owns it together with one video count, so destroying
// the renderer closes both. Returns null if a step fails. Vsync is off, as nobody watches the
// output.
std::unique_ptr<Renderer> CreateOffscreenRenderer(int w, int h) {
    if (!detail::InitOffscreenVideo()) return nullptr;
    // The pixel format is fixed when the window is created, so the attributes have to be set
    // before that.
    detail::PrepareGlWindow(detail::PrefersGlEs());
    SDL_Window* window = SDL_CreateWindow("", 0, 0, w, h, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window) {
        Log::Error(std::string("Render: cannot open an offscreen output: ") + SDL_GetError());
        // No renderer exists yet to give the video count back.
        detail::QuitVideo();
        return nullptr;
    }
    auto r = detail::GlRenderer::Create(window, false, true);
    if (!r) return nullptr;  // it closed the window and video
    return r;
}

}  // namespace engine
