#pragma once
// What renderers hand the drawing system each frame: one item per mesh and material, with the
// world matrix and the per-draw colour. The system sorts the items, batches equal meshes and
// materials into instanced draws, and keeps the buffers from frame to frame.
#include "platform/render/Mesh.h"
#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

class Mesh;
class Material;
class Texture;
class Renderer;

struct ParticleInstance {
    glm::vec3 position; // world space
    float size;         // world units, the quad's side
    glm::vec4 color;
    float rotation; // radians about the view axis
};

struct DrawItem {
    const Mesh* mesh = nullptr;
    const Material* material = nullptr;
    const Texture* texture = nullptr; // overrides the material's (sprites, the font atlas)
    glm::mat4 model{1.0f};
    glm::vec4 color{1.0f};        // multiplied with the material's colour
    glm::vec4 uvRect{0, 0, 1, 1}; // u0, v0, u1, v1 (sprites)
    // Skinned: world-space skin matrices place the vertices; `model` then only says where the
    // character stands (its shadow disc lies there).
    const glm::mat4* skin = nullptr;
    int boneCount = 0;
    // The skeleton the skin matrices come from: pieces of one character share it and may be
    // drawn as one mesh.
    const void* skinGroup = nullptr;
    // Skinned items move their vertices on the GPU: the renderer says where they are, for culling.
    bool hasBounds = false;
    Bounds bounds;                               // world space
    const ParticleInstance* particles = nullptr; // a particle system: camera-facing quads
    int particleCount = 0;
    bool castShadows = true;
    bool receiveShadows = true;
    int sortingOrder = 0;
    glm::vec3 sortCenter{0.0f}; // world point used to sort transparent draws
    // The renderer that listed it (the drawing system sets it): crowds know their members by it.
    const void* owner = nullptr;
};

// What renderers learn of the view while they collect: enough to draw a far character with
// fewer triangles. Without a camera nothing is known and everything is drawn as designed.
struct DetailView {
    bool known = false;
    glm::vec3 cameraPosition{0.0f};
    bool orthographic = false;
    float screenPerUnit = 1.0f; // share of the screen's height one unit fills at one unit's distance
    // Above 1 every level of detail starts this much nearer (low quality).
    float detailScale = 1.0f;

    // The share of the screen's height that `size` units at `position` fill.
    float ScreenShare(const glm::vec3& position, float size) const {
        if (orthographic) return size * screenPerUnit;
        const float distance = glm::length(position - cameraPosition);
        return distance > NEAREST ? size * screenPerUnit / distance : size * screenPerUnit / NEAREST;
    }
    static constexpr float NEAREST = 0.01f;
};

class DrawList {
public:
    DetailView detail;

    void Clear() { items.clear(); }
    void Add(const DrawItem& item) { items.push_back(item); }
    std::vector<DrawItem>& Items() { return items; }
    const std::vector<DrawItem>& Items() const { return items; }

private:
    std::vector<DrawItem> items;
};
