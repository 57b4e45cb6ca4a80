#include "platform/render/RenderBatcher.h"

#include "platform/render/BuiltinMaterials.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/render/Texture.h"
#include <algorithm>
#include <array>
#include <cstring>
#include <functional>

namespace {
// A blob shadow's radius for a character's height, and how far above the ground it lies.
constexpr float BLOB_RADIUS_PER_HEIGHT = 0.25f;
constexpr float BLOB_LIFT = 0.02f;
// A rebuilt crowd takes in what is this close to the view (metres), so that walking on does not
// rebuild it for every thing that comes into view.
constexpr float CROWD_REACH = 12.0f;

using Planes = std::array<glm::vec4, 6>;

// The six planes of the view volume, pointing inward (rows of the view-projection matrix).
Planes FrustumPlanes(const glm::mat4& m) {
    const glm::mat4 t = glm::transpose(m);
    Planes p = {t[3] + t[0], t[3] - t[0], t[3] + t[1], t[3] - t[1], t[3] + t[2], t[3] - t[2]};
    for (glm::vec4& plane : p)
        plane /= glm::length(glm::vec3(plane));
    return p;
}

bool Outside(const Planes& planes, const Bounds& b) {
    for (const glm::vec4& p : planes) {
        const glm::vec3 n(p);
        const float r = glm::dot(glm::abs(n), b.extents);
        if (glm::dot(n, b.center) + p.w + r < 0) return true;
    }
    return false;
}

int ShaderIndex(const Material& m) {
    return static_cast<int>(std::hash<std::string>{}(m.shader) & 0x7fffffff);
}

bool Mergeable(const DrawItem& a, const DrawItem& b) {
    return !a.skin && !b.skin && !a.particles && !b.particles && a.mesh == b.mesh && a.material == b.material &&
           a.texture == b.texture && a.receiveShadows == b.receiveShadows;
}
} // namespace

const RenderBatcher::Slot& RenderBatcher::MaterialSlot(const Material* m) {
    const size_t mask = materialSlots.size() - 1;
    size_t i = (reinterpret_cast<uintptr_t>(m) >> 4) * 0x9E3779B97F4A7C15ull & mask;
    while (true) {
        Slot& s = materialSlots[i];
        if (s.stamp != stamp) {
            // First time this frame: its order of appearance, and its shader's key hashed once.
            s = Slot{m, nextOrdinal++, ShaderIndex(*m), stamp};
            return s;
        }
        if (s.key == m) return s;
        i = (i + 1) & mask;
    }
}

int RenderBatcher::SkinOffset(const DrawItem& item, const DrawItem* previous, int previousOffset) {
    // The pieces of one character come one after another, most with the same matrices.
    if (previous && previous->skin && previous->boneCount == item.boneCount &&
        (previous->skin == item.skin ||
         std::memcmp(previous->skin, item.skin, sizeof(glm::mat4) * static_cast<size_t>(item.boneCount)) == 0))
        return previousOffset;
    const int offset = static_cast<int>(skins.size());
    skins.insert(skins.end(), item.skin, item.skin + item.boneCount);
    skins.resize((skins.size() + SKIN_ALIGN - 1) / SKIN_ALIGN * SKIN_ALIGN);
    return offset;
}

