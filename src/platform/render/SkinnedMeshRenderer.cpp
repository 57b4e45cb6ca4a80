/*
 * Turns a bone-rigged mesh into draw items: it picks a detail level, blends shapes on the CPU when
 * a weight is set, and fills the skin matrices. CollectDraws keeps that order, because DrawnMesh
 * reads the detailLevel just stored and blending starts from that mesh. BakeMesh does the blending
 * and the skinning wholly on the CPU, at the level the last CollectDraws left. Draw items point
 * into the members `skin` and `blended`, whose contents hold until this renderer's next
 * CollectDraws rewrites them.
 */
#include "platform/render/SkinnedMeshRenderer.h"

#include "platform/core/GameError.h"
#include "platform/render/DrawList.h"
#include "platform/scene/FieldVisitor.h"
#include "platform/scene/Transform.h"
#include <algorithm>
#include <iterator>

namespace {
// Designers' blend weights run 0 … 100.
constexpr float WEIGHT_SCALE = 0.01f;

bool AnyWeight(const std::vector<float>& weights) {
    return std::any_of(weights.begin(), weights.end(), [](float w) { return w != 0.0f; });
}

// Positions and normals of `mesh` with the blend shapes at `weights` (sizes already match).
void Blend(const Mesh& mesh, const std::vector<float>& weights, std::vector<glm::vec3>& positions,
           std::vector<glm::vec3>& normals) {
    positions.assign(mesh.positions.begin(), mesh.positions.end());
    normals.assign(mesh.normals.begin(), mesh.normals.end());
    // The two lists may differ in length; a shape without a weight counts as 0 and a weight
    // without a shape is ignored. A weight of 50 becomes 0.5, so a delta of 0.2 moves its vertex
    // by 0.1.
    const size_t shapes = std::min(weights.size(), mesh.blendShapes.size());
    for (size_t s = 0; s < shapes; ++s) {
        const float w = weights[s] * WEIGHT_SCALE;
        if (w == 0.0f) continue;
        const Mesh::BlendShape& shape = mesh.blendShapes[s];
        const size_t n = std::min(positions.size(), shape.deltaPositions.size());
        for (size_t i = 0; i < n; ++i)
            positions[i] += shape.deltaPositions[i] * w;
        const size_t nn = std::min(normals.size(), shape.deltaNormals.size());
        for (size_t i = 0; i < nn; ++i)
            normals[i] += shape.deltaNormals[i] * w;
    }
    // Adding deltas changes a normal's length, so it is scaled back to 1. A normal of almost no
    // length is left alone, since dividing by it would give huge or undefined values.
    if (shapes > 0)
        for (glm::vec3& n : normals) {
            const float len = glm::length(n);
            if (len > 1e-12f) n /= len;
        }
}
} // namespace

void SkinnedMeshRenderer::SetBlendShapeWeight(int index, float weight) {
    const int count = mesh ? static_cast<int>(mesh->blendShapes.size()) : 0;
    if (index < 0 || index >= count)
        throw ArgumentOutOfRangeError("blend shape " + std::to_string(index) + " of \"" + Name() + "\" (the mesh has " +
                                      std::to_string(count) + ")");
    // The list grows to the full shape count on the first set; until then GetBlendShapeWeight
    // reads missing entries as 0.
    if (blendWeights.size() < static_cast<size_t>(count)) blendWeights.resize(count, 0.0f);
    blendWeights[index] = weight;
}

float SkinnedMeshRenderer::GetBlendShapeWeight(int index) const {
    const int count = mesh ? static_cast<int>(mesh->blendShapes.size()) : 0;
    if (index < 0 || index >= count)
        throw ArgumentOutOfRangeError("blend shape " + std::to_string(index) + " of \"" + Name() + "\" (the mesh has " +
                                      std::to_string(count) + ")");
    return static_cast<size_t>(index) < blendWeights.size() ? blendWeights[index] : 0.0f;
}

