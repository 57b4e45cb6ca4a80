/*
 * Builds simple shapes by replacing a mesh's content with generated vertices and triangles. The
 * builders share one order: Begin empties the mesh, the shape is appended, FixWinding turns
 * triangles that face the wrong way, and Finish updates the bounds and version. Cube and Quad
 * leave out FixWinding because AddFace already winds its corners correctly. Helpers append after
 * what the mesh holds, so their indices are offset by the vertex count at their start.
 */
#include "platform/render/Primitives.h"

#include "platform/render/Mesh.h"
#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>

namespace {
// Blend shapes and bind poses left from an earlier use would belong to vertices that are gone.
void Begin(Mesh& out) {
    out.Clear();
    out.blendShapes.clear();
    out.bindPoses.clear();
}

// Must come after the last change to the positions and indices: the bounds are taken from the
// finished shape, and the new version makes the renderer upload it.
void Finish(Mesh& out) {
    out.RecalculateBounds();
    out.MarkChanged();
}

// A quad facing `normal`, corners clockwise seen from outside.
void AddFace(Mesh& out, const glm::vec3& center, const glm::vec3& normal, const glm::vec3& up, float halfW,
             float halfH) {
    // `normal` and `up` must be perpendicular unit vectors for the half sizes to hold. For normal
    // -z and up +y this gives +x, so the corners run lower left, upper left, upper right, lower
    // right for a viewer looking along +z.
    const glm::vec3 right = glm::cross(normal, up);
    const uint32_t base = static_cast<uint32_t>(out.positions.size());
    const glm::vec3 corners[4] = {center - right * halfW - up * halfH, center - right * halfW + up * halfH,
                                  center + right * halfW + up * halfH, center + right * halfW - up * halfH};
    const glm::vec2 uv[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    for (int i = 0; i < 4; ++i) {
        out.positions.push_back(corners[i]);
        out.normals.push_back(normal);
        out.uvs.push_back(uv[i]);
    }
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u})
        out.indices.push_back(base + i);
}

// Rings of a sphere of `radius` from the south pole up; the upper half moved up by `halfLength`
// and the lower half down (a capsule), the equator ring doubled when the halves part.
void AddRoundBody(Mesh& out, float radius, float halfLength, int segments, int rings) {
    // 5 rings become 6. Without a ring at the equator a capsule would have no place to part its
    // halves.
    rings = std::max(2, rings + (rings % 2)); // an even count puts a ring on the equator
    const uint32_t base = static_cast<uint32_t>(out.positions.size());
    int ringCount = 0;
    for (int r = 0; r <= rings; ++r) {
        const float lat = -glm::half_pi<float>() + glm::pi<float>() * r / rings;
        const int copies = (halfLength > 0 && r == rings / 2) ? 2 : 1;
        for (int copy = 0; copy < copies; ++copy) {
            // Rings below the equator and the first of its two copies go down, the rest up. A
            // capsule of radius 0.5 and height 2 has a half length of 0.5: its equator copies lie
            // at y -0.5 and 0.5, its poles at -1 and 1.
            const float shift =
                (r < rings / 2 || (r == rings / 2 && copy == 0 && copies == 2)) ? -halfLength : halfLength;
            const float v = (static_cast<float>(r) / rings);
            // The first and last vertex of a ring share a place but have u 0 and 1, so the texture
            // does not run backwards across the seam.
            for (int s = 0; s <= segments; ++s) {
                const float lon = glm::two_pi<float>() * s / segments;
                const glm::vec3 n(std::cos(lat) * std::sin(lon), std::sin(lat), std::cos(lat) * std::cos(lon));
                out.positions.push_back(n * radius + glm::vec3(0, shift, 0));
                out.normals.push_back(n);
                out.uvs.push_back({static_cast<float>(s) / segments, v});
            }
            // Counts the rings really added, one more when the equator is doubled: 8 rings give 9
            // rows for a sphere and 10 for a capsule.
            ++ringCount;
        }
    }
    const uint32_t stride = static_cast<uint32_t>(segments + 1);
    for (int r = 0; r + 1 < ringCount; ++r)
        for (int s = 0; s < segments; ++s) {
            // `a` and `d` lie on this ring, `b` and `c` above them. With 24 segments a row holds
            // 25 vertices, so `b` is `a` + 25. At the poles one of the two triangles shrinks to
            // almost no area.
            const uint32_t a = base + r * stride + s, b = a + stride, c = b + 1, d = a + 1;
            for (uint32_t i : {a, b, c, a, c, d})
                out.indices.push_back(i);
        }
}
} // namespace

// Needs one normal for each position and otherwise changes nothing. It does not raise the version,
// so a caller outside these builders must call MarkChanged itself.
void Primitives::FixWinding(Mesh& mesh) {
    if (mesh.normals.size() != mesh.positions.size()) return;
    for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        uint32_t& a = mesh.indices[i];
        uint32_t& b = mesh.indices[i + 1];
        uint32_t& c = mesh.indices[i + 2];
        const glm::vec3 face = glm::cross(mesh.positions[b] - mesh.positions[a], mesh.positions[c] - mesh.positions[a]);
        const glm::vec3 normal = mesh.normals[a] + mesh.normals[b] + mesh.normals[c];
        // The cross product follows the index order: for a quad facing -z, its first triangle
        // gives -z and is kept. Swapping two corners flips the sign; a triangle without area gives
        // 0 and stays as it is.
        if (glm::dot(face, normal) < 0) std::swap(b, c);
    }
}

