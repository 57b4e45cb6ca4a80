#pragma once
// A sphere collider around `center`; the object's largest scale factor scales its radius.
#include "platform/physics/Collider.h"

class SphereCollider : public Collider {
public:
    float GetRadius() const { return radius; }
    void SetRadius(float value);

    Bounds GetBounds() const override;
    Geometry GetGeometry() const override;
    void VisitFields(FieldVisitor& v) override;
    void Validate() const override;

private:
    float radius = 0.5f;
};
