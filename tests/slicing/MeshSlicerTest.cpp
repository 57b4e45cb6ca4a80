// The mesh cut: closed pieces that add up to the whole, caps facing out, attributes carried, and
// planes that do not cut.
#include "SliceTestScene.h"

#include "platform/render/Primitives.h"
#include "platform/slicing/MeshSlicer.h"
#include "platform/slicing/SliceIds.h"
#include <gtest/gtest.h>
#include <set>

namespace {

using slice_geometry::IsClosed;
using slice_geometry::Volume;

// Cuts small meshes built in memory with MeshSlicer::Slice and judges the two pieces by geometry
// instead of by exact vertices. Each splitting test builds a mesh, slices it into a negative and a
// positive output mesh, then applies the shared IsClosed and Volume checks; CapArea adds a check
// of the new faces lying in the plane. Volumes count only for closed meshes whose triangles face
// out, so the tests rely on their input meshes having that winding. Planes that miss or are
// degenerate must give false and two empty outputs. The last tests cover the plane's own
// arithmetic and the ids used for cuts.
struct PlaneCase {
    const char* name;
    glm::vec3 normal;
    glm::vec3 point;
    double negativeVolume; // of the unit cube, or < 0 when not worked out by hand
};

TEST(MeshSlicer, ACubeCutByAPlaneGivesTwoClosedPiecesThatAddUpToIt) {
    Mesh cube;
    Primitives::Cube(cube);
    // Volume is signed, so a cube wound inside out would give -1 here and make every volume below
    // meaningless.
    ASSERT_NEAR(Volume(cube), 1.0, 1e-6) << "the engine's cube faces out";
    // Expected volumes follow from the side the normal points away from. In the first row that is
    // x from -0.5 to 0.2, so 0.7; in the second the normal faces down, so the negative side is y
    // from 0.3 to 0.5, giving 0.2.
    const PlaneCase cases[] = {
        {"across x off the middle", {1, 0, 0}, {0.2f, 0, 0}, 0.7},
        {"across y, facing down", {0, -1, 0}, {0, 0.3f, 0}, 0.2},
        {"diagonal through an edge's middle", {1, 1, 0}, {0, 0, 0}, 0.5},
        {"oblique near a corner", {1, 1, 1}, {0.35f, 0.35f, 0.35f}, -1},
        {"through two corners exactly", {1, -1, 0}, {0.5f, 0.5f, 0}, 0.5},
        {"tilted, not through the middle", {0.3f, 1, -0.2f}, {0.1f, -0.2f, 0.05f}, -1},
    };
    for (const PlaneCase& c : cases) {
        const Plane plane(c.normal, c.point);
        Mesh negative, positive;
        ASSERT_TRUE(MeshSlicer::Slice(cube, plane, negative, positive)) << c.name;
        std::string why;
        EXPECT_TRUE(IsClosed(negative, &why)) << c.name << ": negative piece: " << why;
        EXPECT_TRUE(IsClosed(positive, &why)) << c.name << ": positive piece: " << why;
        const double below = Volume(negative), above = Volume(positive);
        // The sum below would also hold for an empty piece beside a whole cube, or for an inverted
        // piece with a negative volume, so each side must be positive by itself.
        EXPECT_GT(below, 0) << c.name;
        EXPECT_GT(above, 0) << c.name;
        EXPECT_NEAR(below + above, 1.0, 1e-5) << c.name;
        if (c.negativeVolume >= 0) {
            EXPECT_NEAR(below, c.negativeVolume, 1e-5) << c.name;
        }
        // Each piece keeps to its own side, and together they fill the cube's box.
        for (const glm::vec3& p : negative.positions)
            EXPECT_LE(plane.GetDistanceToPoint(p), 1e-5f) << c.name;
        for (const glm::vec3& p : positive.positions)
            EXPECT_GE(plane.GetDistanceToPoint(p), -1e-5f) << c.name;
        // Uses the bounds stored in the pieces, not their vertices, so Slice must have filled
        // those in as well.
        const glm::vec3 lo = glm::min(negative.bounds.Min(), positive.bounds.Min());
        const glm::vec3 hi = glm::max(negative.bounds.Max(), positive.bounds.Max());
        EXPECT_LT(glm::length(lo - cube.bounds.Min()), 1e-5f) << c.name;
        EXPECT_LT(glm::length(hi - cube.bounds.Max()), 1e-5f) << c.name;
    }
}

// The area of the triangles lying in the plane, each of which must face along `out`, its
// corners' normals too (a triangle facing in would count as covering its area once more).
float CapArea(const Mesh& m, const Plane& plane, const glm::vec3& out) {
    float area = 0;
    for (size_t t = 0; t < m.indices.size(); t += 3) {
        const glm::vec3 a = m.positions[m.indices[t]], b = m.positions[m.indices[t + 1]],
                        c = m.positions[m.indices[t + 2]];
        // All three corners must lie in the plane. A side triangle that has just an edge on the
        // cut is left out by its third corner's distance.
        if (std::abs(plane.GetDistanceToPoint(a)) + std::abs(plane.GetDistanceToPoint(b)) +
                std::abs(plane.GetDistanceToPoint(c)) >
            1e-5f)
            continue;
        // The length of this cross product is twice the triangle's area, and its direction comes
        // from the winding.
        const glm::vec3 n = glm::cross(b - a, c - a);
        // Corners in a row on the outline may give slivers of no area, which face nowhere.
        if (glm::length(n) < 1e-6f) continue;
        // A non-fatal check is needed here because gtest's ASSERT macros cannot be used in a
        // function that returns a value.
        EXPECT_GT(glm::dot(n, out), 0);
        if (!m.normals.empty()) {
            // A dot product of 1 needs `out` to be of unit length and the cap to have corners of
            // its own: one shared with a side face could not hold both normals.
            for (uint32_t i : {m.indices[t], m.indices[t + 1], m.indices[t + 2]})
                EXPECT_NEAR(glm::dot(m.normals[i], out), 1.0f, 1e-5f);
        }
        area += glm::length(n) * 0.5f;
    }
    return area;
}

TEST(MeshSlicer, CapsFaceOutOfTheirPieceAlongThePlane) {
    Mesh cube, negative, positive;
    Primitives::Cube(cube);
    const Plane plane({0, 1, 0}, {0, 0.1f, 0});
    ASSERT_TRUE(MeshSlicer::Slice(cube, plane, negative, positive));
    // The negative piece lies below the plane, so its cap faces out along the normal, and the
    // positive piece's cap faces the other way. Both caps are the cube's full 1 by 1
    // cross-section.
    EXPECT_NEAR(CapArea(negative, plane, plane.normal), 1.0f, 1e-5f);
    EXPECT_NEAR(CapArea(positive, plane, -plane.normal), 1.0f, 1e-5f);
}

TEST(MeshSlicer, ASphereCutOffCentreKeepsItsVolumeAndItsAttributes) {
    Mesh sphere;
    Primitives::Sphere(sphere, 0.5f, 16, 10);
    // With one colour on every vertex, any blend along a cut edge must give that same colour, so
    // the check below needs no knowledge of where the new vertices lie.
    sphere.colors.assign(sphere.positions.size(), glm::vec4(0.2f, 0.4f, 0.6f, 1));
    Mesh negative, positive;
    ASSERT_TRUE(MeshSlicer::Slice(sphere, Plane({0.2f, 1, 0.4f}, {0, 0.17f, 0}), negative, positive));
    EXPECT_TRUE(IsClosed(negative));
    EXPECT_TRUE(IsClosed(positive));
    // Compared with the mesh's own volume, since a faceted sphere encloses less than the ideal
    // one.
    EXPECT_NEAR(Volume(negative) + Volume(positive), Volume(sphere), 1e-5);
    for (const Mesh* piece : {&negative, &positive}) {
        ASSERT_EQ(piece->normals.size(), piece->positions.size());
        ASSERT_EQ(piece->uvs.size(), piece->positions.size());
        ASSERT_EQ(piece->colors.size(), piece->positions.size());
        for (const glm::vec4& c : piece->colors)
            EXPECT_LT(glm::length(c - glm::vec4(0.2f, 0.4f, 0.6f, 1)), 1e-5f);
        // Blending two unit normals shortens them: halfway between two that are 60 degrees apart
        // the length is about 0.87. New vertices therefore need their normals scaled back to
        // length 1.
        for (const glm::vec3& n : piece->normals)
            EXPECT_NEAR(glm::length(n), 1.0f, 1e-4f);
    }
}

// An L-shaped bar along z, faces out: its cross-section has a reflex corner.
Mesh LBar(float length) {
    const glm::vec2 outline[] = {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}; // counter-clockwise
    Mesh m;
    auto triangle = [&](glm::vec3 a, glm::vec3 b, glm::vec3 c, const glm::vec3& out) {
        // Callers may pass corners in either order; swapping two of them turns the face towards
        // `out`.
        if (glm::dot(glm::cross(b - a, c - a), out) < 0) std::swap(b, c);
        // Every triangle gets three vertices of its own, so neighbours share positions but no
        // indices. IsClosed still works because it matches edges by position.
        const uint32_t base = static_cast<uint32_t>(m.positions.size());
        m.positions.insert(m.positions.end(), {a, b, c});
        m.indices.insert(m.indices.end(), {base, base + 1, base + 2});
    };
    for (int i = 0; i < 6; ++i) {
        const glm::vec2 p = outline[i], q = outline[(i + 1) % 6];
        // The edge turned a quarter clockwise, which points outside for a counter-clockwise
        // outline: (0, 0) to (2, 0) gives (0, -2).
        const glm::vec3 out(q.y - p.y, p.x - q.x, 0);
        triangle({p, 0}, {q, 0}, {q, length}, out);
        triangle({p, 0}, {q, length}, {p, length}, out);
    }
    // The four triangles have areas 1, 0.5, 0.5 and 1, which add up to the L's 3 without overlap.
    for (int i = 1; i + 1 < 6; ++i) { // a fan from the convex corner (0, 0) covers the L
        triangle({outline[0], 0}, {outline[i], 0}, {outline[i + 1], 0}, {0, 0, -1});
        triangle({outline[0], length}, {outline[i], length}, {outline[i + 1], length}, {0, 0, 1});
    }
    return m;
}

TEST(MeshSlicer, AConcaveCrossSectionIsCappedExactly) {
    const Mesh bar = LBar(2);
    // Cross-section 3 times length 2.
    ASSERT_NEAR(Volume(bar), 6.0, 1e-5);
    Mesh negative, positive;
    // Tilted a little so the cut runs through the side faces' diagonals as well.
    const Plane plane({0.05f, 0.02f, 1}, {0.3f, 0.3f, 0.8f});
    // Over the L the plane's z stays between about 0.70 and 0.82, so the cut crosses all six side
    // faces and neither end.
    ASSERT_TRUE(MeshSlicer::Slice(bar, plane, negative, positive));
    std::string why;
    EXPECT_TRUE(IsClosed(negative, &why)) << why;
    EXPECT_TRUE(IsClosed(positive, &why)) << why;
    EXPECT_NEAR(Volume(negative) + Volume(positive), 6.0, 1e-4);
    // The L's area seen along the plane's normal: only a cap with no overlapping triangles has it.
    const float area = 3.0f / plane.normal.z;
    EXPECT_NEAR(CapArea(negative, plane, plane.normal), area, 1e-4f);
    EXPECT_NEAR(CapArea(positive, plane, -plane.normal), area, 1e-4f);
}

TEST(MeshSlicer, TwoSeparateBoxesInOneMeshEachGetTheirCap) {
    Mesh both, second;
    Primitives::Cube(both);
    Primitives::Cube(second);
    // Taken before the second cube's vertices are appended, because its indices must be shifted by
    // the first cube's vertex count.
    const uint32_t offset = static_cast<uint32_t>(both.positions.size());
    for (glm::vec3& p : second.positions)
        both.positions.push_back(p + glm::vec3(3, 0, 0));
    // Normals and uvs run parallel to the positions, so they are appended in the same order.
    both.normals.insert(both.normals.end(), second.normals.begin(), second.normals.end());
    both.uvs.insert(both.uvs.end(), second.uvs.begin(), second.uvs.end());
    for (uint32_t i : second.indices)
        both.indices.push_back(i + offset);
    Mesh negative, positive;
    ASSERT_TRUE(MeshSlicer::Slice(both, Plane({0, 1, 0}, {0, 0.25f, 0}), negative, positive));
    EXPECT_TRUE(IsClosed(negative));
    EXPECT_TRUE(IsClosed(positive));
    // Each cube keeps 0.75 of its height below y = 0.25, so the two give 1.5 below and 0.5 above.
    EXPECT_NEAR(Volume(negative), 1.5, 1e-5);
    EXPECT_NEAR(Volume(positive), 0.5, 1e-5);
}

TEST(MeshSlicer, APlaneThatDoesNotPassThroughTheMeshDoesNotSplitIt) {
    Mesh cube;
    Primitives::Cube(cube);
    const struct {
        const char* name;
        Plane plane;
    } cases[] = {
        {"beside it", Plane({1, 0, 0}, {2, 0, 0})},
        {"on one of its faces", Plane({0, 1, 0}, {0, 0.5f, 0})},
        {"just grazing a corner", Plane({1, 1, 1}, {0.5f, 0.5f, 0.5f})},
        {"with a zero normal", Plane({0, 0, 0}, {0, 0, 0})},
        {"with a broken normal", Plane({NAN, 0, 0}, {0, 0, 0})},
    };
    // Touching is not cutting: the face at y = 0.5 and the corner at (0.5, 0.5, 0.5) lie in their
    // planes, yet the whole cube stays on one side.
    for (const auto& c : cases) {
        Mesh negative, positive;
        negative.positions.push_back({9, 9, 9}); // left over from an earlier use
        EXPECT_FALSE(MeshSlicer::Slice(cube, c.plane, negative, positive)) << c.name;
        EXPECT_TRUE(negative.positions.empty() && negative.indices.empty()) << c.name;
        EXPECT_TRUE(positive.positions.empty() && positive.indices.empty()) << c.name;
    }
    Mesh empty, negative, positive;
    EXPECT_FALSE(MeshSlicer::Slice(empty, Plane({1, 0, 0}, {0, 0, 0}), negative, positive));
}

TEST(SlicePlane, IsBuiltFromANormalAndAPointAndKeepsItsSidesInAnObjectsSpace) {
    const Plane plane({0, 2, 0}, {5, 3, 1});
    EXPECT_EQ(plane.normal, glm::vec3(0, 1, 0));
    // Distance is minus the dot product of the unit normal and the point, here -(1 * 3), so a
    // point on the plane measures 0.
    EXPECT_FLOAT_EQ(plane.distance, -3.0f);
    EXPECT_FALSE(Plane(glm::vec3(0), glm::vec3(1)).HasNormal());

    // A stretched, turned and moved object: each point is on the same side in both spaces.
    const glm::mat4 toWorld = glm::translate(glm::mat4(1.0f), glm::vec3(1, -2, 3)) *
                              glm::mat4_cast(glm::angleAxis(0.7f, glm::normalize(glm::vec3(1, 2, 0)))) *
                              glm::scale(glm::mat4(1.0f), glm::vec3(2, 0.5f, 3));
    const Plane world({1, -1, 0.5f}, {1.2f, -1.5f, 2.8f});
    // Under uneven scaling a normal does not transform like a direction, so simply applying the
    // inverse matrix to it would tilt the plane.
    const Plane local = world.ToLocal(toWorld);
    EXPECT_NEAR(glm::length(local.normal), 1.0f, 1e-5f);
    for (int i = 0; i < 50; ++i) {
        // Sines and cosines scatter the points over the box from -1 to 1, the same ones on every
        // run.
        const glm::vec3 p(std::sin(i * 1.3f), std::cos(i * 0.7f), std::sin(i * 2.1f + 1));
        const float inWorld = world.GetDistanceToPoint(glm::vec3(toWorld * glm::vec4(p, 1)));
        // So close to the plane, rounding alone could flip the sign.
        if (std::abs(inWorld) < 1e-3f) continue;
        // Signs are compared, not distances, because the scaling changes lengths between the two
        // spaces.
        EXPECT_EQ(inWorld > 0, local.GetDistanceToPoint(p) > 0) << i;
    }
}

TEST(SliceIds, EveryIdIsNew) {
    // Inserting reports false for a value already present, so a repeated id fails at once; the
    // ids' order and starting value are left open.
    std::set<int> seen;
    for (int i = 0; i < 1000; ++i)
        EXPECT_TRUE(seen.insert(SliceIds::Next()).second);
}

} // namespace
