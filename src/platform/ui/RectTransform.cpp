/*
 * Computes a UI element's size and local position from its parent's size, its anchors and its
 * pivot, and converts between screen points and its own space. ReconcileWith is the centre: it
 * compares the Transform with the last position it recorded to tell an outside move from a layout
 * change, and updates either the anchored position or the Transform. The position and corner
 * queries reconcile first, whereas Size and GetRect compute from the current fields without moving
 * anything.
 */
#include "platform/ui/RectTransform.h"

#include "platform/scene/FieldVisitor.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Canvas.h"
#include <algorithm>
#include <cmath>

RectTransform* RectTransform::ParentRect() const {
    const Transform* parent = GetTransform().GetParent();
    return parent ? parent->GetGameObject().GetComponent<RectTransform>() : nullptr;
}

glm::vec2 RectTransform::ParentSize() const {
    const RectTransform* parent = ParentRect();
    return parent ? parent->Size() : glm::vec2(0.0f);
}

glm::vec2 RectTransform::Size() const {
    // A canvas gives its own size, which ends the climb through the parents' sizes.
    if (const Canvas* canvas = GetGameObject().GetComponent<Canvas>()) return canvas->Size();
    return SizeIn(ParentSize());
}

glm::vec2 RectTransform::SizeIn(const glm::vec2& parentSize) const {
    // Parent 400 wide, anchors 0.25 and 0.75, sizeDelta -20: 400 * 0.5 - 20 = 180.
    return parentSize * (anchorMax - anchorMin) + sizeDelta;
}

void RectTransform::SetSizeWithCurrentAnchors(int axis, float size) {
    if (axis < 0 || axis > 1) return;
    const glm::vec2 parentSize = ParentSize();
    // SizeIn solved for sizeDelta: 300 wide in a parent of 400 with anchors 0 and 1 needs -100.
    sizeDelta[axis] = size - parentSize[axis] * (anchorMax[axis] - anchorMin[axis]);
}

Rect RectTransform::GetRect() const {
    const glm::vec2 size = Size();
    return Rect{-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

glm::vec2 RectTransform::AnchorReference(const glm::vec2& parentSize) const {
    // The parent's rectangle in its own space has its pivot at (0, 0).
    glm::vec2 parentPivot(0.5f);
    if (const RectTransform* parent = ParentRect()) parentPivot = parent->pivot;
    const glm::vec2 parentMin = -parentPivot * parentSize;
    const glm::vec2 lo = parentMin + parentSize * anchorMin;
    const glm::vec2 hi = parentMin + parentSize * anchorMax;
    // With split anchors the reference lies between them at the element's pivot: a parent 400 wide
    // with pivot 0.5, anchors 0 and 1 and a pivot of 0.25 here give -200 + 400 * 0.25 = -100.
    return lo + (hi - lo) * pivot;
}

void RectTransform::Reconcile() {
    if (Canvas* canvas = GetGameObject().GetComponent<Canvas>()) {
        canvas->Apply();
        return;
    }
    ReconcileWith(ParentSize());
}

void RectTransform::ReconcileWith(const glm::vec2& parentSize) {
    Transform& t = GetTransform();
    const glm::vec3 local = t.GetLocalPosition();
    const glm::vec2 reference = AnchorReference(parentSize);
    glm::vec2 wanted;
    // First pass only: later ones must not read the local position as an anchored one, since by
    // then it includes the reference.
    if (!placed) {
        // The template's position is the anchored position.
        anchoredPosition = glm::vec2(local);
        wanted = reference + anchoredPosition;
        placed = true;
    } else if (glm::vec2(local) != lastLocal) {
        // Moved from outside (a tween, game code): it stays where it was put, whatever else
        // changed meanwhile, and is anchored from there on.
        wanted = glm::vec2(local);
        anchoredPosition = wanted - reference;
    } else {
        // A new parent size or new anchors: the element keeps its anchored position.
        wanted = reference + anchoredPosition;
    }
    if (wanted != glm::vec2(local)) t.SetLocalPosition(glm::vec3(wanted, local.z));
    // Remembered for the next pass, where any other local position counts as an outside move.
    lastLocal = wanted;
    lastReference = reference;
    laidOutSize = SizeIn(parentSize);
}

void RectTransform::Awake() {
    GetGameObject().GetScene().CountLayoutChange(); // a new element: the canvas above it lays out again
    Reconcile();
}

RectTransform::~RectTransform() {
    if (IsAttached()) GetGameObject().GetScene().CountLayoutChange();
}

void RectTransform::NoteLaidOut() {
    seenAnchorMin = anchorMin;
    seenAnchorMax = anchorMax;
    seenPivot = pivot;
    seenSizeDelta = sizeDelta;
}

glm::vec2 RectTransform::GetAnchoredPosition() {
    Reconcile();
    return anchoredPosition;
}

void RectTransform::SetAnchoredPosition(const glm::vec2& position) {
    // Takes in pending changes first, so lastReference matches the current anchors and parent
    // size.
    Reconcile();
    anchoredPosition = position;
    Transform& t = GetTransform();
    const glm::vec2 wanted = lastReference + anchoredPosition;
    t.SetLocalPosition(glm::vec3(wanted, t.GetLocalPosition().z));
    // Without this the next Reconcile would take the write above for an outside move.
    lastLocal = wanted;
}

std::array<glm::vec3, 4> RectTransform::GetWorldCorners() {
    Reconcile();
    const Rect r = GetRect();
    const Transform& t = GetTransform();
    return {t.TransformPoint({r.XMin(), r.YMin(), 0}), t.TransformPoint({r.XMin(), r.YMax(), 0}),
            t.TransformPoint({r.XMax(), r.YMax(), 0}), t.TransformPoint({r.XMax(), r.YMin(), 0})};
}

Rect RectTransform::ScreenRect() {
    const auto corners = GetWorldCorners();
    glm::vec2 lo(corners[0]), hi(corners[0]);
    for (const glm::vec3& c : corners) {
        lo = glm::min(lo, glm::vec2(c));
        hi = glm::max(hi, glm::vec2(c));
    }
    return Rect{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

bool RectTransform::ScreenPointToLocal(const glm::vec2& screen, glm::vec2& local) {
    Reconcile();
    // Screen space is the canvas's world space: undo this element's transform, z dropped.
    const glm::mat4& m = GetTransform().LocalToWorld();
    const glm::vec2 origin(m[3]);
    const glm::vec2 ex(m[0]), ey(m[1]);
    // Inverts the 2 x 2 part of the matrix; the determinant is also near zero for an element
    // scaled to nothing on an axis. With a scale of 2, det = 4 and d = (10, 6) gives local (5, 3).
    const float det = ex.x * ey.y - ex.y * ey.x;
    if (std::fabs(det) < 1e-9f) return false;
    const glm::vec2 d = screen - origin;
    local = glm::vec2((d.x * ey.y - d.y * ey.x) / det, (ex.x * d.y - ex.y * d.x) / det);
    return true;
}

bool RectTransform::ContainsScreenPoint(const glm::vec2& screen) {
    glm::vec2 local;
    // The order matters: local has no usable value when the conversion fails.
    return ScreenPointToLocal(screen, local) && GetRect().Contains(local);
}

void RectTransform::VisitFields(FieldVisitor& v) {
    v("anchorMin", anchorMin);
    v("anchorMax", anchorMax);
    v("pivot", pivot);
    v("sizeDelta", sizeDelta);
}
