#pragma once
// The rectangle of a UI element, placed in its parent's rectangle by anchors.
//
// The anchors (0 … 1 of the parent's rectangle, min and max) say which part of the parent the
// element follows; the pivot (0 … 1 of the element) is the point that sits at the element's
// position and the point it scales and turns about. With both anchors equal the element keeps
// its size (`sizeDelta`); with split anchors it stretches with the parent, `sizeDelta` added.
// `anchoredPosition` is where the pivot sits relative to the anchors' reference point.
//
// The object's Transform stays the truth for moving: its local position is the pivot relative
// to the parent's pivot, in the parent's canvas units (world positions are screen pixels), so
// tweens and game code move UI elements like any other object. When the parent's rectangle
// changes size (a taller phone, a notch, a resized parent) the layout keeps every element's
// anchored position, moving it with its anchors.
//
// A move through the Transform always wins: the element stays where it was put, even when its
// anchors changed in the same frame. Changing anchors, pivot or a parent's size alone keeps the
// anchored position (the element moves with its anchors).
//
// In a template, a UI object's "position" x and y are its anchored position (z is kept as is).
// The element takes its place when it wakes up, so create UI templates under their parent and
// place them afterwards (Instantiate with a world position places the root before it wakes).
#include "platform/scene/Behaviour.h"
#include "platform/ui/Rect.h"
#include <array>
#include <glm/glm.hpp>

class RectTransform final : public Behaviour {
public:
    // Designer data.
    glm::vec2 anchorMin{0.5f};
    glm::vec2 anchorMax{0.5f};
    glm::vec2 pivot{0.5f};
    glm::vec2 sizeDelta{100.0f};

    glm::vec2 GetAnchoredPosition();
    void SetAnchoredPosition(const glm::vec2& position);
    // The element's size in its own units (before its scale).
    glm::vec2 Size() const;
    float Width() const { return Size().x; }
    float Height() const { return Size().y; }
    // Sets the size along x (axis 0) or y (axis 1) whatever the anchors.
    void SetSizeWithCurrentAnchors(int axis, float size);
    // The rectangle in the element's own space: the pivot at (0, 0).
    Rect GetRect() const;

    // Corners in screen pixels: bottom-left, top-left, top-right, bottom-right.
    std::array<glm::vec3, 4> GetWorldCorners();
    // The screen rectangle that holds the four corners (turned elements give a larger box).
    Rect ScreenRect();
    // Whether a screen point falls inside the rectangle, turns and scales included.
    bool ContainsScreenPoint(const glm::vec2& screen);
    // A screen point in the element's own space (pivot at (0, 0)); false when the element is
    // seen edge-on and the point has no place in it.
    bool ScreenPointToLocal(const glm::vec2& screen, glm::vec2& local);

    // The parent's rectangle transform, or nullptr at the top of a canvas.
    RectTransform* ParentRect() const;

    // The rectangle as the last layout pass found it (what the canvas draws with).
    Rect LaidOutRect() const {
        return Rect{-pivot.x * laidOutSize.x, -pivot.y * laidOutSize.y, laidOutSize.x, laidOutSize.y};
    }

    // Brings the local position in line with the anchors: an outside move of the Transform
    // becomes the new anchored position, a parent's new size moves the element with its anchors.
    // The canvas runs this for every element before it draws or takes the pointer.
    void Reconcile();

    void VisitFields(FieldVisitor& v) override;
    ~RectTransform() override;

protected:
    void Awake() override;

private:
    friend class Canvas;
    // The layout walks top down and knows each parent's size already.
    void ReconcileWith(const glm::vec2& parentSize);
    glm::vec2 SizeIn(const glm::vec2& parentSize) const;
    // The anchors' reference point in the parent's space, with the parent of size `parentSize`.
    glm::vec2 AnchorReference(const glm::vec2& parentSize) const;
    glm::vec2 ParentSize() const;
    // The designer values as the canvas's last layout pass used them, to tell a change since.
    void NoteLaidOut();
    bool ChangedSinceLaidOut() const {
        return anchorMin != seenAnchorMin || anchorMax != seenAnchorMax || pivot != seenPivot ||
               sizeDelta != seenSizeDelta;
    }

    glm::vec2 anchoredPosition{0.0f};
    glm::vec2 laidOutSize{0.0f};
    glm::vec2 lastLocal{0.0f};     // the local position written at the last reconcile
    glm::vec2 lastReference{0.0f}; // the anchors' reference point at the last reconcile
    bool placed = false;
    glm::vec2 seenAnchorMin{0.0f}, seenAnchorMax{0.0f}, seenPivot{0.0f}, seenSizeDelta{0.0f};
};
