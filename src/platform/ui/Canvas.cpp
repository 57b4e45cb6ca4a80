/*
 * Fits a tree of UI elements to the screen. The canvas scales its own transform so the reference
 * resolution fits, then walks its children, giving each element a size from its parent's. Layout
 * records what it visited and the state it saw, and NeedsLayout compares against that record to
 * skip passes when nothing changed. Enabled canvases sit in a per-scene list, from which the
 * drawing order is built.
 */
#include "platform/ui/Canvas.h"

#include "platform/core/GameError.h"
#include "platform/scene/FieldVisitor.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/ui/GridLayoutGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/window/Screen.h"
#include <algorithm>
#include <typeinfo>

// Works from the top down, since a child's size depends on its parent's. The size is passed along
// in canvas units.
void Canvas::LayoutChildren(Transform& parent, const glm::vec2& parentSize) {
    for (Transform* child : parent.Children()) {
        GameObject& object = child->GetGameObject();
        if (!object.IsAlive()) continue;
        RectTransform* rect = nullptr;
        GridLayoutGroup* grid = nullptr;
        // Both classes are final, so comparing the exact type finds them without the cost of
        // a cast through the component hierarchy.
        for (const auto& c : object.Components()) {
            if (!c->IsAlive()) continue;
            const std::type_info& type = typeid(*c);
            if (type == typeid(RectTransform)) {
                if (!rect) rect = static_cast<RectTransform*>(c.get());
            } else if (type == typeid(GridLayoutGroup)) {
                if (!grid) grid = static_cast<GridLayoutGroup*>(c.get());
            }
        }
        if (!rect) continue; // a plain object ends the UI below it
        // Watching starts before the rectangle is reconciled and placed, so later changes to this
        // child can be noticed by NeedsLayout.
        child->WatchLayout();
        rect->ReconcileWith(parentSize);
        const glm::vec2 size = rect->SizeIn(parentSize);
        if (grid) {
            // The grid arranges before the recursion, so the children are laid out with the values
            // it gave them. A disabled grid arranges nothing but is still recorded, so NeedsLayout
            // goes on checking it.
            if (grid->IsEnabled()) grid->Arrange();
            laidOutGrids.push_back(grid);
        }
        LayoutChildren(*child, size);
        // After the children: a grid rewrites their values, which its next pass does again.
        rect->NoteLaidOut();
        laidOutElements.push_back(rect);
    }
}

// The smaller ratio wins, so the whole reference area fits. A 1600x1200 screen with an 800x800
// reference gives min(2, 1.5) = 1.5, and Size is then about 1067x800. The lower bound keeps the
// divisions by this factor valid when the screen size is zero.
float Canvas::ScaleFactor() const {
    const float w = static_cast<float>(Screen::Width()) / std::max(referenceResolution.x, 1.0f);
    const float h = static_cast<float>(Screen::Height()) / std::max(referenceResolution.y, 1.0f);
    return std::max(std::min(w, h), 1e-4f);
}

glm::vec2 Canvas::Size() const {
    return glm::vec2(static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())) / ScaleFactor();
}

Rect Canvas::PixelRect() const {
    return Rect{0, 0, static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())};
}

// Canvas points count from the screen's centre. With the 1600x1200 screen above, (1400, 600)
// becomes (600, 0) / 1.5 = (400, 0); CanvasToScreenPoint is the inverse.
glm::vec2 Canvas::ScreenToCanvasPoint(const glm::vec2& screen) const {
    const glm::vec2 half(Screen::Width() * 0.5f, Screen::Height() * 0.5f);
    return (screen - half) / ScaleFactor();
}

glm::vec2 Canvas::CanvasToScreenPoint(const glm::vec2& canvas) const {
    const glm::vec2 half(Screen::Width() * 0.5f, Screen::Height() * 0.5f);
    return canvas * ScaleFactor() + half;
}

