#pragma once
// A triangle mesh on the CPU side: the renderer uploads it on first use and again whenever
// its version changes (meshes rebuilt every frame, like the vision cone's fan, call MarkChanged).
#include "platform/render/UniqueId.h"
#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

struct Bounds {
    glm::vec3 center{0.0f};
    glm::vec3 extents{0.0f}; // half sizes
    glm::vec3 Min() const { return center - extents; }
    glm::vec3 Max() const { return center + extents; }
    void Encapsulate(const glm::vec3& p);
    // The box around this box moved through `m` (a renderer's world bounds).
    Bounds Transformed(const glm::mat4& m) const;
};

class Mesh {
public:
    std::string name;

    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;
    std::vector<glm::vec2> uvs;
    std::vector<glm::vec4> colors; // per-vertex colour, multiplied with the material's (optional)
    std::vector<uint32_t> indices; // three a triangle

    // Skinning: up to four bones a vertex, indices into the renderer's bone list.
    std::vector<glm::ivec4> boneIndices;
    std::vector<glm::vec4> boneWeights;
    std::vector<glm::mat4> bindPoses; // per bone: inverse(bone world) × renderer world, both in the bind pose

    // Blend shapes: per-vertex offsets added with the renderer's weights (0 … 100 and beyond).
    struct BlendShape {
        std::string name;
        std::vector<glm::vec3> deltaPositions;
        std::vector<glm::vec3> deltaNormals; // may be empty
    };
    std::vector<BlendShape> blendShapes;

    Bounds bounds;

    // Levels of detail: the same mesh cut with fewer triangles for drawing far away, finest
    // first (level 1 is coarser[0]), each with the same bones, bind poses and blend shapes.
    std::vector<std::shared_ptr<const Mesh>> coarser;
    // The mesh to draw at `level` (0 this one; past the coarsest, the coarsest).
    const Mesh& AtLevel(int level) const;

    size_t VertexCount() const { return positions.size(); }
    size_t TriangleCount() const { return indices.size() / 3; }
    bool IsSkinned() const { return !boneWeights.empty(); }
    int BlendShapeIndex(const std::string& shapeName) const;

    void RecalculateBounds();
    void RecalculateNormals();
    // Empties the mesh but keeps the buffers' capacity, so rebuilding allocates nothing.
    void Clear();
    // Room for this many more vertices and indices: appending pieces whose sizes are known
    // grows each buffer once, to the size it needs, instead of by doubling.
    void Reserve(size_t moreVertices, size_t moreIndices);
    // Gives back the memory of the vertices and indices, keeping the version and the bounds:
    // for a mesh whose copy on the GPU is all that is drawn until it is rebuilt.
    void FreeBuffers();
    // Adds `piece`'s vertices and triangles after this mesh's own: its vertex colours (clamped)
    // times `tint`, its bones moved up by `boneOffset` (`rigid`: every vertex follows that bone
    // alone). What the piece lacks takes the value the renderer would use for it, and a piece
    // whose indices run past its vertices adds no triangle, as it would draw none alone.
    void AppendSkinned(const Mesh& piece, const glm::vec4& tint, int boneOffset, bool rigid = false);
    void MarkChanged() { ++version; }
    uint64_t Version() const { return version; }
    // This mesh's own number (a copy gets a new one), for the renderer's buffers.
    uint64_t Id() const { return id.Value(); }

private:
    uint64_t version = 1;
    UniqueId id;
};