void SkinnedMeshRenderer::ComputeSkinMatrices(std::vector<glm::mat4>& out) const {
    const size_t n = mesh ? mesh->bindPoses.size() : 0;
    out.resize(n);
    const glm::mat4& own = GetTransform().LocalToWorld();
    for (size_t i = 0; i < n; ++i) {
        const Transform* bone = i < bones.size() ? bones[i] : nullptr;
        // Without a bone the bind pose is left out too: the vertices are already in mesh space, so
        // this object's matrix alone places them.
        out[i] = bone ? bone->LocalToWorld() * mesh->bindPoses[i] : own;
    }
}

void SkinnedMeshRenderer::BakeMesh(Mesh& out) const {
    out.Clear();
    out.blendShapes.clear();
    out.bindPoses.clear();
    if (!mesh) {
        out.RecalculateBounds();
        return;
    }
    const Mesh& drawn = *DrawnMesh();
    out.name = mesh->name + " (Baked)";
    Blend(drawn, blendWeights, out.positions, out.normals);
    out.uvs = drawn.uvs;
    out.colors = drawn.colors;
    out.indices = drawn.indices;
    if (drawn.IsSkinned() && !drawn.bindPoses.empty()) {
        std::vector<glm::mat4> matrices;
        ComputeSkinMatrices(matrices);
        // Skin matrices lead to world space. Putting the inverse of this object's matrix in front
        // of each one, once per bone, makes the vertex loop below give local positions directly.
        const glm::mat4 toLocal = GetTransform().WorldToLocal();
        for (glm::mat4& m : matrices)
            m = toLocal * m;
        const size_t n = std::min({out.positions.size(), drawn.boneIndices.size(), drawn.boneWeights.size()});
        for (size_t i = 0; i < n; ++i) {
            glm::mat4 m(0.0f);
            float total = 0;
            for (int k = 0; k < 4; ++k) {
                const float w = drawn.boneWeights[i][k];
                const int b = drawn.boneIndices[i][k];
                // An influence without a matrix is skipped and its weight stays out of the total.
                // Dividing by the total then shares its part among the rest: with 0.25 skipped and
                // 0.75 kept, the kept weights are divided by 0.75 and add up to 1 again.
                if (w == 0.0f || b < 0 || static_cast<size_t>(b) >= matrices.size()) continue;
                m += matrices[b] * w;
                total += w;
            }
            // A vertex with no usable influence keeps its blended position, which is already in
            // local space; dividing by 0 would destroy it.
            if (total <= 0) continue;
            m /= total;
            out.positions[i] = glm::vec3(m * glm::vec4(out.positions[i], 1.0f));
            if (i < out.normals.size()) {
                const glm::vec3 nn = glm::mat3(m) * out.normals[i];
                const float len = glm::length(nn);
                out.normals[i] = len > 1e-12f ? nn / len : out.normals[i];
            }
        }
    }
    out.RecalculateBounds();
    out.MarkChanged();
}

Bounds SkinnedMeshRenderer::GetWorldBounds() const {
    if (!mesh) return MeshRenderer::GetWorldBounds();
    // The bind-pose box carried by the root bone, as if the body hung rigidly from it.
    if (rootBone) {
        // A bind pose is known only by its index, so the root bone is looked up in `bones` to find
        // its own. If it is not listed or has no bind pose, the base class's bounds are used.
        for (size_t i = 0; i < bones.size() && i < mesh->bindPoses.size(); ++i)
            if (bones[i] == rootBone) return mesh->bounds.Transformed(rootBone->LocalToWorld() * mesh->bindPoses[i]);
    }
    return MeshRenderer::GetWorldBounds();
}

// Both loops can cross several levels in one call. At scale 1 from level 0, a share of 0.085 gives
// 0.0952, not below 0.09, so level 0 stays; 0.08 gives 0.0896 and moves to level 1. The way back
// needs a share above 0.09 × 1.12 = 0.1008, so small changes between the two limits switch
// nothing.
int SkinnedMeshRenderer::PickDetailLevel(float screenShare, int current, float detailScale) {
    constexpr int coarsest = static_cast<int>(std::size(DETAIL_THRESHOLDS));
    int level = std::clamp(current, 0, coarsest);
    // Coarser once clearly below this level's threshold, finer once clearly above the one before.
    while (level < coarsest && screenShare * DETAIL_BAND < DETAIL_THRESHOLDS[level] * detailScale)
        ++level;
    while (level > 0 && screenShare > DETAIL_THRESHOLDS[level - 1] * detailScale * DETAIL_BAND)
        --level;
    return level;
}