void RenderBatcher::Build(const std::vector<DrawItem>& items, const FrameView& view, bool shadows) {
    opaqueRecords.clear();
    transparentRecords.clear();
    shadowRecords.clear();
    opaque.clear();
    transparent.clear();
    shadowCasters.clear();
    overlay.clear();
    instances.clear();
    particles.clear();
    skins.clear();
    skinOffsets.assign(items.size(), 0);
    blobs.clear();
    crowd.Begin();
    culled = 0;
    // Keep the table at most half full; growing happens only when the scene gains materials.
    size_t wanted = 64;
    while (wanted < items.size() * 2)
        wanted *= 2;
    if (materialSlots.size() < wanted) materialSlots.assign(wanted, Slot{});
    if (++stamp == 0) {
        std::fill(materialSlots.begin(), materialSlots.end(), Slot{});
        stamp = 1;
    }
    nextOrdinal = 0;

    const Planes planes = FrustumPlanes(view.viewProj);
    const Planes shadowPlanes = FrustumPlanes(view.shadowViewProj);
    const DrawItem* previousSkinned = nullptr;
    int previousSkinOffset = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        const DrawItem& item = items[i];
        if (!item.material || (!item.mesh && !item.particles)) continue;
        const Material& m = *item.material;
        const Slot& slot = MaterialSlot(&m);
        Record r{m.renderQueue,
                 slot.shader,
                 slot.ordinal,
                 item.texture ? item.texture->Id() : 0,
                 item.mesh ? item.mesh->Id() : 0,
                 glm::dot(item.sortCenter - view.cameraPosition, view.cameraForward),
                 item.sortingOrder,
                 static_cast<int>(i),
                 item.receiveShadows};
        // Skinned meshes move their vertices on the GPU: only those whose renderer gives their
        // bounds are culled.
        const bool cullable = !item.particles && item.mesh && (!item.skin || item.hasBounds);
        const Bounds world =
            !cullable ? Bounds{} : (item.skin ? item.bounds : item.mesh->bounds.Transformed(item.model));
        const bool castsShadow = shadows && item.castShadows && !m.IsTransparent() && item.mesh && !item.particles &&
                                 (!cullable || !Outside(shadowPlanes, world));
        const bool seen = !cullable || !Outside(planes, world);
        if (CrowdBuilder::Joins(item)) {
            // Drawn in its crowd when either pass draws it (characters leave the map for their
            // discs); taken into a rebuilt crowd when near the view.
            const bool mapped = castsShadow && !(item.skin && view.blobShadows);
            const bool near = seen || (cullable && !Outside(planes, Bounds{world.center, world.extents + CROWD_REACH}));
            crowd.Add(item, seen, mapped, near, glm::dot(world.center, view.cameraForward));
            if (item.skin && seen && shadows && item.castShadows && view.blobShadows) AddBlob(item);
            if (!seen) ++culled;
            continue;
        }
        if (item.skin && (castsShadow || seen)) {
            skinOffsets[i] = SkinOffset(item, previousSkinned, previousSkinOffset);
            previousSkinned = &item;
            previousSkinOffset = skinOffsets[i];
        }
        if (castsShadow) shadowRecords.push_back(r);
        if (!seen) {
            ++culled;
            continue;
        }
        (m.IsTransparent() ? transparentRecords : opaqueRecords).push_back(r);
    }

    std::sort(opaqueRecords.begin(), opaqueRecords.end(), [](const Record& a, const Record& b) {
        if (a.queue != b.queue) return a.queue < b.queue;
        if (a.shader != b.shader) return a.shader < b.shader;
        if (a.material != b.material) return a.material < b.material;
        if (a.texture != b.texture) return a.texture < b.texture;
        if (a.mesh != b.mesh) return a.mesh < b.mesh;
        if (a.receiveShadows != b.receiveShadows) return a.receiveShadows < b.receiveShadows;
        // Near first within a batch, so the depth test spares the far ones their shading.
        if (a.depth != b.depth) return a.depth < b.depth;
        return a.index < b.index;
    });
    std::sort(transparentRecords.begin(), transparentRecords.end(), [](const Record& a, const Record& b) {
        if (a.queue != b.queue) return a.queue < b.queue;
        if (a.depth != b.depth) return a.depth > b.depth; // far first
        if (a.order != b.order) return a.order < b.order;
        return a.index < b.index;
    });
    // Depth only: the mesh is all that matters.
    std::sort(shadowRecords.begin(), shadowRecords.end(), [&](const Record& a, const Record& b) {
        const bool sa = items[a.index].skin != nullptr, sb = items[b.index].skin != nullptr;
        if (sa != sb) return sa < sb;
        if (a.mesh != b.mesh) return a.mesh < b.mesh;
        return a.index < b.index;
    });
    crowd.Finish();
    Emit(opaqueRecords, items, opaque, false);
    EmitCrowds(false);
    EmitBlobs();
    Emit(transparentRecords, items, transparent, false);
    if (shadows) EmitCrowds(true);
    Emit(shadowRecords, items, shadowCasters, true);
}

void RenderBatcher::AddBlob(const DrawItem& item) {
    if (!item.hasBounds) return;
    // The pose box without the culling margin: the character's own height.
    const float height = 2.0f * std::max(0.0f, item.bounds.extents.y - SkinnedMeshRenderer::CULL_MARGIN) /
                         SkinnedMeshRenderer::CULL_MARGIN_SCALE;
    blobs.push_back(Blob{item.skinGroup, glm::vec3(item.model[3]), height * BLOB_RADIUS_PER_HEIGHT});
}

