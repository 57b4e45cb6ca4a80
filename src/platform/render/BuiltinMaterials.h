#pragma once
// The engine's default materials, used where a renderer has none of its own: white Lit for
// meshes, alpha-blended Sprite for sprites and the canvas, Text for labels, Particle for effects,
// and the soft disc of a character's cheap shadow.
class Material;
class Mesh;

class BuiltinMaterials {
public:
    static const Material& Lit();
    static const Material& Sprite();
    static const Material& Text();
    static const Material& Particle();
    static const Material& BlobShadow();
    // A 1 × 1 quad in the x-y plane facing -z, centred on the origin (sprites, particles).
    static const Mesh& UnitQuad();
    // A disc of radius 1 in the x-z plane facing +y, dark at the centre and fading to nothing at
    // the rim through its vertex colours' alpha.
    static const Mesh& BlobDisc();
};
