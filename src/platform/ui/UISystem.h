#pragma once
// The user-interface system ("ui", after input): every frame it lays the canvases
// out for the screen size, routes this frame's pointer samples to the elements and
// handles the keyboard focus; in the render stage it draws the canvases over the
// world (the render system's UI pass).
//
// Pointer routing, per pointer id: a press goes to the topmost raycast target under
// it (drawing order, canvas groups that let pointers through skipped). Each hook goes
// to the nearest object, from the hit object up through its parents, with a
// component that overrides that hook: OnPointerEnter, then OnPointerDown. Drags go to
// the object that took the drag at the press, even outside it; when that is not the
// pressed object, they start after a few pixels and the press is released (no
// click). A release over the pressed object sends OnPointerUp then OnPointerClick; a
// release elsewhere sends OnPointerExit then OnPointerUp. Positions are screen pixels.

#include <memory>

#include "platform/core/EngineSystem.h"
#include "platform/core/Math.h"
#include "platform/render/Renderer.h"

namespace engine {

class World;
struct EngineConfig;
class GameObject;
class Graphic;
class Selectable;

class UISystem : public EngineSystem {
public:
    // The current world's system, or null.
    static UISystem* Get();

    // Lays out every canvas for the current screen size (ScreenWidth/ScreenHeight). Runs
    // at the end of every frame's logic, drawn or not.
    virtual void UpdateLayout() = 0;
    // Draws every canvas into the renderer's current target as last laid out (a caller
    // drawing outside the frame lays out first).
    virtual void Draw(Renderer& renderer) = 0;
    // The topmost graphic taking pointers at a screen point, or null (fresh layout).
    virtual Graphic* Raycast(Vector2 screen) = 0;
    // The keyboard focus (see ButtonFocus), or null.
    virtual Selectable* focused() const = 0;
    // Whether the focus frame shows (a key has moved or shown the focus since the last
    // pointer press).
    virtual bool focusShown() const = 0;
    // Whether the topmost focus scope is a menu that the arrow keys move through (as of
    // the last layout): the player is in a menu, not walking.
    virtual bool menuHasArrows() const = 0;
    // Pointers (ids) held on some element now.
    virtual int pressedPointerCount() const = 0;
};

std::unique_ptr<UISystem> CreateUISystem(World& world, const EngineConfig& config);

}  // namespace engine
