/*
 * Builds the kit's meshes in code and shares them through one cache. Bodies and garments are
 * skinned solids shaped by a rig made from an avatar and a body profile; eyes are plain
 * ellipsoids. Each request forms a text key, returns the cached mesh if there is one, and
 * otherwise builds the finest level with its coarser levels attached. Placement helpers work from
 * the same head measurements, so that eyes and hats sit on the head that was built.
 */
#include "platform/kit/CharacterMeshes.h"

#include "platform/anim/Avatar.h"
#include "platform/core/GameError.h"
#include "platform/kit/BodyProfile.h"
#include "platform/kit/BodyRig.h"
#include "platform/kit/Garments.h"
#include "platform/kit/SkinnedMeshBuilder.h"
#include "platform/render/Mesh.h"
#include "platform/render/Primitives.h"
#include "platform/resources/Resources.h"
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

namespace {

using Ring = SkinnedMeshBuilder::Ring;
constexpr int TORSO_SIDES = BodyRig::TORSO_SIDES;
constexpr int LIMB_SIDES = BodyRig::LIMB_SIDES;
// A cut body sits this far inside its solids at each level, so that cut garments, whose rings
// no longer meet the body's where they did, still cover it (a few millimetres: far less than a
// pixel at the distances a level is drawn from).
constexpr float BODY_INSET[CharacterMeshes::DETAIL_LEVELS] = {0.0f, 0.004f, 0.008f, 0.012f};
const glm::vec4 WHITE{1, 1, 1, 1};
const glm::vec4 EYE{0.06f, 0.05f, 0.07f, 1};

glm::vec4 Shade(float s) {
    return {s, s, s, 1};
}

// --- the body -------------------------------------------------------------------------------

void AddNeck(const BodyRig& r, SkinnedMeshBuilder& b, float inflate) {
    // Three rings run from just below the neck joint to a little above the head joint. The end
    // rings share their weights with the chest and the head, so the skin bends across the joints
    // instead of breaking there.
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
    b.Tube(rings, {.sides = LIMB_SIDES});
}

void AddHands(const BodyRig& r, SkinnedMeshBuilder& b) {
    for (int s = 0; s < 2; ++s) {
        // Palm and thumb are bound wholly to the hand bone, so the hand moves as one rigid piece.
        const BoneWeights w = BoneWeights::One(r.hand[s]);
        const glm::vec3 c = r.HandCenter(s);
        b.Ellipsoid(c, r.p.handRadii, w, {.rings = 5, .sides = 9});
        b.Ellipsoid(c + glm::vec3(-r.SideSign(s) * r.p.handRadii.x * 0.6f, 0.012f, r.p.handRadii.z * 0.75f),
                    {0.013f, 0.03f, 0.014f}, w, {.rings = 4, .sides = 6, .feature = true}); // thumb
    }
}

void BuildBody(const BodyRig& r, bool withHead, bool suit, bool paintedEyes, SkinnedMeshBuilder& b) {
    b.SetBreastShape(r.Breast());
    b.SetColor(WHITE);
    // Colour and chest mode are builder state that applies to the solids added after them. The
    // chest mode is therefore switched off again right after the torso, and the belt's grey is set
    // back to white.
    b.SetChest(true);
    b.Tube(r.Torso(r.p.torso.front().dy, r.p.torso.back().dy, 0, 2),
           {.sides = TORSO_SIDES, .capStart = true, .capEnd = true});
    b.SetChest(false);
    if (suit) {
        b.SetColor(Shade(0.42f)); // the belt
        b.Tube(r.Torso(-0.02f, 0.035f, 0.006f), {.sides = TORSO_SIDES});
        b.SetColor(WHITE);
    }
    AddNeck(r, b, 0);
    // Far away the eyes of their own draw nothing and the head wears painted ones in their place.
    if (withHead) r.AddHead(b, paintedEyes || b.Far());
    for (int s = 0; s < 2; ++s) {
        b.Tube(r.Arm(s, -0.08f, 1.0f, 0, 8), {.sides = LIMB_SIDES, .capStart = true, .capEnd = true});
        // The leg has no end cap, unlike the foot added next, which is closed at both ends.
        b.Tube(r.Leg(s, -0.06f, 1.0f, 0, 8), {.sides = LIMB_SIDES, .capStart = true});
        b.Tube(r.Foot(s, 0), {.sides = LIMB_SIDES, .capStart = true, .capEnd = true, .floorY = 0.0f});
    }
    // The glove colour is not reset because the hands come last; a solid added after them would
    // need its own colour.
    if (suit) b.SetColor(Shade(0.55f)); // gloves
    AddHands(r, b);
}

// A mesh and its coarser levels, each built by `build` into a fresh builder at its detail.
std::shared_ptr<Mesh> WithLevels(const std::string& name, const std::vector<glm::vec3>& bones,
                                 const glm::vec3& rendererOffset, const BodyRig& rig, bool body,
                                 const std::function<void(SkinnedMeshBuilder&)>& build) {
    // Each level gets a fresh builder, so no colour or other state carries over from one level to
    // the next. The result owns its coarser levels, with level n at coarser[n - 1].
    std::shared_ptr<Mesh> finest;
    for (int level = 0; level < CharacterMeshes::DETAIL_LEVELS; ++level) {
        SkinnedMeshBuilder b;
        b.SetDetail(CharacterMeshes::LevelDetail(level));
        b.SetFar(level == CharacterMeshes::FAR_LEVEL);
        // Only the body is inset; garments keep their full size at every level.
        if (body) b.SetInset(BODY_INSET[level]);
        b.SetBreastShape(rig.Breast());
        build(b);
        auto mesh = std::make_shared<Mesh>();
        b.Finish(*mesh, level == 0 ? name : name + "_lod" + std::to_string(level), bones, rendererOffset);
        if (finest)
            finest->coarser.push_back(std::move(mesh));
        else
            finest = std::move(mesh);
    }
    return finest;
}

// The garments of the asset data, read once.
const Garments& Catalogue() {
    return *Resources::Instance().Load<Garments>(Garments::PATH);
}

// Bodies, garments and eyes share this map. The "#" at the start of body and eye keys sets them
// apart from garment keys, which begin with the style name.
std::map<std::string, std::shared_ptr<Mesh>>& Cache() {
    static std::map<std::string, std::shared_ptr<Mesh>> cache;
    return cache;
}

// The avatar counts by name, so two avatars with the same name share meshes. The profile counts by
// address: the object returned by Female() gives "f" and any other gives "m". The offset is
// included because the same style at another offset needs different vertices.
std::string Key(const std::string& style, const Avatar& a, const BodyProfile& p, const glm::vec3& offset) {
    return style + "|" + a.name + "|" + (&p == &BodyProfile::Female() ? "f" : "m") + "|" + std::to_string(offset.x) +
           "," + std::to_string(offset.y) + "," + std::to_string(offset.z);
}

} // namespace

