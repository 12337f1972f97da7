#pragma once
// GL for the render facility: OpenGL 3.3 core on the desktop through libepoxy,
// OpenGL ES 3.0 (WebGL 2 in a browser) from the system's own headers. The shaders are
// the same for both; only their version line differs. Internal to the render facility.

#if defined(__ANDROID__) || defined(__IPHONEOS__) || defined(__EMSCRIPTEN__)
#include <GLES3/gl3.h>
#define DH_GL_ES_ONLY 1
#else
#include <epoxy/gl.h>
#define DH_GL_ES_ONLY 0
#endif
