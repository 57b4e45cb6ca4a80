/*
 * Turns a recipe into a dressed character made of child objects under the component's own
 * transform. SelectPreset does the full build: skeleton first, then the body, the fixed parts and
 * one object per element kind, all skinned to the same bone list. Randomize and the setters then
 * change that result in place. The current preset index drives everything, and stays negative
 * until the first selection. Objects are looked up by name and reused between presets, while
 * colours and shape values are kept in the component so that they can be applied again whenever a
 * mesh or material is replaced.
 */
#include "platform/kit/CharacterCustomization.h"

#include "platform/anim/Animator.h"
#include "platform/anim/Avatar.h"
#include "platform/core/GameError.h"
#include "platform/kit/BodyProfile.h"
#include "platform/kit/CharacterMeshes.h"
#include "platform/kit/CharacterRecipe.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/scene/FieldVisitor.h"
#include "platform/scene/Scene.h"
#include <cstdio>
#include <map>
#include <tuple>

namespace {

// The order randomizing draws in, so that a seed always gives the same crowd.
constexpr CharacterElement RANDOM_ORDER[] = {
    CharacterElement::Hair,  CharacterElement::Beard, CharacterElement::Hat,       CharacterElement::Shirt,
    CharacterElement::Pants, CharacterElement::Shoes, CharacterElement::Accessory, CharacterElement::Item};

// SexSuffix returns a reference, so the value used before any preset is selected has to be an
// object that outlives the call.
const std::string NO_SEX;

// Searches depth first and returns the first match; the root itself is not tested. A destroyed
// object is skipped together with everything below it, so a dying branch cannot be picked up
// again.
Transform* FindDescendant(Transform& root, const std::string& name) {
    for (Transform* c : root.Children()) {
        if (c->GetGameObject().IsDestroyed()) continue;
        if (c->GetGameObject().name == name) return c;
        if (Transform* t = FindDescendant(*c, name)) return t;
    }
    return nullptr;
}

std::string ElementName(CharacterElement kind, const std::string& sex) {
    return std::string(character_element::Prefix(kind)) + sex + "_lod2";
}

// A range whose max is not above its min yields min and takes no number from the generator.
// Widening such a range in a recipe therefore shifts every later draw for the same seed.
float Draw(Random& random, const CharacterRecipe::Range& r) {
    return r.max > r.min ? random.Range(r.min, r.max) : r.min;
}

} // namespace

void CharacterCustomization::VisitFields(FieldVisitor& v) {
    v("presets", presets);
    v("presetIndex", presetIndex);
    v("buildOnAwake", buildOnAwake);
    v("randomizeOnAwake", randomizeOnAwake);
}

void CharacterCustomization::Validate() const {
    if (presets.empty()) throw InvalidDataError("the character kit needs at least one preset");
    if (presetIndex < 0 || presetIndex >= static_cast<int>(presets.size()))
        throw InvalidDataError("presetIndex " + std::to_string(presetIndex) + " is not one of the " +
                               std::to_string(presets.size()) + " presets");
}

// An empty preset list leaves the character unbuilt without an error. Selection has to come before
// randomizing, because Randomize returns at once while nothing is built.
void CharacterCustomization::Awake() {
    if (!buildOnAwake || presets.empty()) return;
    SelectPreset(presetIndex);
    if (randomizeOnAwake) Randomize();
}

const CharacterRecipe* CharacterCustomization::CurrentPreset() const {
    return current >= 0 ? presets[current].get() : nullptr;
}

const std::string& CharacterCustomization::SexSuffix() const {
    return current >= 0 ? presets[current]->sex : NO_SEX;
}

// --- building -------------------------------------------------------------------------------

