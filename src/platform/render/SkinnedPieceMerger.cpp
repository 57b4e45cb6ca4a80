/*
 * Joins skinned draws of one skeleton that differ only in colour into one mesh with the colours in
 * its vertices. Merge collects the indices of fitting items, sorts them by skeleton, splits each
 * group into runs of joinable pieces and hands runs of two or more to Join. Join keeps the cached
 * mesh if Matches accepts it and otherwise calls Build, then turns the run's first item into the
 * joined draw. Join, Matches and Build all read the member `run`, so it must be filled and sorted
 * before Join is called.
 */
#include "platform/render/SkinnedPieceMerger.h"

#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include <algorithm>
#include <cstring>
#include <functional>

namespace {
constexpr const char* CLOTHING = "Clothing";
constexpr const char* LIT = "Lit";
// Clothing flares toward white by this amount; at zero it shades exactly like Lit.
constexpr const char* IMPACT = "_TextureImpact";

bool AtRest(const Material& m) {
    return m.shader == CLOTHING && m.GetFloat(IMPACT) == 0.0f;
}

const std::string& ShadedAs(const Material& m) {
    static const std::string lit = LIT;
    return AtRest(m) ? lit : m.shader;
}

// The named floats that change the look (a resting clothing's zero impact does not).
bool Counts(const Material& m, const std::string& name) {
    return !(name == IMPACT && AtRest(m));
}

// Compared in both directions, because a float that only one material has must also set them
// apart: {x: 1} against {} passes from the empty side and fails from the other.
bool SameFloats(const Material& a, const Material& b) {
    auto covered = [](const Material& x, const Material& y) {
        for (const auto& [name, value] : x.Floats())
            if (Counts(x, name) && (!y.HasFloat(name) || !Counts(y, name) || y.GetFloat(name) != value)) return false;
        return true;
    };
    return covered(a, b) && covered(b, a);
}

// Equal pointers settle it quickly; separate arrays are compared byte by byte, since pieces of one
// skeleton may each hold their own copy of the same matrices. The bone counts are compared first,
// so that memcmp stays inside both arrays.
bool SameSkin(const DrawItem& a, const DrawItem& b) {
    return a.boneCount == b.boneCount &&
           (a.skin == b.skin || std::memcmp(a.skin, b.skin, sizeof(glm::mat4) * static_cast<size_t>(a.boneCount)) == 0);
}

bool Joinable(const DrawItem& a, const DrawItem& b) {
    return SameSkin(a, b) && a.castShadows == b.castShadows && a.receiveShadows == b.receiveShadows &&
           a.texture == b.texture && a.hasBounds == b.hasBounds && SkinnedPieceMerger::Alike(*a.material, *b.material);
}

// The batcher's order of shaders.
size_t ShaderKey(const Material& m) {
    return std::hash<std::string>{}(m.shader) & 0x7fffffff;
}

glm::vec4 Tint(const DrawItem& item) {
    return item.material->color * item.color;
}

// The union is taken on corners, as centres and half-sizes cannot be merged directly: spans 0 to 2
// and 1 to 5 give 0 to 5, so centre 2.5 and half-size 2.5.
void Grow(Bounds& box, const Bounds& other) {
    const glm::vec3 lo = glm::min(box.Min(), other.Min()), hi = glm::max(box.Max(), other.Max());
    box.center = (lo + hi) * 0.5f;
    box.extents = (hi - lo) * 0.5f;
}
} // namespace

SkinnedPieceMerger::SkinnedPieceMerger() = default;
SkinnedPieceMerger::~SkinnedPieceMerger() = default;

// The multiplication spreads the small run numbers over many bits, so that the looks of one
// skeleton get well separated hashes.
size_t SkinnedPieceMerger::KeyHash::operator()(const Key& k) const {
    return std::hash<const void*>{}(k.skeleton) ^ (static_cast<size_t>(k.run) * 0x9E3779B97F4A7C15ull);
}

bool SkinnedPieceMerger::Alike(const Material& a, const Material& b) {
    return ShadedAs(a) == ShadedAs(b) && a.texture == b.texture && a.blend == b.blend &&
           a.renderQueue == b.renderQueue && a.doubleSided == b.doubleSided && a.depthWrite == b.depthWrite &&
           a.depthOffset == b.depthOffset && a.Colors() == b.Colors() && SameFloats(a, b);
}

