#include "platform/kit/CharacterMeshes.h"

#include "platform/anim/Avatar.h"
#include "platform/core/GameError.h"
#include "platform/kit/BodyProfile.h"
#include "platform/kit/SkinnedMeshBuilder.h"
#include "platform/render/Mesh.h"
#include "platform/render/Primitives.h"
#include <algorithm>
#include <cmath>
#include <functional>
#include <glm/gtc/constants.hpp>
#include <map>

namespace {

using Ring = SkinnedMeshBuilder::Ring;
constexpr int LEFT = 0, RIGHT = 1;
constexpr int TORSO_SIDES = 12;
constexpr int LIMB_SIDES = 9;
const glm::vec4 WHITE{1, 1, 1, 1};
const glm::vec4 EYE{0.06f, 0.05f, 0.07f, 1};
const glm::vec4 MOUTH{0.62f, 0.3f, 0.3f, 1};

glm::vec4 Shade(float s) {
    return {s, s, s, 1};
}
glm::quat Pitch(float degrees) {
    return glm::angleAxis(glm::radians(degrees), glm::vec3(1, 0, 0));
}

// The avatar's joints by their humanoid names, and the profile, for the builders below.
struct Rig {
    const Avatar& av;
    const BodyProfile& p;
    int hips, spine, chest, neck, head;
    int sh[2], ua[2], la[2], hand[2], ul[2], ll[2], foot[2];

    Rig(const Avatar& a, const BodyProfile& profile) : av(a), p(profile) {
        hips = Bone("Hips");
        spine = Bone("Spine");
        chest = Bone("Chest");
        neck = Bone("Neck");
        head = Bone("Head");
        const char* sides[2] = {"Left", "Right"};
        for (int s = 0; s < 2; ++s) {
            const std::string n = sides[s];
            sh[s] = Bone(n + "Shoulder");
            ua[s] = Bone(n + "UpperArm");
            la[s] = Bone(n + "LowerArm");
            hand[s] = Bone(n + "Hand");
            ul[s] = Bone(n + "UpperLeg");
            ll[s] = Bone(n + "LowerLeg");
            foot[s] = Bone(n + "Foot");
        }
    }
    int Bone(const std::string& name) const {
        const int b = av.Find(name);
        if (b < 0) throw InvalidDataError("avatar \"" + av.name + "\" has no bone \"" + name + "\"");
        return b;
    }
    glm::vec3 P(int b) const { return av.ModelPosition(b); }
    float HipsY() const { return P(hips).y; }
    glm::vec3 HeadCenter() const { return P(head) + p.headCenter; }

    BoneWeights TorsoWeights(float y) const {
        const float s = P(spine).y, c = P(chest).y, n = P(neck).y;
        if (y < s - 0.05f) return BoneWeights::One(hips);
        if (y < s + 0.04f) return BoneWeights::Blend(hips, spine, (y - (s - 0.05f)) / 0.09f);
        if (y < c - 0.04f) return BoneWeights::One(spine);
        if (y < c + 0.05f) return BoneWeights::Blend(spine, chest, (y - (c - 0.04f)) / 0.09f);
        if (y < n - 0.02f) return BoneWeights::One(chest);
        return BoneWeights::Blend(chest, neck, std::min(0.6f, (y - (n - 0.02f)) / 0.06f));
    }
    // Torso sections between two heights above the hips, grown by `inflate`.
    std::vector<Ring> Torso(float from, float to, float inflate, int extra = 0) const {
        std::vector<float> dys{from};
        for (const auto& level : p.torso)
            if (level.dy > from + 0.01f && level.dy < to - 0.01f) dys.push_back(level.dy);
        dys.push_back(to);
        // Extra sections halve the longest gaps (flowing clothes want them).
        for (int e = 0; e < extra; ++e) {
            size_t best = 0;
            for (size_t i = 0; i + 1 < dys.size(); ++i)
                if (dys[i + 1] - dys[i] > dys[best + 1] - dys[best]) best = i;
            dys.insert(dys.begin() + best + 1, (dys[best] + dys[best + 1]) * 0.5f);
        }
        std::vector<Ring> rings;
        for (float dy : dys) {
            const BodyProfile::TorsoLevel l = p.TorsoAt(dy);
            Ring r;
            r.center = {0, HipsY() + dy, l.dz};
            r.rx = l.rx + inflate;
            r.rz = l.rz + inflate;
            r.weights = TorsoWeights(r.center.y);
            r.fat = l.fat;
            r.slim = p.slim;
            rings.push_back(r);
        }
        return rings;
    }

    // A limb of two bones, from its root joint (t = 0) through the middle joint to its end (t = 1).
    float MiddleT(int root, int middle, int end) const {
        const float a = glm::length(P(middle) - P(root)), b = glm::length(P(end) - P(middle));
        return a / (a + b);
    }
    glm::vec3 LimbPoint(int root, int middle, int end, float t) const {
        const float m = MiddleT(root, middle, end);
        if (t <= m) return glm::mix(P(root), P(middle), t / m);
        return glm::mix(P(middle), P(end), (t - m) / (1 - m));
    }
    // Along an arm from the shoulder joint to the wrist, and a leg from the hip joint to the ankle.
    float ElbowT(int s) const { return MiddleT(ua[s], la[s], hand[s]); }
    glm::vec3 ArmPoint(int s, float t) const { return LimbPoint(ua[s], la[s], hand[s], t); }
    float KneeT(int s) const { return MiddleT(ul[s], ll[s], foot[s]); }
    glm::vec3 LegPoint(int s, float t) const { return LimbPoint(ul[s], ll[s], foot[s], t); }
    float LimbRadius(const float* r, float joint, float t) const {
        const float ts[5] = {0.0f, joint * 0.45f, joint, joint + (1 - joint) * 0.35f, 1.0f};
        if (t <= 0) return r[0];
        for (int i = 0; i < 4; ++i)
            if (t <= ts[i + 1]) return r[i] + (r[i + 1] - r[i]) * (t - ts[i]) / (ts[i + 1] - ts[i]);
        return r[4];
    }
    std::vector<Ring> Arm(int s, float from, float to, float inflate, int count) const {
        std::vector<Ring> rings;
        const float e = ElbowT(s);
        for (int i = 0; i < count; ++i) {
            const float t = from + (to - from) * i / (count - 1);
            Ring r;
            r.center = ArmPoint(s, std::max(0.0f, t));
            if (t < 0) r.center.y -= t * 0.25f; // the shoulder's round top
            const float radius = LimbRadius(p.arm, e, t);
            r.rx = radius + inflate;
            r.rz = radius * 0.92f + inflate;
            if (t < 0.1f)
                r.weights = BoneWeights::Blend(sh[s], ua[s], 0.5f + t * 5);
            else if (t < e - 0.07f)
                r.weights = BoneWeights::One(ua[s]);
            else if (t < e + 0.07f)
                r.weights = BoneWeights::Blend(ua[s], la[s], (t - (e - 0.07f)) / 0.14f);
            else if (t < 0.94f)
                r.weights = BoneWeights::One(la[s]);
            else
                r.weights = BoneWeights::Blend(la[s], hand[s], (t - 0.94f) / 0.1f);
            r.fat = p.limbFat * (1.0f - 0.6f * t);
            r.slim = p.limbFat * 0.4f;
            rings.push_back(r);
        }
        return rings;
    }

