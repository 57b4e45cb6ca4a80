#pragma once
// Draws the canvases of a scene over the 3D frame: every visible graphic as triangles in screen
// pixels, looking as if drawn one by one in hierarchy order (canvases by sorting order).
// Graphics share a draw when they have the same texture and material and nothing drawn
// between them overlaps them: each graphic gets a depth one above the deepest earlier graphic
// it overlaps that cannot share its draw (the same as one it can), and the draws go depth by
// depth. Side-by-side buttons with their captions thus take two draws, not one per graphic.
// The meshes and buffers are kept from frame to frame, so a steady frame allocates nothing.
// Canvas-group alpha, control feedback (tint and pressed scale) and drop shadows apply here.
// A subtree with an OverlayOnTop is drawn after the rest of its canvas.
#include "platform/render/ScreenOverlay.h"
#include "platform/ui/UiMesh.h"
#include <cstdint>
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
    // One graphic's triangles in screen pixels, waiting for its draw.
    struct Entry {
        const Texture* texture;
        const Material* material;
        glm::vec2 min, max; // screen box
        uint32_t firstVertex, vertexCount, firstIndex, indexCount;
        int depth;
        uint32_t leader; // the first entry of its depth with the same texture and material
    };
    struct Vertex {
        glm::vec3 position;
        glm::vec2 uv;
        float weight;
        glm::vec4 color;
    };
    void Visit(Transform& node, float alpha, const glm::mat4& feedback);
    void Stage(const glm::mat4& toScreen, const glm::vec2& offset, const glm::vec4& tint, bool shadowColour,
               const glm::vec4& shadow, bool useAlpha);
    void AssignDepths();
    Batch& BatchFor(const Texture* texture, const Material* material);

    std::vector<Batch> batches;
    size_t usedBatches = 0;
    int graphicCount = 0;
    UiMesh scratch; // one graphic's triangles in its own space, reused
    std::vector<Vertex> staged;
    std::vector<uint32_t> stagedIndices; // relative to their entry's first vertex
    std::vector<Entry> entries;
    std::vector<uint32_t> order;
    std::vector<Canvas*> canvases;
    // Subtrees with an OverlayOnTop, met during a canvas's walk and drawn after it.
    struct Deferred {
        Transform* node;
        float alpha;
        glm::mat4 feedback;
    };
    std::vector<Deferred> onTop;
    const Transform* drawingOnTop = nullptr;
};
