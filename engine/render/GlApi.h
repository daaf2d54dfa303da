#pragma once
// The GL entry points the renderer calls: libepoxy's loader on the desktop (OpenGL 3.3 core),
// the browser's WebGL 2 (OpenGL ES 3.0) in the web build.
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif
