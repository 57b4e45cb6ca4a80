/*
 * Builds a skinned mesh out of simple solids: tubes, ellipsoids, domes, boxes and discs. Each
 * solid cuts its ring and side counts to the current detail, then adds its points through
 * AddVertex and its faces through AddTriangle, which fixes the winding. Colour, chest flag, inset,
 * detail and far are builder state read while a solid is added, so they must be set before it.
 * Finish then turns the gathered arrays into a mesh with normals, normalised weights, blend shapes
 * and bind poses, and leaves the builder unchanged.
 */
#include "platform/kit/SkinnedMeshBuilder.h"

#include "platform/render/Mesh.h"
#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>

namespace {

constexpr float CAP_LENGTH = 0.8f;     // a rounded cap reaches this share of the end ring's radius
constexpr float CAP_MID_SCALE = 0.72f; // the cap's middle ring, relative to the end ring
constexpr int MIN_CUT = 4;             // a coarser detail cuts no solid below this many sides or rings
constexpr int FAR_LEAST_RINGS = 2;     // nor, far away, a round solid below this many rings

// Raises the size of v to p and puts the sign back, because pow of a negative base with a
// fractional exponent is NaN.
float SignedPow(float v, float p) {
    return std::copysign(std::pow(std::abs(v), p), v);
}

// The cross-section axes of a tube running along `d`: "right" stays close to the scene's x,
// "front" close to z (or to y for tubes along z such as feet).
void RingAxes(const glm::vec3& d, glm::vec3& right, glm::vec3& front) {
    // Removes from x its part along d, which must be unit length. When d lies within about 17
    // degrees of x, too little is left to normalise reliably, so z takes its place. Reversing d
    // keeps "right" but flips "front".
    glm::vec3 r = glm::vec3(1, 0, 0) - d * d.x;
    if (glm::length(r) < 0.3f) r = glm::vec3(0, 0, 1) - d * d.z;
    right = glm::normalize(r);
    front = glm::normalize(glm::cross(right, d));
}

} // namespace

// Shares a vertex between two bones: t 0.25 gives a 0.75 and b 0.25. At either end, or when both
// bones are the same, it falls back to a single bone, so no bone is listed twice and no zero share
// is stored.
BoneWeights BoneWeights::Blend(int a, int b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    if (a == b || t <= 0) return One(a);
    if (t >= 1) return One(b);
    return BoneWeights{{a, b, 0, 0}, {1 - t, t, 0, 0}};
}

// Far away the fixed share replaces detail altogether, and min keeps the floor from raising a
// count that was already lower. Otherwise, at detail 0.5, 10 becomes 5, while 6 would become 3 and
// is held at 4.
int SkinnedMeshBuilder::Cut(int count) const {
    if (far) return std::min(count, std::max(FAR_LEAST_RINGS, static_cast<int>(std::lround(count * FAR_SHARE))));
    if (detail >= 1 || count <= MIN_CUT) return count;
    return std::max(MIN_CUT, static_cast<int>(std::lround(count * detail)));
}

// Differs from Cut only far away, where the floor is higher: two rings still make a round solid,
// but two sides would enclose nothing.
int SkinnedMeshBuilder::CutSides(int count) const {
    if (far) return std::min(count, std::max(MIN_CUT, static_cast<int>(std::lround(count * FAR_SHARE))));
    return Cut(count);
}

// Tubes fall into two classes, wide and narrow, and a cut starts from the class's count, not the
// tube's own. Tubes of one class therefore end up with equal sides unless their own count is
// lower. The early return also keeps clamp's lower bound below its upper one.
int SkinnedMeshBuilder::CutTubeSides(int count) const {
    if (far) return std::min(count, count > NARROW_SIDES ? FAR_WIDE_SIDES : FAR_NARROW_SIDES);
    if (detail >= 1 || count <= MIN_CUT) return count;
    const int designed = count > NARROW_SIDES ? WIDE_SIDES : LIMB_SIDES;
    return std::clamp(static_cast<int>(std::lround(designed * detail)), MIN_CUT, count);
}

// The arrays run in parallel, one entry per vertex, so each must grow here together. The chest
// flag comes from the builder and overrides whatever the caller put in info. A solid that wants
// flat shading sets flat and flatNormals afterwards, at the returned index.
uint32_t SkinnedMeshBuilder::AddVertex(const glm::vec3& p, const BoneWeights& w, const VertexInfo& info) {
    positions.push_back(p);
    colors.push_back(color);
    weights.push_back(w);
    VertexInfo i = info;
    i.chest = chest;
    infos.push_back(i);
    flat.push_back(0);
    flatNormals.push_back(glm::vec3(0));
    return static_cast<uint32_t>(positions.size() - 1);
}

// Callers may pass corners in either order as long as `inside` lies behind the face. With inside
// at the origin, (0,0,1), (0,1,1), (1,0,1) has its cross product along -z, against the centroid,
// so b and c are swapped.
void SkinnedMeshBuilder::AddTriangle(uint32_t a, uint32_t b, uint32_t c, const glm::vec3& inside) {
    // Front faces wind so that cross(b - a, c - a) points away from the solid's inside.
    const glm::vec3 n = glm::cross(positions[b] - positions[a], positions[c] - positions[a]);
    const glm::vec3 centroid = (positions[a] + positions[b] + positions[c]) / 3.0f;
    if (glm::dot(n, centroid - inside) < 0) std::swap(b, c);
    indices.insert(indices.end(), {a, b, c});
}

// Thins a tube's rings for the far mesh, walking forward from the last ring kept. The first and
// last rings stay, and so does a ring blending two bones, since the tube bends there. With four
// rings in an even line and ring 2 blended, ring 1 goes and 0, 2 and 3 remain.
std::vector<SkinnedMeshBuilder::Ring> SkinnedMeshBuilder::FarRings(const std::vector<Ring>& rings) {
    const size_t n = rings.size();
    if (n <= 2) return rings;
    auto blended = [](const Ring& r) { return r.weights.weight[1] != 0; };
    // How far ring m strays from the line between rings a and b (its centre, then its size).
    auto strays = [&](size_t a, size_t m, size_t b) {
        // The ring's place on the line is its distance from a as a share of the whole span; when a
        // and b coincide the middle is used, which avoids dividing by zero.
        const float ab = glm::length(rings[b].center - rings[a].center);
        const float t = ab > 1e-6f ? glm::length(rings[m].center - rings[a].center) / ab : 0.5f;
        const glm::vec3 c = glm::mix(rings[a].center, rings[b].center, t);
        const float rx = glm::mix(rings[a].rx, rings[b].rx, t), rz = glm::mix(rings[a].rz, rings[b].rz, t);
        return glm::length(rings[m].center - c) + std::max(std::abs(rings[m].rx - rx), std::abs(rings[m].rz - rz)) >
               FAR_TOLERANCE;
    };
    std::vector<Ring> out{rings.front()};
    size_t kept = 0;
    for (size_t next = 2; next <= n; ++next) {
        // Ring next - 1 goes only if every ring since the last kept one lies near the line to ring next.
        const size_t candidate = next - 1;
        // Rings dropped earlier are tested again against each new line, so small deviations cannot
        // add up along a gentle curve.
        bool keep = next == n || blended(rings[candidate]);
        for (size_t m = kept + 1; !keep && m <= candidate; ++m)
            keep = strays(kept, m, next);
        if (keep) {
            out.push_back(rings[candidate]);
            kept = candidate;
        }
    }
    return out;
}

