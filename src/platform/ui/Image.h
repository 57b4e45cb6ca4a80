#pragma once
// A sprite drawn in a RectTransform, tinted by the colour.
//   Simple: the sprite stretched over the rectangle (or fitted inside it, `preserveAspect`).
//   Sliced: nine-patch; the sprite's border (from SpriteBorders.json) keeps the corners and
//           edges at their size while the middle stretches. `pixelsPerUnitMultiplier` above 1
//           draws the corners smaller.
//   Filled: only `fillAmount` (0 … 1) of the sprite, cut horizontally or vertically from the
//           fill origin, or swept radially round the centre (progress rings, timers).
// With no sprite the image is a plain coloured rectangle.
#include "platform/ui/Graphic.h"
#include <memory>

class Sprite;

class Image : public Graphic {
public:
    enum class Type { Simple, Sliced, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial360 };

    // Designer data.
    std::shared_ptr<Sprite> sprite;
    Type type = Type::Simple; // "imageType" in templates
    bool preserveAspect = false;
    bool fillCenter = true;
    FillMethod fillMethod = FillMethod::Radial360;
    int fillOrigin =
        0; // horizontal: 0 left, 1 right; vertical: 0 bottom, 1 top; radial: 0 bottom, 1 right, 2 top, 3 left
    bool fillClockwise = true;
    float pixelsPerUnitMultiplier = 1.0f;

    float GetFillAmount() const { return fillAmount; }
    // Clamped to 0 … 1.
    void SetFillAmount(float value);

    // The sprite's own size in canvas units (100 pixels per unit make one unit a pixel).
    glm::vec2 NativeSize() const;
    // Sizes the rectangle to the sprite.
    void SetNativeSize();

    using Graphic::PopulateMesh;
    void PopulateMesh(UiMesh& out, const Rect& rect) override;
    const Texture* MainTexture() const override;

    void VisitFields(FieldVisitor& v) override;
    void Validate() const override;

private:
    void AddSimple(UiMesh& out, glm::vec2 min, glm::vec2 max, glm::vec4 uv) const;
    void AddSliced(UiMesh& out, glm::vec2 min, glm::vec2 max, glm::vec4 uv) const;
    void AddLinearFill(UiMesh& out, glm::vec2 min, glm::vec2 max, glm::vec4 uv) const;
    void AddRadialFill(UiMesh& out, glm::vec2 min, glm::vec2 max, glm::vec4 uv) const;

    float fillAmount = 1.0f;
};