    std::vector<Ring> Leg(int s, float from, float to, float inflate, int count) const {
        std::vector<Ring> rings;
        const float k = KneeT(s);
        for (int i = 0; i < count; ++i) {
            const float t = from + (to - from) * i / (count - 1);
            Ring r;
            r.center = t < 0 ? P(ul[s]) + glm::vec3(0, -t * 0.9f, 0) : LegPoint(s, std::min(t, 1.0f));
            const float radius = LimbRadius(p.leg, k, std::max(0.0f, t));
            r.rx = radius + inflate;
            r.rz = radius * 0.95f + inflate;
            if (t < 0.07f)
                r.weights = BoneWeights::Blend(hips, ul[s], 0.45f + std::max(0.0f, t) * 7.8f);
            else if (t < k - 0.06f)
                r.weights = BoneWeights::One(ul[s]);
            else if (t < k + 0.06f)
                r.weights = BoneWeights::Blend(ul[s], ll[s], (t - (k - 0.06f)) / 0.12f);
            else if (t < 0.95f)
                r.weights = BoneWeights::One(ll[s]);
            else
                r.weights = BoneWeights::Blend(ll[s], foot[s], (t - 0.95f) / 0.1f);
            r.fat = p.limbFat * 1.3f * (1.0f - 0.7f * std::max(0.0f, t));
            r.slim = p.limbFat * 0.5f;
            rings.push_back(r);
        }
        return rings;
    }

    // A foot from heel to toe along +z, its sole flat on the street.
    std::vector<Ring> Foot(int s, float inflate, float lift = 0) const {
        const glm::vec3 ankle = P(foot[s]);
        const float L = p.footLength, W = p.footWidth;
        struct Sec {
            float z, rx, ry, cy;
        };
        const Sec secs[] = {{-0.06f, 0.7f, 0.62f, 0.045f},
                            {-0.025f, 0.95f, 1.0f, 0.05f},
                            {0.35f * L, 1.05f, 0.85f, 0.042f},
                            {0.62f * L, 1.0f, 0.62f, 0.034f},
                            {0.78f * L, 0.75f, 0.45f, 0.03f}};
        std::vector<Ring> rings;
        for (const Sec& sec : secs) {
            Ring r;
            r.center = {ankle.x, sec.cy + lift, ankle.z + sec.z};
            r.rx = W * sec.rx + inflate;
            r.rz = 0.05f * sec.ry + inflate;
            r.weights = sec.z < -0.03f ? BoneWeights::Blend(foot[s], ll[s], 0.15f) : BoneWeights::One(foot[s]);
            r.squareness = 0.3f;
            rings.push_back(r);
        }
        return rings;
    }

