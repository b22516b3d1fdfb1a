#pragma once
// Call before the application object exists: every OpenGL context of the
// process shares its objects with one global context, and the default
// surface format asks for a compatibility-profile 2.1 context (fixed-function
// drawing) with 8-bit alpha.
void ZBSetupOpenGLSurfaceFormat();
