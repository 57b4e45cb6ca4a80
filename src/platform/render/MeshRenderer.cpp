/*
 * Turns the component into draw items, one for each material, at the object's transform.
 * CollectDraws lets the mesh source rebuild the mesh first, then picks the level of detail and
 * fills one item that it adds again with each material. The items point at the mesh and materials,
 * which must outlive the list's use.
 */
#include "platform/render/MeshRenderer.h"

#include "platform/render/DrawList.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/scene/FieldVisitor.h"
#include "platform/scene/Transform.h"

Bounds MeshRenderer::GetWorldBounds() const {
    const glm::mat4& world = GetTransform().LocalToWorld();
    if (!mesh) return Bounds{glm::vec3(world[3]), glm::vec3(0.0f)};
    return mesh->bounds.Transformed(world);
}

void MeshRenderer::CollectDraws(DrawList& list) {
    if (meshSource) meshSource->RefreshMesh();
    if (!mesh) return;
    // The last level goes back in as an input to the choice of the next one; without a known view,
    // a height or coarser levels it resets to 0.
    detailLevel =
        detailHeight > 0 && list.detail.known && !mesh->coarser.empty()
            ? SkinnedMeshRenderer::PickDetailLevel(list.detail.ScreenShare(GetTransform().GetPosition(), detailHeight),
                                                   detailLevel, list.detail.detailScale)
            : 0;
    const Mesh& drawn = mesh->AtLevel(detailLevel);
    if (drawn.indices.empty()) return;
    DrawItem item;
    item.mesh = &drawn;
    item.model = GetTransform().LocalToWorld();
    item.castShadows = castShadows;
    item.receiveShadows = receiveShadows;
    item.sortingOrder = sortingOrder;
    // Uses the full mesh's centre at whatever level is drawn, so a change of level does not shift
    // the sorting.
    item.sortCenter = glm::vec3(item.model * glm::vec4(mesh->bounds.center, 1.0f));
    // Without materials the mesh is still drawn once, with what MaterialAt(0) gives.
    const size_t count = sharedMaterials.empty() ? 1 : sharedMaterials.size();
    for (size_t i = 0; i < count; ++i) {
        item.material = &MaterialAt(i);
        list.Add(item);
    }
}

void MeshRenderer::VisitFields(FieldVisitor& v) {
    v("mesh", mesh);
    v("materials", sharedMaterials);
    v("castShadows", castShadows);
    v("receiveShadows", receiveShadows);
    v("sortingOrder", sortingOrder);
}