void SkinnedMeshBuilder::Tube(const std::vector<Ring>& designed, const TubeOptions& options) {
    // The thinned list lives in this local so that the reference below stays valid; near meshes
    // use the caller's rings without a copy.
    const std::vector<Ring> farRings = far ? FarRings(designed) : std::vector<Ring>();
    const std::vector<Ring>& rings = far ? farRings : designed;
    const int sides = CutTubeSides(options.sides);
    const float floorY = options.floorY;
    const size_t n = rings.size();
    if (n < 2 || sides < 3) return;
    std::vector<uint32_t> first(n);
    std::vector<glm::vec3> dirs(n);
    // A ring faces along the line between its two neighbours, so at a bend it tilts halfway; the
    // end rings use their single segment.
    for (size_t i = 0; i < n; ++i) {
        const glm::vec3 a = rings[i == 0 ? 0 : i - 1].center, b = rings[i + 1 < n ? i + 1 : i].center;
        dirs[i] = glm::normalize(b - a);
    }
    // Appends exactly `sides` consecutive vertices and returns the first index. Stitching and caps
    // rely on that layout, and on vertex k having the same angle in every ring.
    auto ringVertices = [&](const Ring& ring, const glm::vec3& d, const glm::vec3& center, float scale) {
        glm::vec3 right, front;
        RingAxes(d, right, front);
        // Squareness 0 gives exponent 1, a plain ellipse; squareness 1 gives 0.4, which lifts the
        // 45 degree factor from 0.71 to about 0.87 and pushes the corners out.
        const float p = 1.0f - 0.6f * ring.squareness;
        const uint32_t start = static_cast<uint32_t>(positions.size());
        for (int k = 0; k < sides; ++k) {
            const float a = glm::two_pi<float>() * k / sides;
            const glm::vec3 dir = right * SignedPow(std::cos(a), p) + front * SignedPow(std::sin(a), p);
            glm::vec3 pos =
                center +
                (right * SignedPow(std::cos(a), p) * ring.rx + front * SignedPow(std::sin(a), p) * ring.rz) * scale;
            // Points below the floor height are raised onto it, which flattens the underside.
            pos.y = std::max(pos.y, floorY);
            VertexInfo info;
            // The radial leaves out rx and rz: it is the direction in which the inset and the
            // blend shapes move the vertex, not the surface normal.
            info.radial = glm::length(dir) > 1e-6f ? glm::normalize(dir) : right;
            info.fat = ring.fat * scale;
            info.slim = ring.slim * scale;
            info.fullness = ring.fullness;
            BoneWeights w = ring.weights;
            const float side = glm::dot(dir, glm::vec3(1, 0, 0));
            const int sideBone = side < 0 ? ring.leftBone : ring.rightBone;
            // Lets the flanks of a ring follow a bone on their own side, chosen by the sign of x.
            // It needs a ring with one bone, because the side bone takes the second slot. The
            // share grows with |x| and is full from 2/3 on: sideBlend 0.4 at x 0.5 gives the side
            // bone 0.3, and points at x 0 keep the ring's bone alone.
            if (ring.sideBlend > 0 && sideBone >= 0 && ring.weights.weight[1] == 0) {
                const float t = ring.sideBlend * std::min(1.0f, std::abs(side) * 1.5f);
                w = BoneWeights{{ring.weights.bone[0], sideBone, 0, 0}, {1 - t, t, 0, 0}};
            }
            AddVertex(pos - info.radial * inset, w, info);
        }
        return start;
    };
    for (size_t i = 0; i < n; ++i)
        first[i] = ringVertices(rings[i], dirs[i], rings[i].center, 1.0f);
    // Joins two rings with two triangles per side; the modulo closes the last side back to vertex
    // 0.
    auto stitch = [&](uint32_t a0, uint32_t b0, const glm::vec3& inside) {
        for (int k = 0; k < sides; ++k) {
            const uint32_t a = a0 + k, b = a0 + (k + 1) % sides, c = b0 + (k + 1) % sides, d = b0 + k;
            AddTriangle(a, b, c, inside);
            AddTriangle(a, c, d, inside);
        }
    };
    for (size_t i = 0; i + 1 < n; ++i)
        stitch(first[i], first[i + 1], (rings[i].center + rings[i + 1].center) * 0.5f);

    // dirs run from start to end, so the sign turns d outward at the start cap. The inside hint
    // lies behind the end ring, which keeps it on the inner side of the cap's faces.
    auto cap = [&](size_t end, float sign) {
        const Ring& ring = rings[end];
        const glm::vec3 d = dirs[end] * sign;
        const float len = std::min(ring.rx, ring.rz) * CAP_LENGTH;
        const glm::vec3 inside = ring.center - d * len;
        // Cut coarser, a cap is a cone from the end ring to its tip (inside the rounded one).
        uint32_t mid = first[end];
        if (detail >= 1 && !far) {
            // The middle ring takes dirs[end] and not d: at the start cap a reversed direction
            // would mirror "front", and vertex k would no longer line up with the end ring's. With
            // radii 0.05 and 0.04 the tip lies 0.032 out and this ring 0.0176 out.
            mid = ringVertices(ring, dirs[end], ring.center + d * (len * 0.55f), CAP_MID_SCALE);
            stitch(first[end], mid, inside);
        }
        VertexInfo info;
        info.radial = d;
        // The pole moves half as far as the end ring under the fat and slim shapes, so the cap
        // grows lengthwise less than the tube grows in width.
        info.fat = ring.fat * 0.5f;
        info.slim = ring.slim * 0.5f;
        info.fullness = ring.fullness;
        glm::vec3 tip = ring.center + d * len;
        tip.y = std::max(tip.y, floorY);
        const uint32_t pole = AddVertex(tip - d * inset, ring.weights, info);
        for (int k = 0; k < sides; ++k)
            AddTriangle(mid + k, mid + (k + 1) % sides, pole, inside);
    };
    if (options.capStart) cap(0, -1.0f);
    if (options.capEnd) cap(n - 1, 1.0f);
}

