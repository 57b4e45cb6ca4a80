#pragma once
// Drawing in screen pixels over the 3D frame (the canvas). A source joins the scenes it draws
// for and fills an overlay list every drawn frame of them; items draw in the order added, with no depth, through
// an orthographic view of the virtual screen (origin bottom-left, y up, in pixels).
#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

class Mesh;
class Material;
class Texture;
class Scene;

struct OverlayDraw {
    const Mesh* mesh = nullptr;
    const Material* material = nullptr; // nullptr: the engine's "Sprite" material
    const Texture* texture = nullptr;   // overrides the material's (sprites, the font atlas)
    glm::mat4 transform{1.0f};          // mesh space → screen pixels
    glm::vec4 color{1.0f};
    glm::vec4 clipRect{0, 0, -1, -1}; // x, y, w, h in pixels; a negative width draws unclipped
};

class OverlayList {
public:
    void Clear() { items.clear(); }
    void Add(const OverlayDraw& item) { items.push_back(item); }
    const std::vector<OverlayDraw>& Items() const { return items; }

private:
    std::vector<OverlayDraw> items;
};

class ScreenOverlay {
public:
    ScreenOverlay() = default;
    virtual ~ScreenOverlay();
    ScreenOverlay(const ScreenOverlay&) = delete;
    ScreenOverlay& operator=(const ScreenOverlay&) = delete;

    // Adds this frame's screen-space draws for `scene`.
    virtual void CollectOverlay(Scene& scene, OverlayList& list) = 0;
    // Sources draw in ascending order (then registration order).
    int overlayOrder = 0;

    // Draws over `scene` from now on, or no longer.
    void ShowIn(Scene& scene);
    void HideFrom(Scene& scene);
    // The sources drawing over the scene, in the order they joined (the render system reads them).
    static const std::vector<ScreenOverlay*>& In(Scene& scene);

private:
    std::vector<Scene*> shownIn;
};
