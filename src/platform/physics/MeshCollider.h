#pragma once
// A convex collider wrapped around the vertices of a mesh (sliced pieces get one). The hull
// is built around the middle of the mesh's vertices, so a body made of it tumbles about
// its own middle. Without a mesh, or with no vertices, the collider takes no part.
#include "platform/physics/Collider.h"
#include <memory>

class MeshCollider : public Collider {
public:
    const std::shared_ptr<Mesh>& GetMesh() const { return mesh; }
    // Reads the mesh's vertices now: later edits of the mesh need another SetMesh.
    void SetMesh(std::shared_ptr<Mesh> value);

    Bounds GetBounds() const override;
    Geometry GetGeometry() const override;
    bool HasGeometry() const override { return !points.empty(); }
    void VisitFields(FieldVisitor& v) override;
    void Validate() const override;

protected:
    void Awake() override;

private:
    void ReadPoints();

    std::shared_ptr<Mesh> mesh;
    glm::vec3 middle{0.0f};
    std::vector<glm::vec3> points; // the mesh's vertices relative to `middle`
};
