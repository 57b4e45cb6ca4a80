#pragma once
// How much the renderer spends per frame. A GPU gets the full look (4x multisampling into an
// off-screen image, a 2048-texel shadow map with a four-tap filter); a software renderer, which
// rasterises on the CPU, gets the cheap one: no multisampling, a 1024-texel shadow map with one
// filtered tap that only the street's things cast into (characters get a soft disc on the ground
// each, all in one draw), (in a window) the frame drawn straight into the window's back buffer,
// and characters drawn at their coarser levels of detail from nearer.
#include <string>

enum class RenderQuality { Auto, Low, High };

struct RenderSettings {
    int samples = 4;
    int shadowMapSize = 2048;
    bool oneTapShadows = false;
    bool blobShadows = false; // characters cast a disc on the ground, not into the shadow map
    bool direct = false;      // into the window's back buffer, not an off-screen image
    float detailScale = 1.0f; // above 1 every coarser level of detail starts this much nearer

    // What `quality` means on the renderer named `glRenderer` (GL_RENDERER); Auto chooses Low
    // on a software renderer and High otherwise. `window` asks for drawing straight into it.
    static RenderSettings For(RenderQuality quality, const std::string& glRenderer, bool window);
    static bool IsSoftwareRenderer(const std::string& glRenderer);

    // At low quality a character drops to level 1 at about the size where it drops to level 2 at
    // high quality.
    static constexpr float LOW_DETAIL_SCALE = 1.6f;
};
