#pragma once
// Something the canvas draws in a RectTransform: an image or a label. It has a colour (its
// alpha fades it), an optional material, and whether it takes the pointer (`raycastTarget`):
// a graphic that takes the pointer hides whatever lies below it from taps, even when it is
// fully transparent, as long as its object is active.
#include "platform/scene/Behaviour.h"
#include "platform/ui/Rect.h"
#include <glm/glm.hpp>
#include <memory>

class Material;
class RectTransform;
class Texture;
class UiMesh;

class Graphic : public Behaviour {
public:
    // Designer data.
    glm::vec4 color{1.0f};
    bool raycastTarget = true;
    std::shared_ptr<Material> material; // nullptr: the canvas's default for this kind of graphic

    // For tweens and game code.
    glm::vec4 GetColor() const { return color; }
    void SetColor(const glm::vec4& value) { color = value; }
    float GetAlpha() const { return color.a; }
    void SetAlpha(float value) { color.a = value; }

    RectTransform* GetRectTransform() const;

    // Run-time state: the feedback tint of a control (pressed, disabled), kept apart from
    // `color` so that the game's colour and alpha tweens and the feedback never fight.
    glm::vec4 stateTint{1.0f};

    // Appends the graphic's triangles in its own space (pivot at (0, 0), canvas units) for its
    // rectangle `rect`, with `color` as vertex colour; the canvas adds tints and fades.
    virtual void PopulateMesh(UiMesh& out, const Rect& rect) = 0;
    // The same for the rectangle as it is now.
    void PopulateMesh(UiMesh& out);
    // The texture the triangles sample (nullptr: plain white).
    virtual const Texture* MainTexture() const { return nullptr; }
    // Whether a screen point hits the graphic; the rectangle by default.
    virtual bool Raycast(const glm::vec2& screen);
    // True for labels, whose texture is the font's distance field.
    virtual bool IsText() const { return false; }

    void VisitFields(FieldVisitor& v) override;
};
