#pragma once
// Draws the canvases of a scene over the 3D frame: every visible graphic in hierarchy order
// (canvases by sorting order), as triangles in screen pixels. Neighbouring graphics with the
// same texture and material share one draw; the meshes and buffers are kept from frame to
// frame, so a steady frame allocates nothing. Canvas-group alpha, control feedback (tint and
// pressed scale) and drop shadows are applied here.
#include "platform/render/ScreenOverlay.h"
#include "platform/ui/UiMesh.h"
#include <glm/glm.hpp>
#include <memory>
#include <vector>

class Canvas;
class Material;
class Mesh;
class Texture;
class Transform;

class CanvasOverlay : public ScreenOverlay {
public:
    CanvasOverlay();
    ~CanvasOverlay() override;

    void CollectOverlay(Scene& scene, OverlayList& list) override;
    // Lays out every canvas of the scene (the event system does it before taking the pointer).
    void LayoutAll(Scene& scene);

    // Draws of the last collection, and graphics in them (for tests and benchmarks).
    int LastDrawCount() const { return static_cast<int>(usedBatches); }
    int LastGraphicCount() const { return graphicCount; }

private:
    struct Batch {
        std::unique_ptr<Mesh> mesh;
        const Texture* texture = nullptr;
        const Material* material = nullptr;
    };
    void Visit(Transform& node, float alpha, const glm::mat4& feedback);
    Batch& BatchFor(const Texture* texture, const Material* material);
    void Emit(Batch& batch, const glm::mat4& toScreen, const glm::vec2& offset, const glm::vec4& tint,
              bool shadowColour, const glm::vec4& shadow, bool useAlpha);

    std::vector<Batch> batches;
    size_t usedBatches = 0;
    int graphicCount = 0;
    UiMesh scratch; // one graphic's triangles, reused
    std::vector<Canvas*> canvases;
};
