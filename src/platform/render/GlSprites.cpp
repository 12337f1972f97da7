/*
 * Draws batches of textured, tinted and possibly rotated rectangles as GL points. Create resolves
 * the entry points, builds the shader program and vertex buffer, and reads the point size and
 * viewport limits; it gives null when loading, compiling, linking or the point size limit fails
 * it. Draw turns each sprite into a record in points_, saves the GL state, uploads and draws the
 * records, then restores the state. The vertex shader places and sizes each point, and the
 * fragment shader maps the point's own coordinate onto the image and discards what falls outside.
 * The context current during Create has to be current in Draw too.
 */
#include "platform/render/GlSprites.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "platform/core/Log.h"
#include "platform/render/GlHeaders.h"

namespace engine::detail {

namespace {

#ifndef GL_POINT_SPRITE
// Desktop enums that ES headers leave out. They are used only where gles_ is false, so defining
// them here just lets one source compile for both.
#define GL_POINT_SPRITE 0x8861
#endif
#ifndef GL_VERTEX_PROGRAM_POINT_SIZE
#define GL_VERTEX_PROGRAM_POINT_SIZE 0x8642
#endif

// Attribute slots, bound before linking. Slot 0 carries the position, which a
// compatibility context needs for the draw to count.
enum : unsigned { kPoint = 0, kColor = 1, kUv = 2, kAxes = 3, kAttributes = 4 };

// No #version line here: Init puts one in front, with the ES precision line where needed. u_view
// holds scale in xy and offset in zw, and a_point.z is the point's side in pixels. Negating the y
// parts of both axes through u_flip has the same effect as turning gl_PointCoord upside down.
const char* kVertexSource = R"(
attribute vec3 a_point;
attribute vec4 a_color;
attribute vec4 a_uv;
attribute vec4 a_axes;
uniform vec4 u_view;
uniform float u_flip;
varying vec4 v_color;
varying vec4 v_uv;
varying vec4 v_axes;
void main() {
    gl_Position = vec4(a_point.x * u_view.x + u_view.z, a_point.y * u_view.y + u_view.w, 0.0, 1.0);
    gl_PointSize = a_point.z;
    v_color = a_color;
    v_uv = a_uv;
    v_axes = a_axes * vec4(1.0, u_flip, 1.0, u_flip);
}
)";

// The point covers the square around the rectangle; each fragment finds where it is
// on the image (0..1 along its right and down edges) and leaves if outside it. The
// interval is half-open like the triangle fill rule, so edges match the quad path.
const char* kFragmentSource = R"(
uniform sampler2D u_texture;
varying vec4 v_color;
varying vec4 v_uv;
varying vec4 v_axes;
void main() {
    vec2 q = gl_PointCoord - vec2(0.5);
    vec2 local = vec2(dot(q, v_axes.xy), dot(q, v_axes.zw)) + vec2(0.5);
    if (local.x < 0.0 || local.y < 0.0 || local.x >= 1.0 || local.y >= 1.0) discard;
    gl_FragColor = texture2D(u_texture, mix(v_uv.xy, v_uv.zw, local)) * v_color;
}
)";

// F is deduced from the member being filled, so the cast matches that member's signature.
// SDL_GL_GetProcAddress needs a current context, which Init checks before it comes here.
template <typename F>
bool Load(F& fn, const char* name) {
    fn = reinterpret_cast<F>(SDL_GL_GetProcAddress(name));
    return fn != nullptr;
}

uint8_t ToByte(float v) {
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

}  // namespace

