// The shader sources of the 3D world: the lit surfaces (instanced, with or without the sun's
// shadow), the shadow casters' depth, the sky, the debug lines and billboards, and the pass that
// smooths edges and scales the world's picture up to the screen.
#pragma once

#include <string>

namespace ft::render::shaders {

// The lit surface program; `shadowSamples` 0 (no shadow map), 1 or 4 filtered lookups; the
// surface `textured` or lit by its colours alone.
std::string litVertex(bool textured);
std::string litFragment(int shadowSamples, bool textured);
extern const char* const kDepthVs;
extern const char* const kDepthFs;
extern const char* const kSkyVs;
extern const char* const kSkyFs;
extern const char* const kFlatVs;
extern const char* const kFlatFs;
extern const char* const kPresentVs;
// Copies the world's picture to the screen (bilinear when scaled).
extern const char* const kCopyFs;
// The same with fast approximate antialiasing.
extern const char* const kFxaaFs;

}  // namespace ft::render::shaders
