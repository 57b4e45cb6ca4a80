/*
 * Turns a quality level and the GL renderer's name into concrete settings.
 */
#include "platform/render/RenderQuality.h"

bool RenderSettings::IsSoftwareRenderer(const std::string& glRenderer) {
    // Matches a part of the name, case included, since drivers add details around it.
    for (const char* name : {"llvmpipe", "softpipe", "SwiftShader", "Software Rasterizer"})
        if (glRenderer.find(name) != std::string::npos) return true;
    return false;
}

RenderSettings RenderSettings::For(RenderQuality quality, const std::string& glRenderer, bool window) {
    // Auto is settled first, so the code below sees just Low or High; High keeps the struct's
    // defaults.
    if (quality == RenderQuality::Auto)
        quality = IsSoftwareRenderer(glRenderer) ? RenderQuality::Low : RenderQuality::High;
    RenderSettings s;
    if (quality == RenderQuality::Low) {
        s.samples = 0;
        s.shadowMapSize = 1024;
        s.oneTapShadows = true;
        s.blobShadows = true;
        s.direct = window;
        s.vertexLight = true;
        s.blendMips = false;
        s.flushEvery = LOW_FLUSH_EVERY;
        s.detailScale = LOW_DETAIL_SCALE;
    }
    return s;
}
