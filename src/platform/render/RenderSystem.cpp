/*
 * Joins the planner, which decides a frame's draws and passes, to the device, which runs them in
 * GL. Each frame is planned from the scene, drawn, and then reported back to the planner; the
 * device fills the stats that the trace event reads. Window size, presenting and pixel reading are
 * handed on to the device.
 */
#include "platform/render/RenderSystem.h"

#include "platform/core/GameError.h"
#include "platform/render/FramePlanner.h"
#include "platform/render/GlDevice.h"
#include "platform/scene/Scene.h"
#include <nlohmann/json.hpp>
#include <stb/stb_image_write.h>

namespace {
// What the device's quality asks of the frames planned for it (its shadow map may be smaller
// than asked for, where the GPU allows less).
FramePlanner::Look LookOf(const GlDevice& device) {
    FramePlanner::Look look = FramePlanner::Look::Of(device.Settings());
    // Overrides the size from the settings with the one the device really has, so the planner's
    // shadow work fits the actual map.
    look.shadowMapSize = device.ShadowMapSize();
    return look;
}
} // namespace

RenderSystem::RenderSystem(int w, int h, int samples) : width(w), height(h) {
    if (w <= 0 || h <= 0) throw ArgumentOutOfRangeError("the renderer needs a positive image size");
    // Apart from the sample count these are the defaults, so this constructor gives the
    // high-quality look whatever the GL renderer is.
    RenderSettings settings;
    settings.samples = samples;
    device = std::make_unique<GlDevice>(w, h, settings);
    planner = std::make_unique<FramePlanner>(w, h, LookOf(*device));
}

RenderSystem::RenderSystem(int w, int h, RenderQuality quality, bool window) : width(w), height(h) {
    if (w <= 0 || h <= 0) throw ArgumentOutOfRangeError("the renderer needs a positive image size");
    // The renderer's name is asked for before a device exists, because the device is built from
    // the settings it decides.
    const RenderSettings settings = RenderSettings::For(quality, GlDevice::RendererName(), window);
    device = std::make_unique<GlDevice>(w, h, settings);
    // Made after the device, since its look is read back from it.
    planner = std::make_unique<FramePlanner>(w, h, LookOf(*device));
}

// Defined here, where GlDevice and FramePlanner are complete types; the header only
// forward-declares them, and unique_ptr can't delete an incomplete type.
RenderSystem::~RenderSystem() = default;

void RenderSystem::EndFrame(Scene& scene) {
    Render(scene);
    const int64_t frame = scene.Clock().frameCount;
    // With an interval of 60, frames 0, 60, 120 and so on are logged, and only while the trace is
    // on.
    if (scene.GetTrace().Enabled() && frame % TRACE_INTERVAL == 0)
        scene.GetTrace().Event("render", {{"draws", stats.draws}, {"triangles", stats.triangles}});
}

void RenderSystem::Render(Scene& scene) {
    planner->Plan(scene);
    device->Render(planner->Frame(), planner->Batches(), stats);
    // Must follow the device's Render, which still reads the planner's frame and batches.
    planner->Drawn();
}

void RenderSystem::SetWindowSize(int drawableWidth, int drawableHeight) {
    device->SetWindowSize(drawableWidth, drawableHeight);
}

void RenderSystem::Present(int drawableWidth, int drawableHeight) {
    device->Present(drawableWidth, drawableHeight);
}

void RenderSystem::WaitIdle() const {
    device->WaitIdle();
}

void RenderSystem::ReadPixels(std::vector<uint8_t>& rgb) const {
    device->ReadPixels(rgb);
}

std::string RenderSystem::Describe() const {
    return device->Describe();
}

void RenderSystem::SaveScreenshot(const std::string& file) const {
    std::vector<uint8_t> rgb;
    ReadPixels(rgb);
    // Three bytes a pixel with no row padding: an image 1280 wide has a stride of 3840 bytes.
    if (!stbi_write_png(file.c_str(), width, height, 3, rgb.data(), width * 3))
        throw InvalidOperationError(file + ": the screenshot cannot be written");
}
