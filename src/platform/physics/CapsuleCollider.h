#pragma once
// A capsule collider: `height` is measured end to end (caps included) along `direction`
// (0 x, 1 y, 2 z), around `center`. A height below twice the radius makes it a sphere.
#include "platform/physics/Collider.h"

class CapsuleCollider : public Collider {
public:
    float GetRadius() const { return radius; }
    void SetRadius(float value);
    float GetHeight() const { return height; }
    void SetHeight(float value);
    int GetDirection() const { return direction; }
    void SetDirection(int axis);

    Bounds GetBounds() const override;
    Geometry GetGeometry() const override;
    void VisitFields(FieldVisitor& v) override;
    void Validate() const override;

private:
    float radius = 0.5f;
    float height = 2.0f;
    int direction = 1;
};