// GL functions looked up at run time rather than linked. Adding a call means adding both a member
// here and its line in LoadAll, or the pointer stays null.
struct GlSprites::Functions {
    void(DH_GLAPI* GetIntegerv)(GLenum, GLint*);
    void(DH_GLAPI* GetFloatv)(GLenum, GLfloat*);
    GLboolean(DH_GLAPI* IsEnabled)(GLenum);
    void(DH_GLAPI* Enable)(GLenum);
    void(DH_GLAPI* Disable)(GLenum);
    void(DH_GLAPI* Viewport)(GLint, GLint, GLsizei, GLsizei);
    void(DH_GLAPI* Scissor)(GLint, GLint, GLsizei, GLsizei);
    void(DH_GLAPI* BlendFuncSeparate)(GLenum, GLenum, GLenum, GLenum);
    void(DH_GLAPI* BlendEquationSeparate)(GLenum, GLenum);
    void(DH_GLAPI* ActiveTexture)(GLenum);
    void(DH_GLAPI* BindTexture)(GLenum, GLuint);
    void(DH_GLAPI* BindBuffer)(GLenum, GLuint);
    void(DH_GLAPI* GenBuffers)(GLsizei, GLuint*);
    void(DH_GLAPI* DeleteBuffers)(GLsizei, const GLuint*);
    void(DH_GLAPI* BufferData)(GLenum, GLsizeiptr, const void*, GLenum);
    void(DH_GLAPI* DrawArrays)(GLenum, GLint, GLsizei);
    GLuint(DH_GLAPI* CreateShader)(GLenum);
    void(DH_GLAPI* ShaderSource)(GLuint, GLsizei, const GLchar* const*, const GLint*);
    void(DH_GLAPI* CompileShader)(GLuint);
    void(DH_GLAPI* GetShaderiv)(GLuint, GLenum, GLint*);
    void(DH_GLAPI* GetShaderInfoLog)(GLuint, GLsizei, GLsizei*, GLchar*);
    void(DH_GLAPI* DeleteShader)(GLuint);
    GLuint(DH_GLAPI* CreateProgram)();
    void(DH_GLAPI* AttachShader)(GLuint, GLuint);
    void(DH_GLAPI* BindAttribLocation)(GLuint, GLuint, const GLchar*);
    void(DH_GLAPI* LinkProgram)(GLuint);
    void(DH_GLAPI* GetProgramiv)(GLuint, GLenum, GLint*);
    void(DH_GLAPI* GetProgramInfoLog)(GLuint, GLsizei, GLsizei*, GLchar*);
    void(DH_GLAPI* DeleteProgram)(GLuint);
    void(DH_GLAPI* UseProgram)(GLuint);
    GLint(DH_GLAPI* GetUniformLocation)(GLuint, const GLchar*);
    void(DH_GLAPI* Uniform1i)(GLint, GLint);
    void(DH_GLAPI* Uniform4f)(GLint, GLfloat, GLfloat, GLfloat, GLfloat);
    void(DH_GLAPI* Uniform1f)(GLint, GLfloat);
    void(DH_GLAPI* EnableVertexAttribArray)(GLuint);
    void(DH_GLAPI* DisableVertexAttribArray)(GLuint);
    void(DH_GLAPI* VertexAttribPointer)(GLuint, GLint, GLenum, GLboolean, GLsizei, const void*);
    void(DH_GLAPI* GetVertexAttribiv)(GLuint, GLenum, GLint*);
    void(DH_GLAPI* GetVertexAttribPointerv)(GLuint, GLenum, void**);

    // Stops at the first missing name and leaves the remaining pointers null. Init then returns
    // before program_ or buffer_ is set, so the destructor does not call through the incomplete
    // table.
    bool LoadAll() {
        return Load(GetIntegerv, "glGetIntegerv") && Load(GetFloatv, "glGetFloatv") &&
               Load(IsEnabled, "glIsEnabled") && Load(Enable, "glEnable") && Load(Disable, "glDisable") &&
               Load(Viewport, "glViewport") && Load(Scissor, "glScissor") &&
               Load(BlendFuncSeparate, "glBlendFuncSeparate") &&
               Load(BlendEquationSeparate, "glBlendEquationSeparate") &&
               Load(ActiveTexture, "glActiveTexture") && Load(BindTexture, "glBindTexture") &&
               Load(BindBuffer, "glBindBuffer") && Load(GenBuffers, "glGenBuffers") &&
               Load(DeleteBuffers, "glDeleteBuffers") && Load(BufferData, "glBufferData") &&
               Load(DrawArrays, "glDrawArrays") && Load(CreateShader, "glCreateShader") &&
               Load(ShaderSource, "glShaderSource") && Load(CompileShader, "glCompileShader") &&
               Load(GetShaderiv, "glGetShaderiv") && Load(GetShaderInfoLog, "glGetShaderInfoLog") &&
               Load(DeleteShader, "glDeleteShader") && Load(CreateProgram, "glCreateProgram") &&
               Load(AttachShader, "glAttachShader") && Load(BindAttribLocation, "glBindAttribLocation") &&
               Load(LinkProgram, "glLinkProgram") && Load(GetProgramiv, "glGetProgramiv") &&
               Load(GetProgramInfoLog, "glGetProgramInfoLog") && Load(DeleteProgram, "glDeleteProgram") &&
               Load(UseProgram, "glUseProgram") && Load(GetUniformLocation, "glGetUniformLocation") &&
               Load(Uniform1i, "glUniform1i") && Load(Uniform4f, "glUniform4f") &&
               Load(Uniform1f, "glUniform1f") && Load(EnableVertexAttribArray, "glEnableVertexAttribArray") &&
               Load(DisableVertexAttribArray, "glDisableVertexAttribArray") &&
               Load(VertexAttribPointer, "glVertexAttribPointer") &&
               Load(GetVertexAttribiv, "glGetVertexAttribiv") &&
               Load(GetVertexAttribPointerv, "glGetVertexAttribPointerv");
    }
};