// The order is that of avatar.bones, which is also the order of the bone list the renderers
// receive.
std::vector<glm::vec3> CharacterMeshes::BonePositions(const Avatar& avatar) {
    std::vector<glm::vec3> out;
    for (size_t i = 0; i < avatar.bones.size(); ++i)
        out.push_back(avatar.ModelPosition(static_cast<int>(i)));
    return out;
}

namespace {

// An ellipsoid of one colour around `center`, added to a plain (unskinned) mesh.
void AddEllipsoid(Mesh& out, const glm::vec3& center, const glm::vec3& radii, const glm::vec4& color, bool coarse) {
    Mesh unit;
    if (coarse)
        Primitives::Sphere(unit, 1.0f, 6, 4);
    else
        Primitives::Sphere(unit, 1.0f, 10, 8);
    // Indices of the new sphere start at 0, so they are shifted past the vertices already in the
    // mesh. Without this, a pupil added after the white would draw the white's triangles again.
    const uint32_t base = static_cast<uint32_t>(out.positions.size());
    for (size_t i = 0; i < unit.positions.size(); ++i) {
        out.positions.push_back(center + unit.positions[i] * radii);
        // Dividing by the radii keeps normals perpendicular to the stretched surface; scaling them
        // like the positions would tilt them and spoil the shading.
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

// The eye is modelled around the origin and facing +z; EyePosition says where it goes on the head.
// An unknown style raises before anything is cached.
std::shared_ptr<Mesh> CharacterMeshes::Eye(const std::string& style) {
    if (!HasEyeStyle(style)) throw InvalidDataError("the character kit has no eye style \"" + style + "\"");
    const std::string key = "#eye|" + style;
    auto& cache = Cache();
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    // Finer levels round, coarser ones cut; the far level draws nothing: there the body's
    // far level paints the eyes on its head, in one draw with it.
    auto build = [&](int level) {
        auto m = std::make_shared<Mesh>();
        m->name = level == 0 ? "Eye" + style : "Eye" + style + "_lod" + std::to_string(level);
        const bool coarse = level > 0;
        // The far level stays in the list as an empty mesh, so the eye has as many levels as the
        // body.
        if (level == FAR_LEVEL) return m;
        if (style == "Dots") {
            AddEllipsoid(*m, glm::vec3(0), DOT_EYE, EYE, coarse);
        } else {
            AddEllipsoid(*m, glm::vec3(0), EYE_WHITE, Shade(1.0f), coarse);
            // The pupil's front reaches 0.006 + 0.006 = 0.012, past the white's 0.008, so it shows
            // in front of it.
            AddEllipsoid(*m, glm::vec3(0, -0.002f, 0.006f), PUPIL, EYE, coarse);
        }
        m->RecalculateBounds();
        return m;
    };
    auto mesh = build(0);
    for (int level = 1; level < DETAIL_LEVELS; ++level)
        mesh->coarser.push_back(build(level));
    cache[key] = mesh;
    return mesh;
}

glm::vec3 CharacterMeshes::EyePosition(const BodyProfile& profile, const std::string& style, float side) {
    const glm::vec3 R = profile.headRadii;
    if (style == "Masked") {
        const float x = side * 0.046f;
        // Solves the ellipsoid's equation for z at this x, on a surface slightly larger than the
        // head. The max keeps the root real when the head is narrower than the eye's offset.
        const float z = R.z * 1.065f * std::sqrt(std::max(0.0f, 1 - (x * x) / (R.x * R.x * 1.14f)));
        return profile.headCenter + glm::vec3(x, 0.02f, z);
    }
    const float x = side * 0.043f;
    // The same on the bare head, with a term for height, then sunk by 0.004. With radii 0.1, 0.12
    // and 0.1, the root is about 0.887, so z is about 0.0887 - 0.004 = 0.0847.
    const float z = R.z * std::sqrt(std::max(0.0f, 1 - (x * x) / (R.x * R.x) - 0.0004f / (R.y * R.y))) - 0.004f;
    return profile.headCenter + glm::vec3(x, 0.018f, z);
}

glm::vec3 CharacterMeshes::HeadTop(const BodyProfile& profile) {
    return profile.headCenter + glm::vec3(0, profile.headRadii.y, 0);
}

std::shared_ptr<Mesh> CharacterMeshes::Body(const Avatar& avatar, const BodyProfile& profile, bool withHead, bool suit,
                                            bool paintedEyes) {
    // Each option that changes the shape or the painted eyes must be in the key, or two different
    // bodies would share a mesh. A suit with a head and eyes of its own starts with "#bodyHSE".
    const std::string key =
        Key(std::string("#body") + (withHead ? "H" : "") + (suit ? "S" : "") + (paintedEyes ? "" : "E"), avatar,
            profile, glm::vec3(0));
    auto& cache = Cache();
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    const BodyRig rig(avatar, profile);
    const std::string name =
        std::string(suit ? "Suit" : "Body") + "_" + (&profile == &BodyProfile::Female() ? "f" : "m");
    auto mesh = WithLevels(name, BonePositions(avatar), glm::vec3(0), rig, true,
                           [&](SkinnedMeshBuilder& b) { BuildBody(rig, withHead, suit, paintedEyes, b); });
    cache[key] = mesh;
    return mesh;
}

std::shared_ptr<Mesh> CharacterMeshes::Piece(const std::string& style, const Avatar& avatar, const BodyProfile& profile,
                                             const glm::vec3& rendererOffset) {
    const std::string key = Key(style, avatar, profile, rendererOffset);
    auto& cache = Cache();
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    const Garments& garments = Catalogue();
    // Checked only after a cache miss, and before building, so an unknown style leaves no entry
    // behind.
    if (!garments.Has(style)) throw InvalidDataError("the character kit has no style \"" + style + "\"");
    const BodyRig rig(avatar, profile);
    auto mesh = WithLevels(style + "_" + (&profile == &BodyProfile::Female() ? "f" : "m"), BonePositions(avatar),
                           rendererOffset, rig, false, [&](SkinnedMeshBuilder& b) { garments.Build(style, rig, b); });
    cache[key] = mesh;
    return mesh;
}

bool CharacterMeshes::HasStyle(const std::string& style) {
    return Catalogue().Has(style);
}

std::vector<std::string> CharacterMeshes::StyleNames() {
    return Catalogue().Names();
}

float CharacterMeshes::LevelDetail(int level) {
    // Two thirds of the sides, then half: a limb of nine sides becomes six, then five; the far
    // level is cut by rules of its own (SkinnedMeshBuilder::SetFar).
    static constexpr float DETAIL[DETAIL_LEVELS] = {1.0f, 0.67f, 0.5f, 0.5f};
    // A level outside the table takes the nearest entry, so -1 gives 1.0.
    return DETAIL[std::clamp(level, 0, DETAIL_LEVELS - 1)];
}

void CharacterMeshes::ClearCache() {
    // Meshes already handed out live on through their shared pointers; later requests build new
    // ones.
    Cache().clear();
}
