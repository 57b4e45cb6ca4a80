/*
 * Resolves an avatar's bones once, then derives skinned geometry from the joints' rest positions
 * and the profile's measures. Torso, Arm, Leg and Foot return rings that carry a centre, radii and
 * bone weights, while AddHead writes ellipsoids straight into a builder. Arms and legs share a
 * parameter t that runs along both bones: MiddleT finds where the bend falls, LimbPoint turns t
 * into a position and LimbRadius into a thickness.
 */
#include "platform/kit/BodyRig.h"

#include "platform/anim/Avatar.h"
#include "platform/core/GameError.h"
#include "platform/kit/BodyProfile.h"
#include <algorithm>
#include <cmath>

namespace {
const glm::vec4 WHITE{1, 1, 1, 1};
const glm::vec4 EYE{0.06f, 0.05f, 0.07f, 1};
const glm::vec4 MOUTH{0.62f, 0.3f, 0.3f, 1};
} // namespace

// Both arguments are kept as references, so they must outlive the rig.
BodyRig::BodyRig(const Avatar& a, const BodyProfile& profile) : av(a), p(profile) {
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

int BodyRig::Bone(const std::string& name) const {
    const int b = av.Find(name);
    if (b < 0) throw InvalidDataError("avatar \"" + av.name + "\" has no bone \"" + name + "\"");
    return b;
}

glm::vec3 BodyRig::P(int b) const {
    return av.ModelPosition(b);
}

glm::vec3 BodyRig::HeadCenter() const {
    return P(head) + p.headCenter;
}

glm::vec3 BodyRig::HandCenter(int s) const {
    // Carries on from the elbow through the wrist. Stopping at 0.85 of the hand's radius leaves
    // the hand overlapping the wrist, so no gap opens there.
    const glm::vec3 d = glm::normalize(P(hand[s]) - P(la[s]));
    return P(hand[s]) + d * (p.handRadii.y * 0.85f);
}

float BodyRig::FrontZ(float y) const {
    // y is measured from the root but the profile from the hips, hence the subtraction.
    const BodyProfile::TorsoLevel l = p.TorsoAt(y - HipsY());
    return l.dz + l.rz;
}

float BodyRig::BackZ(float y) const {
    const BodyProfile::TorsoLevel l = p.TorsoAt(y - HipsY());
    return l.dz - l.rz;
}

BoneWeights BodyRig::TorsoWeights(float y) const {
    // The tests run upwards and rely on spine, chest and neck lying in that order. Each blend
    // factor starts at 0 on its band's lower edge: with the spine at 1.0, y = 0.995 gives 0.045 /
    // 0.09 = 0.5. The neck's factor stops at 0.6, so the chest keeps a share up to the top.
    const float s = P(spine).y, c = P(chest).y, n = P(neck).y;
    if (y < s - 0.05f) return BoneWeights::One(hips);
    if (y < s + 0.04f) return BoneWeights::Blend(hips, spine, (y - (s - 0.05f)) / 0.09f);
    if (y < c - 0.04f) return BoneWeights::One(spine);
    if (y < c + 0.05f) return BoneWeights::Blend(spine, chest, (y - (c - 0.04f)) / 0.09f);
    if (y < n - 0.02f) return BoneWeights::One(chest);
    return BoneWeights::Blend(chest, neck, std::min(0.6f, (y - (n - 0.02f)) / 0.06f));
}

SkinnedMeshBuilder::BreastShape BodyRig::Breast() const {
    const glm::vec3 c = P(chest);
    // The profile leaves z open, so the depth is read off the torso's front at the breast's own
    // height.
    const float front = FrontZ(c.y + p.breastOffset.y);
    return {c + glm::vec3(-p.breastOffset.x, p.breastOffset.y, front),
            c + glm::vec3(p.breastOffset.x, p.breastOffset.y, front), p.breastRadius, p.breastAmount};
}

std::vector<BodyRig::Ring> BodyRig::Torso(float from, float to, float inflate, int extra) const {
    std::vector<float> dys{from};
    // Levels within 0.01 of either end are left out, which avoids nearly coincident rings.
    for (const auto& level : p.torso)
        if (level.dy > from + 0.01f && level.dy < to - 0.01f) dys.push_back(level.dy);
    dys.push_back(to);
    for (int e = 0; e < extra; ++e) {
        // Each pass splits the gap that is longest at that moment. With gaps of 0.1 and 0.06, the
        // first extra makes two of 0.05 and the second halves the 0.06.
        size_t best = 0;
        for (size_t i = 0; i + 1 < dys.size(); ++i)
            if (dys[i + 1] - dys[i] > dys[best + 1] - dys[best]) best = i;
        dys.insert(dys.begin() + best + 1, (dys[best] + dys[best + 1]) * 0.5f);
    }
    std::vector<Ring> rings;
    for (float dy : dys) {
        const BodyProfile::TorsoLevel l = p.TorsoAt(dy);
        Ring r;
        // Uses the requested dy, not l.dy: past the profile's ends TorsoAt returns the end
        // section, and the ring must still sit at its own height.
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
float BodyRig::MiddleT(int root, int middle, int end) const {
    // The bend's share of the limb's whole length: bones of 0.3 and 0.2 give 0.6.
    const float a = glm::length(P(middle) - P(root)), b = glm::length(P(end) - P(middle));
    return a / (a + b);
}

glm::vec3 BodyRig::LimbPoint(int root, int middle, int end, float t) const {
    const float m = MiddleT(root, middle, end);
    if (t <= m) return glm::mix(P(root), P(middle), t / m);
    // A t above 1 is not clamped and runs on past the end joint along the lower bone; Arm relies
    // on its caller for that, while Leg clamps.
    return glm::mix(P(middle), P(end), (t - m) / (1 - m));
}

float BodyRig::LimbRadius(const float* r, float joint, float t) const {
    // Places the five radii along t. With the joint at 0.6 they sit at 0, 0.27, 0.6, 0.74 and 1,
    // and values between are linear. Beyond either end the end radius holds.
    const float ts[5] = {0.0f, joint * 0.45f, joint, joint + (1 - joint) * 0.35f, 1.0f};
    if (t <= 0) return r[0];
    for (int i = 0; i < 4; ++i)
        if (t <= ts[i + 1]) return r[i] + (r[i + 1] - r[i]) * (t - ts[i]) / (ts[i + 1] - ts[i]);
    return r[4];
}

std::vector<BodyRig::Ring> BodyRig::Arm(int s, float from, float to, float inflate, int count) const {
    std::vector<Ring> rings;
    const float e = MiddleT(ua[s], la[s], hand[s]); // the elbow
    for (int i = 0; i < count; ++i) {
        // Both ends get a ring, so count must be at least 2 or this divides by zero.
        const float t = from + (to - from) * i / (count - 1);
        Ring r;
        r.center = LimbPoint(ua[s], la[s], hand[s], std::max(0.0f, t));
        // t is negative here, so subtracting raises the ring: t = -0.1 lifts it by 0.025 above the
        // shoulder joint.
        if (t < 0) r.center.y -= t * 0.25f; // the shoulder's round top
        const float radius = LimbRadius(p.arm, e, t);
        r.rx = radius + inflate;
        r.rz = radius * 0.92f + inflate;
        // The factor is 0.5 at the joint and reaches 1 at t = 0.1, where the upper arm takes over
        // alone; at t = -0.1 it is down to 0. At the wrist the last band gets to 0.6.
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
        // The growth thins towards the wrist, where 0.4 of limbFat is left.
        r.fat = p.limbFat * (1.0f - 0.6f * t);
        r.slim = p.limbFat * 0.4f;
        rings.push_back(r);
    }
    return rings;
}

std::vector<BodyRig::Ring> BodyRig::Leg(int s, float from, float to, float inflate, int count) const {
    std::vector<Ring> rings;
    const float k = MiddleT(ul[s], ll[s], foot[s]); // the knee
    for (int i = 0; i < count; ++i) {
        const float t = from + (to - from) * i / (count - 1);
        Ring r;
        // Above the hip joint the ring rises straight up, 0.09 for t = -0.1; past the ankle it
        // stays at the ankle.
        r.center = t < 0 ? P(ul[s]) + glm::vec3(0, -t * 0.9f, 0) : LimbPoint(ul[s], ll[s], foot[s], std::min(t, 1.0f));
        const float radius = LimbRadius(p.leg, k, std::max(0.0f, t));
        r.rx = radius + inflate;
        r.rz = radius * 0.95f + inflate;
        // Rings above the joint keep the factor 0.45. It climbs to about 0.996 at t = 0.07, so the
        // change to the upper leg alone hardly shows.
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

std::vector<BodyRig::Ring> BodyRig::Foot(int s, float inflate, float lift) const {
    const glm::vec3 ankle = P(foot[s]);
    const float L = p.footLength, W = p.footWidth;
    struct Sec {
        float z, rx, ry, cy;
    };
    // Rows run from heel to toe. z is an offset from the ankle, and only the front three scale
    // with the foot's length; rx multiplies the width, ry a fixed 0.05, and cy is the centre's
    // height.
    const Sec secs[] = {{-0.06f, 0.7f, 0.62f, 0.045f},
                        {-0.025f, 0.95f, 1.0f, 0.05f},
                        {0.35f * L, 1.05f, 0.85f, 0.042f},
                        {0.62f * L, 1.0f, 0.62f, 0.034f},
                        {0.78f * L, 0.75f, 0.45f, 0.03f}};
    std::vector<Ring> rings;
    for (const Sec& sec : secs) {
        Ring r;
        // The ankle gives only x and z. The height counts from the root's zero, so the ankle's own
        // height does not move the sole.
        r.center = {ankle.x, sec.cy + lift, ankle.z + sec.z};
        r.rx = W * sec.rx + inflate;
        r.rz = 0.05f * sec.ry + inflate;
        // Only the rearmost section, at z = -0.06, mixes in the lower leg.
        r.weights = sec.z < -0.03f ? BoneWeights::Blend(foot[s], ll[s], 0.15f) : BoneWeights::One(foot[s]);
        r.squareness = 0.3f;
        rings.push_back(r);
    }
    return rings;
}

void BodyRig::AddHead(SkinnedMeshBuilder& b, bool eyes) const {
    const glm::vec3 c = HeadCenter();
    const glm::vec3 R = p.headRadii;
    const BoneWeights w = BoneWeights::One(head);
    // The skull takes whatever colour the builder holds on entry; white is set only after it.
    b.Ellipsoid(c, R, w, {.rings = 8, .sides = 14, .fat = 0.01f});
    b.SetColor(WHITE);
    b.Ellipsoid(c + glm::vec3(0, -0.02f, R.z * 0.93f), {0.019f, 0.024f, 0.022f}, w,
                {.rings = 4, .sides = 8, .feature = true}); // nose
    for (int s = 0; s < 2; ++s)                             // ears
        b.Ellipsoid(c + glm::vec3(SideSign(s) * R.x * 0.97f, 0.0f, -0.01f), {0.018f, 0.034f, 0.026f}, w,
                    {.rings = 4, .sides = 8});
    if (!eyes) return;
    b.SetColor(EYE);
    for (int s = 0; s < 2; ++s) {
        const float x = SideSign(s) * 0.043f;
        // Solves the head's ellipsoid for z at the eye's x, with 0.0004 standing for a squared
        // height of 0.02, then sinks the eye by 0.004. For radii 0.112, 0.13, 0.122 this gives
        // about 0.107. The max keeps the root real on a very narrow head.
        const float z = R.z * std::sqrt(std::max(0.0f, 1 - (x * x) / (R.x * R.x) - 0.0004f / (R.y * R.y))) - 0.004f;
        b.Ellipsoid(c + glm::vec3(x, 0.018f, z), {0.016f, 0.023f, 0.01f}, w, {.rings = 4, .sides = 8});
    }
    b.SetColor(MOUTH);
    b.Ellipsoid(c + glm::vec3(0, -0.066f, R.z * 0.83f), {0.026f, 0.007f, 0.012f}, w,
                {.rings = 3, .sides = 8, .feature = true});
    // Leaves the builder on white, as the early return does, so later solids do not take the
    // mouth's colour.
    b.SetColor(WHITE);
}