GameObject& CharacterCustomization::Child(const std::string& name, const std::string& oldName, bool deep) {
    // Finds or creates an object by name. A deep search covers all descendants, a shallow one the
    // direct children only. A new object always starts directly under the character, so callers
    // that want another parent move it afterwards.
    Transform& root = GetTransform();
    // A template may have declared the object already (so that its references can name it):
    // bones anywhere below, the other parts among the direct children.
    auto find = [&](const std::string& n) -> Transform* {
        if (deep) return FindDescendant(root, n);
        for (Transform* c : root.Children())
            if (!c->GetGameObject().IsDestroyed() && c->GetGameObject().name == n) return c;
        return nullptr;
    };
    Transform* found = find(name);
    // The old name is tried only when the new one is not found. Going from sex "m" to "f",
    // "SHIRT_m_lod2" is found here and renamed "SHIRT_f_lod2" below, so the same object carries on
    // instead of a second one being created.
    if (!found && !oldName.empty()) found = find(oldName);
    if (found) {
        found->GetGameObject().name = name;
        return found->GetGameObject();
    }
    GameObject& o = GetScene().CreateObject(name, &root);
    // Only a newly created object takes the character's layer; one that was found keeps its own.
    o.layer = GetGameObject().layer;
    return o;
}

SkinnedMeshRenderer& CharacterCustomization::Renderer(GameObject& object) {
    if (auto* r = object.GetComponent<SkinnedMeshRenderer>()) return *r;
    return object.AddComponent<SkinnedMeshRenderer>();
}

// Reads the current preset's profile for the hat and the eyes, so the caller must set the current
// index first. Existing bones are reused by name, then moved under the right parent and reset.
void CharacterCustomization::BuildSkeleton(const Avatar& avatar) {
    GameObject& arm = Child(ARMATURE, "", true);
    arm.GetTransform().SetParent(&GetTransform(), false);
    arm.GetTransform().SetLocalPosition(glm::vec3(0));
    arm.GetTransform().SetLocalRotation(glm::quat(1, 0, 0, 0));
    armature = Ref<GameObject>(arm);
    bones.clear();
    for (const Avatar::Bone& b : avatar.bones) {
        // The parent is looked up among the bones built so far, so the avatar must list a parent
        // before its children. A negative parent index hangs the bone directly under the armature.
        Transform* parent = b.parent >= 0 ? bones[b.parent] : &arm.GetTransform();
        GameObject& bone = Child(b.name, "", true);
        if (bone.GetTransform().GetParent() != parent) bone.GetTransform().SetParent(parent, false);
        // Position, rotation and scale are all reset, which wipes any pose or head scaling left on
        // a reused bone before meshes are attached to it.
        bone.GetTransform().SetLocalPosition(b.localPosition);
        bone.GetTransform().SetLocalRotation(glm::quat(1, 0, 0, 0));
        bone.GetTransform().SetLocalScale(glm::vec3(1));
        bones.push_back(&bone.GetTransform());
    }
    // An avatar without a bone named "Head" gets neither a hat place nor eyes.
    if (Transform* head = GetBone("Head")) {
        GameObject& place = Child(HAT_PLACE, "", true);
        if (place.GetTransform().GetParent() != head) place.GetTransform().SetParent(head, false);
        place.GetTransform().SetLocalPosition(CharacterMeshes::HeadTop(*presets[current]->profile));
        PlaceEyes(*head);
    }
}

// Does nothing for a recipe without an eye style. Both eyes share one mesh and differ only in
// position; they use plain mesh renderers parented to the head, so they follow it without
// skinning.
void CharacterCustomization::PlaceEyes(Transform& head) {
    const CharacterRecipe& recipe = *presets[current];
    if (recipe.eyeStyle.empty()) return;
    const auto mesh = CharacterMeshes::Eye(recipe.eyeStyle);
    for (const float side : {-1.0f, 1.0f}) {
        GameObject& eye = Child(side < 0 ? EYE_LEFT : EYE_RIGHT, "", true);
        Transform& t = eye.GetTransform();
        if (t.GetParent() != &head) t.SetParent(&head, false);
        t.SetLocalPosition(CharacterMeshes::EyePosition(*recipe.profile, recipe.eyeStyle, side));
        t.SetLocalRotation(glm::quat(1, 0, 0, 0));
        auto* renderer = eye.GetComponent<MeshRenderer>();
        if (!renderer) renderer = &eye.AddComponent<MeshRenderer>();
        renderer->mesh = mesh;
        renderer->castShadows = false;
        renderer->detailHeight = SkinnedMeshRenderer::PERSON_HEIGHT; // drawn at its wearer's level
        renderer->SetSharedMaterial(recipe.eyeMaterial);
    }
}