// Single vertices at the two poles with rings of equal latitude between them. Solids marked as a
// feature are left out of the far mesh entirely.
void SkinnedMeshBuilder::Ellipsoid(const glm::vec3& center, const glm::vec3& radii, const BoneWeights& w,
                                   const EllipsoidOptions& options) {
    if (far && options.feature) return;
    // At least two bands are needed, so that one ring exists between the poles for both fans to
    // use.
    const int rings = std::max(2, Cut(options.rings));
    const int sides = std::max(3, CutSides(options.sides));
    const glm::quat& rotation = options.rotation;
    VertexInfo info;
    info.fat = options.fat;
    // Longitude 0 faces +z and grows toward +x. The unit direction is scaled by the radii before
    // rotating, so the radii are measured along the solid's own axes.
    auto point = [&](float lat, float lon) {
        const glm::vec3 unit(std::cos(lat) * std::sin(lon), std::sin(lat), std::cos(lat) * std::cos(lon));
        info.radial = rotation * unit;
        return AddVertex(center + rotation * (unit * radii), w, info);
    };
    const uint32_t south = point(-glm::half_pi<float>(), 0);
    std::vector<uint32_t> ringStart;
    // The poles are not part of this loop: 4 rings give latitudes -45, 0 and 45 degrees.
    for (int r = 1; r < rings; ++r) {
        const float lat = -glm::half_pi<float>() + glm::pi<float>() * r / rings;
        ringStart.push_back(static_cast<uint32_t>(positions.size()));
        for (int s = 0; s < sides; ++s)
            point(lat, glm::two_pi<float>() * s / sides);
    }
    const uint32_t north = point(glm::half_pi<float>(), 0);
    for (int s = 0; s < sides; ++s) {
        const int t = (s + 1) % sides;
        AddTriangle(south, ringStart.front() + t, ringStart.front() + s, center);
        AddTriangle(north, ringStart.back() + s, ringStart.back() + t, center);
    }
    for (size_t r = 0; r + 1 < ringStart.size(); ++r)
        for (int s = 0; s < sides; ++s) {
            const int t = (s + 1) % sides;
            const uint32_t a = ringStart[r] + s, b = ringStart[r] + t, c = ringStart[r + 1] + t,
                           d = ringStart[r + 1] + s;
            AddTriangle(a, b, c, center);
            AddTriangle(a, c, d, center);
        }
}

