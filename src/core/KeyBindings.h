#pragma once
// The keys a desktop player can choose: a second key for each walking direction (the
// arrow keys always walk too: they carry the gamepad's d-pad) and the flashlight key.
// Stored as the key's number under "keyWalkUp", ...; a stored value that is not a key
// the player may choose reads as the default (logged once).

#include <array>
#include <cstdint>

#include "platform/input/Input.h"

namespace duskhouse {

enum class BindAction : int32_t { WalkUp = 0, WalkDown = 1, WalkLeft = 2, WalkRight = 3, Flashlight = 4 };
inline constexpr int kBindActionCount = 5;

namespace KeyBindings {
engine::Key Default(BindAction action);
engine::Key Get(BindAction action);
// Binds the key; a key already bound to another action moves to this action's old key
// (the two swap), so no action is left without one. Keys that are not choosable are
// refused (false).
bool Set(BindAction action, engine::Key key);
// Letters and Space: the other keys keep their fixed roles (menus, fullscreen, debug).
bool IsChoosable(engine::Key key);
// True while a key bound to `action` is held (walking) / went down this frame.
bool Held(BindAction action);
bool WentDown(BindAction action);
}  // namespace KeyBindings

}  // namespace duskhouse
