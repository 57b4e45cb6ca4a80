#include "platform/slicing/MeshSlicer.h"

#include "platform/render/Mesh.h"
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace {

constexpr uint32_t NONE = 0xFFFFFFFFu;
// Corners closer to the plane than this share of the mesh's size count as touching it.
constexpr float SIDE_TOLERANCE = 1e-5f;
// Cut points closer than this share of the mesh's size are one point of the cap's outline.
constexpr float WELD_TOLERANCE = 1e-5f;
// Texture coordinates of a cap: one repeat per this many units of the plane.
constexpr float CAP_UV_SCALE = 1.0f;

float MeshSize(const Mesh& mesh) {
    if (mesh.positions.empty()) return 0;
    glm::vec3 lo = mesh.positions[0], hi = mesh.positions[0];
    for (const glm::vec3& p : mesh.positions) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    return glm::length(hi - lo);
}

// One piece as it is built: the source vertices it has taken, and the vertices made on cut edges.
class PieceBuilder {
public:
    PieceBuilder(const Mesh& source, Mesh& out) : source(source), out(out), remap(source.VertexCount(), NONE) {
        out.Clear();
        out.name = source.name;
    }

    uint32_t Corner(uint32_t i) {
        if (remap[i] == NONE) {
            remap[i] = static_cast<uint32_t>(out.positions.size());
            out.positions.push_back(source.positions[i]);
            if (HasNormals()) out.normals.push_back(source.normals[i]);
            if (HasUvs()) out.uvs.push_back(source.uvs[i]);
            if (HasColors()) out.colors.push_back(source.colors[i]);
        }
        return remap[i];
    }

    // The vertex where the edge from `below` (negative side) to `above` crosses the plane, at `t`.
    uint32_t EdgePoint(uint32_t below, uint32_t above, float t) {
        const uint64_t key = (static_cast<uint64_t>(below) << 32) | above;
        if (auto it = edgePoints.find(key); it != edgePoints.end()) return it->second;
        const uint32_t index = static_cast<uint32_t>(out.positions.size());
        out.positions.push_back(glm::mix(source.positions[below], source.positions[above], t));
        if (HasNormals()) {
            const glm::vec3 n = glm::mix(source.normals[below], source.normals[above], t);
            const float length = glm::length(n);
            out.normals.push_back(length > 0 ? n / length : source.normals[below]);
        }
        if (HasUvs()) out.uvs.push_back(glm::mix(source.uvs[below], source.uvs[above], t));
        if (HasColors()) out.colors.push_back(glm::mix(source.colors[below], source.colors[above], t));
        edgePoints.emplace(key, index);
        return index;
    }

    // A convex polygon of this piece's vertices, in the source's winding, as a fan.
    void Polygon(const uint32_t* corners, int count) {
        for (int k = 1; k + 1 < count; ++k)
            Triangle(corners[0], corners[k], corners[k + 1]);
    }

    void Triangle(uint32_t a, uint32_t b, uint32_t c) {
        const auto& p = out.positions;
        // A corner on the plane makes a sliver with two corners in one place: it covers nothing.
        if (p[a] == p[b] || p[b] == p[c] || p[c] == p[a]) return;
        out.indices.insert(out.indices.end(), {a, b, c});
    }

    Mesh& Out() { return out; }
    bool HasNormals() const { return source.normals.size() == source.positions.size(); }
    bool HasUvs() const { return source.uvs.size() == source.positions.size(); }
    bool HasColors() const { return source.colors.size() == source.positions.size(); }

private:
    const Mesh& source;
    Mesh& out;
    std::vector<uint32_t> remap;
    std::unordered_map<uint64_t, uint32_t> edgePoints;
};

// The outline of the cut: segments where triangles cross the plane, joined into loops.
class CapOutline {
public:
    CapOutline(float weldDistance, bool withColors) : weld2(weldDistance * weldDistance), withColors(withColors) {}

    void AddSegment(const glm::vec3& a, const glm::vec4& colorA, const glm::vec3& b, const glm::vec4& colorB) {
        const int i = PointIndex(a, colorA);
        const int j = PointIndex(b, colorB);
        if (i == j) return;
        for (int n : neighbours[i])
            if (n == j) return; // the same edge twice (faces lying on the plane)
        neighbours[i].push_back(j);
        neighbours[j].push_back(i);
    }

    // Every closed or open run of segments, as lists of points in order.
    std::vector<std::vector<int>> Loops() const {
        std::vector<std::vector<int>> loops;
        std::vector<std::vector<bool>> used(points.size());
        for (size_t i = 0; i < points.size(); ++i)
            used[i].assign(neighbours[i].size(), false);
        auto take = [&](int from, int to) {
            for (size_t k = 0; k < neighbours[from].size(); ++k)
                if (neighbours[from][k] == to) used[from][k] = true;
            for (size_t k = 0; k < neighbours[to].size(); ++k)
                if (neighbours[to][k] == from) used[to][k] = true;
        };
        for (size_t start = 0; start < points.size(); ++start) {
            for (size_t e = 0; e < neighbours[start].size(); ++e) {
                if (used[start][e]) continue;
                std::vector<int> loop{static_cast<int>(start)};
                int at = static_cast<int>(start);
                int next = neighbours[start][e];
                while (next >= 0) {
                    take(at, next);
                    if (next == static_cast<int>(start)) break;
                    loop.push_back(next);
                    at = next;
                    next = -1;
                    for (size_t k = 0; k < neighbours[at].size(); ++k)
                        if (!used[at][k]) {
                            next = neighbours[at][k];
                            break;
                        }
                }
                if (loop.size() >= 3) loops.push_back(std::move(loop));
            }
        }
        return loops;
    }

    const glm::vec3& Point(int i) const { return points[i]; }
    const glm::vec4& Color(int i) const { return colors[i]; }
    bool WithColors() const { return withColors; }

private:
    int PointIndex(const glm::vec3& p, const glm::vec4& color) {
        for (size_t i = 0; i < points.size(); ++i) {
            const glm::vec3 d = points[i] - p;
            if (glm::dot(d, d) <= weld2) return static_cast<int>(i);
        }
        points.push_back(p);
        colors.push_back(color);
        neighbours.emplace_back();
        return static_cast<int>(points.size() - 1);
    }

    float weld2;
    bool withColors;
    std::vector<glm::vec3> points;
    std::vector<glm::vec4> colors;
    std::vector<std::vector<int>> neighbours;
};

float Cross2(const glm::vec2& a, const glm::vec2& b, const glm::vec2& c) {
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

bool InTriangle(const glm::vec2& p, const glm::vec2& a, const glm::vec2& b, const glm::vec2& c) {
    return Cross2(a, b, p) >= 0 && Cross2(b, c, p) >= 0 && Cross2(c, a, p) >= 0;
}

// Ear clipping of a simple polygon given counter-clockwise; appends index triples to `out`.
void Triangulate(const std::vector<glm::vec2>& polygon, std::vector<int>& out) {
    std::vector<int> left(polygon.size());
    for (size_t i = 0; i < left.size(); ++i)
        left[i] = static_cast<int>(i);
    while (left.size() > 3) {
        bool clipped = false;
        const size_t n = left.size();
        for (size_t i = 0; i < n && !clipped; ++i) {
            const int a = left[(i + n - 1) % n], b = left[i], c = left[(i + 1) % n];
            if (Cross2(polygon[a], polygon[b], polygon[c]) <= 0) continue; // reflex or flat corner
            bool empty = true;
            for (int k : left)
                if (k != a && k != b && k != c && InTriangle(polygon[k], polygon[a], polygon[b], polygon[c])) {
                    empty = false;
                    break;
                }
            if (!empty) continue;
            out.insert(out.end(), {a, b, c});
            left.erase(left.begin() + static_cast<std::ptrdiff_t>(i));
            clipped = true;
        }
        // An outline that crosses itself has no ear left: close the rest as a fan.
        if (!clipped) {
            for (size_t i = 1; i + 1 < left.size(); ++i)
                out.insert(out.end(), {left[0], left[i], left[i + 1]});
            return;
        }
    }
    out.insert(out.end(), {left[0], left[1], left[2]});
}

// Fills every loop of the outline on both pieces, each facing out of its own piece.
void AddCaps(const CapOutline& outline, const Plane& plane, bool hasNormals, bool hasUvs, const glm::vec4* capColor,
             Mesh& negative, Mesh& positive) {
    const glm::vec3 n = plane.normal;
    const glm::vec3 helper = std::abs(n.x) < 0.9f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
    const glm::vec3 u = glm::normalize(glm::cross(helper, n));
    const glm::vec3 v = glm::cross(n, u); // (u, v, n) counter-clockwise: ccw triangles face along n
    std::vector<glm::vec2> flat;
    std::vector<int> triangles;
    for (const std::vector<int>& loop : outline.Loops()) {
        flat.clear();
        for (int p : loop)
            flat.emplace_back(glm::dot(outline.Point(p), u), glm::dot(outline.Point(p), v));
        float area = 0;
        for (size_t i = 0; i < flat.size(); ++i) {
            const glm::vec2& a = flat[i];
            const glm::vec2& b = flat[(i + 1) % flat.size()];
            area += a.x * b.y - b.x * a.y;
        }
        std::vector<int> order(loop.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = static_cast<int>(area >= 0 ? i : order.size() - 1 - i);
        std::vector<glm::vec2> ccw;
        for (int i : order)
            ccw.push_back(flat[i]);
        triangles.clear();
        Triangulate(ccw, triangles);

        // The negative piece lies below the plane, so its cap faces along the normal.
        for (Mesh* piece : {&negative, &positive}) {
            const bool faceAlong = piece == &negative;
            const uint32_t base = static_cast<uint32_t>(piece->positions.size());
            for (int i : order) {
                piece->positions.push_back(outline.Point(loop[i]));
                if (hasNormals) piece->normals.push_back(faceAlong ? n : -n);
                if (hasUvs) piece->uvs.push_back(flat[i] / CAP_UV_SCALE);
                if (outline.WithColors()) piece->colors.push_back(capColor ? *capColor : outline.Color(loop[i]));
            }
            for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
                const uint32_t a = base + triangles[t], b = base + triangles[t + 1], c = base + triangles[t + 2];
                if (faceAlong)
                    piece->indices.insert(piece->indices.end(), {a, b, c});
                else
                    piece->indices.insert(piece->indices.end(), {a, c, b});
            }
        }
    }
}

} // namespace

bool MeshSlicer::Crosses(const Mesh& mesh, const Plane& plane) {
    if (!plane.HasNormal() || mesh.indices.empty()) return false;
    const float tolerance = SIDE_TOLERANCE * std::max(MeshSize(mesh), 1e-6f);
    bool below = false, above = false;
    for (uint32_t i : mesh.indices) {
        if (i >= mesh.positions.size()) continue;
        const float d = plane.GetDistanceToPoint(mesh.positions[i]);
        below = below || d < -tolerance;
        above = above || d > tolerance;
        if (below && above) return true;
    }
    return false;
}

bool MeshSlicer::Slice(const Mesh& mesh, const Plane& plane, Mesh& negative, Mesh& positive,
                       const glm::vec4* capColor) {
    negative.Clear();
    positive.Clear();
    if (!Crosses(mesh, plane)) return false;

    // 1. Every corner on one side: the plane itself counts as the positive side, so that each
    //    edge of the mesh is either crossed or not, the same way from both of its triangles.
    std::vector<float> distance(mesh.positions.size());
    for (size_t i = 0; i < distance.size(); ++i)
        distance[i] = plane.GetDistanceToPoint(mesh.positions[i]);

    PieceBuilder below(mesh, negative), above(mesh, positive);
    CapOutline outline(WELD_TOLERANCE * MeshSize(mesh), below.HasColors());
    const glm::vec4 white(1.0f);

    // 2. Each triangle goes to its side, or is clipped into a polygon on each side.
    for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        const uint32_t corner[3] = {mesh.indices[t], mesh.indices[t + 1], mesh.indices[t + 2]};
        if (corner[0] >= distance.size() || corner[1] >= distance.size() || corner[2] >= distance.size()) continue;
        bool under[3];
        for (int k = 0; k < 3; ++k)
            under[k] = distance[corner[k]] < 0;
        if (under[0] == under[1] && under[1] == under[2]) {
            PieceBuilder& side = under[0] ? below : above;
            side.Triangle(side.Corner(corner[0]), side.Corner(corner[1]), side.Corner(corner[2]));
            continue;
        }
        uint32_t negativePolygon[4], positivePolygon[4];
        int negativeCount = 0, positiveCount = 0;
        glm::vec3 cut[2];
        glm::vec4 cutColor[2] = {white, white};
        int cuts = 0;
        for (int k = 0; k < 3; ++k) {
            const uint32_t a = corner[k], b = corner[(k + 1) % 3];
            if (under[k])
                negativePolygon[negativeCount++] = below.Corner(a);
            else
                positivePolygon[positiveCount++] = above.Corner(a);
            if (under[k] == under[(k + 1) % 3]) continue;
            // The crossing is worked out from the negative end, so both triangles of an edge agree.
            const uint32_t lo = under[k] ? a : b, hi = under[k] ? b : a;
            const float tCross = distance[lo] / (distance[lo] - distance[hi]);
            const uint32_t n = below.EdgePoint(lo, hi, tCross);
            const uint32_t p = above.EdgePoint(lo, hi, tCross);
            negativePolygon[negativeCount++] = n;
            positivePolygon[positiveCount++] = p;
            cut[cuts] = negative.positions[n];
            if (below.HasColors()) cutColor[cuts] = negative.colors[n];
            ++cuts;
        }
        below.Polygon(negativePolygon, negativeCount);
        above.Polygon(positivePolygon, positiveCount);
        if (cuts == 2) outline.AddSegment(cut[0], cutColor[0], cut[1], cutColor[1]);
    }

    // 3. The cut face closes both pieces.
    AddCaps(outline, plane, below.HasNormals(), below.HasUvs(), capColor, negative, positive);
    if (negative.indices.empty() || positive.indices.empty()) {
        negative.Clear();
        positive.Clear();
        return false;
    }
    negative.RecalculateBounds();
    positive.RecalculateBounds();
    negative.MarkChanged();
    positive.MarkChanged();
    return true;
}
