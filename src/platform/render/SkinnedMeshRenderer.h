#pragma once
// A mesh deformed by bones (matrices in the vertex shader) and blend shapes (weights blended on
// the CPU before upload). The character kit fills `bones` in the order of mesh->bindPoses.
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
    // The current pose with blend shapes applied, in this renderer's local space (CPU).
    void BakeMesh(Mesh& out) const;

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

private:
    std::vector<float> blendWeights;
    // Per-frame scratch, reused: the blended mesh for upload and this frame's skin matrices.
    std::shared_ptr<Mesh> blended;
    std::vector<float> blendedWeights;
    uint64_t blendedVersion = 0;
    std::vector<glm::mat4> skin;
};
