#pragma once
// Builds low-poly skinned meshes from simple solids: tubes of elliptical rings (limbs, torso,
// sleeves), ellipsoids (heads, hands, buns) and boxes (phones, badges). Every vertex carries up
// to four bone weights and a colour, and what the body's blend shapes need: its distance from
// the limb's axis for "Fat" and "Slim", and whether it lies on the chest for "Breast". Clothes
// are built the same way over the same rings, so they swell and slim with the body under them.
#include <array>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string>
#include <vector>

class Mesh;

// Up to four bones and their weights (they need not add up to one; the mesh is normalised).
struct BoneWeights {
    std::array<int, 4> bone{0, 0, 0, 0};
    std::array<float, 4> weight{1, 0, 0, 0};

    static BoneWeights One(int b) { return BoneWeights{{b, 0, 0, 0}, {1, 0, 0, 0}}; }
    // `a` blended into `b` by t (0 … 1).
    static BoneWeights Blend(int a, int b, float t);
};

// How a tube is closed and pressed: rounded caps at its first and last ring, and below
// `floorY` every vertex pressed flat onto it (soles).
struct TubeOptions {
    int sides = 9;
    bool capStart = false;
    bool capEnd = false;
    float floorY = -1e9f;
};
struct EllipsoidOptions {
    int rings = 6;
    int sides = 10;
    glm::quat rotation{1, 0, 0, 0};
    float fat = 0; // outward growth at full "Fat"
    // A small feature of the surface it sits on (a nose, an ear, a thumb): left out far away.
    bool feature = false;
};
struct DomeOptions {
    int rings = 5;
    int sides = 12;
    glm::quat rotation{1, 0, 0, 0};
};
struct DiscOptions {
    float inner = 0; // the hole's size relative to the rim: 0 a full disc, 0.7 a spectacle rim
    int sides = 14;
    float thickness = 0.01f;
};

class SkinnedMeshBuilder {
public:
    // How finely solids are cut: 1 is the look as designed; a coarser detail cuts every tube,
    // ellipsoid, dome and disc with fewer sides (and round solids with fewer rings), through the
    // same rings, bones and weights, so a distant character keeps its silhouette with fewer
    // triangles. Counts of four or fewer stay as they are. Cut tubes share one count of sides
    // per kind (wide ones round a body, narrow ones round a limb), so that a garment and the body
    // under it are cut at the same angles and the garment stays outside.
    void SetDetail(float share) { detail = share; }
    float Detail() const { return detail; }
    // The far cut, for characters a few dozen pixels tall: a tube keeps only the rings its
    // outline and its bending need (the ends, the joints' blended rings, and any ring further
    // than FAR_TOLERANCE from the line between its kept neighbours), wide tubes take
    // FAR_WIDE_SIDES sides and narrow ones FAR_NARROW_SIDES, caps are cones, round solids are
    // cut to FAR_SHARE of their rings and sides (at least two rings and four sides), and small
    // features are left out.
    void SetFar(bool on) { far = on; }
    bool Far() const { return far; }
    // `count` rings or sides of a round solid at the builder's detail. The rings along a tube
    // stay as they are (but in the far cut): a knee or an elbow bends well only where its rings are.
    int Cut(int count) const;
    // The sides of a round solid designed with `count` sides (never fewer than four when far).
    int CutSides(int count) const;
    // The sides of a tube designed with `count` sides, at the builder's detail.
    int CutTubeSides(int count) const;
    // Every vertex of the next tubes sits this far inside its tube (a cut body, so that the
    // garments cut over it still cover it).
    void SetInset(float units) { inset = units; }

    // Tubes of more sides than this are cut as wide ones.
    static constexpr int NARROW_SIDES = 10;
    static constexpr int WIDE_SIDES = 12; // the count a cut wide tube starts from
    static constexpr int LIMB_SIDES = 9;  // and a cut narrow one
    static constexpr int FAR_WIDE_SIDES = 6;
    static constexpr int FAR_NARROW_SIDES = 4;
    static constexpr float FAR_SHARE = 0.4f;
    static constexpr float FAR_TOLERANCE = 0.012f; // scene units: a third of a pixel where the far cut is drawn