void CharacterCustomization::Dress(SkinnedMeshRenderer& r, std::shared_ptr<Mesh> mesh,
                                   const std::shared_ptr<Material>& material) {
    // The mesh has to be in place before ApplyShapes runs, since the shape indices are looked up
    // in that mesh.
    r.mesh = std::move(mesh);
    r.bones = bones;
    r.rootBone = bones.empty() ? nullptr : bones[0];
    r.SetSharedMaterial(material);
    ApplyShapes(r);
}

// The index and the entry are checked before the frozen test, so a bad index or a null preset
// raises even on a frozen character. Frozen also requires a built character, so the first build
// goes through while the component is disabled.
void CharacterCustomization::SelectPreset(int index) {
    if (index < 0 || index >= static_cast<int>(presets.size()) || !presets[index])
        throw ArgumentOutOfRangeError("index: the character kit has no preset " + std::to_string(index));
    if (Frozen()) return;
    // Copied rather than referenced, because the next line changes what SexSuffix returns and the
    // old suffix is needed later to find the element objects.
    const std::string oldSex = SexSuffix();
    current = index;
    const CharacterRecipe& recipe = *presets[index];
    const Avatar& avatar = *recipe.avatar;
    BuildSkeleton(avatar);

    // The order follows BodyColorPart: skin, underwear, hair. Each palette must hold at least one
    // colour, as front() on an empty vector is undefined.
    bodyColors = {recipe.skinColors.front(), recipe.underwearColors.front(), recipe.hairColors.front()};
    // Cleared before anything is dressed, because Dress copies these values into each renderer.
    shapeValues = {0, 0, 0};

    GameObject& b = Child(BODY);
    b.GetTransform().SetSiblingIndex(0);
    body = Ref<GameObject>(b);
    Dress(Renderer(b),
          CharacterMeshes::Body(avatar, *recipe.profile, recipe.withHead, recipe.suit, recipe.eyeStyle.empty()),
          recipe.bodyMaterial);

    // Parts of an earlier preset that this one lacks go; the others are redressed.
    std::vector<Ref<GameObject>> kept;
    for (const CharacterRecipe::Part& part : recipe.parts) {
        GameObject& o = Child(part.name);
        if (o.GetTransform().GetParent() != &GetTransform()) o.GetTransform().SetParent(&GetTransform(), false);
        o.GetTransform().SetLocalPosition(part.position);
        // The part's offset goes to the mesh as well as to the transform, so that the skinned
        // vertices can be built relative to the shifted renderer.
        Dress(Renderer(o), CharacterMeshes::Piece(part.style, avatar, *recipe.profile, part.position), part.material);
        // The list keeps the order of recipe.parts; ApplyColors pairs the two by index.
        kept.emplace_back(o);
    }
    // Objects are compared rather than names, so a part reused by the new preset survives although
    // it is also in the old list.
    for (const Ref<GameObject>& old : parts)
        if (GameObject* o = old.TryGet()) {
            bool stays = false;
            for (const Ref<GameObject>& k : kept)
                stays = stays || k.TryGet() == o;
            if (!stays) GetScene().Destroy(*o);
        }
    parts = std::move(kept);

    for (int k = 0; k < CHARACTER_ELEMENT_COUNT; ++k) {
        const auto kind = static_cast<CharacterElement>(k);
        GameObject& o = Child(ElementName(kind, recipe.sex), oldSex.empty() ? "" : ElementName(kind, oldSex));
        elementObjects[k] = Ref<GameObject>(o);
        SkinnedMeshRenderer& r = Renderer(o);
        // Set here for every kind, because ClearElement leaves the bones alone and an empty
        // renderer would otherwise still refer to the earlier bone list.
        r.bones = bones;
        r.rootBone = bones.empty() ? nullptr : bones[0];
        // The preset's own look until it is randomized: the first style of every kind always worn.
        const CharacterRecipe::ElementOptions& opt = recipe.elements[k];
        // A kind with chance 1 starts in its first style and colour; one with chance 0.5 starts
        // bare and can only appear through Randomize or SetElement.
        if (opt.offered && opt.chance >= 1)
            SetElement(kind, opt.styles.front(), opt.colors.front());
        else
            ClearElement(kind);
    }
    // The body first and the skeleton last among the children, so that the body's renderer is
    // the first one found below the character.
    if (GameObject* a = armature.TryGet()) a->GetTransform().SetSiblingIndex(GetTransform().ChildCount() - 1);
    GetBodyRenderer()->GetTransform().SetSiblingIndex(0);
    // Height and head size go back to the preset's own, which also sets the armature's scale to 1;
    // BuildSkeleton does not touch that scale.
    SetHeight(0);
    SetHeadSize(0);
    // The body and the parts were dressed in untinted materials above; this gives them their
    // colours.
    ApplyColors();

    // The animator finds the new skeleton on its next frame.
    if (Animator* a = GetGameObject().GetComponentInParent<Animator>()) a->Rebind();
    if (Animator* a = GetGameObject().GetComponentInChildren<Animator>(true)) a->Rebind();
}

