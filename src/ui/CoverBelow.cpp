/*
 * Walks from the panel to the top of its hierarchy each late update, and while the combined alpha
 * is at least 0.999 keeps the lower root canvases of the same world switched off.
 */
#include "ui/CoverBelow.h"

#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"

namespace duskhouse {

void CoverBelow::LateUpdate() {
    // The alpha it is drawn with: the product of the canvas groups above.
    float alpha = 1;
    engine::Canvas* own = nullptr;
    for (engine::GameObject* o = &gameObject(); o; o = o->parent()) {
        if (auto* g = o->GetComponent<engine::CanvasGroup>()) alpha *= g->alpha;
        // Overwritten at each ancestor that has a canvas, so own ends as the outermost one.
        if (auto* c = o->GetComponent<engine::Canvas>()) own = c;
    }
    if (auto* graphic = gameObject().GetComponent<engine::Graphic>()) alpha *= graphic->color.a;
    if (!own || alpha < 0.999f) {
        Restore();
        return;
    }
    // A filled list means the switch was already made; it stands until Restore empties it.
    if (!hidden_.empty()) return;
    for (engine::Canvas* c : engine::Canvas::All())
        if (c != own && &c->gameObject().world() == &gameObject().world() && c->isRootCanvas() &&
            c->sortingOrder < own->sortingOrder)
            hidden_.emplace_back(c);
    for (auto& r : hidden_) r->SetEnabled(false);
}

void CoverBelow::Restore() {
    // A canvas may have been destroyed while hidden, hence the check.
    for (auto& r : hidden_)
        if (auto* c = r.Get()) c->SetEnabled(true);
    hidden_.clear();
}

void CoverBelow::OnDisable() {
    Restore();
}

DH_REGISTER_COMPONENT(CoverBelow, engine::Component) {}

}  // namespace duskhouse