    struct Ring {
        glm::vec3 center{0};
        float rx = 0.1f; // half width across the tube's "right" axis
        float rz = 0.1f; // half depth across its "front" axis
        BoneWeights weights;
        float fat = 0;        // outward growth at full "Fat", in scene units
        float slim = 0;       // inward shrink at full "Slim"
        float squareness = 0; // 0 round … 1 boxy cross-section
        // Skirts: the left and right halves lean toward these bones by `sideBlend` (0 … 1).
        int leftBone = -1, rightBone = -1;
        float sideBlend = 0;
        float fullness = 0; // outward growth of a backpack's "Fullness" shape at weight 100
    };
    // Chest bumps of the "Breast" shape: two centres, a radius and the forward growth at full weight.
    struct BreastShape {
        glm::vec3 left{0}, right{0};
        float radius = 0.08f;
        float amount = 0.05f;
    };

    void SetColor(const glm::vec4& c) { color = c; }
    // Whether the next solids lie on the chest (and take the "Breast" shape).
    void SetChest(bool on) { chest = on; }
    void SetBreastShape(const BreastShape& b) { breast = b; }

    // A tube through the rings, `options.sides` around.
    void Tube(const std::vector<Ring>& rings, const TubeOptions& options);
    // An ellipsoid of `radii`, turned by the options' rotation, with one set of weights.
    void Ellipsoid(const glm::vec3& center, const glm::vec3& radii, const BoneWeights& w,
                   const EllipsoidOptions& options = {});
    // The upper part of an ellipsoid, from the top down to `cutY` of its height (-1 bottom … 1 top),
    // open at the cut: a hair or hat shell.
    void Dome(const glm::vec3& center, const glm::vec3& radii, float cutY, const BoneWeights& w,
              const DomeOptions& options = {});
    // A flat-shaded box.
    void Box(const glm::vec3& center, const glm::vec3& halfExtents, const BoneWeights& w,
             const glm::quat& rotation = glm::quat(1, 0, 0, 0));
    // A flat disc facing `normal`, both sides (brims).
    void Disc(const glm::vec3& center, const glm::vec3& normal, float rx, float rz, const BoneWeights& w,
              const DiscOptions& options = {});

    size_t VertexCount() const { return positions.size(); }
    // Writes the mesh: smooth normals, weights, colours, the "Breast", "Slim" and "Fat" blend
    // shapes (in that order; a mesh with a "Fullness" growth has that one shape alone), and bind poses for bones at
    // `boneModelPositions` seen from a renderer at `rendererOffset` (both relative to the character's root; bones
    // unrotated).
    void Finish(Mesh& out, const std::string& name, const std::vector<glm::vec3>& boneModelPositions,
                const glm::vec3& rendererOffset = glm::vec3(0)) const;

    static constexpr const char* SHAPE_BREAST = "Breast";
    static constexpr const char* SHAPE_SLIM = "Slim";
    static constexpr const char* SHAPE_FAT = "Fat";
    static constexpr const char* SHAPE_FULLNESS = "Fullness";

private:
    struct VertexInfo {
        glm::vec3 radial{0}; // unit direction away from the solid's axis
        float fat = 0, slim = 0, fullness = 0;
        bool chest = false;
    };
    uint32_t AddVertex(const glm::vec3& p, const BoneWeights& w, const VertexInfo& info);
    void AddTriangle(uint32_t a, uint32_t b, uint32_t c, const glm::vec3& inside);
    // The rings of a tube the far cut keeps.
    static std::vector<Ring> FarRings(const std::vector<Ring>& rings);

    std::vector<glm::vec3> positions;
    std::vector<glm::vec4> colors;
    std::vector<BoneWeights> weights;
    std::vector<VertexInfo> infos;
    std::vector<uint32_t> indices;
    std::vector<uint8_t> flat; // per vertex: keep the normal given (boxes)
    std::vector<glm::vec3> flatNormals;
    glm::vec4 color{1};
    float detail = 1;
    bool far = false;
    float inset = 0;
    bool chest = false;
    BreastShape breast;
};