// The upper part of an ellipsoid, from the cut to a single top vertex. The cut stays open: no
// faces close it.
void SkinnedMeshBuilder::Dome(const glm::vec3& center, const glm::vec3& radii, float cutY, const BoneWeights& w,
                              const DomeOptions& options) {
    const int rings = std::max(1, Cut(options.rings));
    const int sides = std::max(3, CutSides(options.sides));
    const glm::quat& rotation = options.rotation;
    // cutY is a share of the vertical radius, turned into a latitude: 0.5 starts at 30 degrees,
    // and 3 rings then sit at 30, 50 and 70 below the pole. The clamp keeps the rim from shrinking
    // to a point.
    const float bottom = std::asin(std::clamp(cutY, -0.99f, 0.99f));
    VertexInfo info;
    auto point = [&](float lat, float lon) {
        const glm::vec3 unit(std::cos(lat) * std::sin(lon), std::sin(lat), std::cos(lat) * std::cos(lon));
        info.radial = rotation * unit;
        return AddVertex(center + rotation * (unit * radii), w, info);
    };
    std::vector<uint32_t> ringStart;
    for (int r = 0; r < rings; ++r) {
        const float lat = bottom + (glm::half_pi<float>() - bottom) * r / rings;
        ringStart.push_back(static_cast<uint32_t>(positions.size()));
        for (int s = 0; s < sides; ++s)
            point(lat, glm::two_pi<float>() * s / sides);
    }
    const uint32_t top = point(glm::half_pi<float>(), 0);
    for (int s = 0; s < sides; ++s)
        AddTriangle(top, ringStart.back() + s, ringStart.back() + (s + 1) % sides, center);
    for (size_t r = 0; r + 1 < ringStart.size(); ++r)
        for (int s = 0; s < sides; ++s) {
            const int t = (s + 1) % sides;
            const uint32_t a = ringStart[r] + s, b = ringStart[r] + t, c = ringStart[r + 1] + t,
                           d = ringStart[r + 1] + s;
            AddTriangle(a, b, c, center);
            AddTriangle(a, c, d, center);
        }
}

// h holds half sizes, so (0.1, 0.2, 0.3) makes a box 0.2 by 0.4 by 0.6. Each face gets four
// vertices of its own, since a shared corner could not carry three flat normals.
void SkinnedMeshBuilder::Box(const glm::vec3& center, const glm::vec3& h, const BoneWeights& w,
                             const glm::quat& rotation) {
    static const glm::vec3 NORMALS[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const glm::vec3& n : NORMALS) {
        // u must not be parallel to the normal, or the cross product would vanish; y faces
        // therefore take x.
        const glm::vec3 u = std::abs(n.y) > 0.5f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
        const glm::vec3 v = glm::cross(n, u);
        VertexInfo info;
        info.radial = rotation * n;
        uint32_t idx[4];
        // The signs walk round the face from corner to neighbouring corner, so triangles 0-1-2 and
        // 0-2-3 cover it without overlap.
        const float su[4] = {-1, -1, 1, 1}, sv[4] = {-1, 1, 1, -1};
        for (int k = 0; k < 4; ++k) {
            const glm::vec3 local = (n + u * su[k] + v * sv[k]) * h;
            idx[k] = AddVertex(center + rotation * local, w, info);
            flat[idx[k]] = 1;
            flatNormals[idx[k]] = rotation * n;
        }
        AddTriangle(idx[0], idx[1], idx[2], center);
        AddTriangle(idx[0], idx[2], idx[3], center);
    }
}