// Returns silently when nothing is built or the look is frozen. All numbers come from the scene's
// generator, so adding, removing or reordering a draw changes every later result for the same
// seed.
void CharacterCustomization::Randomize() {
    if (!IsBuilt() || Frozen()) return;
    const CharacterRecipe& recipe = *presets[current];
    Random& random = GetScene().GetRandom();
    auto pick = [&](const std::vector<glm::vec4>& palette) {
        return palette[random.Range(0, static_cast<int>(palette.size()))];
    };
    // The body colours are drawn before the elements because SetElement tints hair and beards with
    // the stored hair colour.
    bodyColors[static_cast<int>(BodyColorPart::Skin)] = pick(recipe.skinColors);
    bodyColors[static_cast<int>(BodyColorPart::Hair)] = pick(recipe.hairColors);
    bodyColors[static_cast<int>(BodyColorPart::Underwear)] = pick(recipe.underwearColors);
    for (CharacterElement kind : RANDOM_ORDER) {
        const CharacterRecipe::ElementOptions& opt = recipe.elements[static_cast<int>(kind)];
        // A kind that is not offered takes no draw and keeps whatever it is wearing.
        if (!opt.offered) continue;
        // With a chance of 0.3, a draw of 0.45 clears the kind and a draw of 0.2 dresses it. A
        // cleared kind uses one draw, a worn one three: chance, style and colour.
        if (random.Value() > opt.chance) {
            ClearElement(kind);
            continue;
        }
        const std::string& style = opt.styles[random.Range(0, static_cast<int>(opt.styles.size()))];
        // A colour is drawn for hair and beards too, although their tint comes from the hair
        // colour.
        SetElement(kind, style, pick(opt.colors));
    }
    for (int s = 0; s < 3; ++s)
        SetBlendShapeValue(static_cast<KitBlendShape>(s), Draw(random, recipe.blendShapes[s]));
    SetHeight(Draw(random, recipe.height));
    SetHeadSize(Draw(random, recipe.headSize));
    ApplyColors();
}

// --- changes --------------------------------------------------------------------------------

void CharacterCustomization::SetElement(CharacterElement kind, const std::string& style, const glm::vec4& color) {
    // Needs a selected preset, whose avatar, profile and materials it uses. If the element's
    // object has been destroyed, the call returns without recording anything.
    if (!IsBuilt()) throw InvalidOperationError("the character kit has no preset yet");
    const int k = static_cast<int>(kind);
    GameObject* o = elementObjects[k].TryGet();
    if (!o) return;
    const CharacterRecipe& recipe = *presets[current];
    const bool hair = kind == CharacterElement::Hair || kind == CharacterElement::Beard;
    const CharacterRecipe::ElementOptions& opt = recipe.elements[k];
    // The kind's own material wins; otherwise hair and beards share the hair material and all
    // other kinds the clothing material.
    const std::shared_ptr<Material>& base =
        opt.material ? opt.material : (hair ? recipe.hairMaterial : recipe.clothingMaterial);
    elementStyles[k] = style;
    elementColors[k] = color;
    Dress(Renderer(*o), CharacterMeshes::Piece(style, *recipe.avatar, *recipe.profile),
          Tinted(base, hair ? bodyColors[static_cast<int>(BodyColorPart::Hair)] : color));
}