void RenderBatcher::EmitCrowds(bool shadowPass) {
    crowdBatches.clear();
    for (const CrowdBuilder::Group& g : crowd.Groups()) {
        // What the pass needs of the crowd (nothing of it in the map when it casts no shadow, or
        // when its characters cast discs instead).
        const CrowdBuilder::IndexRange& run = shadowPass ? g.mapped : g.seen;
        if (run.count == 0) continue;
        Batch b;
        b.mesh = g.mesh.get();
        b.material = g.material;
        b.texture = g.texture;
        b.firstInstance = static_cast<int>(instances.size());
        b.instanceCount = 1;
        b.crowd = true;
        b.rigid = !g.skinned;
        b.skinOffset = g.paletteOffset;
        b.receiveShadows = g.receiveShadows;
        b.firstIndex = run.first;
        b.indexCount = run.count;
        instances.push_back(InstanceData{glm::mat4(1.0f), g.color, glm::vec4(0, 0, 1, 1)});
        crowdBatches.push_back(b);
    }
    if (shadowPass) {
        shadowCasters.insert(shadowCasters.end(), crowdBatches.begin(), crowdBatches.end());
        return;
    }
    // The crowds take the main queue's place in the opaque pass, before anything drawn later:
    // inserted at once, so that many crowds do not shift the rest of the pass once each.
    auto at = opaque.begin();
    while (at != opaque.end() && at->material->renderQueue < CrowdBuilder::GEOMETRY_QUEUE)
        ++at;
    opaque.insert(at, crowdBatches.begin(), crowdBatches.end());
}

void RenderBatcher::EmitBlobs() {
    if (blobs.empty()) return;
    // One disc a character, however many draws it took: the widest, its body's, which stands
    // where the character does (a backpack's piece hangs at the back, half as high).
    std::sort(blobs.begin(), blobs.end(), [](const Blob& a, const Blob& b) {
        if (a.skeleton != b.skeleton) return std::less<const void*>{}(a.skeleton, b.skeleton);
        return a.radius > b.radius;
    });
    Batch b;
    b.mesh = &BuiltinMaterials::BlobDisc();
    b.material = &BuiltinMaterials::BlobShadow();
    b.firstInstance = static_cast<int>(instances.size());
    b.receiveShadows = false;
    for (size_t i = 0; i < blobs.size(); ++i) {
        if (i > 0 && blobs[i].skeleton && blobs[i].skeleton == blobs[i - 1].skeleton) continue;
        const Blob& blob = blobs[i];
        glm::mat4 model(1.0f);
        model[0][0] = model[2][2] = blob.radius;
        model[3] = glm::vec4(blob.ground + glm::vec3(0, BLOB_LIFT, 0), 1.0f);
        instances.push_back(InstanceData{model, glm::vec4(1.0f), glm::vec4(0, 0, 1, 1)});
        ++b.instanceCount;
    }
    transparent.push_back(b);
}

void RenderBatcher::Emit(const std::vector<Record>& sorted, const std::vector<DrawItem>& items, std::vector<Batch>& out,
                         bool shadowPass) {
    const DrawItem* previous = nullptr;
    for (const Record& r : sorted) {
        const DrawItem& item = items[r.index];
        const bool merge =
            previous && !out.empty() &&
            (shadowPass ? (!item.skin && !previous->skin && item.mesh == previous->mesh) : Mergeable(*previous, item));
        if (item.particles) {
            Batch b;
            b.mesh = item.mesh;
            b.material = item.material;
            b.texture = item.texture;
            b.particles = true;
            b.firstInstance = static_cast<int>(particles.size());
            b.instanceCount = item.particleCount;
            b.receiveShadows = false;
            particles.insert(particles.end(), item.particles, item.particles + item.particleCount);
            out.push_back(b);
            previous = &item;
            continue;
        }
        if (!merge) {
            Batch b;
            b.mesh = item.mesh;
            b.material = item.material;
            b.texture = item.texture;
            b.firstInstance = static_cast<int>(instances.size());
            b.skin = item.skin;
            b.boneCount = item.boneCount;
            b.skinOffset = skinOffsets[r.index];
            b.receiveShadows = item.receiveShadows;
            out.push_back(b);
        }
        instances.push_back(InstanceData{item.skin ? glm::mat4(1.0f) : item.model, item.color, item.uvRect});
        ++out.back().instanceCount;
        previous = &item;
    }
}

void RenderBatcher::AddOverlay(const OverlayList& list, const Material& defaultMaterial) {
    const OverlayDraw* previous = nullptr;
    for (const OverlayDraw& d : list.Items()) {
        if (!d.mesh) continue;
        const Material* material = d.material ? d.material : &defaultMaterial;
        const bool merge = previous && previous->mesh == d.mesh &&
                           (previous->material ? previous->material : &defaultMaterial) == material &&
                           previous->texture == d.texture && previous->clipRect == d.clipRect;
        if (!merge) {
            Batch b;
            b.mesh = d.mesh;
            b.material = material;
            b.texture = d.texture;
            b.firstInstance = static_cast<int>(instances.size());
            b.receiveShadows = false;
            b.clipRect = d.clipRect;
            overlay.push_back(b);
        }
        instances.push_back(InstanceData{d.transform, d.color, glm::vec4(0, 0, 1, 1)});
        ++overlay.back().instanceCount;
        previous = &d;
    }
}
