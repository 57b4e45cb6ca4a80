#pragma once
// Draws a Mesh with its materials at the object's transform; each material draws the whole
// mesh once. The renderer (when there is a GL context) collects every enabled MeshRenderer
// each frame; headless runs keep the component as plain data, so nothing here needs GL.
#include "platform/render/Renderer.h"

class MeshRenderer : public Renderer {
public:
    std::shared_ptr<Mesh> mesh; // designer: a mesh resource path ("Meshes/Cube"), or set by code
    // (sharedMaterials, castShadows, GetSharedMaterial, SetSharedMaterial and GetMaterial
    //  come from Renderer.)

    // The mesh's bounds moved to the world by this object's transform (an empty box at the
    // object's position without a mesh).
    Bounds GetWorldBounds() const override;
    void CollectDraws(DrawList& list) override;
    void VisitFields(FieldVisitor& v) override;
};