// Only the mesh and the recorded style go. The object, its renderer and its bones stay, so the
// kind can be worn again later without creating anything.
void CharacterCustomization::ClearElement(CharacterElement kind) {
    const int k = static_cast<int>(kind);
    if (k < 0 || k >= CHARACTER_ELEMENT_COUNT)
        throw ArgumentOutOfRangeError("kind: not an element of the character kit");
    elementStyles[k].clear();
    if (GameObject* o = elementObjects[k].TryGet())
        if (auto* r = o->GetComponent<SkinnedMeshRenderer>()) r->mesh = nullptr;
}

// A colour set before the first selection does not last: SelectPreset overwrites it with the
// recipe's first colours.
void CharacterCustomization::SetBodyColor(BodyColorPart part, const glm::vec4& color) {
    bodyColors[static_cast<int>(part)] = color;
    ApplyColors();
}

// Reassigns materials from the stored body colours. Clothing is left out because its colour is
// fixed when SetElement dresses it.
void CharacterCustomization::ApplyColors() {
    if (!IsBuilt()) return;
    const CharacterRecipe& recipe = *presets[current];
    if (SkinnedMeshRenderer* b = GetBodyRenderer())
        b->SetSharedMaterial(recipe.bodyTakesSkinColor ? Tinted(recipe.bodyMaterial, GetBodyColor(BodyColorPart::Skin))
                                                       : recipe.bodyMaterial);
    for (size_t i = 0; i < parts.size() && i < recipe.parts.size(); ++i) {
        GameObject* o = parts[i].TryGet();
        if (!o) continue;
        const CharacterRecipe::Part& p = recipe.parts[i];
        // A part bound to a colour slot follows that body colour; the others keep the fixed colour
        // of the recipe.
        Renderer(*o).SetSharedMaterial(Tinted(p.material, p.colorSlot ? GetBodyColor(*p.colorSlot) : p.color));
    }
    for (CharacterElement kind : {CharacterElement::Hair, CharacterElement::Beard}) {
        const CharacterRecipe::ElementOptions& opt = recipe.elements[static_cast<int>(kind)];
        if (GameObject* o = elementObjects[static_cast<int>(kind)].TryGet())
            Renderer(*o).SetSharedMaterial(
                Tinted(opt.material ? opt.material : recipe.hairMaterial, GetBodyColor(BodyColorPart::Hair)));
    }
}

// The value is stored as well as applied, so that garments put on later take the same shape
// through Dress.
void CharacterCustomization::SetBlendShapeValue(KitBlendShape shape, float value) {
    shapeValues[static_cast<int>(shape)] = value;
    for (SkinnedMeshRenderer* r : AllRenderers())
        ApplyShapes(*r);
}

void CharacterCustomization::ApplyShapes(SkinnedMeshRenderer& r) const {
    if (!r.mesh) return;
    for (int s = 0; s < 3; ++s) {
        // Indices are looked up per mesh, as each mesh may hold different shapes; a negative index
        // means this one lacks the shape and is skipped.
        const int index = r.mesh->BlendShapeIndex(character_element::ShapeName(static_cast<KitBlendShape>(s)));
        if (index >= 0) r.SetBlendShapeWeight(index, shapeValues[s]);
    }
}

void CharacterCustomization::SetHeight(float value) {
    height = value;
    // Scales the whole skeleton evenly, not just upwards. A value of 0.5 gives 1 + 0.08 * 0.5 =
    // 1.04, and -1 gives 0.92. The value is not clamped.
    if (GameObject* a = armature.TryGet()) a->GetTransform().SetLocalScale(glm::vec3(1 + HEIGHT_RANGE * value));
}