    glm::vec3 HandCenter(int s) const {
        const glm::vec3 d = glm::normalize(P(hand[s]) - P(la[s]));
        return P(hand[s]) + d * (p.handRadii.y * 0.85f);
    }
    float SideSign(int s) const { return s == LEFT ? -1.0f : 1.0f; }
    float FrontZ(float y) const {
        const BodyProfile::TorsoLevel l = p.TorsoAt(y - HipsY());
        return l.dz + l.rz;
    }
};

// --- the body -------------------------------------------------------------------------------

void AddFace(const Rig& r, SkinnedMeshBuilder& b, bool eyes) {
    const glm::vec3 c = r.HeadCenter();
    const glm::vec3 R = r.p.headRadii;
    const BoneWeights w = BoneWeights::One(r.head);
    b.SetColor(WHITE);
    b.Ellipsoid(c + glm::vec3(0, -0.02f, R.z * 0.93f), {0.019f, 0.024f, 0.022f}, w, 4, 8); // nose
    for (int s = 0; s < 2; ++s)
        b.Ellipsoid(c + glm::vec3(r.SideSign(s) * R.x * 0.97f, 0.0f, -0.01f), {0.018f, 0.034f, 0.026f}, w, 4, 8);
    if (!eyes) return;
    b.SetColor(EYE);
    for (int s = 0; s < 2; ++s) {
        const float x = r.SideSign(s) * 0.043f;
        const float z = R.z * std::sqrt(std::max(0.0f, 1 - (x * x) / (R.x * R.x) - 0.0004f / (R.y * R.y))) - 0.004f;
        b.Ellipsoid(c + glm::vec3(x, 0.018f, z), {0.016f, 0.023f, 0.01f}, w, 4, 8);
    }
    b.SetColor(MOUTH);
    b.Ellipsoid(c + glm::vec3(0, -0.066f, R.z * 0.83f), {0.026f, 0.007f, 0.012f}, w, 3, 8);
    b.SetColor(WHITE);
}

void AddHead(const Rig& r, SkinnedMeshBuilder& b, bool eyes) {
    b.Ellipsoid(r.HeadCenter(), r.p.headRadii, BoneWeights::One(r.head), 8, 14, glm::quat(1, 0, 0, 0), 0.01f);
    AddFace(r, b, eyes);
}

void AddNeck(const Rig& r, SkinnedMeshBuilder& b, float inflate) {
    const glm::vec3 n = r.P(r.neck), h = r.P(r.head);
    std::vector<Ring> rings(3);
    rings[0].center = n + glm::vec3(0, -0.03f, -0.005f);
    rings[1].center = glm::mix(n, h, 0.5f);
    rings[2].center = h + glm::vec3(0, 0.05f, 0.0f);
    rings[0].weights = BoneWeights::Blend(r.chest, r.neck, 0.5f);
    rings[1].weights = BoneWeights::One(r.neck);
    rings[2].weights = BoneWeights::Blend(r.neck, r.head, 0.7f);
    for (Ring& ring : rings) {
        ring.rx = r.p.neckRadius + inflate;
        ring.rz = r.p.neckRadius * 0.95f + inflate;
        ring.fat = 0.012f;
    }
    b.Tube(rings, LIMB_SIDES, false, false);
}

void AddHands(const Rig& r, SkinnedMeshBuilder& b) {
    for (int s = 0; s < 2; ++s) {
        const BoneWeights w = BoneWeights::One(r.hand[s]);
        const glm::vec3 c = r.HandCenter(s);
        b.Ellipsoid(c, r.p.handRadii, w, 5, 9);
        b.Ellipsoid(c + glm::vec3(-r.SideSign(s) * r.p.handRadii.x * 0.6f, 0.012f, r.p.handRadii.z * 0.75f),
                    {0.013f, 0.03f, 0.014f}, w, 4, 6); // thumb
    }
}

std::shared_ptr<Mesh> BuildBody(const Rig& r, bool withHead, bool suit, bool paintedEyes) {
    SkinnedMeshBuilder b;
    b.SetBreastShape({r.P(r.chest) + glm::vec3(-r.p.breastOffset.x, r.p.breastOffset.y,
                                               r.FrontZ(r.P(r.chest).y + r.p.breastOffset.y)),
                      r.P(r.chest) + glm::vec3(r.p.breastOffset.x, r.p.breastOffset.y,
                                               r.FrontZ(r.P(r.chest).y + r.p.breastOffset.y)),
                      r.p.breastRadius, r.p.breastAmount});
    b.SetColor(WHITE);
    b.SetChest(true);
    b.Tube(r.Torso(r.p.torso.front().dy, r.p.torso.back().dy, 0, 2), TORSO_SIDES, true, true);
    b.SetChest(false);
    if (suit) {
        b.SetColor(Shade(0.42f)); // the belt
        b.Tube(r.Torso(-0.02f, 0.035f, 0.006f), TORSO_SIDES, false, false);
        b.SetColor(WHITE);
    }
    AddNeck(r, b, 0);
    if (withHead) AddHead(r, b, paintedEyes);
    for (int s = 0; s < 2; ++s) {
        b.Tube(r.Arm(s, -0.08f, 1.0f, 0, 8), LIMB_SIDES, true, true);
        b.Tube(r.Leg(s, -0.06f, 1.0f, 0, 8), LIMB_SIDES, true, false);
        b.Tube(r.Foot(s, 0), LIMB_SIDES, true, true, 0.0f);
    }
    if (suit) b.SetColor(Shade(0.55f)); // gloves
    AddHands(r, b);
    auto mesh = std::make_shared<Mesh>();
    const std::string sex = &r.p == &BodyProfile::Female() ? "f" : "m";
    b.Finish(*mesh, std::string(suit ? "Suit" : "Body") + "_" + sex, CharacterMeshes::BonePositions(r.av));
    return mesh;
}

// --- clothing -------------------------------------------------------------------------------

constexpr float CLOTH = 0.011f; // how far clothes stand off the skin
constexpr float TOP = 0.017f;   // tops hang loose over the waistband and the underwear

void Sleeves(const Rig& r, SkinnedMeshBuilder& b, float to, float inflate) {
    for (int s = 0; s < 2; ++s)
        b.Tube(r.Arm(s, -0.09f, to, inflate, to > 0.5f ? 7 : 4), LIMB_SIDES, true, false);
}

void Shirt(const Rig& r, SkinnedMeshBuilder& b, float sleeve, float inflate, float topDy) {
    b.SetChest(true);
    b.Tube(r.Torso(-0.04f, topDy, inflate, 2), TORSO_SIDES, false, false);
    b.SetChest(false);
    if (sleeve > 0) Sleeves(r, b, sleeve, inflate);
}

void Collar(const Rig& r, SkinnedMeshBuilder& b, float radius, float height) {
    const glm::vec3 n = r.P(r.neck);
    std::vector<Ring> rings(2);
    rings[0].center = n + glm::vec3(0, -0.025f, -0.004f);
    rings[1].center = n + glm::vec3(0, -0.025f + height, -0.01f);
    for (Ring& ring : rings) {
        ring.rx = radius;
        ring.rz = radius * 0.92f;
        ring.weights = BoneWeights::Blend(r.chest, r.neck, 0.4f);
    }
    b.Tube(rings, LIMB_SIDES + 3, false, false);
}

void Legs(const Rig& r, SkinnedMeshBuilder& b, float to, float inflate) {
    b.Tube(r.Torso(r.p.torso.front().dy + 0.005f, 0.04f, inflate), TORSO_SIDES, true, false);
    for (int s = 0; s < 2; ++s)
        b.Tube(r.Leg(s, -0.07f, to, inflate * 1.05f, to > 0.6f ? 8 : 4), LIMB_SIDES, false, false);
}

void Skirt(const Rig& r, SkinnedMeshBuilder& b, float length, float flare) {
    const float top = 0.04f;
    std::vector<Ring> rings;
    const int count = 5;
    for (int i = 0; i < count; ++i) {
        const float t = static_cast<float>(i) / (count - 1);
        const float dy = top - t * length;
        const BodyProfile::TorsoLevel l = r.p.TorsoAt(std::max(dy, r.p.torso.front().dy + 0.04f));
        Ring ring;
        ring.center = {0, r.HipsY() + dy, l.dz};
        const float grow = CLOTH + flare * t * t;
        ring.rx = std::max(l.rx, 0.16f * t + l.rx * (1 - t)) + grow;
        ring.rz = std::max(l.rz, 0.11f * t + l.rz * (1 - t)) + grow * 0.9f;
        ring.weights = BoneWeights::One(r.hips);
        ring.leftBone = r.ul[LEFT];
        ring.rightBone = r.ul[RIGHT];
        ring.sideBlend = 0.55f * t;
        ring.fat = l.fat;
        ring.slim = r.p.slim;
        rings.push_back(ring);
    }
    b.Tube(rings, TORSO_SIDES + 2, false, false);
}

void Shoes(const Rig& r, SkinnedMeshBuilder& b, float ankleTo, float soleShade) {
    for (int s = 0; s < 2; ++s) {
        b.SetColor(WHITE);
        b.Tube(r.Foot(s, 0.012f, 0.004f), LIMB_SIDES, true, true, 0.0f);
        if (ankleTo > 0.95f) continue;
        b.Tube(r.Leg(s, ankleTo, 1.0f, 0.014f, 3), LIMB_SIDES, false, false);
        b.SetColor(Shade(soleShade));
    }
    b.SetColor(WHITE);
    (void)soleShade;
}

void Soles(const Rig& r, SkinnedMeshBuilder& b, float shade) {
    b.SetColor(Shade(shade));
    for (int s = 0; s < 2; ++s) {
        std::vector<Ring> rings = r.Foot(s, 0.016f, 0.0f);
        for (Ring& ring : rings) {
            ring.rz = 0.012f;
            ring.center.y = 0.012f;
        }
        b.Tube(rings, LIMB_SIDES, true, true, 0.0f);
    }
    b.SetColor(WHITE);
}

// --- hats, hair and beards ------------------------------------------------------------------

void HairShell(const Rig& r, SkinnedMeshBuilder& b, float grow, float cut, float tilt,
               const glm::vec3& shift = glm::vec3(0)) {
    const glm::vec3 R = r.p.headRadii;
    b.Dome(r.HeadCenter() + glm::vec3(0, 0.012f, -0.012f) + shift, glm::vec3(R.x + grow, R.y + grow, R.z + grow), cut,
           BoneWeights::One(r.head), 5, 14, Pitch(tilt));
}

void HairCurtain(const Rig& r, SkinnedMeshBuilder& b, float length, float width) {
    const glm::vec3 c = r.HeadCenter();
    const glm::vec3 R = r.p.headRadii;
    std::vector<Ring> rings(4);
    for (int i = 0; i < 4; ++i) {
        const float t = i / 3.0f;
        rings[i].center = c + glm::vec3(0, 0.02f - t * length, -R.z * 0.45f - t * 0.02f);
        rings[i].rx = (R.x + 0.012f) * (1.0f - 0.15f * t) * width;
        rings[i].rz = R.z * 0.55f * (1.0f - 0.45f * t);
        const float y = rings[i].center.y;
        rings[i].weights = y > r.P(r.head).y ? BoneWeights::One(r.head)
                                             : BoneWeights::Blend(r.head, r.neck, (r.P(r.head).y - y) / 0.15f);
        rings[i].squareness = 0.3f;
    }
    b.Tube(rings, TORSO_SIDES, false, true);
}

// --- the catalogue of styles ----------------------------------------------------------------

using StyleFn = std::function<void(const Rig&, SkinnedMeshBuilder&)>;

const std::map<std::string, StyleFn>& Styles() {
    static const std::map<std::string, StyleFn> styles = [] {
        std::map<std::string, StyleFn> m;
        const float top = 0.47f; // shirts end at the base of the neck
        // Shirts.
        m["TShirt"] = [=](const Rig& r, SkinnedMeshBuilder& b) {
            Shirt(r, b, 0.3f, TOP, r.p.torso.back().dy - 0.035f);
            Collar(r, b, r.p.neckRadius + 0.018f, 0.018f);
        };
        m["LongSleeve"] = [=](const Rig& r, SkinnedMeshBuilder& b) {
            Shirt(r, b, 0.92f, TOP, r.p.torso.back().dy - 0.035f);
            Collar(r, b, r.p.neckRadius + 0.016f, 0.03f);
        };
        m["TankTop"] = [=](const Rig& r, SkinnedMeshBuilder& b) { Shirt(r, b, 0, TOP, top - 0.06f); };
        m["Hoodie"] = [=](const Rig& r, SkinnedMeshBuilder& b) {
            Shirt(r, b, 0.93f, TOP * 1.3f, r.p.torso.back().dy - 0.035f);
            b.SetColor(Shade(0.86f)); // the pocket
            std::vector<Ring> pocket = r.Torso(0.07f, 0.16f, TOP * 1.3f + 0.008f);
            for (Ring& ring : pocket)
                ring.rx *= 0.75f;
            b.Tube(pocket, TORSO_SIDES, false, false);
            b.SetColor(WHITE);
            // The hood lies on the upper back.
            b.Ellipsoid(r.P(r.neck) + glm::vec3(0, 0.0f, -0.1f), {0.12f, 0.07f, 0.06f},
                        BoneWeights::Blend(r.chest, r.neck, 0.3f), 5, 10);
        };
        m["CopShirt"] = [=](const Rig& r, SkinnedMeshBuilder& b) {
            Shirt(r, b, 0.34f, TOP, r.p.torso.back().dy - 0.035f);
            Collar(r, b, r.p.neckRadius + 0.02f, 0.035f);
            b.SetColor(Shade(0.8f)); // breast pockets
            for (int s = 0; s < 2; ++s) {
                const float y = r.P(r.chest).y + 0.03f;
                b.Box({r.SideSign(s) * 0.075f, y, r.FrontZ(y) + TOP + 0.003f}, {0.035f, 0.032f, 0.006f},
                      BoneWeights::One(r.chest));
            }
            b.SetColor(WHITE);
        };
        // Pants.
        m["Jeans"] = [](const Rig& r, SkinnedMeshBuilder& b) { Legs(r, b, 0.97f, CLOTH); };
        m["Trousers"] = [](const Rig& r, SkinnedMeshBuilder& b) {
            Legs(r, b, 0.97f, CLOTH * 1.1f);
            b.SetColor(Shade(0.5f)); // the belt
            b.Tube(r.Torso(0.0f, 0.035f, CLOTH * 1.7f), TORSO_SIDES, false, false);
            b.SetColor(WHITE);
        };
        m["Shorts"] = [](const Rig& r, SkinnedMeshBuilder& b) { Legs(r, b, 0.4f, CLOTH * 1.2f); };
        m["Skirt"] = [](const Rig& r, SkinnedMeshBuilder& b) { Skirt(r, b, 0.34f, 0.06f); };
        m["LongSkirt"] = [](const Rig& r, SkinnedMeshBuilder& b) { Skirt(r, b, 0.62f, 0.1f); };
        // Shoes.
        m["Sneakers"] = [](const Rig& r, SkinnedMeshBuilder& b) {
            Shoes(r, b, 1.0f, 1.0f);
            Soles(r, b, 1.35f);
        };
        m["Boots"] = [](const Rig& r, SkinnedMeshBuilder& b) {
            Shoes(r, b, 0.8f, 1.0f);
            Soles(r, b, 0.55f);
        };
        m["Flats"] = [](const Rig& r, SkinnedMeshBuilder& b) {
            for (int s = 0; s < 2; ++s) {
                std::vector<Ring> rings = r.Foot(s, 0.008f, 0.0f);
                for (Ring& ring : rings)
                    ring.rz *= 0.7f;
                b.Tube(rings, LIMB_SIDES, true, true, 0.0f);
            }
        };
        // Hats, on the head.
        m["Cap"] = [](const Rig& r, SkinnedMeshBuilder& b) {
            const glm::vec3 R = r.p.headRadii, c = r.HeadCenter();
            b.Dome(c + glm::vec3(0, 0.012f, -0.005f), R * 1.09f, 0.22f, BoneWeights::One(r.head), 5, 14, Pitch(-8));
            b.SetColor(Shade(0.85f));
            b.Disc(c + glm::vec3(0, 0.045f, R.z * 0.95f + 0.045f), glm::vec3(0, 1, 0.12f), 0.085f, 0.07f, 0.0f,
                   BoneWeights::One(r.head), 14, 0.012f);
            b.SetColor(WHITE);
        };
        m["Beanie"] = [](const Rig& r, SkinnedMeshBuilder& b) {
            const glm::vec3 R = r.p.headRadii, c = r.HeadCenter();
            b.Dome(c + glm::vec3(0, 0.018f, -0.004f), R * 1.1f, 0.12f, BoneWeights::One(r.head), 5, 14, Pitch(-10));
            b.SetColor(Shade(0.82f));
            std::vector<Ring> fold(2);
            const float y0 = c.y + 0.018f + R.y * 1.1f * 0.12f;
            fold[0].center = {0, y0 - 0.012f, c.z - 0.004f};
            fold[1].center = {0, y0 + 0.032f, c.z - 0.012f};
            for (Ring& f : fold) {
                f.rx = R.x * 1.13f;
                f.rz = R.z * 1.13f;
                f.weights = BoneWeights::One(r.head);
            }
            b.Tube(fold, 14, false, false);
            b.SetColor(WHITE);
            b.Ellipsoid(c + glm::vec3(0, R.y * 1.12f + 0.02f, -0.02f), glm::vec3(0.035f), BoneWeights::One(r.head), 4,
                        8);
        };
        m["SunHat"] = [](const Rig& r, SkinnedMeshBuilder& b) {
            const glm::vec3 R = r.p.headRadii, c = r.HeadCenter();
            b.Dome(c + glm::vec3(0, 0.02f, -0.005f), R * 1.1f, 0.25f, BoneWeights::One(r.head), 5, 14);
            b.SetColor(Shade(0.9f));
            b.Disc(c + glm::vec3(0, 0.055f, -0.005f), glm::vec3(0, 1, 0.05f), 0.24f, 0.24f, 0.42f,
                   BoneWeights::One(r.head), 18, 0.01f);
            b.SetColor(Shade(0.55f)); // the ribbon
            std::vector<Ring> band(2);
            band[0].center = {0, c.y + 0.06f, c.z - 0.005f};
            band[1].center = {0, c.y + 0.085f, c.z - 0.005f};
            for (Ring& f : band) {
                f.rx = R.x * 1.08f;
                f.rz = R.z * 1.08f;
                f.weights = BoneWeights::One(r.head);
            }
            b.Tube(band, 14, false, false);
            b.SetColor(WHITE);
        };
        m["CopCap"] = [](const Rig& r, SkinnedMeshBuilder& b) {
            const glm::vec3 R = r.p.headRadii, c = r.HeadCenter();
            const BoneWeights w = BoneWeights::One(r.head);
            std::vector<Ring> crown(4);
            const float ys[4] = {0.05f, 0.085f, 0.13f, 0.16f};
            const float grow[4] = {1.06f, 1.08f, 1.2f, 1.22f};
            for (int i = 0; i < 4; ++i) {
                crown[i].center = {0, c.y + ys[i], c.z - 0.01f + i * 0.005f};
                crown[i].rx = R.x * grow[i];
                crown[i].rz = R.z * grow[i] * (i >= 2 ? 1.08f : 1.0f);
                crown[i].weights = w;
            }
            b.SetColor(Shade(0.3f)); // the band
            b.Tube({crown[0], crown[1]}, 14, false, false);
            b.SetColor(WHITE);
            b.Tube({crown[1], crown[2], crown[3]}, 14, false, true);
            b.SetColor(Shade(0.15f)); // the visor
            b.Disc(c + glm::vec3(0, 0.055f, R.z + 0.035f), glm::vec3(0, 1, 0.3f), 0.08f, 0.06f, 0.0f, w, 12, 0.01f);
            b.SetColor(glm::vec4(2.6f, 2.2f, 0.6f, 1)); // the cap badge, bright on the dark crown
            b.Box(c + glm::vec3(0, 0.11f, R.z * 1.16f), {0.02f, 0.022f, 0.006f}, w, Pitch(-12));
            b.SetColor(WHITE);
        };
        // Hair, on the head.
        m["Short"] = [](const Rig& r, SkinnedMeshBuilder& b) { HairShell(r, b, 0.014f, -0.15f, -38); };
        m["Buzz"] = [](const Rig& r, SkinnedMeshBuilder& b) { HairShell(r, b, 0.006f, -0.05f, -42); };
        m["Quiff"] = [](const Rig& r, SkinnedMeshBuilder& b) {
            HairShell(r, b, 0.014f, -0.15f, -38);
            const glm::vec3 c = r.HeadCenter(), R = r.p.headRadii;
            b.Ellipsoid(c + glm::vec3(0, R.y * 0.78f, R.z * 0.45f), {0.085f, 0.05f, 0.075f}, BoneWeights::One(r.head),
                        5, 10, Pitch(-20));
        };
        m["Long"] = [](const Rig& r, SkinnedMeshBuilder& b) {
            HairShell(r, b, 0.016f, -0.3f, -34);
            HairCurtain(r, b, 0.3f, 1.0f);
        };
        m["Bob"] = [](const Rig& r, SkinnedMeshBuilder& b) {
            HairShell(r, b, 0.02f, -0.45f, -30);
            HairCurtain(r, b, 0.14f, 1.05f);
        };
        m["Ponytail"] = [](const Rig& r, SkinnedMeshBuilder& b) {
            HairShell(r, b, 0.014f, -0.2f, -36);
            const glm::vec3 c = r.HeadCenter(), R = r.p.headRadii;
            const BoneWeights w = BoneWeights::One(r.head);
            b.Ellipsoid(c + glm::vec3(0, 0.04f, -R.z - 0.01f), glm::vec3(0.03f), w, 4, 8);
            b.Ellipsoid(c + glm::vec3(0, -0.06f, -R.z - 0.045f), {0.04f, 0.11f, 0.04f},
                        BoneWeights::Blend(r.head, r.neck, 0.2f), 5, 9, Pitch(14));
        };
        m["Bun"] = [](const Rig& r, SkinnedMeshBuilder& b) {
            HairShell(r, b, 0.012f, -0.2f, -36);
            const glm::vec3 c = r.HeadCenter(), R = r.p.headRadii;
            b.Ellipsoid(c + glm::vec3(0, R.y * 0.95f, -R.z * 0.45f), glm::vec3(0.055f), BoneWeights::One(r.head), 5,
                        10);
        };
        // Beards.
        m["FullBeard"] = [](const Rig& r, SkinnedMeshBuilder& b) {
            const glm::vec3 c = r.HeadCenter(), R = r.p.headRadii;
            b.Ellipsoid(c + glm::vec3(0, -0.07f, 0.03f), {R.x * 0.9f, 0.075f, R.z * 0.86f}, BoneWeights::One(r.head), 6,
                        12);
            b.SetColor(Shade(0.25f)); // the mouth, kept visible
            b.Ellipsoid(c + glm::vec3(0, -0.066f, R.z * 0.85f + 0.022f), {0.024f, 0.007f, 0.01f},
                        BoneWeights::One(r.head), 3, 8);
            b.SetColor(WHITE);
        };
        m["Moustache"] = [](const Rig& r, SkinnedMeshBuilder& b) {
            const glm::vec3 c = r.HeadCenter(), R = r.p.headRadii;
            for (int s = 0; s < 2; ++s)
                b.Ellipsoid(c + glm::vec3(r.SideSign(s) * 0.022f, -0.045f, R.z * 0.9f), {0.026f, 0.011f, 0.014f},
                            BoneWeights::One(r.head), 3, 8,
                            glm::angleAxis(glm::radians(-r.SideSign(s) * 12), glm::vec3(0, 0, 1)));
        };
        m["Goatee"] = [](const Rig& r, SkinnedMeshBuilder& b) {
            const glm::vec3 c = r.HeadCenter(), R = r.p.headRadii;
            b.Ellipsoid(c + glm::vec3(0, -0.105f, R.z * 0.7f), {0.03f, 0.035f, 0.025f}, BoneWeights::One(r.head), 4, 8);
        };
        // Accessories.
        m["Glasses"] = [](const Rig& r, SkinnedMeshBuilder& b) {
            const glm::vec3 c = r.HeadCenter(), R = r.p.headRadii;
            const BoneWeights w = BoneWeights::One(r.head);
            const float z = R.z * 0.96f + 0.012f;
            for (int s = 0; s < 2; ++s) {
                b.Disc(c + glm::vec3(r.SideSign(s) * 0.045f, 0.018f, z), glm::vec3(0, 0, 1), 0.03f, 0.025f, 0.72f, w,
                       12, 0.008f);
                b.Box(c + glm::vec3(r.SideSign(s) * (R.x * 0.98f), 0.02f, z * 0.45f), {0.004f, 0.004f, z * 0.5f}, w);
            }
            b.Box(c + glm::vec3(0, 0.022f, z), {0.016f, 0.004f, 0.004f}, w);
        };
        m["Sunglasses"] = [](const Rig& r, SkinnedMeshBuilder& b) {
            const glm::vec3 c = r.HeadCenter(), R = r.p.headRadii;
            const BoneWeights w = BoneWeights::One(r.head);
            const float z = R.z * 0.96f + 0.012f;
            for (int s = 0; s < 2; ++s) {
                b.Disc(c + glm::vec3(r.SideSign(s) * 0.045f, 0.016f, z), glm::vec3(0, 0, 1), 0.034f, 0.026f, 0.0f, w,
                       12, 0.008f);
                b.Box(c + glm::vec3(r.SideSign(s) * (R.x * 0.98f), 0.02f, z * 0.45f), {0.004f, 0.004f, z * 0.5f}, w);
            }
            b.Box(c + glm::vec3(0, 0.022f, z), {0.016f, 0.004f, 0.004f}, w);
        };
        m["Scarf"] = [](const Rig& r, SkinnedMeshBuilder& b) {
            Collar(r, b, r.p.neckRadius + 0.03f, 0.05f);
            const float y = r.P(r.neck).y - 0.09f;
            b.Box({0.04f, y, r.FrontZ(y) + 0.02f}, {0.028f, 0.09f, 0.012f}, BoneWeights::One(r.chest), Pitch(-8));
        };
        m["Necklace"] = [](const Rig& r, SkinnedMeshBuilder& b) {
            const glm::vec3 n = r.P(r.neck);
            constexpr int BEADS = 14;
            for (int i = 0; i < BEADS; ++i) {
                const float a = glm::two_pi<float>() * i / BEADS;
                const float drop = std::max(0.0f, std::cos(a)) * 0.05f; // hangs lower in front
                b.Ellipsoid(n + glm::vec3(std::sin(a) * (r.p.neckRadius + 0.028f), -0.035f - drop,
                                          std::cos(a) * (r.p.neckRadius + 0.03f) + drop * 0.5f),
                            glm::vec3(0.011f), BoneWeights::One(r.chest), 3, 6);
            }
        };
        m["Badge"] = [](const Rig& r, SkinnedMeshBuilder& b) {
            const float y = r.P(r.chest).y + 0.09f;
            const glm::vec3 c{-0.08f, y, r.FrontZ(y) + TOP + 0.004f};
            b.Box(c, {0.026f, 0.03f, 0.005f}, BoneWeights::One(r.chest));
            b.SetColor(Shade(0.7f));
            b.Box(c + glm::vec3(0, 0.0f, 0.005f), {0.012f, 0.014f, 0.003f}, BoneWeights::One(r.chest));
            b.SetColor(WHITE);
        };
        // Held items, in the hands as they hang.
        m["Phone"] = [](const Rig& r, SkinnedMeshBuilder& b) {
            const glm::vec3 h = r.HandCenter(RIGHT);
            b.Box(h + glm::vec3(-0.01f, -0.005f, r.p.handRadii.z + 0.006f), {0.033f, 0.065f, 0.007f},
                  BoneWeights::One(r.hand[RIGHT]));
            b.SetColor(Shade(0.15f)); // the screen
            b.Box(h + glm::vec3(-0.01f, -0.003f, r.p.handRadii.z + 0.0135f), {0.028f, 0.056f, 0.001f},
                  BoneWeights::One(r.hand[RIGHT]));
            b.SetColor(WHITE);
        };
        m["Coffee"] = [](const Rig& r, SkinnedMeshBuilder& b) {
            const glm::vec3 h = r.HandCenter(RIGHT) + glm::vec3(0, 0, r.p.handRadii.z + 0.02f);
            const BoneWeights w = BoneWeights::One(r.hand[RIGHT]);
            std::vector<Ring> cup(3);
            const float ys[3] = {-0.055f, 0.0f, 0.055f}, rs[3] = {0.026f, 0.03f, 0.034f};
            for (int i = 0; i < 3; ++i) {
                cup[i].center = h + glm::vec3(0, ys[i], 0);
                cup[i].rx = cup[i].rz = rs[i];
                cup[i].weights = w;
            }
            b.Tube(cup, 10, true, false);
            b.SetColor(Shade(0.6f)); // the sleeve
            b.Tube({cup[0], cup[1]}, 10, false, false);
            b.SetColor(Shade(0.25f)); // the lid
            b.Disc(h + glm::vec3(0, 0.06f, 0), glm::vec3(0, 1, 0), 0.036f, 0.036f, 0.0f, w, 10, 0.012f);
            b.SetColor(WHITE);
        };
        m["Handbag"] = [](const Rig& r, SkinnedMeshBuilder& b) {
            const glm::vec3 h = r.HandCenter(LEFT);
            const BoneWeights w = BoneWeights::One(r.hand[LEFT]);
            b.Box(h + glm::vec3(0, -0.12f, 0), {0.03f, 0.075f, 0.1f}, w);
            b.SetColor(Shade(0.6f)); // the handle
            b.Box(h + glm::vec3(0, -0.02f, 0.05f), {0.006f, 0.04f, 0.006f}, w);
            b.Box(h + glm::vec3(0, -0.02f, -0.05f), {0.006f, 0.04f, 0.006f}, w);
            b.Box(h + glm::vec3(0, 0.015f, 0), {0.006f, 0.006f, 0.055f}, w);
            b.SetColor(WHITE);
        };
        m["ShoppingBag"] = [](const Rig& r, SkinnedMeshBuilder& b) {
            const glm::vec3 h = r.HandCenter(RIGHT);
            const BoneWeights w = BoneWeights::One(r.hand[RIGHT]);
            b.Box(h + glm::vec3(0.01f, -0.16f, 0), {0.04f, 0.11f, 0.09f}, w);
            b.SetColor(Shade(0.35f));
            b.Box(h + glm::vec3(0.01f, -0.03f, 0), {0.005f, 0.03f, 0.04f}, w);
            b.SetColor(WHITE);
        };
        // Underwear.
        m["Briefs"] = [](const Rig& r, SkinnedMeshBuilder& b) {
            // Pelvis only: tubes down the thighs would stand out past the hips under a skirt.
            b.Tube(r.Torso(r.p.torso.front().dy + 0.004f, -0.02f, 0.005f), TORSO_SIDES, true, false);
        };
        m["Bikini"] = [](const Rig& r, SkinnedMeshBuilder& b) {
            b.Tube(r.Torso(r.p.torso.front().dy + 0.004f, -0.04f, 0.004f), TORSO_SIDES, true, false);
            const float chestDy = r.P(r.chest).y - r.HipsY();
            b.SetChest(true);
            b.Tube(r.Torso(chestDy - 0.03f, chestDy + 0.075f, 0.004f), TORSO_SIDES, false, false);
            b.SetChest(false);
        };
        // The thief's parts.
        m["Head"] = [](const Rig& r, SkinnedMeshBuilder& b) { AddHead(r, b, false); };
        const auto mask = [](const Rig& r, SkinnedMeshBuilder& b, bool eyes) {
            const glm::vec3 c = r.HeadCenter(), R = r.p.headRadii;
            const BoneWeights w = BoneWeights::One(r.head);
            b.SetColor(Shade(0.07f));
            std::vector<Ring> band(3);
            const float ys[3] = {-0.015f, 0.02f, 0.055f}, grow[3] = {1.04f, 1.07f, 1.04f};
            for (int i = 0; i < 3; ++i) {
                band[i].center = {0, c.y + ys[i], c.z + 0.004f};
                band[i].rx = R.x * grow[i];
                band[i].rz = R.z * grow[i];
                band[i].weights = w;
            }
            b.Tube(band, 16, false, false);
            // Knot tails at the back.
            b.Ellipsoid(c + glm::vec3(0.03f, 0.0f, -R.z * 1.08f), {0.018f, 0.05f, 0.012f}, w, 3, 6,
                        glm::angleAxis(0.5f, glm::vec3(0, 0, 1)));
            b.Ellipsoid(c + glm::vec3(-0.03f, 0.0f, -R.z * 1.08f), {0.018f, 0.05f, 0.012f}, w, 3, 6,
                        glm::angleAxis(-0.5f, glm::vec3(0, 0, 1)));
            for (int s = 0; eyes && s < 2; ++s) {
                const float x = r.SideSign(s) * 0.046f;
                const float z = R.z * 1.065f * std::sqrt(std::max(0.0f, 1 - (x * x) / (R.x * R.x * 1.14f)));
                b.SetColor(Shade(1.0f));
                b.Ellipsoid(c + glm::vec3(x, 0.02f, z), {0.024f, 0.026f, 0.008f}, w, 4, 10);
                b.SetColor(EYE);
                b.Ellipsoid(c + glm::vec3(x * 0.92f, 0.018f, z + 0.006f), {0.012f, 0.015f, 0.006f}, w, 3, 8);
            }
            b.SetColor(WHITE);
        };
        m["EyeMask"] = [mask](const Rig& r, SkinnedMeshBuilder& b) { mask(r, b, true); };
        m["EyeBand"] = [mask](const Rig& r, SkinnedMeshBuilder& b) { mask(r, b, false); };
        m["Backpack"] = [](const Rig& r, SkinnedMeshBuilder& b) {
            const float chestY = r.P(r.chest).y;
            const float backZ = r.p.TorsoAt(chestY - r.HipsY()).dz - r.p.TorsoAt(chestY - r.HipsY()).rz;
            const BoneWeights w = BoneWeights::One(r.chest);
            constexpr float FULLNESS = 0.055f;
            std::vector<Ring> pack(5);
            const float ys[5] = {-0.17f, -0.12f, 0.0f, 0.1f, 0.14f}, sx[5] = {0.8f, 0.95f, 1.0f, 0.95f, 0.8f};
            for (int i = 0; i < 5; ++i) {
                pack[i].center = {0, chestY + ys[i], backZ - 0.08f};
                pack[i].rx = 0.13f * sx[i];
                pack[i].rz = 0.07f * sx[i];
                pack[i].squareness = 0.55f;
                pack[i].weights = w;
                pack[i].fullness = FULLNESS;
            }
            b.Tube(pack, 14, true, true);
            b.SetColor(Shade(0.72f)); // the flap and the front pocket
            b.Dome(glm::vec3(0, chestY + 0.1f, backZ - 0.085f), {0.12f, 0.07f, 0.078f}, 0.1f, w, 3, 14);
            std::vector<Ring> pocket(3);
            const float py[3] = {-0.14f, -0.08f, -0.02f};
            for (int i = 0; i < 3; ++i) {
                pocket[i].center = {0, chestY + py[i], backZ - 0.15f};
                pocket[i].rx = 0.085f;
                pocket[i].rz = 0.025f;
                pocket[i].squareness = 0.5f;
                pocket[i].weights = w;
                pocket[i].fullness = FULLNESS * 1.5f;
            }
            b.Tube(pocket, 12, true, true);
            b.SetColor(Shade(0.45f)); // the straps over the shoulders
            for (int s = 0; s < 2; ++s) {
                const float x = r.SideSign(s) * 0.085f;
                const float topY = r.P(r.sh[s]).y + 0.02f;
                b.Box({x, topY, r.P(r.chest).z}, {0.022f, 0.008f, 0.1f}, w);
                b.Box({x, chestY + 0.04f, r.FrontZ(chestY + 0.04f) + 0.008f}, {0.02f, 0.11f, 0.006f}, w);
            }
            b.SetColor(WHITE);
        };
        return m;
    }();
    return styles;
}

std::map<std::string, std::shared_ptr<Mesh>>& Cache() {
    static std::map<std::string, std::shared_ptr<Mesh>> cache;
    return cache;
}

std::string Key(const std::string& style, const Avatar& a, const BodyProfile& p, const glm::vec3& offset) {
    return style + "|" + a.name + "|" + (&p == &BodyProfile::Female() ? "f" : "m") + "|" + std::to_string(offset.x) +
           "," + std::to_string(offset.y) + "," + std::to_string(offset.z);
}

} // namespace