// A flat ring with thickness, made of an outer and an inner loop on both faces. The inner loop is
// scaled by `inner`: at 0 it collapses onto the centre and the disc is full, while a larger value
// leaves a hole with no wall around it.
void SkinnedMeshBuilder::Disc(const glm::vec3& center, const glm::vec3& normal, float rx, float rz,
                              const BoneWeights& w, const DiscOptions& options) {
    const int sides = CutSides(options.sides);
    const float innerScale = options.inner, thickness = options.thickness;
    glm::vec3 right, front;
    RingAxes(glm::normalize(normal), right, front);
    const glm::vec3 up = glm::normalize(normal);
    VertexInfo info;
    info.radial = up;
    // Top and bottom need separate loops even at the same angle, because each vertex stores the
    // flat normal of its own face.
    auto ring = [&](float scale, float lift, const glm::vec3& n) {
        const uint32_t start = static_cast<uint32_t>(positions.size());
        for (int k = 0; k < sides; ++k) {
            const float a = glm::two_pi<float>() * k / sides;
            const uint32_t i =
                AddVertex(center + up * lift + (right * std::cos(a) * rx + front * std::sin(a) * rz) * scale, w, info);
            flat[i] = 1;
            flatNormals[i] = n;
        }
        return start;
    };
    const uint32_t topOuter = ring(1, thickness * 0.5f, up), topInner = ring(innerScale, thickness * 0.5f, up);
    const uint32_t botOuter = ring(1, -thickness * 0.5f, -up), botInner = ring(innerScale, -thickness * 0.5f, -up);
    for (int k = 0; k < sides; ++k) {
        const int t = (k + 1) % sides;
        // Top faces up, bottom faces down: the "inside" hint sits just past the other face.
        const glm::vec3 below = center - up * 1.0f, above = center + up * 1.0f;
        AddTriangle(topOuter + k, topOuter + t, topInner + t, below);
        AddTriangle(topOuter + k, topInner + t, topInner + k, below);
        AddTriangle(botOuter + k, botOuter + t, botInner + t, above);
        AddTriangle(botOuter + k, botInner + t, botInner + k, above);
        // The rim, smooth.
        AddTriangle(topOuter + k, botOuter + k, botOuter + t, center);
        AddTriangle(topOuter + k, botOuter + t, topOuter + t, center);
    }
}

