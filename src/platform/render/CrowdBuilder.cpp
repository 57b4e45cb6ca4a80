/*
 * Groups the frame's draws by look and lays each group end to end in one kept mesh, with a run of
 * bone matrices per member in a shared palette. A frame runs Begin, Add for each item, then
 * Finish, which matches this frame's candidates to the members of each kept mesh, rebuilds the
 * mesh where they no longer fit, and writes groups and palette afresh. A Member's candidate is an
 * index into the current `now` list, so it means nothing after the next Begin.
 */
#include "platform/render/CrowdBuilder.h"

#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include <algorithm>
#include <functional>
#include <limits>

namespace {
// A crowd whose look no draw has asked for this many frames lets go of its mesh.
constexpr int UNUSED_FRAMES_KEPT = 120;

// These fields decide which crowd an item joins, and KeptFor copies the same ones into a new
// group. A field added here must be copied there too, or the new group would not match its own
// item.
bool SameLook(const CrowdBuilder::Group& g, const DrawItem& d) {
    return g.material == d.material && g.texture == d.texture && g.color == d.color &&
           g.receiveShadows == d.receiveShadows && g.castShadows == d.castShadows && g.skinned == (d.skin != nullptr);
}

// A rigid mesh counts as one bone, its model matrix. The result must equal the number of matrices
// Collect appends for the item, or every later member would read shifted bones.
int BoneCount(const DrawItem& d) {
    return d.skin ? d.boneCount : 1;
}

// The shortest run of indices that holds every run taken.
struct Span {
    // The starting values describe an empty span: end stays below first until a run is taken, so
    // Range gives {0, 0}. Runs {30, 12} and {60, 6} give first 30 and end 66, hence {30, 36}, with
    // whatever lies between them included.
    int first = std::numeric_limits<int>::max();
    int end = 0;
    void Take(const CrowdBuilder::IndexRange& r) {
        if (r.count == 0) return;
        first = std::min(first, r.first);
        end = std::max(end, r.first + r.count);
    }
    CrowdBuilder::IndexRange Range() const {
        return end > first ? CrowdBuilder::IndexRange{first, end - first} : CrowdBuilder::IndexRange{};
    }
};
} // namespace

CrowdBuilder::CrowdBuilder() = default;
CrowdBuilder::~CrowdBuilder() = default;

// Owners are compared with std::less because a plain < on unrelated pointers has no guaranteed
// order, and the sorts and the paired walk in Match need a strict one.
bool CrowdBuilder::Key::operator<(const Key& o) const {
    if (owner != o.owner) return std::less<const void*>{}(owner, o.owner);
    return mesh < o.mesh;
}

bool CrowdBuilder::Joins(const DrawItem& item) {
    if (!item.mesh || !item.material || item.particles || !item.owner) return false;
    const Material& m = *item.material;
    return !m.IsTransparent() && m.renderQueue == GEOMETRY_QUEUE && m.depthTest == DepthTest::LessEqual &&
           item.uvRect == glm::vec4(0, 0, 1, 1) && (!item.skin || item.boneCount > 0);
}

// Only the candidates are dropped; the meshes and their member lists stay for Finish to compare
// against.
void CrowdBuilder::Begin() {
    for (auto& k : kept)
        k->now.clear();
}

// A linear search over the looks seen lately. The returned reference survives growth of `kept`, as
// the vector holds pointers to the Kept objects.
CrowdBuilder::Kept& CrowdBuilder::KeptFor(const DrawItem& item) {
    for (auto& k : kept)
        if (SameLook(k->group, item)) return *k;
    auto k = std::make_unique<Kept>();
    k->group.mesh = std::make_shared<Mesh>();
    k->group.mesh->name = "Crowd";
    k->group.material = item.material;
    k->group.texture = item.texture;
    k->group.color = item.color;
    k->group.receiveShadows = item.receiveShadows;
    k->group.castShadows = item.castShadows;
    k->group.skinned = item.skin != nullptr;
    kept.push_back(std::move(k));
    return *kept.back();
}

// Stores the item's address, not a copy, and reads its mesh at once, so the item must have passed
// Joins.
void CrowdBuilder::Add(const DrawItem& item, bool seen, bool mapped, bool near, float depth) {
    KeptFor(item).now.push_back(Candidate{Key{item.owner, item.mesh->Id()}, &item, seen, mapped, near, depth});
}

// Two passes over the kept crowds put the skinned groups before the rigid ones. A crowd goes on
// its 121st undrawn frame in a row, when its count passes 120.
void CrowdBuilder::Finish() {
    groups.clear();
    palette.clear();
    Collect(true);
    Collect(false);
    kept.erase(std::remove_if(kept.begin(), kept.end(),
                              [](const std::unique_ptr<Kept>& k) { return k->unused > UNUSED_FRAMES_KEPT; }),
               kept.end());
}

// Crowds left undrawn this frame are skipped, since the device was not handed their meshes and may
// hold no current copy.
void CrowdBuilder::ReleaseDrawnVertices() {
    for (auto& k : kept) {
        if (k->unused > 0 || k->released) continue;
        k->group.mesh->FreeBuffers();
        k->released = true;
    }
}

