#pragma once
// The garments: every piece a character can wear, read from asset data (Characters/Garments),
// each a list of solids built around the body it dresses. The loader checks every field and
// names the file, the garment and the solid on an error.
//
//   {"kind": "Garments", "garments": {
//     "TShirt": [{"solid": "torso", "from": -0.04, "to": "neckBase - 0.035", "inflate": 0.017},
//                {"solid": "arm", "from": -0.09, "to": 0.3, "inflate": 0.017, "rings": 4, "caps": "start"}],
//     "Cap": [{"solid": "dome", "at": "headCenter", "offset": [0, 0.012, -0.005], "radii": [...],
//              "cut": 0.22, "bone": "head", "pitch": -8}, ...]}}
//
// Solids that follow the body: "torso" (a band between two heights above the hips), "arm" and
// "leg" (tubes along the limb, t 0 at its root joint to 1 at its end), "foot", "collar", "skirt",
// "hairCurtain", "head" (the bare head), "beads" (a loop round the neck). Free solids placed at
// an anchor: "ellipsoid", "dome", "disc", "box", "tube" (through explicit rings). "group" builds
// its solids once for each side; "garment" builds another garment's solids.
//
// Every solid may carry "shade" (grey, 1 keeps the material's colour) or "color" [r, g, b],
// "chest" (takes the "Breast" shape), "side" ("left", "right", or "both": built for the left and
// then the right, x offsets and rolls mirrored) and "comment". Anchors ("at") are "root",
// "headCenter", "handCenter", "maskedEye", "chestBack" (the back of the torso at the chest
// joint) and the joints (hips, spine, chest, neck, head, shoulder, upperArm, lowerArm, hand,
// upperLeg, lowerLeg, foot; the limb's joints take the solid's side). Weights ("bone") are a
// joint, or [from, to, t] blending two. Numbers may be written as sums and products of the body's
// measures: headX/headY/headZ (head radii), neckRadius, handZ, crotch and neckBase (the torso's
// lowest and highest section above the hips), joint.x/.y/.z, and in an offset's z "front" and
// "back" (the torso's surface at the point's height, from the anchor).
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

struct BodyRig;
class SkinnedMeshBuilder;

class Garments {
public:
    static constexpr const char* PATH = "Characters/Garments";

    Garments();
    ~Garments();
    // InvalidDataError naming `path`, the garment and the solid on any field it cannot read.
    static std::shared_ptr<Garments> FromJson(const nlohmann::json& json, const std::string& path);
    static void RegisterKind();

    bool Has(const std::string& name) const;
    std::vector<std::string> Names() const; // in name order
    // Adds the garment's solids for that body; the builder's colour is white after it.
    void Build(const std::string& name, const BodyRig& rig, SkinnedMeshBuilder& b) const;

    struct Solid;

private:
    std::map<std::string, std::vector<Solid>> garments;
};