std::vector<glm::vec3> CharacterMeshes::BonePositions(const Avatar& avatar) {
    std::vector<glm::vec3> out;
    for (size_t i = 0; i < avatar.bones.size(); ++i)
        out.push_back(avatar.ModelPosition(static_cast<int>(i)));
    return out;
}

namespace {

// An ellipsoid of one colour around `center`, added to a plain (unskinned) mesh.
void AddEllipsoid(Mesh& out, const glm::vec3& center, const glm::vec3& radii, const glm::vec4& color) {
    Mesh unit;
    Primitives::Sphere(unit, 1.0f, 10, 8);
    const uint32_t base = static_cast<uint32_t>(out.positions.size());
    for (size_t i = 0; i < unit.positions.size(); ++i) {
        out.positions.push_back(center + unit.positions[i] * radii);
        out.normals.push_back(glm::normalize(unit.normals[i] / radii));
        out.colors.push_back(color);
    }
    for (uint32_t i : unit.indices)
        out.indices.push_back(base + i);
}

// The eyes' sizes; the painted ones of AddFace and of the mask are the same.
constexpr glm::vec3 DOT_EYE{0.016f, 0.023f, 0.01f};
constexpr glm::vec3 EYE_WHITE{0.024f, 0.026f, 0.008f};
constexpr glm::vec3 PUPIL{0.012f, 0.015f, 0.006f};

} // namespace

