#pragma once
// A mesh deformed by bones (matrices in the vertex shader) and blend shapes (weights blended on
// the CPU before upload). The character kit fills `bones` in the order of mesh->bindPoses.
// A mesh with coarser levels (Mesh::coarser) is drawn at the level that fits how tall a person
// standing at the root bone looks on screen; a band around each threshold keeps a character
// walking along it from switching back and forth.
#include "platform/render/MeshRenderer.h"
#include <glm/glm.hpp>
#include <vector>

class Transform;

class SkinnedMeshRenderer : public MeshRenderer {
public:
    std::vector<Transform*> bones; // index i matches mesh->bindPoses[i]; set by the character kit
    Transform* rootBone = nullptr;

    // Weights are in the designers' 0 … 100 range (values beyond are allowed); an index outside
    // the mesh's blend shapes throws ArgumentOutOfRangeError.
    void SetBlendShapeWeight(int index, float weight);
    float GetBlendShapeWeight(int index) const;
    const std::vector<float>& BlendShapeWeights() const { return blendWeights; }

    // World-space skin matrices (bone world matrix × bind pose), one per bind pose; the vertices
    // of a missing bone stay with this object. Allocates nothing when `out` has the capacity.
    void ComputeSkinMatrices(std::vector<glm::mat4>& out) const;
    // The current pose with blend shapes applied, in this renderer's local space (CPU), at the
    // level of detail last drawn.
    void BakeMesh(Mesh& out) const;

    // The mesh drawn at the level of detail the view asked for when last drawn (DetailLevel; a
    // mesh with fewer levels draws its coarsest).
    const Mesh* DrawnMesh() const { return mesh ? &mesh->AtLevel(detailLevel) : nullptr; }
    // The level to draw at next for a person filling `screenShare` of the screen's height, drawn
    // at `current` now; `detailScale` above 1 takes coarser levels nearer.
    static int PickDetailLevel(float screenShare, int current, float detailScale);

    // The bounds of the current pose (the bind-pose bounds around the root bone when posed).
    Bounds GetWorldBounds() const override;
    void CollectDraws(DrawList& list) override;
    void VisitFields(FieldVisitor& v) override;

    // Most bones one mesh may use in the vertex shader.
    static constexpr int MAX_BONES = 128;
    // A posed body reaches past its bind-pose box (arms swing, legs stride): culling grows the
    // box by this much before it drops a character the camera or the sun cannot see.
    static constexpr float CULL_MARGIN_SCALE = 1.3f;
    static constexpr float CULL_MARGIN = 0.3f;
    // Level 1 below this share of the screen's height (a person of PERSON_HEIGHT about 115 of
    // 1280 pixels), level 2 below the second, the far level below the third (about 32 pixels);
    // a level changes only past its threshold by the factor DETAIL_BAND.
    static constexpr float DETAIL_THRESHOLDS[] = {0.09f, 0.045f, 0.025f};
    static constexpr float DETAIL_BAND = 1.12f;
    static constexpr float PERSON_HEIGHT = 1.8f;

private:
    std::vector<float> blendWeights;
    // Per-frame scratch, reused: the blended mesh for upload and this frame's skin matrices.
    std::shared_ptr<Mesh> blended;
    std::vector<float> blendedWeights;
    uint64_t blendedSource = 0;
    uint64_t blendedVersion = 0;
    std::vector<glm::mat4> skin;
};
