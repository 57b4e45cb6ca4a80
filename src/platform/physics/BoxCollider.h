#pragma once
// A box collider: `size` is the full size along the object's local axes, around `center`.
#include "platform/physics/Collider.h"

class BoxCollider : public Collider {
public:
    glm::vec3 GetSize() const { return size; }
    void SetSize(const glm::vec3& value);

    Bounds GetBounds() const override;
    Geometry GetGeometry() const override;
    void VisitFields(FieldVisitor& v) override;
    void Validate() const override;

private:
    glm::vec3 size{1.0f};
};