bool CharacterMeshes::HasEyeStyle(const std::string& style) {
    return style == "Dots" || style == "Masked";
}

std::shared_ptr<Mesh> CharacterMeshes::Eye(const std::string& style) {
    if (!HasEyeStyle(style)) throw InvalidDataError("the character kit has no eye style \"" + style + "\"");
    const std::string key = "#eye|" + style;
    auto& cache = Cache();
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    auto mesh = std::make_shared<Mesh>();
    mesh->name = "Eye" + style;
    if (style == "Dots") {
        AddEllipsoid(*mesh, glm::vec3(0), DOT_EYE, EYE);
    } else {
        AddEllipsoid(*mesh, glm::vec3(0), EYE_WHITE, Shade(1.0f));
        AddEllipsoid(*mesh, glm::vec3(0, -0.002f, 0.006f), PUPIL, EYE);
    }
    mesh->RecalculateBounds();
    cache[key] = mesh;
    return mesh;
}

glm::vec3 CharacterMeshes::EyePosition(const BodyProfile& profile, const std::string& style, float side) {
    const glm::vec3 R = profile.headRadii;
    if (style == "Masked") {
        const float x = side * 0.046f;
        const float z = R.z * 1.065f * std::sqrt(std::max(0.0f, 1 - (x * x) / (R.x * R.x * 1.14f)));
        return profile.headCenter + glm::vec3(x, 0.02f, z);
    }
    const float x = side * 0.043f;
    const float z = R.z * std::sqrt(std::max(0.0f, 1 - (x * x) / (R.x * R.x) - 0.0004f / (R.y * R.y))) - 0.004f;
    return profile.headCenter + glm::vec3(x, 0.018f, z);
}

