#pragma once
// The kit's generated meshes: the body of a preset and every garment of the asset data
// (Characters/Garments: clothing, hair, beards, underwear and the thief's parts), built from the
// preset's avatar (joints) and body profile (shape). Generation is deterministic and cached: every pedestrian wearing
// the same style shares one mesh; colours come from the renderer's material, shading details from the vertex colours
// (white shows the material's colour as it is). Every body and piece carries its coarser levels
// of detail (Mesh::coarser), cut from the same recipe, for drawing far away.
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

class Avatar;
class Mesh;
struct BodyProfile;

class CharacterMeshes {
public:
    // The body: skin everywhere, dark eyes and mouth. Without a head (the thief's suit) it ends
    // at the neck; as a suit its hands are gloves and it carries a belt.
    // With `paintedEyes` false the head has no eyes but at the far level: the character wears
    // eyes of its own (Eye).
    static std::shared_ptr<Mesh> Body(const Avatar& avatar, const BodyProfile& profile, bool withHead, bool suit,
                                      bool paintedEyes = true);
    // A piece by garment name ("TShirt", "Jeans", "Cap", "Ponytail", "Backpack" … as the garment
    // file names them) for a renderer at `rendererOffset` from the character's root. Unknown
    // styles are InvalidDataError.
    static std::shared_ptr<Mesh> Piece(const std::string& style, const Avatar& avatar, const BodyProfile& profile,
                                       const glm::vec3& rendererOffset = glm::vec3(0));
    static bool HasStyle(const std::string& style);
    static std::vector<std::string> StyleNames();
    // An eye of its own, centred on its object so that squeezing its height closes it: "Dots",
    // the dark eyes of a bare face, or "Masked", white eyes with dark pupils that show through
    // the thief's mask ("EyeBand", the mask without its painted eyes).
    static std::shared_ptr<Mesh> Eye(const std::string& style);
    static bool HasEyeStyle(const std::string& style);
    // Where the eye of that style sits, from the head bone; `side` -1 left, +1 right.
    static glm::vec3 EyePosition(const BodyProfile& profile, const std::string& style, float side);
    // Where the crown of the head is, from the head bone (hats sit there).
    static glm::vec3 HeadTop(const BodyProfile& profile);
    // The bones' rest positions relative to the character's root, in the avatar's order.
    static std::vector<glm::vec3> BonePositions(const Avatar& avatar);
    static void ClearCache();

    // Levels of detail of the kit's meshes: level 0 as designed, then each coarser one cuts the
    // solids' sides and rings to this share; the last, far one keeps a few hundred triangles a
    // character (SkinnedMeshBuilder::SetFar), where the eyes of their own draw nothing and the
    // body's head has them painted on instead.
    static constexpr int DETAIL_LEVELS = 4;
    static constexpr int FAR_LEVEL = DETAIL_LEVELS - 1;
    static float LevelDetail(int level);
};