void CharacterCustomization::SetHeadSize(float value) {
    headSize = value;
    // The hat place and the eyes are children of the head and scale with it. A value of 1 gives
    // 1.15, on top of the armature's height scale.
    if (Transform* head = GetBone("Head")) head->SetLocalScale(glm::vec3(1 + HEAD_SIZE_RANGE * value));
}

// --- queries --------------------------------------------------------------------------------

SkinnedMeshRenderer* CharacterCustomization::GetBodyRenderer() const {
    GameObject* b = body.TryGet();
    return b ? b->GetComponent<SkinnedMeshRenderer>() : nullptr;
}

GameObject* CharacterCustomization::GetElementObject(CharacterElement kind) const {
    return elementObjects[static_cast<int>(kind)].TryGet();
}

SkinnedMeshRenderer* CharacterCustomization::GetElementRenderer(CharacterElement kind) const {
    GameObject* o = GetElementObject(kind);
    return o ? o->GetComponent<SkinnedMeshRenderer>() : nullptr;
}

// Searches the preset's fixed parts only; element objects are reached by kind.
GameObject* CharacterCustomization::GetPart(std::string_view name) const {
    for (const Ref<GameObject>& p : parts)
        if (GameObject* o = p.TryGet(); o && o->name == name) return o;
    return nullptr;
}

// Covers the avatar's bones only, so the armature, the hat place and the eyes are not found here.
Transform* CharacterCustomization::GetBone(std::string_view name) const {
    for (Transform* b : bones)
        if (b->GetGameObject().name == name) return b;
    return nullptr;
}

// Collects the skinned renderers, including those with no mesh. The eyes are absent, as they use
// plain mesh renderers.
std::vector<SkinnedMeshRenderer*> CharacterCustomization::AllRenderers() const {
    std::vector<SkinnedMeshRenderer*> out;
    if (SkinnedMeshRenderer* b = GetBodyRenderer()) out.push_back(b);
    for (const Ref<GameObject>& p : parts)
        if (GameObject* o = p.TryGet())
            if (auto* r = o->GetComponent<SkinnedMeshRenderer>()) out.push_back(r);
    for (int k = 0; k < CHARACTER_ELEMENT_COUNT; ++k)
        if (SkinnedMeshRenderer* r = GetElementRenderer(static_cast<CharacterElement>(k))) out.push_back(r);
    return out;
}

std::shared_ptr<Material> CharacterCustomization::Tinted(const std::shared_ptr<Material>& base,
                                                         const glm::vec4& color) {
    if (!base) return nullptr;
    // One material per base and colour for the whole crowd, so that draws batch.
    struct Entry {
        // The key holds a raw address, which a new material may reuse after the old one is freed.
        // The weak pointer reveals this: it no longer locks to the same base, and the entry is
        // rebuilt.
        std::weak_ptr<Material> base;
        std::shared_ptr<Material> tinted;
    };
    static std::map<std::tuple<const Material*, float, float, float, float>, Entry> cache;
    const auto key = std::make_tuple(base.get(), color.r, color.g, color.b, color.a);
    auto it = cache.find(key);
    if (it != cache.end() && it->second.base.lock() == base) return it->second.tinted;
    // The copy is shared by every character with this base and colour, so changing it in place
    // would recolour all of them.
    auto tinted = std::make_shared<Material>(*base);
    tinted->color = color;
    char hex[16];
    // Rounds to the nearest byte: 0.5 * 255 + 0.5 = 128, written as 80. Alpha is part of the key
    // but not of the name.
    std::snprintf(hex, sizeof hex, " #%02X%02X%02X", static_cast<int>(color.r * 255 + 0.5f),
                  static_cast<int>(color.g * 255 + 0.5f), static_cast<int>(color.b * 255 + 0.5f));
    tinted->name = base->name + hex;
    cache[key] = Entry{base, tinted};
    return tinted;
}
