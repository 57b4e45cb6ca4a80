/*
 * Holds the geometry work on a mesh's parallel vertex arrays: bounds, normals, choice of detail
 * level, and joining skinned meshes into one. An array whose length differs from that of the
 * positions counts as absent when a mesh is appended, and defaults take its place.
 */
#include "platform/render/Mesh.h"

#include <algorithm>
#include <type_traits>

void Bounds::Encapsulate(const glm::vec3& p) {
    const glm::vec3 lo = glm::min(Min(), p);
    const glm::vec3 hi = glm::max(Max(), p);
    center = (lo + hi) * 0.5f;
    extents = (hi - lo) * 0.5f;
}

// The result is an axis-aligned box around the turned one, so it can grow: extents (1, 1, 1)
// turned 45 degrees about z become about (1.41, 1.41, 1).
Bounds Bounds::Transformed(const glm::mat4& m) const {
    // The moved box's extents: the absolute matrix times the extents.
    glm::vec3 e(0.0f);
    for (int axis = 0; axis < 3; ++axis)
        e += glm::abs(glm::vec3(m[axis])) * extents[axis];
    return Bounds{glm::vec3(m * glm::vec4(center, 1.0f)), e};
}

int Mesh::BlendShapeIndex(const std::string& shapeName) const {
    for (size_t i = 0; i < blendShapes.size(); ++i)
        if (blendShapes[i].name == shapeName) return static_cast<int>(i);
    return -1;
}

void Mesh::RecalculateBounds() {
    if (positions.empty()) {
        bounds = Bounds{};
        return;
    }
    glm::vec3 lo = positions[0], hi = positions[0];
    for (const glm::vec3& p : positions) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    bounds.center = (lo + hi) * 0.5f;
    bounds.extents = (hi - lo) * 0.5f;
}

// Vertices shared between triangles get a smooth normal. The cross product's length is twice the
// triangle's area, so larger triangles count for more in the sum. Every index must be below the
// number of positions, as none is checked here.
void Mesh::RecalculateNormals() {
    normals.assign(positions.size(), glm::vec3(0.0f));
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        const uint32_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
        // Left-handed world, clockwise front faces seen from outside.
        const glm::vec3 n = glm::cross(positions[b] - positions[a], positions[c] - positions[a]);
        normals[a] += n;
        normals[b] += n;
        normals[c] += n;
    }
    for (glm::vec3& n : normals) {
        const float len = glm::length(n);
        // Vertices used by no triangle, or only by ones without area, have a sum near zero; they
        // point up instead of being divided by zero.
        n = len > 1e-12f ? n / len : glm::vec3(0, 1, 0);
    }
}

const Mesh& Mesh::AtLevel(int level) const {
    if (level <= 0 || coarser.empty()) return *this;
    // Level 1 is coarser[0], and levels past the end give the last one: with two coarser meshes,
    // level 5 becomes min(5, 2) - 1 = 1.
    return *coarser[std::min(static_cast<size_t>(level), coarser.size()) - 1];
}

void Mesh::Clear() {
    positions.clear();
    normals.clear();
    uvs.clear();
    colors.clear();
    indices.clear();
    boneIndices.clear();
    boneWeights.clear();
    // Left in place, these would still be returned by AtLevel after the full mesh was emptied.
    coarser.clear();
    MarkChanged();
}

void Mesh::Reserve(size_t moreVertices, size_t moreIndices) {
    const size_t v = positions.size() + moreVertices;
    positions.reserve(v);
    normals.reserve(v);
    uvs.reserve(v);
    colors.reserve(v);
    boneIndices.reserve(v);
    boneWeights.reserve(v);
    indices.reserve(indices.size() + moreIndices);
}

void Mesh::FreeBuffers() {
    // Swapping with an empty temporary gives the memory back, whereas clear() would keep the
    // capacity.
    auto free = [](auto& v) { std::decay_t<decltype(v)>().swap(v); };
    free(positions);
    free(normals);
    free(uvs);
    free(colors);
    free(indices);
    free(boneIndices);
    free(boneWeights);
}

// Adds s behind the existing vertices, filling gaps with defaults so that each vertex array grows
// by n. With rigid set, every vertex follows the bone at boneOffset with full weight. s must be a
// different mesh, because a vector cannot insert its own range into itself.
void Mesh::AppendSkinned(const Mesh& s, const glm::vec4& tint, int boneOffset, bool rigid) {
    const size_t n = s.positions.size();
    // Taken before the insert, since it shifts the new indices: with 100 vertices present, index 2
    // of s becomes 102.
    const uint32_t base = static_cast<uint32_t>(positions.size());
    positions.insert(positions.end(), s.positions.begin(), s.positions.end());
    for (size_t i = 0; i < n; ++i) {
        normals.push_back(s.normals.size() == n ? s.normals[i] : glm::vec3(0, 1, 0));
        uvs.push_back(s.uvs.size() == n ? s.uvs[i] : glm::vec2(0.0f));
        // Clamped before the tint is applied, so the tint scales a colour within 0 to 1.
        const glm::vec4 c = s.colors.size() == n ? glm::clamp(s.colors[i], 0.0f, 1.0f) : glm::vec4(1.0f);
        colors.push_back(c * tint);
        if (rigid) {
            boneIndices.push_back(glm::ivec4(boneOffset));
            boneWeights.push_back(glm::vec4(1, 0, 0, 0));
            continue;
        }
        boneIndices.push_back((s.boneIndices.size() == n ? s.boneIndices[i] : glm::ivec4(0)) + glm::ivec4(boneOffset));
        boneWeights.push_back(s.boneWeights.size() == n ? s.boneWeights[i] : glm::vec4(0.0f));
    }
    // One index out of range drops all of s's triangles, though its vertices stay appended.
    if (std::all_of(s.indices.begin(), s.indices.end(), [n](uint32_t i) { return i < n; }))
        for (size_t i = 0; i + 2 < s.indices.size(); i += 3)
            for (int c = 0; c < 3; ++c)
                indices.push_back(base + s.indices[i + c]);
}