void Canvas::Apply() {
    Transform& t = GetTransform();
    const float s = ScaleFactor();
    const glm::vec3 centre(Screen::Width() * 0.5f, Screen::Height() * 0.5f, 0.0f);
    // Each value is written only when it differs, so a canvas already in place does not move its
    // transform again.
    if (t.GetLocalScale() != glm::vec3(s)) t.SetLocalScale(glm::vec3(s));
    if (t.GetRotation() != glm::quat(1, 0, 0, 0)) t.SetRotation(glm::quat(1, 0, 0, 0));
    if (t.GetPosition() != centre) t.SetPosition(centre);
    if (RectTransform* rect = GetGameObject().GetComponent<RectTransform>()) {
        rect->anchorMin = rect->anchorMax = rect->pivot = glm::vec2(0.5f);
        rect->sizeDelta = Size();
        // LayoutChildren starts below the root and never visits this rectangle, so its laid-out
        // size is set here.
        rect->laidOutSize = rect->sizeDelta;
    }
}

// The cheap comparisons come first; the recorded elements and grids are asked only when the
// scene's change count, screen size and reference all match.
bool Canvas::NeedsLayout() const {
    if (!laidOut || GetGameObject().GetScene().LayoutChanges() != laidOutAtChange) return true;
    if (glm::ivec2(Screen::Width(), Screen::Height()) != laidOutScreen || referenceResolution != laidOutReference)
        return true;
    for (const RectTransform* r : laidOutElements)
        if (r->ChangedSinceLaidOut()) return true;
    for (const GridLayoutGroup* g : laidOutGrids)
        if (g->ChangedSinceArranged()) return true;
    return false;
}

void Canvas::Layout() {
    if (!NeedsLayout()) return;
    GetTransform().WatchLayout();
    Apply();
    laidOutElements.clear();
    laidOutGrids.clear();
    LayoutChildren(GetTransform(), Size());
    // Runs after the whole walk, once all grids and their children have been placed.
    for (GridLayoutGroup* g : laidOutGrids)
        g->RememberSettings();
    // The pass's own moves are part of what it laid out.
    laidOut = true;
    laidOutAtChange = GetGameObject().GetScene().LayoutChanges();
    laidOutScreen = glm::ivec2(Screen::Width(), Screen::Height());
    laidOutReference = referenceResolution;
    ++layoutCount;
}

// Depth first: a child is compared before its descendants, and those before its next sibling. The
// root itself is not compared, and a destroyed object hides its whole subtree.
Transform* Canvas::FindDeep(const Transform& root, std::string_view name) {
    for (Transform* child : root.Children()) {
        if (!child->GetGameObject().IsAlive()) continue;
        if (child->GetGameObject().name == name) return child;
        if (Transform* found = FindDeep(*child, name)) return found;
    }
    return nullptr;
}

const std::vector<Canvas*>& Canvas::In(Scene& scene) {
    return scene.Live<Canvas>().Items();
}

void Canvas::InDrawingOrder(Scene& scene, std::vector<Canvas*>& out) {
    out.clear();
    for (Canvas* c : In(scene))
        if (c->IsAlive()) out.push_back(c);
    // Insertion keeps equal orders in enable order, and (unlike stable_sort) needs no buffer.
    for (size_t i = 1; i < out.size(); ++i)
        for (size_t j = i; j > 0 && out[j - 1]->sortingOrder > out[j]->sortingOrder; --j)
            std::swap(out[j - 1], out[j]);
}

void Canvas::Awake() {
    // Apply fills in a RectTransform only if there is one, so it is added before the first layout.
    if (!GetGameObject().GetComponent<RectTransform>()) GetGameObject().AddComponent<RectTransform>();
    Layout();
}

void Canvas::OnEnable() {
    if (listed) return;
    GetScene().Live<Canvas>().Add(this);
    listed = true;
}

void Canvas::OnDisable() {
    Unlist();
}

// Reached from both OnDisable and the destructor; the flag makes the second call do nothing.
void Canvas::Unlist() {
    if (!listed) return;
    GetScene().Live<Canvas>().Remove(this);
    listed = false;
}

Canvas::~Canvas() {
    Unlist();
}

void Canvas::VisitFields(FieldVisitor& v) {
    v("referenceResolution", referenceResolution);
    v("sortingOrder", sortingOrder);
}

void Canvas::Validate() const {
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0)
        throw InvalidDataError("the reference resolution must be positive");
}
