#pragma once
// Draws the scene at the end of every frame through the main camera: shadows, the opaque pass,
// the transparent pass back to front, then the screen overlays, into an off-screen image of the
// virtual screen's size that the window shows scaled (and screenshots read back), or at low
// quality straight into the window (see RenderQuality.h). Created only
// when there is a GL context; its GL side stays inside render/.
#include "platform/render/RenderQuality.h"
#include "platform/render/RenderStats.h"
#include "platform/scene/SceneSystem.h"
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class FramePlanner;
class GlDevice;

class RenderSystem : public SceneSystem {
public:
    // Needs a current GL 3.3 (or GLES 3.0) context; throws InvalidOperationError otherwise.
    // `samples` of multisampling smooth the edges (0 turns it off; fewer where the GPU has fewer).
    RenderSystem(int width, int height, int samples = DEFAULT_SAMPLES);
    // At the quality asked for (Auto: chosen from the GL renderer); `window` lets a low quality
    // draw straight into the window's back buffer (then SetWindowSize says its size).
    RenderSystem(int width, int height, RenderQuality quality, bool window);
    ~RenderSystem() override;

    void EndFrame(Scene& scene) override;

    // Draws the scene now (EndFrame does this every frame).
    void Render(Scene& scene);
    // The window's framebuffer size, before the frame, when drawing straight into it.
    void SetWindowSize(int drawableWidth, int drawableHeight);
    // Shows the last image in the window's framebuffer, scaled to fit and letterboxed.
    void Present(int drawableWidth, int drawableHeight);
    // Waits until the GPU has finished the frames given to it (benchmarks time whole frames).
    void WaitIdle() const;
    // The last image as RGB rows from the top (what a PNG wants).
    void ReadPixels(std::vector<uint8_t>& rgb) const;
    // Writes the last image as a PNG; throws InvalidOperationError when it cannot be written.
    void SaveScreenshot(const std::string& file) const;

    // The GL version, renderer, multisampling and shadow map, for messages.
    std::string Describe() const;
    int Width() const { return width; }
    int Height() const { return height; }
    const RenderStats& LastFrameStats() const { return stats; }

    // Every this many frames a "render" event {draws, triangles} goes to the trace.
    static constexpr int TRACE_INTERVAL = 60;
    static constexpr int DEFAULT_SAMPLES = 4;

private:
    int width;
    int height;
    std::unique_ptr<GlDevice> device;
    std::unique_ptr<FramePlanner> planner; // the frame's draws and passes, planned without GL
    RenderStats stats;
};