void SkinnedPieceMerger::Merge(std::vector<DrawItem>& items) {
    ++frame;
    merged = 0;
    order.clear();
    for (size_t i = 0; i < items.size(); ++i) {
        const DrawItem& d = items[i];
        if (d.skin && d.skinGroup && d.mesh && d.material && !d.material->IsTransparent() && !d.particles)
            order.push_back(i);
    }
    // std::less orders unrelated pointers reliably, which a plain < does not promise. The index
    // breaks ties, so pieces of a skeleton stay in listed order and the first one listed leads its
    // look.
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (items[a].skinGroup != items[b].skinGroup)
            return std::less<const void*>{}(items[a].skinGroup, items[b].skinGroup);
        return a < b;
    });
    taken.assign(order.size(), 0);
    for (size_t start = 0; start < order.size();) {
        // The pieces of one skeleton, then its looks one by one, each led by its first piece.
        size_t end = start;
        while (end < order.size() && items[order[end]].skinGroup == items[order[start]].skinGroup)
            ++end;
        int look = 0;
        // With a red Lit, a piece of another shader and a blue Lit, the first round takes both Lit
        // pieces as look 0 and the second takes the other piece as look 1. A look of one piece is
        // counted as well, though it is not joined.
        for (size_t lead = start; lead < end; ++lead) {
            if (taken[lead]) continue;
            run.clear();
            for (size_t k = lead; k < end; ++k)
                if (!taken[k] && (k == lead || Joinable(items[order[lead]], items[order[k]]))) {
                    taken[k] = 1;
                    run.push_back(order[k]);
                }
            // Drawn in the order separate draws had (by shader first, then as listed), so that
            // where a piece and the body meet at one depth the same one shows. A plain sort with
            // the listing as the tie-break: a stable one would take a buffer from the heap.
            std::sort(run.begin(), run.end(), [&](size_t a, size_t b) {
                const auto ka = ShaderKey(*items[a].material), kb = ShaderKey(*items[b].material);
                return ka != kb ? ka < kb : a < b;
            });
            // The sort may have moved the leading piece, so here it only supplies the skeleton;
            // the joined draw goes into the slot of run.front().
            if (run.size() > 1) Join(items, Key{items[order[lead]].skinGroup, look});
            ++look;
        }
        start = end;
    }
    // The sweep runs once in KEEP_FRAMES frames. A mesh last used in frame 10 survives the sweep
    // at 120, as 130 is not below 120, and goes at 240.
    if (frame % KEEP_FRAMES == 0)
        for (auto it = joined.begin(); it != joined.end();)
            it = it->second.lastFrame + KEEP_FRAMES < frame ? joined.erase(it) : std::next(it);
}

void SkinnedPieceMerger::Join(std::vector<DrawItem>& items, const Key& key) {
    // A new key gets an empty entry here; its null mesh makes Matches fail, so Build fills it.
    Joined& j = joined[key];
    if (!Matches(j, items)) Build(j, items);
    j.lastFrame = frame;
    ++merged;
    DrawItem& lead = items[run.front()];
    for (size_t k = 1; k < run.size(); ++k) {
        DrawItem& piece = items[run[k]];
        if (lead.hasBounds) Grow(lead.bounds, piece.bounds);
        // The slot is emptied instead of erased, because `run` and `order` hold indices into
        // `items` that an erase would shift.
        piece.material = nullptr;
    }
    lead.mesh = j.mesh.get();
    lead.material = j.material;
    // The vertices already carry material colour times item colour, so a tint left here would be
    // applied twice.
    lead.color = glm::vec4(1.0f);
    if (lead.hasBounds) lead.sortCenter = lead.bounds.center;
}

bool SkinnedPieceMerger::Matches(const Joined& j, const std::vector<DrawItem>& items) const {
    // The mesh test comes first because the material is null as well until the first Build. Alike
    // then catches a material edited in place, whose pointer is still the same.
    if (!j.mesh || j.pieces.size() != run.size() || !Alike(*j.material, *items[run.front()].material)) return false;
    for (size_t k = 0; k < run.size(); ++k) {
        const DrawItem& d = items[run[k]];
        const Piece& p = j.pieces[k];
        if (p.mesh != d.mesh->Id() || p.version != d.mesh->Version() || p.material != d.material || p.color != Tint(d))
            return false;
    }
    return true;
}

void SkinnedPieceMerger::Build(Joined& j, const std::vector<DrawItem>& items) {
    ++builds;
    if (!j.mesh) j.mesh = std::make_shared<Mesh>();
    Mesh& m = *j.mesh;
    m.Clear();
    j.pieces.clear();
    size_t vertices = 0, indices = 0;
    for (size_t index : run) {
        vertices += items[index].mesh->VertexCount();
        indices += items[index].mesh->indices.size();
    }
    m.Reserve(vertices, indices);
    for (size_t index : run) {
        const DrawItem& d = items[index];
        const glm::vec4 tint = Tint(d);
        j.pieces.push_back(Piece{d.mesh->Id(), d.mesh->Version(), d.material, tint});
        m.AppendSkinned(*d.mesh, tint, 0);
    }
    m.bindPoses = items[run.front()].mesh->bindPoses;
    m.RecalculateBounds();
    m.MarkChanged();
    j.material = WhiteFor(*items[run.front()].material);
}

// The returned pointer stays good while `whites` grows, since the vector moves only the shared
// pointers and not the materials they own. The source's colour is not copied, as it goes into the
// vertices.
const Material* SkinnedPieceMerger::WhiteFor(const Material& m) {
    for (const std::shared_ptr<Material>& w : whites)
        if (Alike(*w, m)) return w.get();
    auto w = std::make_shared<Material>();
    w->name = m.name + " (joined)";
    // Clothing at rest is stored as Lit and its zero impact is left out below, so Alike finds this
    // material again for either shader.
    w->shader = ShadedAs(m);
    w->texture = m.texture;
    w->blend = m.blend;
    w->renderQueue = m.renderQueue;
    w->doubleSided = m.doubleSided;
    w->depthWrite = m.depthWrite;
    w->depthOffset = m.depthOffset;
    for (const auto& [name, value] : m.Floats())
        if (Counts(m, name)) w->SetFloat(name, value);
    for (const auto& [name, value] : m.Colors())
        w->SetColor(name, value);
    whites.push_back(w);
    return w.get();
}
