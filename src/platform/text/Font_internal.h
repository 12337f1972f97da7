#pragma once
// SDL_ttf access behind Font. Internal to the text facility.

#include <SDL_ttf.h>

#include "platform/text/Font.h"

namespace engine::detail {

// Starts SDL_ttf once for the run; false (logged once) if it cannot start.
bool EnsureTtf();
// The face of `font` at `pixelSize`, bold or regular; null if it cannot be opened.
// A bold request without a bold file gives the regular face with the bold style.
TTF_Font* FontFace(const Font& font, int pixelSize, bool bold);

}  // namespace engine::detail