// The faces share no corners, so each keeps a flat normal: 24 vertices and 36 indices. The half
// sizes follow each face's own right and up, hence h.z as the width of the x faces.
void Primitives::Cube(Mesh& out, const glm::vec3& size) {
    Begin(out);
    const glm::vec3 h = size * 0.5f;
    AddFace(out, {0, 0, -h.z}, {0, 0, -1}, {0, 1, 0}, h.x, h.y);
    AddFace(out, {0, 0, h.z}, {0, 0, 1}, {0, 1, 0}, h.x, h.y);
    AddFace(out, {-h.x, 0, 0}, {-1, 0, 0}, {0, 1, 0}, h.z, h.y);
    AddFace(out, {h.x, 0, 0}, {1, 0, 0}, {0, 1, 0}, h.z, h.y);
    AddFace(out, {0, h.y, 0}, {0, 1, 0}, {0, 0, 1}, h.x, h.z);
    AddFace(out, {0, -h.y, 0}, {0, -1, 0}, {0, 0, 1}, h.x, h.z);
    Finish(out);
}

void Primitives::Sphere(Mesh& out, float radius, int segments, int rings) {
    Begin(out);
    AddRoundBody(out, radius, 0, std::max(3, segments), std::max(2, rings));
    // AddRoundBody's triangles wind inward: at longitude 0 their cross product points to -z while
    // the normals point to +z. Without this the outside would be culled.
    FixWinding(out);
    Finish(out);
}

void Primitives::Capsule(Mesh& out, float radius, float height, int segments, int rings) {
    Begin(out);
    // The height includes both caps. When it is less than twice the radius this is 0, and the
    // result is a sphere of the full radius.
    const float halfLength = std::max(0.0f, height * 0.5f - radius);
    AddRoundBody(out, radius, halfLength, std::max(3, segments), std::max(2, rings));
    FixWinding(out);
    Finish(out);
}

void Primitives::Cylinder(Mesh& out, float radius, float height, int segments) {
    Begin(out);
    segments = std::max(3, segments);
    const float h = height * 0.5f;
    // Adds the bottom ring, then the top one, which is joined to the ring just before it.
    for (int side = 0; side < 2; ++side) {
        const uint32_t base = static_cast<uint32_t>(out.positions.size());
        for (int s = 0; s <= segments; ++s) {
            const float lon = glm::two_pi<float>() * s / segments;
            const glm::vec3 n(std::sin(lon), 0, std::cos(lon));
            out.positions.push_back(n * radius + glm::vec3(0, side ? h : -h, 0));
            out.normals.push_back(n);
            out.uvs.push_back({static_cast<float>(s) / segments, static_cast<float>(side)});
        }
        if (side == 1)
            for (int s = 0; s < segments; ++s) {
                // Steps back one whole ring to the vertex below `b`: with 24 segments the top ring
                // starts at 25, so `a` runs from 0 and `b` from 25.
                const uint32_t a = base - (segments + 1) + s, b = base + s;
                for (uint32_t i : {a, b, b + 1, a, b + 1, a + 1})
                    out.indices.push_back(i);
            }
    }
    // The caps get vertices of their own because their normals point along y, while the side's
    // point outward at the same places.
    for (int cap = 0; cap < 2; ++cap) {
        const float y = cap ? h : -h;
        const glm::vec3 n(0, cap ? 1.0f : -1.0f, 0);
        const uint32_t center = static_cast<uint32_t>(out.positions.size());
        out.positions.push_back({0, y, 0});
        out.normals.push_back(n);
        out.uvs.push_back({0.5f, 0.5f});
        for (int s = 0; s <= segments; ++s) {
            const float lon = glm::two_pi<float>() * s / segments;
            out.positions.push_back({std::sin(lon) * radius, y, std::cos(lon) * radius});
            out.normals.push_back(n);
            out.uvs.push_back({0.5f + 0.5f * std::sin(lon), 0.5f + 0.5f * std::cos(lon)});
        }
        // The ring repeats its first vertex at the end, so the last triangle needs no wrap to the
        // start.
        for (int s = 0; s < segments; ++s)
            for (uint32_t i : {center, center + 1 + s, center + 2 + s})
                out.indices.push_back(i);
    }
    // Both caps are wound in the same turn, so one of them faces inward until this call.
    FixWinding(out);
    Finish(out);
}

void Primitives::Plane(Mesh& out, const glm::vec2& size, int subdivisions) {
    Begin(out);
    subdivisions = std::max(1, subdivisions);
    // Cells have a vertex at both ends: 2 subdivisions give 3 vertices a side, 9 in all, and 8
    // triangles.
    const int n = subdivisions + 1;
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x) {
            const glm::vec2 t(static_cast<float>(x) / subdivisions, static_cast<float>(z) / subdivisions);
            out.positions.push_back({(t.x - 0.5f) * size.x, 0, (t.y - 0.5f) * size.y});
            out.normals.push_back({0, 1, 0});
            out.uvs.push_back(t);
        }
    for (int z = 0; z < subdivisions; ++z)
        for (int x = 0; x < subdivisions; ++x) {
            // Rows follow z: with 3 vertices a row, the first cell has `a` 0, `b` 3, `c` 4 and `d`
            // 1. For positive sizes this order already agrees with the +y normals.
            const uint32_t a = z * n + x, b = a + n, c = b + 1, d = a + 1;
            for (uint32_t i : {a, b, c, a, c, d})
                out.indices.push_back(i);
        }
    FixWinding(out);
    Finish(out);
}

void Primitives::Quad(Mesh& out, const glm::vec2& size) {
    Begin(out);
    AddFace(out, {0, 0, 0}, {0, 0, -1}, {0, 1, 0}, size.x * 0.5f, size.y * 0.5f);
    Finish(out);
}