void SkinnedMeshRenderer::CollectDraws(DrawList& list) {
    // The level follows the view even while nothing is worn, so that a piece put on later
    // starts at its character's level.
    if (list.detail.known) {
        const Transform& at = rootBone ? *rootBone : GetTransform();
        detailLevel = PickDetailLevel(list.detail.ScreenShare(at.GetPosition(), PERSON_HEIGHT), detailLevel,
                                      list.detail.detailScale);
    } else {
        // With no known view there is nothing to measure against, so the finest level is drawn.
        detailLevel = 0;
    }
    if (!mesh || mesh->indices.empty()) return;
    const Mesh* source = DrawnMesh();
    if (AnyWeight(blendWeights) && !source->blendShapes.empty()) {
        // Blend on the CPU only when the weights, the mesh or its level changed since the last frame.
        if (!blended) blended = std::make_shared<Mesh>();
        // A change of mesh or level shows as another Id, an edit in place as another Version; the
        // weights are compared by value.
        if (blendedSource != source->Id() || blendedVersion != source->Version() || blendedWeights != blendWeights) {
            blended->positions.clear();
            Blend(*source, blendWeights, blended->positions, blended->normals);
            blended->uvs = source->uvs;
            blended->colors = source->colors;
            blended->indices = source->indices;
            blended->boneIndices = source->boneIndices;
            blended->boneWeights = source->boneWeights;
            blended->bounds = source->bounds;
            // The same Mesh object is refilled each time, so the change must be announced to
            // whoever keeps data made from it.
            blended->MarkChanged();
            blendedSource = source->Id();
            blendedVersion = source->Version();
            blendedWeights = blendWeights;
        }
        source = blended.get();
    }
    DrawItem item;
    item.mesh = source;
    item.castShadows = castShadows;
    item.receiveShadows = receiveShadows;
    item.sortingOrder = sortingOrder;
    item.sortCenter = GetWorldBounds().center;
    // Asked of `mesh`, not of `source`: the blended copy is given bone indices and weights but no
    // bind poses.
    const bool skinned =
        mesh->IsSkinned() && !mesh->bindPoses.empty() && mesh->bindPoses.size() <= static_cast<size_t>(MAX_BONES);
    // Where the character stands (a skinned draw's vertices come through its skin matrices).
    item.model = GetTransform().LocalToWorld();
    if (skinned) {
        ComputeSkinMatrices(skin);
        item.skin = skin.data();
        item.boneCount = static_cast<int>(skin.size());
        // SkinnedPieceMerger groups draws by this pointer, so pieces that share a root bone can be
        // joined. A piece without one is left out of the joining.
        item.skinGroup = rootBone;
        if (rootBone) {
            // The bind-pose box around the root bone, grown for the limbs' swing, for culling.
            item.hasBounds = true;
            item.bounds = GetWorldBounds();
            // The factor scales with the body and the constant gives even a thin box some room: a
            // half-size of 0.5 becomes 0.5 × 1.3 + 0.3 = 0.95.
            item.bounds.extents = item.bounds.extents * CULL_MARGIN_SCALE + glm::vec3(CULL_MARGIN);
        }
    }
    // An empty material list still gives one draw, with whatever MaterialAt(0) returns. Several
    // materials draw the whole mesh once each.
    const size_t count = sharedMaterials.empty() ? 1 : sharedMaterials.size();
    for (size_t i = 0; i < count; ++i) {
        item.material = &MaterialAt(i);
        list.Add(item);
    }
}

void SkinnedMeshRenderer::VisitFields(FieldVisitor& v) {
    MeshRenderer::VisitFields(v);
    v("blendShapeWeights", blendWeights);
}
