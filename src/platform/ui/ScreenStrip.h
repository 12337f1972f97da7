#pragma once
// Screen strips: an overlay the game does not own (a phone's advertising banner) marks
// its rectangle with ScreenStrip, and elements marked KeepClearOfStrips are laid out as
// if their parent ended where a strip along the top or bottom edge of the screen begins,
// so nothing the player needs lies under the overlay while it shows.

#include "platform/core/Component.h"

namespace engine {

class ScreenStrip : public Component {};

class KeepClearOfStrips : public Component {};

}  // namespace engine