void SkinnedMeshBuilder::Finish(Mesh& out, const std::string& name, const std::vector<glm::vec3>& boneModelPositions,
                                const glm::vec3& rendererOffset) const {
    // The target may hold an earlier mesh; shapes and bind poses are appended further down, so
    // they have to start empty.
    out.Clear();
    out.blendShapes.clear();
    out.bindPoses.clear();
    out.name = name;
    const size_t n = positions.size();
    out.positions.reserve(n);
    for (const glm::vec3& p : positions)
        out.positions.push_back(p - rendererOffset);
    out.colors = colors;
    out.indices = indices;
    out.uvs.assign(n, glm::vec2(0.0f));

    // Smooth normals within each solid; boxes and brims keep their flat ones.
    out.normals.assign(n, glm::vec3(0.0f));
    // The cross product is left unnormalised, so its length, twice the triangle's area, weights
    // each face's share in the normal.
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        const uint32_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
        const glm::vec3 fn = glm::cross(positions[b] - positions[a], positions[c] - positions[a]);
        out.normals[a] += fn;
        out.normals[b] += fn;
        out.normals[c] += fn;
    }
    for (size_t i = 0; i < n; ++i) {
        if (flat[i]) {
            out.normals[i] = flatNormals[i];
            continue;
        }
        const float len = glm::length(out.normals[i]);
        // A vertex whose faces cancel out or have no area has no usable sum, so its radial
        // direction stands in.
        out.normals[i] = len > 1e-12f ? out.normals[i] / len : infos[i].radial;
    }

    out.boneIndices.resize(n);
    out.boneWeights.resize(n);
    for (size_t i = 0; i < n; ++i) {
        const BoneWeights& w = weights[i];
        // Weights are scaled to add up to 1; a vertex without any weight divides by 1 instead of 0
        // and keeps zeros.
        float total = w.weight[0] + w.weight[1] + w.weight[2] + w.weight[3];
        if (total <= 0) total = 1;
        out.boneIndices[i] = glm::ivec4(w.bone[0], w.bone[1], w.bone[2], w.bone[3]);
        out.boneWeights[i] = glm::vec4(w.weight[0], w.weight[1], w.weight[2], w.weight[3]) / total;
    }

    // A single vertex with fullness decides for the whole mesh: it then carries only the fullness
    // shape, and its fat, slim and chest values are not used.
    const bool backpack = std::any_of(infos.begin(), infos.end(), [](const VertexInfo& i) { return i.fullness > 0; });
    if (backpack) {
        Mesh::BlendShape full{SHAPE_FULLNESS, std::vector<glm::vec3>(n, glm::vec3(0)), {}};
        // A filling pack bulges away from the wearer's back, hardly toward it.
        for (size_t i = 0; i < n; ++i)
            full.deltaPositions[i] =
                infos[i].radial * infos[i].fullness * (0.3f + 0.7f * std::clamp(-infos[i].radial.z, 0.0f, 1.0f));
        out.blendShapes.push_back(std::move(full));
    } else {
        // These three shapes are added even when all their deltas are zero, so every mesh without
        // fullness has them in the same order.
        Mesh::BlendShape breastShape{SHAPE_BREAST, std::vector<glm::vec3>(n, glm::vec3(0)), {}};
        Mesh::BlendShape slimShape{SHAPE_SLIM, std::vector<glm::vec3>(n, glm::vec3(0)), {}};
        Mesh::BlendShape fatShape{SHAPE_FAT, std::vector<glm::vec3>(n, glm::vec3(0)), {}};
        const glm::vec3 breastDir = glm::normalize(glm::vec3(0, -0.3f, 1));
        for (size_t i = 0; i < n; ++i) {
            const VertexInfo& info = infos[i];
            fatShape.deltaPositions[i] = info.radial * info.fat;
            slimShape.deltaPositions[i] = -info.radial * info.slim;
            if (info.chest && breast.amount != 0) {
                float g = 0;
                for (const glm::vec3& c : {breast.left, breast.right}) {
                    // Distance is measured in the builder's space, before the renderer offset is
                    // taken off. Each side fades smoothly to 0 at the radius: halfway out it gives
                    // 0.75 squared, about 0.56. Where the two overlap, the sum is capped at 1.
                    const float d = glm::length(positions[i] - c) / breast.radius;
                    if (d < 1) g += (1 - d * d) * (1 - d * d);
                }
                // Only the front of the chest swells.
                if (info.radial.z > 0.1f)
                    breastShape.deltaPositions[i] = breastDir * (breast.amount * std::min(g, 1.0f) * info.radial.z);
            }
        }
        out.blendShapes.push_back(std::move(breastShape));
        out.blendShapes.push_back(std::move(slimShape));
        out.blendShapes.push_back(std::move(fatShape));
    }

    // One bind pose per bone, in the order given, which must be the order the weights' bone
    // numbers refer to. It undoes the renderer offset and moves to the bone: with offset y 1 and
    // bone y 1.4, a point at 1.5 is stored as 0.5 and lands at 0.1 from the bone. Only translation
    // is involved, so the bones count as unrotated in the bind pose.
    for (const glm::vec3& b : boneModelPositions)
        out.bindPoses.push_back(glm::translate(glm::mat4(1.0f), rendererOffset - b));
    out.RecalculateBounds();
    out.MarkChanged();
}
