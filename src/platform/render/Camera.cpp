/*
 * Maps between world units and screen pixels for an orthographic view, and keeps the list of
 * enabled cameras from which main() picks. The mappings share the camera's position,
 * orthographicSize and the global screen size.
 */
#include "platform/render/Camera.h"

#include <algorithm>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"
#include "platform/core/World.h"

namespace engine {

DH_REGISTER_COMPONENT(Camera, Component) {
    t.Field<&Camera::orthographicSize>("orthographicSize");
    t.Field<&Camera::backgroundColor>("backgroundColor");
}

namespace {

int gScreenWidth = 1280;
int gScreenHeight = 720;

// Enabled cameras in the order they were enabled; weak so nothing dangles.
std::vector<Ref<Camera>>& EnabledCameras() {
    static std::vector<Ref<Camera>> cameras;
    return cameras;
}

}  // namespace

void SetScreenSize(int width, int height) {
    // At least 1, since the height and width are divided by or scaled with below.
    gScreenWidth = std::max(1, width);
    gScreenHeight = std::max(1, height);
}
int ScreenWidth() {
    return gScreenWidth;
}
int ScreenHeight() {
    return gScreenHeight;
}

Camera* Camera::main() {
    World* world = World::CurrentOrNull();
    auto& list = EnabledCameras();
    // Dead references go first, so Get() in the loop yields a live camera. With no current world,
    // a camera of whichever world qualifies.
    std::erase_if(list, [](const Ref<Camera>& c) { return !c; });
    for (auto& ref : list) {
        Camera* c = ref.Get();
        if (c->isActiveAndEnabled() && (!world || &c->gameObject().world() == world)) return c;
    }
    return nullptr;
}

void Camera::OnEnable() {
    auto& list = EnabledCameras();
    // A repeated enable keeps the camera's place in the order.
    if (std::find(list.begin(), list.end(), this) == list.end()) list.emplace_back(this);
}

void Camera::OnDisable() {
    std::erase_if(EnabledCameras(), [this](const Ref<Camera>& c) { return !c || c == this; });
}

float Camera::UnitsPerPixel() const {
    // The floor keeps the inverse in WorldToScreenPoint finite.
    float size = orthographicSize > 1e-6f ? orthographicSize : 1e-6f;
    return 2.0f * size / static_cast<float>(ScreenHeight());
}

// World y points up and screen y down, hence the minus. At size 5 on 1280x720 a unit is 72 pixels,
// so one unit right and up of the centre lands on (712, 288).
Vector2 Camera::WorldToScreenPoint(Vector3 world) const {
    Vector3 centre = transform().position();
    float ppu = 1.0f / UnitsPerPixel();
    return {ScreenWidth() * 0.5f + (world.x - centre.x) * ppu,
            ScreenHeight() * 0.5f - (world.y - centre.y) * ppu};
}

Vector3 Camera::ScreenToWorldPoint(Vector2 screen) const {
    Vector3 centre = transform().position();
    float upp = UnitsPerPixel();
    return {centre.x + (screen.x - ScreenWidth() * 0.5f) * upp,
            centre.y - (screen.y - ScreenHeight() * 0.5f) * upp, 0.0f};
}

RectF Camera::WorldView() const {
    Vector3 centre = transform().position();
    float h = 2.0f * orthographicSize;
    float w = h * static_cast<float>(ScreenWidth()) / static_cast<float>(ScreenHeight());
    return {centre.x - w * 0.5f, centre.y - h * 0.5f, w, h};
}

}  // namespace engine
