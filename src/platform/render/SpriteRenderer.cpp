/*
 * Keeps the shared list of enabled sprite renderers and computes the quad a sprite covers in the
 * world. OnEnable appends to the list, while OnDisable and the destructor both leave through
 * Unlist, with listIndex_ recording the place held (-1 when not listed). The list is in no useful
 * order, because removals shuffle it; the serial is what preserves creation order.
 */
#include "platform/render/SpriteRenderer.h"

#include <vector>

#include "platform/core/Reflection.h"
#include "platform/core/Transform.h"

namespace engine {

DH_REGISTER_COMPONENT(SpriteRenderer, Component) {
    t.Field<&SpriteRenderer::sprite>("sprite");
    t.Field<&SpriteRenderer::color>("color");
    t.Field<&SpriteRenderer::flipX>("flipX");
    t.Field<&SpriteRenderer::flipY>("flipY");
    t.Field<&SpriteRenderer::sortingLayerName>("sortingLayerName");
    t.Field<&SpriteRenderer::sortingOrder>("sortingOrder");
    t.Field<&SpriteRenderer::drawMode>("drawMode");
    t.Field<&SpriteRenderer::size>("size");
    t.Field<&SpriteRenderer::tileSize>("tileSize");
}

namespace {
std::vector<SpriteRenderer*>& List() {
    static std::vector<SpriteRenderer*> list;
    return list;
}
uint64_t gNextSerial = 1;
}  // namespace

SpriteRenderer::SpriteRenderer() : serial_(gNextSerial++) {}

SpriteRenderer::~SpriteRenderer() {
    Unlist();
}

const std::vector<SpriteRenderer*>& SpriteRenderer::Enabled() {
    return List();
}

void SpriteRenderer::OnEnable() {
    // A second OnEnable must not list the renderer twice, since listIndex_ can track only one
    // place.
    if (listIndex_ >= 0) return;
    listIndex_ = static_cast<int>(List().size());
    List().push_back(this);
}

void SpriteRenderer::OnDisable() {
    Unlist();
}

// Removes in constant time by moving the last entry into the gap. When this renderer is itself the
// last, the writes hit its own entry, so listIndex_ is reset only at the end.
void SpriteRenderer::Unlist() {
    if (listIndex_ < 0) return;
    auto& list = List();
    SpriteRenderer* last = list.back();
    list[listIndex_] = last;
    last->listIndex_ = listIndex_;
    list.pop_back();
    listIndex_ = -1;
}

Vector2 SpriteRenderer::TileSize() const {
    const Sprite* s = sprite.get();
    const Vector2 own = s ? s->worldSize() : Vector2{1, 1};
    // Each axis falls back on its own: tileSize {2, 0} with a 1 x 3 sprite gives {2, 3}.
    return {tileSize.x > 0 ? tileSize.x : own.x, tileSize.y > 0 ? tileSize.y : own.y};
}

bool SpriteRenderer::GetWorldCorners(Vector3 corners[4]) const {
    const Sprite* s = sprite.get();
    if (!s) return false;
    Vector2 size = isTiled() ? this->size : s->worldSize();
    float x0 = -s->pivot.x * size.x, x1 = (1.0f - s->pivot.x) * size.x;
    float y0 = -s->pivot.y * size.y, y1 = (1.0f - s->pivot.y) * size.y;
    // With pivot 0.25 and width 4, x0 = -1 and x1 = 3 become 1 and -3, so the corners swap sides
    // and the image mirrors.
    if (flipX) x0 = -x0, x1 = -x1;
    if (flipY) y0 = -y0, y1 = -y1;
    const Transform& t = transform();
    Vector3 o = t.TransformPoint({x0, y0, 0});
    Vector3 ex = t.TransformPoint({x1, y0, 0}) - o;
    Vector3 ey = t.TransformPoint({x0, y1, 0}) - o;
    corners[0] = o;
    corners[1] = o + ex;
    corners[2] = o + ex + ey;
    corners[3] = o + ey;
    return true;
}

}  // namespace engine