// The constructor is private, so make_unique cannot reach it. When Init fails late, destroying s
// here releases the program and buffer already made.
std::unique_ptr<GlSprites> GlSprites::Create(bool gles) {
    std::unique_ptr<GlSprites> s(new GlSprites());
    if (!s->Init(gles)) return nullptr;
    return s;
}

// Ids of 0 mean nothing was created, and gl_ is still null if Init found no context.
GlSprites::~GlSprites() {
    // The context may already be gone with the renderer; GL frees the program with it.
    if (program_ && gl_ && SDL_GL_GetCurrentContext()) gl_->DeleteProgram(program_);
    if (buffer_ && gl_ && SDL_GL_GetCurrentContext()) gl_->DeleteBuffers(1, &buffer_);
}

bool GlSprites::Init(bool gles) {
    gles_ = gles;
    if (!SDL_GL_GetCurrentContext()) return false;
    gl_ = std::make_unique<Functions>();
    if (!gl_->LoadAll()) {
        Log::Info("Render: point sprites unavailable (GL entry points missing); sprites use triangles");
        return false;
    }
    // GLSL wants #version ahead of everything else, and ES fragment shaders have no default float
    // precision, hence the second line.
    const std::string header = gles ? "#version 100\nprecision mediump float;\n" : "#version 120\n";
    // Returns 0 on failure, which GL never uses as a shader id, and deletes the refused shader
    // itself; on success the caller owns the id.
    auto compile = [&](GLenum type, const char* body) -> GLuint {
        const std::string source = header + body;
        const GLchar* text = source.c_str();
        GLuint sh = gl_->CreateShader(type);
        gl_->ShaderSource(sh, 1, &text, nullptr);
        gl_->CompileShader(sh);
        GLint ok = 0;
        gl_->GetShaderiv(sh, GL_COMPILE_STATUS, &ok);
        if (!ok) {
            char log[1024] = {0};
            gl_->GetShaderInfoLog(sh, sizeof log, nullptr, log);
            Log::Info(std::string("Render: point sprite shader refused (") + log +
                      "); sprites use triangles");
            gl_->DeleteShader(sh);
            return 0;
        }
        return sh;
    };
    GLuint vs = compile(GL_VERTEX_SHADER, kVertexSource);
    // Skipped when the vertex shader failed, so one refusal logs one message.
    GLuint fs = vs ? compile(GL_FRAGMENT_SHADER, kFragmentSource) : 0;
    if (!vs || !fs) {
        if (vs) gl_->DeleteShader(vs);
        return false;
    }
    // Uniform1i writes to the program in use, so ours has to be made current for a moment; the
    // caller's program is put back right after.
    GLint previousProgram = 0;
    gl_->GetIntegerv(GL_CURRENT_PROGRAM, &previousProgram);
    program_ = gl_->CreateProgram();
    gl_->AttachShader(program_, vs);
    gl_->AttachShader(program_, fs);
    // Locations take effect at the next link, so these calls must stay ahead of LinkProgram. Draw
    // relies on the same slots in VertexAttribPointer.
    gl_->BindAttribLocation(program_, kPoint, "a_point");
    gl_->BindAttribLocation(program_, kColor, "a_color");
    gl_->BindAttribLocation(program_, kUv, "a_uv");
    gl_->BindAttribLocation(program_, kAxes, "a_axes");
    gl_->LinkProgram(program_);
    // An attached shader is only marked for deletion, so the program keeps working and the shaders
    // go with it.
    gl_->DeleteShader(vs);
    gl_->DeleteShader(fs);
    GLint linked = 0;
    gl_->GetProgramiv(program_, GL_LINK_STATUS, &linked);
    if (!linked) {
        char log[1024] = {0};
        gl_->GetProgramInfoLog(program_, sizeof log, nullptr, log);
        Log::Info(std::string("Render: point sprite program refused (") + log + "); sprites use triangles");
        gl_->DeleteProgram(program_);
        // Cleared so that the destructor does not delete the same id again.
        program_ = 0;
        return false;
    }
    uView_ = gl_->GetUniformLocation(program_, "u_view");
    uFlip_ = gl_->GetUniformLocation(program_, "u_flip");
    uTexture_ = gl_->GetUniformLocation(program_, "u_texture");
    gl_->UseProgram(program_);
    // Unit 0 is the one Draw selects before binding its texture. The value stays with the program,
    // so it is set just once.
    gl_->Uniform1i(uTexture_, 0);
    gl_->UseProgram(static_cast<GLuint>(previousProgram));
    gl_->GenBuffers(1, &buffer_);

    // Starts at zero, so a query that writes nothing ends in refusal. A reported maximum of 1024
    // becomes 256 and one of 64 stays 64.
    GLfloat range[2] = {0, 0};
    gl_->GetFloatv(GL_ALIASED_POINT_SIZE_RANGE, range);
    // Large points gain nothing (few of them) and waste fill on their corners.
    maxPointSize_ = std::min(range[1], 256.0f);
    gl_->GetIntegerv(GL_MAX_VIEWPORT_DIMS, maxViewport_);
    return maxPointSize_ >= 2.0f;
}

