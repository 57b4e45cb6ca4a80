#pragma once
// How much the renderer spends per frame. A GPU gets the full look (4x multisampling into an
// off-screen image, a 2048-texel shadow map with a four-tap filter); a software renderer, which
// rasterises on the CPU, gets the cheap one: no multisampling, a 1024-texel shadow map with one
// filtered tap that only the street's things cast into (characters get a soft disc on the ground
// each, all in one draw), the light worked out per vertex rather than per pixel, one mip
// level a texture read, the frame handed to the driver in parts so its threads start early, (in
// a window) the frame drawn straight into the window's back buffer, and characters drawn at their
// coarser levels of detail from nearer.
#include <string>

enum class RenderQuality { Auto, Low, High };

struct RenderSettings {
    int samples = 4;
    int shadowMapSize = 2048;
    bool oneTapShadows = false;
    bool blobShadows = false; // characters cast a disc on the ground, not into the shadow map
    bool direct = false;      // into the window's back buffer, not an off-screen image
    bool vertexLight = false; // light worked out per vertex; a pixel reads its shadow and its fog
    bool blendMips = true;    // a texture far away blends its two nearest mip levels, not one
    // Hands the driver the work so far after the shadow map and after every this many opaque
    // draws (0: only at the end of the frame). A software renderer rasterises what it was handed
    // on its own threads while it goes on with the next draws' vertices.
    int flushEvery = 0;
    float detailScale = 1.0f; // above 1 every coarser level of detail starts this much nearer

    // What `quality` means on the renderer named `glRenderer` (GL_RENDERER); Auto chooses Low
    // on a software renderer and High otherwise. `window` asks for drawing straight into it.
    static RenderSettings For(RenderQuality quality, const std::string& glRenderer, bool window);
    static bool IsSoftwareRenderer(const std::string& glRenderer);

    // At low quality a character drops to level 1 at about the size where it drops to level 2 at
    // high quality.
    static constexpr float LOW_DETAIL_SCALE = 1.6f;
    // Measured on the busiest street: handing over after every draw was no quicker than after
    // every fourth, and each hand-over makes llvmpipe load and store the frame's tiles again.
    static constexpr int LOW_FLUSH_EVERY = 4;
};
