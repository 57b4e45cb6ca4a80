#pragma once
// The engine's default materials, used where a renderer has none of its own: white Lit for
// meshes, alpha-blended Sprite for sprites and the canvas, Text for labels, Particle for effects.
class Material;
class Mesh;

class BuiltinMaterials {
public:
    static const Material& Lit();
    static const Material& Sprite();
    static const Material& Text();
    static const Material& Particle();
    // A 1 × 1 quad in the x-y plane facing -z, centred on the origin (sprites, particles).
    static const Mesh& UnitQuad();
};
