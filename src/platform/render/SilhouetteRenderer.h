#pragma once
// Shows a character where something stands between him and the camera: every mesh that the
// opaque renderers below this object draw is drawn once more with this renderer's material (a
// "Silhouette" material: a flat tint that passes only behind what is already drawn). Sprites,
// labels, particles and see-through pieces are left out; clothes put on later are included,
// since the renderers are looked up every frame.
#include "platform/render/DrawList.h"
#include "platform/render/Renderer.h"
#include <vector>

class SilhouetteRenderer : public Renderer {
public:
    Bounds GetWorldBounds() const override;
    void CollectDraws(DrawList& list) override;
    void VisitFields(FieldVisitor& v) override;

private:
    // Reused from frame to frame.
    std::vector<Renderer*> below;
    DrawList echoed;
};
