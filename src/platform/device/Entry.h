#pragma once
// Included by the file that defines main(). Where a platform starts programs its own way,
// SDL takes the entry: on Android and iOS main() becomes SDL_main, which SDL's activity
// (libmain.so) or app delegate calls once it is ready; on Windows SDL2main's WinMain calls
// it. On Linux it changes nothing.

#include <SDL_main.h>
