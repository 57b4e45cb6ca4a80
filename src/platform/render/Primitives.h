#pragma once
// Simple shapes for props, the street and the test scenes, built into a Mesh with normals and
// texture coordinates (front faces clockwise seen from outside, as the renderer culls).
// Mesh resources can name them: { "primitive": "Capsule", "radius": 0.5, "height": 2 }.
#include <glm/glm.hpp>
#include <string>

class Mesh;

class Primitives {
public:
    static void Cube(Mesh& out, const glm::vec3& size = glm::vec3(1.0f));
    static void Sphere(Mesh& out, float radius = 0.5f, int segments = 24, int rings = 16);
    // Along y, `height` from end to end (at least twice the radius).
    static void Capsule(Mesh& out, float radius = 0.5f, float height = 2.0f, int segments = 24, int rings = 8);
    static void Cylinder(Mesh& out, float radius = 0.5f, float height = 2.0f, int segments = 24);
    // In the x-z plane facing +y, centred on the origin.
    static void Plane(Mesh& out, const glm::vec2& size = glm::vec2(10.0f), int subdivisions = 1);
    // In the x-y plane facing -z (read from the front by a camera looking along +z).
    static void Quad(Mesh& out, const glm::vec2& size = glm::vec2(1.0f));

    // Turns every triangle whose winding disagrees with its vertices' normals.
    static void FixWinding(Mesh& mesh);
};
