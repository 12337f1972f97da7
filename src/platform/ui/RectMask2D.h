#pragma once
// Clips everything below it (drawing and pointers) to its rectangle's screen bounds.
// A scroll view's viewport carries one.

#include "platform/core/Component.h"

namespace engine {

class RectMask2D : public Component {};

}  // namespace engine