glm::vec3 CharacterMeshes::HeadTop(const BodyProfile& profile) {
    return profile.headCenter + glm::vec3(0, profile.headRadii.y, 0);
}

std::shared_ptr<Mesh> CharacterMeshes::Body(const Avatar& avatar, const BodyProfile& profile, bool withHead, bool suit,
                                            bool paintedEyes) {
    const std::string key =
        Key(std::string("#body") + (withHead ? "H" : "") + (suit ? "S" : "") + (paintedEyes ? "" : "E"), avatar,
            profile, glm::vec3(0));
    auto& cache = Cache();
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    auto mesh = BuildBody(Rig(avatar, profile), withHead, suit, paintedEyes);
    cache[key] = mesh;
    return mesh;
}

std::shared_ptr<Mesh> CharacterMeshes::Piece(const std::string& style, const Avatar& avatar, const BodyProfile& profile,
                                             const glm::vec3& rendererOffset) {
    const std::string key = Key(style, avatar, profile, rendererOffset);
    auto& cache = Cache();
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    const auto& styles = Styles();
    const auto found = styles.find(style);
    if (found == styles.end()) throw InvalidDataError("the character kit has no style \"" + style + "\"");
    const Rig rig(avatar, profile);
    SkinnedMeshBuilder b;
    const float chestY = rig.P(rig.chest).y + profile.breastOffset.y;
    b.SetBreastShape({rig.P(rig.chest) + glm::vec3(-profile.breastOffset.x, profile.breastOffset.y, rig.FrontZ(chestY)),
                      rig.P(rig.chest) + glm::vec3(profile.breastOffset.x, profile.breastOffset.y, rig.FrontZ(chestY)),
                      profile.breastRadius, profile.breastAmount});
    found->second(rig, b);
    auto mesh = std::make_shared<Mesh>();
    b.Finish(*mesh, style + "_" + (&profile == &BodyProfile::Female() ? "f" : "m"), BonePositions(avatar),
             rendererOffset);
    cache[key] = mesh;
    return mesh;
}

bool CharacterMeshes::HasStyle(const std::string& style) {
    return Styles().count(style) > 0;
}

std::vector<std::string> CharacterMeshes::StyleNames() {
    std::vector<std::string> names;
    for (const auto& [name, fn] : Styles())
        names.push_back(name);
    return names;
}

void CharacterMeshes::ClearCache() {
    Cache().clear();
}
