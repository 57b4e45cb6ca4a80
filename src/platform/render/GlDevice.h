#pragma once
// The GL side of the renderer: shader programs (from assets/Shaders, compiled on first use for
// GL 3.3 core or GLES 3.0), the meshes' and textures' GPU copies (uploaded again when their
// version changes, buffers reused), the shadow map, the multisampled image of the virtual
// screen, and the execution of the batched passes. Needs a current context; no GL type leaves
// this module.
#include "platform/render/FrameParams.h"
#include "platform/render/RenderBatcher.h"
#include "platform/render/RenderQuality.h"
#include "platform/render/RenderStats.h"
#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

class GlDevice {
public:
    GlDevice(int width, int height, const RenderSettings& settings);
    ~GlDevice();
    GlDevice(const GlDevice&) = delete;
    GlDevice& operator=(const GlDevice&) = delete;

    void Render(const FrameParams& frame, const RenderBatcher& batches, RenderStats& stats);
    // Drawing straight into the window: its framebuffer's size, the virtual screen letterboxed
    // into it. Ignored when drawing off-screen.
    void SetWindowSize(int drawableWidth, int drawableHeight);
    void Present(int drawableWidth, int drawableHeight);
    void ReadPixels(std::vector<uint8_t>& rgb) const;
    void WaitIdle() const;
    std::string Describe() const;
    int ShadowMapSize() const;
    const RenderSettings& Settings() const;
    // The current context's GL_RENDERER (the device or driver that draws).
    static std::string RendererName();

    // GPU copies unused this many frames are freed (their mesh or texture is likely gone).
    static constexpr int EVICT_AFTER_FRAMES = 120;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};
