#pragma once
// The root of a UI: everything below it is laid out in canvas units and drawn over the 3D
// frame in screen space, in hierarchy order (a later sibling draws on top and takes the pointer
// first).
//
// Scaling: designers lay the UI out for the reference resolution (720 x 1280). The canvas is
// scaled by the larger factor that still shows the whole reference rectangle ("expand"):
// scaleFactor = min(screen width / 720, screen height / 1280). On a phone taller than 9:16
// that is the width's factor, so the UI spans the width and the extra height goes to the
// anchors; on a squat desktop window the whole layout still fits. One canvas unit is then
// scaleFactor screen pixels, and world positions below the canvas are screen pixels.
//
// The canvas object needs a RectTransform (added on wake-up when the template has none); the
// canvas drives it: pivot in the middle of the screen, size = screen / scaleFactor.
#include "platform/scene/Behaviour.h"
#include "platform/ui/Rect.h"
#include <cstdint>
#include <glm/glm.hpp>
#include <string_view>
#include <vector>

class GridLayoutGroup;
class RectTransform;
class Transform;

class Canvas : public Behaviour {
public:
    // Designer data.
    glm::vec2 referenceResolution{720.0f, 1280.0f};
    int sortingOrder = 0; // among canvases, a higher order draws later (on top)

    float ScaleFactor() const;
    // The canvas's size in canvas units.
    glm::vec2 Size() const;
    // The screen rectangle the canvas covers, in pixels (the whole screen).
    Rect PixelRect() const;
    // Screen pixels to the canvas's own units (its centre at (0, 0)), and back.
    glm::vec2 ScreenToCanvasPoint(const glm::vec2& screen) const;
    glm::vec2 CanvasToScreenPoint(const glm::vec2& canvas) const;

    // Places the canvas object on the screen (position, scale, size). The layout calls it first.
    void Apply();
    // Lays out every element below the canvas, inactive ones included, top down, when anything
    // it depends on changed since the last time: the screen, an element's anchors, pivot or
    // size, a move, a switch, a new, removed, reordered or destroyed element, a grid's settings.
    // Otherwise it does nothing. `LayoutCount` counts the passes that did lay out.
    void Layout();
    int LayoutCount() const { return layoutCount; }

    // The first object named `name` anywhere below `root` (inactive ones included), in
    // hierarchy order, or nullptr. Direct paths ("SafeArea/DIMBg") work with Transform::Find.
    static Transform* FindDeep(const Transform& root, std::string_view name);

    // The scene's enabled canvases, in the order they were enabled (the UI event system and
    // the canvas overlay read them).
    static const std::vector<Canvas*>& In(Scene& scene);
    // The enabled canvases of `scene` in drawing order: by sorting order, then enable order.
    static void InDrawingOrder(class Scene& scene, std::vector<Canvas*>& out);

    void VisitFields(FieldVisitor& v) override;
    void Validate() const override;
    ~Canvas() override;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void LayoutChildren(Transform& parent, const glm::vec2& parentSize);
    bool NeedsLayout() const;
    void Unlist();
    bool listed = false;
    // What the last pass laid out and saw; valid while the layout change count stays put
    // (an element or grid that goes away counts as a change).
    bool laidOut = false;
    uint64_t laidOutAtChange = 0;
    glm::ivec2 laidOutScreen{0};
    glm::vec2 laidOutReference{0.0f};
    std::vector<RectTransform*> laidOutElements;
    std::vector<GridLayoutGroup*> laidOutGrids;
    int layoutCount = 0;
};
