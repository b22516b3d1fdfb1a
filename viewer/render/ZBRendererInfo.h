#pragma once
// What the image view learns of the OpenGL renderer once, handed to every
// tile upload.
#include <cstdint>

struct ZBRendererInfo {
    // [0]: the renderer offers "GL_APPLE_texture_2D_limited_npot";
    // [1]: it offers "GL_IMG_texture_format_BGRA8888" (BGRA uploads as is).
    uint8_t extension[2] = {0, 0};
    // GL_MAX_TEXTURE_SIZE; read, not used.
    int32_t maxTextureSize = 0;
};
