/*
 * Recomputes the draw order from the object's world y in Update, so it follows movement and
 * replaces an order set elsewhere.
 */
#include "world/SortingOrderByY.h"

#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"
#include "platform/render/SpriteRenderer.h"

namespace duskhouse {

int SortingOrderByY::OrderFor(float worldY) {
    // A y of 1.27 gives -12 and -1.27 gives 12, so the lower object gets the higher order.
    return -static_cast<int>(worldY * 10.0f);
}

void SortingOrderByY::Start() {
    renderer_ = GetComponent<engine::SpriteRenderer>();
}

void SortingOrderByY::Update() {
    sortingOrder = OrderFor(transform().position().y);
    if (auto* sr = renderer_.Get()) sr->sortingOrder = sortingOrder;
}

DH_REGISTER_COMPONENT(SortingOrderByY, engine::Component) {
    t.Field<&SortingOrderByY::sortingOrder>("sortingOrder");
}

}  // namespace duskhouse
