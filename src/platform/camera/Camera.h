#pragma once
// A camera: perspective (or orthographic) view through the object's forward, with a near and a
// far plane and a background colour. The main camera is the one on the object tagged
// "MainCamera". Conversions use the virtual screen (Screen::Width × Screen::Height pixels,
// origin bottom-left, y up) and need no GL, so headless runs have them too.
#include "platform/camera/Ray.h"
#include "platform/scene/Behaviour.h"
#include <glm/glm.hpp>
#include <vector>

class Camera : public Behaviour {
public:
    float fieldOfView = 60.0f; // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 500.0f;
    glm::vec4 backgroundColor{0.55f, 0.78f, 0.95f, 1.0f};
    bool orthographic = false;
    float orthographicSize = 5.0f; // half the view's height in world units

    // The enabled camera of the running scene whose object is tagged "MainCamera", or nullptr.
    static Camera* Main();

    float Aspect() const;               // the virtual screen's width over height
    glm::mat4 ViewMatrix() const;       // world → view (left-handed, looking along +z)
    glm::mat4 ProjectionMatrix() const; // view → clip (GL depth range)
    glm::mat4 ViewProjection() const { return ProjectionMatrix() * ViewMatrix(); }

    // Screen pixels (x, y) and the distance in front of the camera (z, negative behind it).
    glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;
    // Viewport: 0 … 1 across the screen, z the distance in front of the camera.
    glm::vec3 WorldToViewportPoint(const glm::vec3& world) const;
    // The world point at screen pixels (x, y) and `z` units in front of the camera.
    glm::vec3 ScreenToWorldPoint(const glm::vec3& screen) const;
    // From the camera (the near plane for perspective) through screen pixels (x, y).
    Ray ScreenPointToRay(const glm::vec2& screen) const;

    void VisitFields(FieldVisitor& v) override;
    void Validate() const override;
    ~Camera() override;

protected:
    void OnEnable() override;
    void OnDisable() override;
};
