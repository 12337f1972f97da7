#pragma once
// Base of everything a canvas draws (Image, Text). `color` is read every frame, so
// fades and tints only change it; selectables add their own transition tint on top.

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/render/Renderer.h"

namespace engine {

class RectTransform;

// What the user-interface system hands a graphic when it draws.
struct UIDrawContext {
    RectF rect;             // own-space rectangle (origin at the pivot), canvas units
    float alpha = 1;        // product of the canvas groups above
    float canvasScale = 1;  // screen pixels per canvas unit
};

class Graphic : public Component {
public:
    Color color = Color::white();
    // Takes pointers: the topmost raycast target under a pointer receives it.
    bool raycastTarget = true;

    // Transition tint of a selectable (pressed, disabled); not scene data.
    void SetTransitionTint(Color tint) { transitionTint_ = tint; }
    Color transitionTint() const { return transitionTint_; }
    // Extra alpha multiplier (a toggle's check mark); not scene data.
    void SetCrossFadeAlpha(float a) { crossFadeAlpha_ = a; }
    float crossFadeAlpha() const { return crossFadeAlpha_; }

    // color x transition tint, with the cross-fade and group alpha applied.
    Color FinalColor(float groupAlpha) const;

    // Brings derived state up to date (text layout) without drawing; headless-safe.
    virtual void Prepare(const UIDrawContext& /*ctx*/) {}
    // Puts what Draw will sample onto textures. The system calls it for every graphic
    // before the first draw of a frame, so uploads do not land between draws that read
    // the same texture (each such upload makes the driver finish those draws first).
    virtual void Upload(Renderer& /*renderer*/, const UIDrawContext& /*ctx*/) {}
    // The CPU part of Upload (rasterising text lines). The system runs it for every
    // graphic before the first upload of a frame: that upload waits for the driver to
    // finish what the frame drew so far, and the rasterising overlaps that instead.
    virtual void Rasterise(const UIDrawContext& /*ctx*/) {}
    virtual void Draw(Renderer& renderer, const UIDrawContext& ctx) = 0;
    // Whether Draw will replace every pixel of `screen` (screen pixels) with an opaque
    // one: what lies under it then need not be drawn. False unless sure.
    virtual bool CoversOpaquely(const UIDrawContext& /*ctx*/, const RectF& /*screen*/) const { return false; }
    // Its art is still being read in the background: drawn now, it would be left out.
    virtual bool WaitingForArt() const { return false; }

protected:
    // Screen-pixel corners of an own-space rectangle (TL, TR, BR, BL).
    void ScreenQuad(const RectF& r, Vector2 out[4]) const;
    // Whether own-space rectangle `r` lies upright on screen and contains `screen`.
    bool QuadContains(const RectF& r, const RectF& screen) const;
    // Draws a textured (or flat if texture is null) quad over own-space rect `r`.
    // `blend` None replaces what is under it (an opaque image at full opacity).
    void DrawQuad(Renderer& renderer, const Texture* texture, const RectF& r, RectF uv, Color c,
                  BlendMode blend = BlendMode::Blend) const;

private:
    Color transitionTint_ = Color::white();
    float crossFadeAlpha_ = 1.0f;
};

}  // namespace engine
