#pragma once
// The orthographic camera: its object's position is the view centre, and
// orthographicSize is half the view height in world units. The first enabled
// camera is the main one.

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/render/Renderer.h"  // RectF

namespace engine {

class Camera : public Component {
public:
    float orthographicSize = 5.0f;
    Color backgroundColor{0, 0, 0, 1};

    static Camera* main();

    // Screen pixels (origin top-left) of the current output size.
    Vector2 WorldToScreenPoint(Vector3 world) const;
    Vector3 ScreenToWorldPoint(Vector2 screen) const;
    // World units per screen pixel.
    float UnitsPerPixel() const;
    // Visible world rectangle: min corner and size.
    RectF WorldView() const;

    void OnEnable() override;
    void OnDisable() override;
};

// Output size the camera maps to (set by the render system; 1280x720 by default).
void SetScreenSize(int width, int height);
int ScreenWidth();
int ScreenHeight();

}  // namespace engine
