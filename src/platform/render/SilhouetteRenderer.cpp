/*
 * Draws the opaque meshes of the renderers below this object a second time in one flat material.
 * CollectDraws lets active mesh renderers fill a private list, then copies the suitable items to
 * the caller's list with material, texture and shadow flags replaced.
 */
#include "platform/render/SilhouetteRenderer.h"

#include "platform/render/MeshRenderer.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/scene/FieldVisitor.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"

void SilhouetteRenderer::VisitFields(FieldVisitor& v) {
    v("materials", sharedMaterials);
    v("sortingOrder", sortingOrder);
}

Bounds SilhouetteRenderer::GetWorldBounds() const {
    Bounds b;
    b.center = GetTransform().GetPosition();
    return b;
}

void SilhouetteRenderer::CollectDraws(DrawList& list) {
    const Material& tint = MaterialAt(0);
    below.clear();
    GetGameObject().GetComponentsInChildren<Renderer>(below);
    echoed.Clear();
    for (Renderer* r : below) {
        if (r == this || !r->IsActiveAndEnabled()) continue;
        // Only the body and its clothes: meshes, skinned or not.
        if (!dynamic_cast<MeshRenderer*>(r) && !dynamic_cast<SkinnedMeshRenderer*>(r)) continue;
        r->CollectDraws(echoed);
    }
    // Each item is taken by value, so its mesh, model matrix and skin pointer carry over and the
    // silhouette has the same pose as the original draw.
    for (DrawItem item : echoed.Items()) {
        if (item.particles || !item.material || item.material->IsTransparent()) continue;
        item.material = &tint;
        item.texture = nullptr;
        item.castShadows = false;
        item.receiveShadows = false;
        item.sortingOrder = sortingOrder;
        list.Add(item);
    }
}
