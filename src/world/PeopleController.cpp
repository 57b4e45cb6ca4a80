#include "world/PeopleController.h"

#include "core/TransformExtensions.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/anim/Avatar.h"
#include "platform/core/GameError.h"
#include "platform/kit/CharacterCustomization.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/scene/FieldVisitor.h"
#include "platform/scene/Scene.h"
#include "platform/tween/Tweens.h"
#include "player/CharAnimator.h"

namespace {

template <class T> T* OnObjectOrChildren(GameObject& o) {
    if (T* t = o.GetComponent<T>()) return t;
    return o.GetComponentInChildren<T>(true);
}

bool IsStealable(CharacterElement part) {
    switch (part) {
    case CharacterElement::Hat:
    case CharacterElement::Shirt:
    case CharacterElement::Pants:
    case CharacterElement::Shoes:
    case CharacterElement::Accessory:
    case CharacterElement::Item: return true;
    default: return false;
    }
}

} // namespace

void PeopleController::VisitFields(FieldVisitor& v) {
    v("skinColor", skinColor);
    v("fHair", fHair);
    v("fPanties", fPanties);
    v("mPanties", mPanties);
    v("femaleAvatar", femaleAvatar);
    v("maleAvatar", maleAvatar);
    v("controller", controller);
}

void PeopleController::Start() {
    // 1. The state machine and the kit of this pedestrian.
    GameObject& self = GetGameObject();
    animator = Ref<Animator>(OnObjectOrChildren<Animator>(self));
    charCustomization = Ref<CharacterCustomization>(OnObjectOrChildren<CharacterCustomization>(self));
    Random& random = GetScene().GetRandom();

    // 2. 65 % women.
    sex = random.Value() > FEMALE_ABOVE ? 1 : 0;

    // 3. The kit's preset of that sex, dressed at random.
    charCustomization->SelectPreset(sex);
    charCustomization->Randomize();

    // 4. One skin colour for the whole crowd.
    charCustomization->SetBodyColor(BodyColorPart::Skin, skinColor);

    if (sex == 1) {
        // 5. Women.
        charCustomization->SetBlendShapeValue(KitBlendShape::Breast, FEMALE_BREAST_SIZE);
        charCustomization->SetBlendShapeValue(KitBlendShape::Slim, 0);
        charCustomization->SetBlendShapeValue(KitBlendShape::Fat, 0);
        charCustomization->SetHeight(0);
        charCustomization->SetHeadSize(0);
        charCustomization->SetBodyColor(BodyColorPart::Underwear, fPanties.at(random.Range(0, 4)));
        charCustomization->SetBodyColor(BodyColorPart::Hair, fHair.at(random.Range(0, 5)));
        animator->SetAvatar(femaleAvatar);
    } else {
        // 6. Men.
        charCustomization->SetBodyColor(BodyColorPart::Underwear, mPanties.at(random.Range(0, 2)));
        animator->SetAvatar(maleAvatar);
    }

    // 7. The controller.
    animator->SetController(controller);

    // 8. Standing.
    if (auto* charAnimator = self.GetComponent<CharAnimator>())
        charAnimator->SetAnimation(AnimationType::Idle, -1, true, false, false, 0);
}

std::string PeopleController::PieceName(CharacterElement part) const {
    return std::string(character_element::Prefix(part)) + (sex == 1 ? "f" : "m") + "_lod2";
}

void PeopleController::StealItem(CharacterElement part, Transform& backpack) {
    // 1. Only clothing can be stolen.
    if (!IsStealable(part)) throw ArgumentOutOfRangeError("part");

    // 2. The worn piece's object, by name.
    GameObject* piece = TransformExtensions::FindObjectWithName(GetGameObject(), PieceName(part));
    if (!piece) return;

    // 3. Its renderer, if anything is worn.
    auto* worn = piece->GetComponent<SkinnedMeshRenderer>();
    if (!worn || !worn->mesh) return;

    // 4. The pose of this moment, frozen.
    auto baked = std::make_shared<Mesh>();
    worn->BakeMesh(*baked);

    // 5. The flying copy at the scene root.
    Scene& scene = GetScene();
    GameObject& copy = scene.CreateObject(STOLEN_PREFIX + worn->mesh->name);
    auto& renderer = copy.AddComponent<MeshRenderer>();
    renderer.mesh = baked;
    renderer.SetSharedMaterial(worn->GetSharedMaterial());

    // 6. Its own material flashes.
    const std::shared_ptr<Material> own = renderer.GetMaterial();
    own->SetFloat(IMPACT_PROPERTY, 0);
    Tweens::MaterialFloat(own, IMPACT_PROPERTY, 1, IMPACT_DURATION).From(0.0f);

    // 7. It starts exactly where the piece is.
    Transform& t = copy.GetTransform();
    t.SetEulerAngles(piece->GetTransform().GetEulerAngles());
    t.SetPosition(piece->GetTransform().GetPosition());

    // 8. Into the backpack, where it is now, shrinking away.
    // The copy goes when its shrinking ends. A delayed destruction of the same length does it,
    // rather than the tween's completion, so that the copy (at the scene root) also goes when
    // its tweens are cut short with the pedestrian.
    Tweens::Move(t, backpack.GetPosition(), FLIGHT_DURATION);
    Tweens::Scale(t, FLIGHT_END_SCALE, FLIGHT_DURATION);
    scene.Destroy(copy, FLIGHT_DURATION);

    // 9. The piece comes off.
    charCustomization->ClearElement(part);

    // 10. The kit no longer rebuilds this pedestrian.
    charCustomization->SetEnabled(false);
}
