#pragma once
// GL types and constants for the few GL calls the render facility makes itself:
// OpenGL ES 2 on phones, desktop OpenGL elsewhere. Entry points are always looked up
// through SDL, never linked. Internal to the render facility.

#if defined(__ANDROID__) || defined(__IPHONEOS__) || defined(__EMSCRIPTEN__)
#include <SDL_opengles2.h>
#define DH_GLAPI GL_APIENTRY
#else
#include <SDL_opengl.h>
#define DH_GLAPI APIENTRY
#endif
