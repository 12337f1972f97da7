/*
 * Draws a polyline by keeping a render pass registered while the component is enabled; the pass
 * projects the points through the main camera and joins neighbours with lines.
 */
#include "platform/render/LineRenderer.h"

#include "platform/core/Reflection.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Renderer.h"

namespace engine {

LineRenderer::~LineRenderer() {
    if (passId_ >= 0)
        if (RenderSystem* rs = GetRenderSystem()) rs->RemovePass(passId_);
}

void LineRenderer::OnEnable() {
    RenderSystem* rs = GetRenderSystem();
    // A second pass would overwrite the first one's id, which could then no longer be removed.
    if (!rs || passId_ >= 0) return;
    Ref<LineRenderer> self(this);
    passId_ = rs->AddPass(RenderStage::WorldOverlay, 50, [self](Renderer& r) {
        LineRenderer* line = self.Get();
        Camera* cam = Camera::main();
        if (!line || !cam || !line->isActiveAndEnabled()) return;
        const auto& p = line->positions;
        // Three points give two lines; none or one gives nothing.
        for (size_t i = 1; i < p.size(); ++i)
            r.DrawLine(cam->WorldToScreenPoint(p[i - 1]), cam->WorldToScreenPoint(p[i]), line->color);
    });
}

void LineRenderer::OnDisable() {
    if (passId_ < 0) return;
    if (RenderSystem* rs = GetRenderSystem()) rs->RemovePass(passId_);
    // Lets OnEnable register again and the destructor skip removal.
    passId_ = -1;
}

DH_REGISTER_COMPONENT(LineRenderer, Component) {
    t.Field<&LineRenderer::color>("color");
    t.Field<&LineRenderer::positions>("positions");
}

}  // namespace engine
