#pragma once
// The character kit on a character: builds a humanoid skeleton (child transforms named after the
// humanoid bones, under "Armature") and dresses it from a preset — a skinned body first in child
// order, the preset's fixed parts, and one object per element kind named prefix + sex + "_lod2"
// ("SHIRT_f_lod2"), each a skinned renderer on the same skeleton whose mesh is empty when
// nothing of that kind is worn. A "HatPlace" object sits at the crown of the head, and a preset
// with eyes of their own puts "EyeL" and "EyeR" on the face, so that they can blink.
//
// Operations: select a preset, randomize, set a body colour (skin, underwear, hair), set a
// blend-shape value (Breast, Slim, Fat; 0 … 100), set the height and the head size (-1 … 1,
// 0 is the preset's own), clear the element of a kind. Switching the component off
// (SetEnabled(false)) freezes the look: further requests to rebuild it are ignored.
#include "platform/kit/CharacterElement.h"
#include "platform/scene/Behaviour.h"
#include <array>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class Avatar;
class CharacterRecipe;
class Material;
class SkinnedMeshRenderer;
class Transform;

class CharacterCustomization : public Behaviour {
public:
    // Designer data.
    std::vector<std::shared_ptr<CharacterRecipe>>
        presets;         // by index: pedestrians list the male preset, then the female
    int presetIndex = 0; // built on wake-up when buildOnAwake is set
    bool buildOnAwake = true;
    bool randomizeOnAwake = false;

    static constexpr float HEIGHT_RANGE = 0.08f;    // a height of 1 is this much taller
    static constexpr float HEAD_SIZE_RANGE = 0.15f; // a head size of 1 is this much bigger
    static constexpr const char* HAT_PLACE = "HatPlace";
    static constexpr const char* BODY = "Body";
    static constexpr const char* ARMATURE = "Armature";
    // A preset with eyes of their own puts them here, on the head bone (a template may declare
    // both objects, so that its behaviours can name them).
    static constexpr const char* EYE_LEFT = "EyeL";
    static constexpr const char* EYE_RIGHT = "EyeR";

    // The operations. A preset index outside `presets` raises ArgumentOutOfRangeError.
    void SelectPreset(int index);
    void Randomize();
    void SetBodyColor(BodyColorPart part, const glm::vec4& color);
    void SetBlendShapeValue(KitBlendShape shape, float value);
    void SetHeight(float value);
    void SetHeadSize(float value);
    void ClearElement(CharacterElement kind);
    // Wears one style of a kind (hair and beards take the hair colour, not `color`).
    void SetElement(CharacterElement kind, const std::string& style, const glm::vec4& color);

    // What the kit built.
    bool IsBuilt() const { return current >= 0; }
    const CharacterRecipe* CurrentPreset() const;
    int CurrentPresetIndex() const { return current; }
    const std::string& SexSuffix() const;
    SkinnedMeshRenderer* GetBodyRenderer() const;
    GameObject* GetElementObject(CharacterElement kind) const;
    SkinnedMeshRenderer* GetElementRenderer(CharacterElement kind) const;
    const std::string& GetElementStyle(CharacterElement kind) const { return elementStyles[static_cast<int>(kind)]; }
    GameObject* GetPart(std::string_view name) const;
    glm::vec4 GetBodyColor(BodyColorPart part) const { return bodyColors[static_cast<int>(part)]; }
    float GetBlendShapeValue(KitBlendShape shape) const { return shapeValues[static_cast<int>(shape)]; }
    float GetHeight() const { return height; }
    float GetHeadSize() const { return headSize; }
    Transform* GetBone(std::string_view name) const;
    const std::vector<Transform*>& Bones() const { return bones; }

    void VisitFields(FieldVisitor& v) override;
    void Validate() const override;

protected:
    void Awake() override;

private:
    bool Frozen() const { return IsBuilt() && !IsEnabled(); }
    void BuildSkeleton(const Avatar& avatar);
    void PlaceEyes(Transform& head);
    GameObject& Child(const std::string& name, const std::string& oldName = "", bool deep = false);
    SkinnedMeshRenderer& Renderer(GameObject& object);
    void Dress(SkinnedMeshRenderer& r, std::shared_ptr<class Mesh> mesh, const std::shared_ptr<Material>& material);
    void ApplyShapes(SkinnedMeshRenderer& r) const;
    void ApplyColors();
    std::vector<SkinnedMeshRenderer*> AllRenderers() const;
    static std::shared_ptr<Material> Tinted(const std::shared_ptr<Material>& base, const glm::vec4& color);

    int current = -1;
    Ref<GameObject> armature;
    std::vector<Transform*> bones; // in the avatar's order
    Ref<GameObject> body;
    std::vector<Ref<GameObject>> parts;
    std::array<Ref<GameObject>, CHARACTER_ELEMENT_COUNT> elementObjects;
    std::array<std::string, CHARACTER_ELEMENT_COUNT> elementStyles;
    std::array<glm::vec4, CHARACTER_ELEMENT_COUNT> elementColors{};
    std::array<glm::vec4, 3> bodyColors{glm::vec4(1), glm::vec4(1), glm::vec4(1)};
    std::array<float, 3> shapeValues{0, 0, 0};
    float height = 0;
    float headSize = 0;
};
