#pragma once
// A sprite as a flat quad in the world (hit-point bars, the area marker, the progress ring).
// The quad lies in the object's local x-y plane, sized by the sprite (pixels per unit) and
// the transform, facing -z like a page read from the front. The default material is the
// "Sprite" shader; the progress ring uses a "RadialFill" material reading "_Arc2".
#include "platform/render/Renderer.h"
#include "platform/render/Sprite.h"

class SpriteRenderer : public Renderer {
public:
    std::shared_ptr<Sprite> sprite; // designer: a sprite path (a PNG)
    glm::vec4 color{1.0f};          // multiplied with the material's colour; alpha fades it
    bool flipX = false;
    bool flipY = false;

    Bounds GetWorldBounds() const override;
    void CollectDraws(DrawList& list) override;
    void VisitFields(FieldVisitor& v) override;

protected:
    const Material& DefaultMaterial() const override;
};
