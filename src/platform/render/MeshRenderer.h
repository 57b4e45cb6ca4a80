#pragma once
// Draws a Mesh with its materials at the object's transform. The renderer (when there is a GL
// context) collects every enabled MeshRenderer each frame; headless runs keep the component as
// plain data, so nothing here needs GL.
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/scene/Behaviour.h"
#include <memory>
#include <vector>

class MeshRenderer : public Behaviour {
public:
    std::shared_ptr<Mesh> mesh;                             // designer: a mesh resource path, or set by code
    std::vector<std::shared_ptr<Material>> sharedMaterials; // shared by default (designer: material paths)
    bool castShadows = true;
    bool receiveShadows = true;
    int sortingOrder = 0; // among transparent draws at the same depth, higher draws later

    // The first material; setting it replaces the first slot (or adds it).
    std::shared_ptr<Material> GetSharedMaterial() const;
    void SetSharedMaterial(std::shared_ptr<Material> material);
    // This renderer's own instance of the first material, copied on the first call and then
    // kept: changing it changes only this renderer.
    std::shared_ptr<Material> GetMaterial();

    // The mesh's bounds moved to the world by this object's transform (an empty box at the
    // object's position without a mesh).
    virtual Bounds GetWorldBounds() const;

    void VisitFields(FieldVisitor& v) override;

private:
    std::shared_ptr<Material> ownMaterial; // made by GetMaterial
};