// Sorts this frame's candidates by key and walks them beside builtByKey, writing each member's
// candidate or -1. A rebuild is asked for when a drawn candidate has no member, or when its mesh
// version or bone count has changed. Candidates that are merely near do not ask for one.
bool CrowdBuilder::Match(Kept& k) {
    k.nowByKey.resize(k.now.size());
    for (size_t i = 0; i < k.now.size(); ++i)
        k.nowByKey[i] = static_cast<int>(i);
    std::sort(k.nowByKey.begin(), k.nowByKey.end(), [&](int a, int b) {
        // Equal keys fall back to listing order, so two items of one owner and mesh pair with the
        // same members each frame.
        if (k.now[a].key == k.now[b].key) return a < b;
        return k.now[a].key < k.now[b].key;
    });
    // Both lists by key, walked together; equal keys pair up in order.
    bool rebuild = false;
    size_t c = 0;
    for (int index : k.builtByKey) {
        Member& m = k.built[index];
        // Candidates passed over here have no member; they stay unmatched and are looked at after
        // the walk.
        while (c < k.nowByKey.size() && k.now[k.nowByKey[c]].key < m.key)
            ++c;
        m.candidate = -1;
        if (c < k.nowByKey.size() && k.now[k.nowByKey[c]].key == m.key) {
            Candidate& found = k.now[k.nowByKey[c]];
            found.matched = true;
            m.candidate = k.nowByKey[c];
            ++c;
            // A joined character rebuilt after a theft, a mesh that changed: build again.
            if (found.Drawn() && (found.item->mesh->Version() != m.version || BoneCount(*found.item) != m.boneCount))
                rebuild = true;
        }
    }
    for (const Candidate& candidate : k.now)
        if (candidate.Drawn() && !candidate.matched) rebuild = true;
    return rebuild;
}

// Relays the mesh from the drawn and near candidates, and replaces both member lists, so it sets
// every candidate index anew and overrides what Match found.
void CrowdBuilder::Build(Kept& k) {
    ++builds;
    k.released = false;
    k.built.clear();
    order.clear();
    for (size_t i = 0; i < k.now.size(); ++i)
        if (k.now[i].Drawn() || k.now[i].near) order.push_back(static_cast<int>(i));
    // Near to far, so that what a pass draws lies in one short run.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return k.now[a].depth < k.now[b].depth; });
    for (int i : order) {
        const Candidate& c = k.now[i];
        k.built.push_back(Member{c.key, c.item->mesh->Version(), BoneCount(*c.item), i, IndexRange{}});
    }
    k.builtByKey.resize(k.built.size());
    for (size_t i = 0; i < k.built.size(); ++i)
        k.builtByKey[i] = static_cast<int>(i);
    std::stable_sort(k.builtByKey.begin(), k.builtByKey.end(),
                     [&](int a, int b) { return k.built[a].key < k.built[b].key; });
    Mesh& m = *k.group.mesh;
    m.Clear();
    size_t vertices = 0, indices = 0;
    for (const Member& member : k.built) {
        vertices += k.now[member.candidate].item->mesh->VertexCount();
        indices += k.now[member.candidate].item->mesh->indices.size();
    }
    m.Reserve(vertices, indices);
    // The first bone of the next member, counted from the crowd's own start. Members with 20, 1
    // and 20 bones begin at 0, 20 and 21, the order in which Collect appends their matrices.
    int bones = 0;
    for (Member& member : k.built) {
        const DrawItem& d = *k.now[member.candidate].item;
        const int first = static_cast<int>(m.indices.size());
        m.AppendSkinned(*d.mesh, glm::vec4(1.0f), bones, !d.skin);
        member.indices = IndexRange{first, static_cast<int>(m.indices.size()) - first};
        bones += member.boneCount;
    }
    m.RecalculateBounds();
    m.MarkChanged();
}

void CrowdBuilder::Collect(bool skinned) {
    for (auto& k : kept) {
        if (k->group.skinned != skinned) continue;
        const bool drawn = std::any_of(k->now.begin(), k->now.end(), [](const Candidate& c) { return c.Drawn(); });
        if (!drawn) {
            // Capped one past the limit: enough for Finish to drop the crowd, with no further
            // growth.
            k->unused = std::min(k->unused + 1, UNUSED_FRAMES_KEPT + 1);
            continue;
        }
        const bool returned = k->unused > 0;
        k->unused = 0;
        // Match stands first because it must run every drawn frame: it also refreshes the
        // candidate indices read below. The second test rebuilds a crowd whose vertices were freed
        // and which then went undrawn.
        if (Match(*k) || (k->released && returned)) Build(*k);
        k->group.paletteOffset = static_cast<int>(palette.size());
        k->group.members = static_cast<int>(k->built.size());
        Span seen, mapped;
        for (const Member& m : k->built) {
            // Every branch appends exactly boneCount matrices, so the members behind keep their
            // places in the palette.
            if (m.candidate < 0) {
                // Gone since the mesh was built: its triangles collapse and draw nothing.
                palette.insert(palette.end(), static_cast<size_t>(m.boneCount), glm::mat4(0.0f));
                continue;
            }
            const DrawItem& d = *k->now[m.candidate].item;
            if (d.mesh->Version() != m.version || BoneCount(d) != m.boneCount) {
                // Changed out of view: hidden until a pass draws it and the crowd is rebuilt.
                palette.insert(palette.end(), static_cast<size_t>(m.boneCount), glm::mat4(0.0f));
                continue;
            }
            if (d.skin)
                palette.insert(palette.end(), d.skin, d.skin + d.boneCount);
            else
                palette.push_back(d.model);
            const Candidate& c = k->now[m.candidate];
            if (c.seen) seen.Take(m.indices);
            if (c.mapped) mapped.Take(m.indices);
        }
        k->group.seen = seen.Range();
        k->group.mapped = mapped.Range();
        // The group is copied with a shared pointer to the mesh, so the list stays usable whatever
        // happens to `kept`.
        groups.push_back(k->group);
    }
}
