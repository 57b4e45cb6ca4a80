#pragma once
// A pedestrian's look: on start it picks a sex (65 % women), lets the character kit dress it at
// random, colours skin, underwear and hair, and gives the state machine its skeleton mapping and
// controller. When robbed, each worn piece is frozen into a copy that flies into the thief's
// backpack while the piece itself is taken off.
#include "platform/kit/CharacterElement.h"
#include "platform/scene/Behaviour.h"
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

class Animator;
class AnimatorController;
class Avatar;
class CharacterCustomization;
class Transform;

class PeopleController : public Behaviour {
public:
    Ref<CharacterCustomization> charCustomization; // found in the start step
    glm::vec4 skinColor{0.95f, 0.65f, 0.55f, 1};
    int sex = 0;            // 1 = female, 0 = male
    Ref<Animator> animator; // found in the start step
    std::vector<glm::vec4> fHair{YELLOW, YELLOW, BLACK, RED, CYAN};
    std::vector<glm::vec4> fPanties{WHITE, RED, BLACK, MAGENTA};
    std::vector<glm::vec4> mPanties{WHITE, RED};
    std::shared_ptr<Avatar> femaleAvatar;
    std::shared_ptr<Avatar> maleAvatar;
    std::shared_ptr<AnimatorController> controller;

    static constexpr glm::vec4 WHITE{1, 1, 1, 1};
    static constexpr glm::vec4 BLACK{0, 0, 0, 1};
    static constexpr glm::vec4 RED{1, 0, 0, 1};
    static constexpr glm::vec4 YELLOW{1, 235.0f / 255, 4.0f / 255, 1};
    static constexpr glm::vec4 CYAN{0, 1, 1, 1};
    static constexpr glm::vec4 MAGENTA{1, 0, 1, 1};

    static constexpr float FEMALE_ABOVE = 0.35f; // a draw above this makes a woman
    static constexpr float FEMALE_BREAST_SIZE = 100;
    static constexpr const char* STOLEN_PREFIX = "STOLEN - ";
    static constexpr const char* IMPACT_PROPERTY = "_TextureImpact";
    static constexpr float IMPACT_DURATION = 0.5f;
    static constexpr float FLIGHT_DURATION = 0.35f;
    static constexpr float FLIGHT_END_SCALE = 0.01f;

    // Strips the piece of `part` (hat, shirt, pants, shoes, accessory or held item) into a copy
    // flying to where `backpack` is now. Hair and beards are ArgumentOutOfRangeError.
    void StealItem(CharacterElement part, Transform& backpack);
    // The name of the piece's object: prefix + "f" or "m" + "_lod2".
    std::string PieceName(CharacterElement part) const;

    void VisitFields(FieldVisitor& v) override;

protected:
    void Start() override;
};
