#pragma once
// Many draws in one: the opaque meshes of a frame that share a material, texture, colour and
// shadow flags are laid end to end in one crowd mesh, drawn in one call. Every member brings its
// run of bone matrices to the frame's crowd palette (which the GPU reads from a float texture):
// a skinned character its skin matrices, a rigid mesh (a house, a spinning saw) its world
// matrix as one bone, so that moving costs no rebuild. Each vertex's bones are counted from its
// crowd's first matrix.
//
// The crowd mesh is kept between frames and rebuilt only when something must be drawn that it
// does not hold: a thing comes into view, a theft or an equip rebuilds a character's joined
// mesh. A rebuild takes in what is near the view too, so that the next few things coming into
// view are already there; a member that is gone gets zero matrices (its triangles collapse to
// a point and draw nothing) until the next rebuild. A steady frame only rewrites the palette.
//
// The members are laid out near to far along the view, so that each pass draws one run of the
// crowd's indices: from its nearest member to its farthest, the members on either side that only
// the other pass needs (or only the next rebuild) left out.
//
// Once the GPU holds a frame's crowd meshes, ReleaseDrawnVertices frees their CPU vertices:
// nothing reads them again, as a rebuild lays the members end to end anew. No GL here.
#include "platform/render/DrawList.h"
#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <vector>

class CrowdBuilder {
public:
    // A run of a crowd mesh's indices.
    struct IndexRange {
        int first = 0;
        int count = 0;
    };
    struct Group {
        std::shared_ptr<Mesh> mesh; // every member's vertices, bones counted from paletteOffset
        const Material* material = nullptr;
        const Texture* texture = nullptr;
        glm::vec4 color{1.0f};
        bool receiveShadows = true;
        bool castShadows = true;
        bool skinned = false;  // characters (drawn first, as they stand in front of the street)
        int paletteOffset = 0; // into Palette(): the group's first bone
        int members = 0;
        IndexRange seen;   // what the camera's pass draws of it
        IndexRange mapped; // what the shadow map's pass draws of it
    };

    CrowdBuilder();
    ~CrowdBuilder();

    // Whether `item` can be drawn in a crowd: an opaque mesh of the main queue with the plain
    // depth test and its whole texture, skinned or not, from a known renderer.
    static bool Joins(const DrawItem& item);
    // Starts a frame; then Add every joining item of the frame, then Finish. `seen`: the camera
    // sees it; `mapped`: it casts into the shadow map; `near`: close to the view, taken in when
    // the crowd is rebuilt; `depth`: how far along the view it stands. The items must stay in
    // place until Finish.
    void Begin();
    void Add(const DrawItem& item, bool seen, bool mapped, bool near, float depth);
    void Finish();

    // This frame's crowds, the skinned ones first.
    const std::vector<Group>& Groups() const { return groups; }
    // The bone matrices of every member this frame, crowd after crowd.
    const std::vector<glm::mat4>& Palette() const { return palette; }
    // Crowd meshes built since the start.
    int64_t BuildCount() const { return builds; }
    // Called once the GPU has taken this frame's crowds: frees each one's vertices and indices,
    // keeping its version and bounds, so that the GPU copy goes on being drawn. A crowd that
    // comes back after a frame undrawn is rebuilt, as the GPU may have let its copy go.
    void ReleaseDrawnVertices();

    // The queue of ordinary opaque geometry, the only one crowds are drawn in.
    static constexpr int GEOMETRY_QUEUE = 2000;

private:
    struct Key {
        const void* owner;
        uint64_t mesh;
        bool operator<(const Key& o) const;
        bool operator==(const Key& o) const { return owner == o.owner && mesh == o.mesh; }
    };
    struct Candidate {
        Key key;
        const DrawItem* item;
        bool seen, mapped, near;
        float depth;
        bool matched = false;
        bool Drawn() const { return seen || mapped; }
    };
    struct Member {
        Key key;
        uint64_t version;
        int boneCount;
        int candidate = -1; // this frame's item, or -1: gone
        IndexRange indices; // its run of the crowd mesh's indices
    };
    struct Kept {
        Group group;
        std::vector<Member> built;   // what the mesh holds, in order
        std::vector<int> builtByKey; // indices into built, by key
        std::vector<Candidate> now;  // this frame's items, in listing order
        std::vector<int> nowByKey;   // indices into now, by key
        int unused = 0;              // frames since a pass last drew it
        bool released = false;       // the mesh's vertices are freed: only the GPU holds them
    };
    Kept& KeptFor(const DrawItem& item);
    // Finds this frame's item of every member; true when the mesh must be rebuilt.
    bool Match(Kept& k);
    void Build(Kept& k);
    void Collect(bool skinned);

    std::vector<std::unique_ptr<Kept>> kept;
    std::vector<Group> groups;
    std::vector<glm::mat4> palette;
    int64_t builds = 0;
    std::vector<int> order; // a rebuild's members, by depth, reused
};
