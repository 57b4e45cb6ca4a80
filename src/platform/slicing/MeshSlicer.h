#pragma once
// Cuts a triangle mesh in two by a plane. Triangles across the plane are split along it, every
// vertex attribute (position, normal, texture coordinate, colour) is carried over, and each
// piece gets a cap: the cut face, filled with triangles facing out of the piece, its texture
// coordinates projected onto the plane. A closed mesh gives two closed pieces.
//
// A mesh with vertex colours gives its caps the colours of the cut edges, or one colour of the
// inside when it is given.
//
// Skinning and blend shapes are not carried: a piece is a plain mesh in the pose it was cut in.
#include "platform/slicing/Plane.h"
#include <glm/glm.hpp>

class Mesh;

class MeshSlicer {
public:
    // Cuts `mesh` by `plane` (both in the mesh's own space) into the part on the plane's
    // negative side and the part on its positive side. Returns false, and leaves both
    // outputs empty, when the plane has no normal or does not pass through the mesh.
    static bool Slice(const Mesh& mesh, const Plane& plane, Mesh& negative, Mesh& positive,
                      const glm::vec4* capColor = nullptr);

    // Whether the plane passes through the mesh: some of its triangles' corners lie farther than
    // a hair's width on each side.
    static bool Crosses(const Mesh& mesh, const Plane& plane);
};
