#pragma once
// The shape of a body preset: the torso's cross-sections from the crotch to the neck, the
// limbs' radii, the head, and how far the "Fat", "Slim" and "Breast" shapes reach. Heights are
// relative to the hips; the joints themselves come from the preset's avatar.
#include <glm/glm.hpp>
#include <string>
#include <vector>

struct BodyProfile {
    struct TorsoLevel {
        float dy;  // above the hips
        float rx;  // half width
        float rz;  // half depth
        float dz;  // the section's centre, forward of the spine
        float fat; // outward growth at full "Fat"
    };
    std::vector<TorsoLevel> torso; // bottom (crotch) to top (neck)
    float slim = 0.022f;           // torso inward shrink at full "Slim"

    // Radii along a limb at fractions of its length: top, middle of the upper part, joint, middle of the lower part,
    // end.
    float arm[5] = {0.055f, 0.05f, 0.041f, 0.043f, 0.034f};
    float leg[5] = {0.092f, 0.08f, 0.058f, 0.06f, 0.041f};
    float limbFat = 0.022f;

    float neckRadius = 0.05f;
    glm::vec3 headCenter{0, 0.12f, 0.01f}; // from the head bone
    glm::vec3 headRadii{0.118f, 0.138f, 0.128f};
    glm::vec3 handRadii{0.036f, 0.058f, 0.045f};
    float footLength = 0.21f;
    float footWidth = 0.046f;

    glm::vec3 breastOffset{0.075f, 0.035f, 0}; // from the chest bone, the z taken from the torso's front
    float breastRadius = 0.08f;
    float breastAmount = 0.02f;

    // The torso's section at a height, between the listed levels.
    TorsoLevel TorsoAt(float dy) const;

    static const BodyProfile& Male();
    static const BodyProfile& Female();
    // "male" or "female"; anything else is InvalidDataError.
    static const BodyProfile& ByName(const std::string& name);
};
