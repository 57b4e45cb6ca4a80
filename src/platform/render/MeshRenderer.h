#pragma once
// Draws a Mesh with its materials at the object's transform; each material draws the whole
// mesh once. The renderer (when there is a GL context) collects every enabled MeshRenderer
// each frame; headless runs keep the component as plain data, so nothing here needs GL.
#include "platform/render/Renderer.h"

// Builds a renderer's mesh just before it is drawn: a mesh only the picture needs (a cop's
// vision fan) is then never built in a run that draws nothing.
class MeshSource {
public:
    virtual void RefreshMesh() = 0;

protected:
    ~MeshSource() = default;
};

class MeshRenderer : public Renderer {
public:
    std::shared_ptr<Mesh> mesh; // designer: a mesh resource path ("Meshes/Cube"), or set by code
    // Set by code: asked to bring `mesh` up to date before each draw (its owner clears it when it goes).
    MeshSource* meshSource = nullptr;
    // (sharedMaterials, castShadows, GetSharedMaterial, SetSharedMaterial and GetMaterial
    //  come from Renderer.)

    // Set by code: a mesh with coarser levels (Mesh::coarser) that belongs to a person (a
    // character's eye) is drawn at the level of a person this tall standing here; 0 draws it
    // as designed.
    float detailHeight = 0;

    // The mesh's bounds moved to the world by this object's transform (an empty box at the
    // object's position without a mesh).
    Bounds GetWorldBounds() const override;
    void CollectDraws(DrawList& list) override;
    void VisitFields(FieldVisitor& v) override;
    // The level of detail last drawn at (0 as designed).
    int DetailLevel() const { return detailLevel; }

protected:
    int detailLevel = 0;
};
