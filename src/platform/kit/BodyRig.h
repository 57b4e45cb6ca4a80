#pragma once
// A body's joints by their humanoid names and its profile's measures, for the solids that are
// built around it: torso bands between two heights, tubes along the arms and legs, feet, the
// head's centre and the torso's front. The body itself is built from these, and so is every
// garment (Garments.h), so clothes follow the skin they cover.
#include "platform/kit/SkinnedMeshBuilder.h"
#include <glm/glm.hpp>
#include <string>
#include <vector>

class Avatar;
struct BodyProfile;

struct BodyRig {
    using Ring = SkinnedMeshBuilder::Ring;
    static constexpr int LEFT = 0, RIGHT = 1;
    static constexpr int TORSO_SIDES = 12;
    static constexpr int LIMB_SIDES = 9;

    const Avatar& av;
    const BodyProfile& p;
    int hips, spine, chest, neck, head;
    int sh[2], ua[2], la[2], hand[2], ul[2], ll[2], foot[2];

    // InvalidDataError when the avatar lacks one of the humanoid bones.
    BodyRig(const Avatar& avatar, const BodyProfile& profile);
    int Bone(const std::string& name) const;
    glm::vec3 P(int bone) const; // a joint's rest position from the character's root
    float HipsY() const { return P(hips).y; }
    glm::vec3 HeadCenter() const;
    glm::vec3 HandCenter(int side) const;
    static float SideSign(int side) { return side == LEFT ? -1.0f : 1.0f; }
    // The front and the back of the torso at a height (z from the character's root).
    float FrontZ(float y) const;
    float BackZ(float y) const;
    // Weights of a point of the torso at a height: hips, spine, chest, then into the neck.
    BoneWeights TorsoWeights(float y) const;
    // Where "Breast" swells the chest of this body.
    SkinnedMeshBuilder::BreastShape Breast() const;

    // Torso sections between two heights above the hips, grown by `inflate`; `extra` more
    // sections halve the longest gaps (flowing clothes want them).
    std::vector<Ring> Torso(float from, float to, float inflate, int extra = 0) const;
    // `count` sections along an arm from the shoulder joint (t = 0) to the wrist (t = 1), and
    // along a leg from the hip joint to the ankle; t below 0 reaches over the shoulder or into the hips.
    std::vector<Ring> Arm(int side, float from, float to, float inflate, int count) const;
    std::vector<Ring> Leg(int side, float from, float to, float inflate, int count) const;
    // A foot from heel to toe along +z, its sole `lift` above the street.
    std::vector<Ring> Foot(int side, float inflate, float lift = 0) const;
    // The head with its nose and ears, and with painted eyes and mouth when asked.
    void AddHead(SkinnedMeshBuilder& b, bool paintedEyes) const;

private:
    float MiddleT(int root, int middle, int end) const;
    glm::vec3 LimbPoint(int root, int middle, int end, float t) const;
    float LimbRadius(const float* radii, float joint, float t) const;
};
