#pragma once
// The sun of the scene: a directional light along the object's forward, with the ambient
// light of sky and ground and soft mapped shadows. The first enabled light is the one drawn.
#include "platform/scene/Behaviour.h"
#include <glm/glm.hpp>
#include <vector>

class Light : public Behaviour {
public:
    glm::vec4 color{1.0f, 0.97f, 0.92f, 1.0f};
    float intensity = 1.0f;
    glm::vec4 skyColor{0.62f, 0.68f, 0.78f, 1.0f};    // ambient from above
    glm::vec4 groundColor{0.42f, 0.40f, 0.38f, 1.0f}; // ambient from below
    bool shadows = true;
    float shadowStrength = 0.55f; // 0 no shadow … 1 black
    float shadowDistance = 45.0f; // shadows are drawn this far in front of the camera
    glm::vec4 fogColor{0.80f, 0.90f, 1.0f, 1.0f};
    float fogStart = 40.0f; // world units from the camera; fogEnd <= fogStart turns fog off
    float fogEnd = 140.0f;

    glm::vec3 Direction() const; // where the light travels, in the world

    // The first enabled light on an active object of the running scene, or nullptr.
    static Light* Main();

    void VisitFields(FieldVisitor& v) override;
    void Validate() const override;
    ~Light() override;

protected:
    void OnEnable() override;
    void OnDisable() override;
};