// Each sprite's computed size must not exceed maxPointSize(); Draw does not check it. GL clamps
// larger points to its own range, and the viewport margin is worked out from that limit.
bool GlSprites::Draw(unsigned glTexture, const SpriteInstance* sprites, int count, BlendMode blend,
                     const Target& target) {
    // An empty batch or target counts as done: true, with no GL call made.
    if (count <= 0 || target.width <= 0 || target.height <= 0) return true;
    // GL drops a point whose centre leaves the viewport, however much of it would show:
    // the viewport reaches half the largest point past every edge, and the scissor
    // keeps the drawing inside the target.
    const int margin = static_cast<int>(std::ceil(maxPointSize_ * 0.5f)) + 1;
    // With a limit of 256 the margin is 129, so a 1280x720 target needs a 1538x978 viewport.
    const int vw = target.width + 2 * margin, vh = target.height + 2 * margin;
    // Decided before any state is read or changed, so a refusal leaves GL as it was.
    if (vw > maxViewport_[0] || vh > maxViewport_[1]) return false;
    // The vector is a member so its capacity carries over between draws. Its size must equal
    // count, because the upload below sends the whole vector.
    points_.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const SpriteInstance& s = sprites[i];
        // right and down reach from the centre to the edges, so the sums are half the bounding box
        // and the doubled larger one is the square's side. With right (8,0) and down (0,4) the
        // side is 16; turned, right (3,3) and down (-3,3) give 12.
        const float size = 2.0f * std::max(std::fabs(s.right.x) + std::fabs(s.down.x),
                                           std::fabs(s.right.y) + std::fabs(s.down.y));
        // Squared lengths, used to scale the axes. For right (8,0), down (0,4) and side 16, kr is
        // 8/64 and kd is 8/16, giving axes (1,0) and (0,2). The image then fills the point's full
        // width but only the middle half of its height: 16x8 pixels.
        const float rr = s.right.x * s.right.x + s.right.y * s.right.y;
        const float dd = s.down.x * s.down.x + s.down.y * s.down.y;
        // From the offset in the point (-0.5..0.5 of its side) to -0.5..0.5 of the image.
        const float kr = rr > 0 ? size * 0.5f / rr : 0.0f, kd = dd > 0 ? size * 0.5f / dd : 0.0f;
        Point& p = points_[static_cast<size_t>(i)];
        p.x = s.center.x;
        p.y = s.center.y;
        p.size = size;
        p.rgba[0] = ToByte(s.color.r), p.rgba[1] = ToByte(s.color.g), p.rgba[2] = ToByte(s.color.b),
        p.rgba[3] = ToByte(s.color.a);
        // The shader mixes from the first pair to the second, so swapping u0 and u1 mirrors the
        // image.
        p.uv[0] = s.u0, p.uv[1] = s.v0, p.uv[2] = s.u1, p.uv[3] = s.v1;
        p.axes[0] = s.right.x * kr, p.axes[1] = s.right.y * kr;
        p.axes[2] = s.down.x * kd, p.axes[3] = s.down.y * kd;
    }

    Functions& gl = *gl_;
    // Read everything this draw changes.
    GLint program = 0, activeTexture = 0, texture = 0, arrayBuffer = 0, viewport[4] = {0, 0, 0, 0};
    GLint scissorBox[4] = {0, 0, 0, 0}, blendSrc = 0, blendDst = 0, blendSrcA = 0, blendDstA = 0;
    GLint blendEq = 0, blendEqA = 0;
    gl.GetIntegerv(GL_CURRENT_PROGRAM, &program);
    // Read before switching to unit 0, or the caller's unit would be lost. The texture binding is
    // read after the switch, since it belongs to the unit.
    gl.GetIntegerv(GL_ACTIVE_TEXTURE, &activeTexture);
    gl.ActiveTexture(GL_TEXTURE0);
    gl.GetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
    gl.GetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBuffer);
    gl.GetIntegerv(GL_VIEWPORT, viewport);
    gl.GetIntegerv(GL_SCISSOR_BOX, scissorBox);
    gl.GetIntegerv(GL_BLEND_SRC_RGB, &blendSrc);
    gl.GetIntegerv(GL_BLEND_DST_RGB, &blendDst);
    gl.GetIntegerv(GL_BLEND_SRC_ALPHA, &blendSrcA);
    gl.GetIntegerv(GL_BLEND_DST_ALPHA, &blendDstA);
    gl.GetIntegerv(GL_BLEND_EQUATION_RGB, &blendEq);
    gl.GetIntegerv(GL_BLEND_EQUATION_ALPHA, &blendEqA);
    const bool blendOn = gl.IsEnabled(GL_BLEND), scissorOn = gl.IsEnabled(GL_SCISSOR_TEST);
    // ES has neither switch: point size and gl_PointCoord always work there, and asking about
    // these enums would raise a GL error.
    const bool pointSizeOn = !gles_ && gl.IsEnabled(GL_VERTEX_PROGRAM_POINT_SIZE);
    const bool spriteOn = !gles_ && gl.IsEnabled(GL_POINT_SPRITE);
    // Each attribute remembers its own buffer, separate from the current GL_ARRAY_BUFFER binding,
    // so both are saved.
    struct Attribute {
        GLint enabled, size, type, normalized, stride, buffer;
        void* pointer;
    } saved[kAttributes];
    for (unsigned a = 0; a < kAttributes; ++a) {
        Attribute& s = saved[a];
        gl.GetVertexAttribiv(a, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &s.enabled);
        gl.GetVertexAttribiv(a, GL_VERTEX_ATTRIB_ARRAY_SIZE, &s.size);
        gl.GetVertexAttribiv(a, GL_VERTEX_ATTRIB_ARRAY_TYPE, &s.type);
        gl.GetVertexAttribiv(a, GL_VERTEX_ATTRIB_ARRAY_NORMALIZED, &s.normalized);
        gl.GetVertexAttribiv(a, GL_VERTEX_ATTRIB_ARRAY_STRIDE, &s.stride);
        gl.GetVertexAttribiv(a, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &s.buffer);
        gl.GetVertexAttribPointerv(a, GL_VERTEX_ATTRIB_ARRAY_POINTER, &s.pointer);
    }

    gl.UseProgram(program_);
    // Pixels (origin top-left, y down) to clip space. SDL draws into textures with y
    // up, so there the y axis and the point's own coordinate turn over.
    const float fm = static_cast<float>(margin), fw = static_cast<float>(vw), fh = static_cast<float>(vh);
    if (target.isTexture)
        gl.Uniform4f(uView_, 2.0f / fw, 2.0f / fh, 2.0f * fm / fw - 1.0f, 2.0f * fm / fh - 1.0f);
    else
        gl.Uniform4f(uView_, 2.0f / fw, -2.0f / fh, 2.0f * fm / fw - 1.0f, 1.0f - 2.0f * fm / fh);
    gl.Uniform1f(uFlip_, target.isTexture ? -1.0f : 1.0f);
    gl.BindTexture(GL_TEXTURE_2D, glTexture);
    gl.Viewport(-margin, -margin, vw, vh);
    gl.Enable(GL_SCISSOR_TEST);
    if (target.clip) {
        const RectI& c = *target.clip;
        // GL counts scissor rows from the bottom. In a 720-high window, a clip at y 100 with
        // height 50 starts at 570; in a texture y already runs that way. Negative sizes would be a
        // GL error, so they become 0 and nothing is drawn.
        gl.Scissor(c.x, target.isTexture ? c.y : target.height - c.y - c.h, std::max(0, c.w),
                   std::max(0, c.h));
    } else {
        gl.Scissor(0, 0, target.width, target.height);
    }
    if (blend == BlendMode::None) {
        gl.Disable(GL_BLEND);
    } else {
        gl.Enable(GL_BLEND);
        // Colours are taken as not premultiplied. Alpha has its own factors so coverage adds up:
        // 0.5 over 0.5 gives 0.75, where the colour factors would give 0.5.
        gl.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        gl.BlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD);
    }
    if (!gles_) {
        // Without the first switch desktop GL ignores gl_PointSize, and without the second
        // gl_PointCoord is not generated.
        gl.Enable(GL_VERTEX_PROGRAM_POINT_SIZE);
        gl.Enable(GL_POINT_SPRITE);
    }
    // The points go through a buffer of our own: WebGL has no client-side arrays, and
    // a fresh store each draw keeps the driver from waiting on the previous one.
    const GLsizei stride = sizeof(Point);
    // Must be bound before the pointer calls, as each one records the buffer bound at that moment.
    gl.BindBuffer(GL_ARRAY_BUFFER, buffer_);
    gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(points_.size() * sizeof(Point)), points_.data(),
                  GL_STREAM_DRAW);
    // With a buffer bound, the pointer argument is a byte offset into it, so offsets are counted
    // from null.
    const char* base = nullptr;
    gl.VertexAttribPointer(kPoint, 3, GL_FLOAT, GL_FALSE, stride, base + offsetof(Point, x));
    // GL_TRUE normalises the bytes, so 255 reaches the shader as 1.0 and undoes ToByte's scaling.
    gl.VertexAttribPointer(kColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, base + offsetof(Point, rgba));
    gl.VertexAttribPointer(kUv, 4, GL_FLOAT, GL_FALSE, stride, base + offsetof(Point, uv));
    gl.VertexAttribPointer(kAxes, 4, GL_FLOAT, GL_FALSE, stride, base + offsetof(Point, axes));
    for (unsigned a = 0; a < kAttributes; ++a) gl.EnableVertexAttribArray(a);
    gl.DrawArrays(GL_POINTS, 0, count);

    // Put it all back.
    for (unsigned a = 0; a < kAttributes; ++a) {
        const Attribute& s = saved[a];
        // Bound first so that the pointer call below ties the attribute to its old buffer again.
        gl.BindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(s.buffer));
        // An attribute never pointed anywhere stays so (WebGL refuses a pointer without a buffer).
        if (s.buffer != 0 || s.pointer != nullptr)
            gl.VertexAttribPointer(a, s.size, static_cast<GLenum>(s.type),
                                   static_cast<GLboolean>(s.normalized), s.stride, s.pointer);
        if (s.enabled)
            gl.EnableVertexAttribArray(a);
        else
            gl.DisableVertexAttribArray(a);
    }
    // The loop leaves the last attribute's buffer bound, so the caller's own binding can only be
    // restored after it.
    gl.BindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(arrayBuffer));
    if (!gles_) {
        // Both were switched on for the draw, so only a switch that was off before needs a call.
        if (!pointSizeOn) gl.Disable(GL_VERTEX_PROGRAM_POINT_SIZE);
        if (!spriteOn) gl.Disable(GL_POINT_SPRITE);
    }
    gl.BlendFuncSeparate(static_cast<GLenum>(blendSrc), static_cast<GLenum>(blendDst),
                         static_cast<GLenum>(blendSrcA), static_cast<GLenum>(blendDstA));
    gl.BlendEquationSeparate(static_cast<GLenum>(blendEq), static_cast<GLenum>(blendEqA));
    if (blendOn)
        gl.Enable(GL_BLEND);
    else
        gl.Disable(GL_BLEND);
    gl.Scissor(scissorBox[0], scissorBox[1], scissorBox[2], scissorBox[3]);
    if (scissorOn)
        gl.Enable(GL_SCISSOR_TEST);
    else
        gl.Disable(GL_SCISSOR_TEST);
    gl.Viewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    // Unit 0 is still active here, and its old texture must go back before the caller's unit is
    // selected again.
    gl.BindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture));
    gl.ActiveTexture(static_cast<GLenum>(activeTexture));
    gl.UseProgram(static_cast<GLuint>(program));
    return true;
}

}  // namespace engine::detail
