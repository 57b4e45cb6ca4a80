#pragma once
// One draw per dressed character: the skinned pieces of one skeleton (body, clothes, hair, hat)
// that look alike but for their colour are joined into one skinned mesh whose vertices carry
// each piece's colour, drawn with one white material. The joined mesh is kept between frames
// and rebuilt only when a piece changes (a theft strips one, an equip adds one, a blend shape
// moves), so a steady frame only rewrites the draw list. No GL here.
#include "platform/render/DrawList.h"
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

class Material;

class SkinnedPieceMerger {
public:
    SkinnedPieceMerger();
    ~SkinnedPieceMerger();

    // Replaces the pieces of each skeleton in `items` by their joined draw; a replaced piece
    // keeps its slot with no material (the batcher skips it).
    void Merge(std::vector<DrawItem>& items);

    // Skeletons drawn as one mesh in the last Merge, and joined meshes built since the start.
    int MergedCount() const { return merged; }
    int64_t BuildCount() const { return builds; }

    // Pieces are joined only while their materials differ in colour alone: the materials for a
    // look are checked field by field. Clothing at rest (no "_TextureImpact") shades as Lit.
    static bool Alike(const Material& a, const Material& b);

    // A skeleton not drawn for this many frames lets go of its joined mesh.
    static constexpr int64_t KEEP_FRAMES = 120;

private:
    struct Piece {
        uint64_t mesh;
        uint64_t version;
        const Material* material;
        glm::vec4 color;
    };
    struct Joined {
        std::vector<Piece> pieces; // what the mesh was built from
        std::shared_ptr<Mesh> mesh;
        const Material* material = nullptr;
        int64_t lastFrame = 0;
    };
    struct Key {
        const void* skeleton;
        int run; // the skeleton's looks in order of first piece
        bool operator==(const Key& o) const { return skeleton == o.skeleton && run == o.run; }
    };
    struct KeyHash {
        size_t operator()(const Key& k) const;
    };
    // Joins the pieces `run` (indices into `items`, in drawing order) into one draw.
    void Join(std::vector<DrawItem>& items, const Key& key);
    bool Matches(const Joined& j, const std::vector<DrawItem>& items) const;
    void Build(Joined& j, const std::vector<DrawItem>& items);
    const Material* WhiteFor(const Material& m);

    std::vector<size_t> order; // skinned items, grouped by skeleton
    std::vector<size_t> run;   // the pieces of one look of one skeleton
    std::vector<char> taken;   // per item of `order`: already in a run
    std::unordered_map<Key, Joined, KeyHash> joined;
    std::vector<std::shared_ptr<Material>> whites; // one white material per look
    int64_t frame = 0;
    int64_t builds = 0;
    int merged = 0;
};
