/*
 * Converts points between world, viewport and screen for a camera in a scene. Cameras list
 * themselves with their scene on enabling, and Main searches that list by tag. World points pass
 * through the view and projection matrices, left-handed with z forward, while ScreenToWorldPoint
 * undoes the same mapping by hand from the field of view or orthographic size. A change to one
 * direction must therefore be matched in the other. The z of viewport and screen points is
 * distance along the view axis, not clip depth.
 */
#include "platform/camera/Camera.h"

#include "platform/core/GameError.h"
#include "platform/scene/FieldVisitor.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"
#include "platform/window/Screen.h"
#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

namespace {
constexpr const char* MAIN_CAMERA_TAG = "MainCamera";
} // namespace

// Returns the first enabled match in list order, or null when there is no active scene or no
// match.
Camera* Camera::Main() {
    if (!Scene::HasActive()) return nullptr;
    for (Camera* c : Scene::Active().Live<Camera>().Items())
        if (c->IsActiveAndEnabled() && c->CompareTag(MAIN_CAMERA_TAG)) return c;
    return nullptr;
}

void Camera::OnEnable() {
    GetScene().Live<Camera>().Add(this);
}

void Camera::OnDisable() {
    GetScene().Live<Camera>().Remove(this);
}

Camera::~Camera() {
    // Takes the pointer out of the scene's list so that Main cannot meet a dead camera. Inside a
    // destructor this call resolves to Camera's own OnDisable.
    if (IsAttached()) OnDisable();
}

float Camera::Aspect() const {
    return static_cast<float>(Screen::Width()) / static_cast<float>(Screen::Height());
}

glm::mat4 Camera::ViewMatrix() const {
    // The camera's rigid placement inverted; its scale does not zoom the view.
    const Transform& t = GetTransform();
    // The rotation applies first, then the move; the inverse undoes them in reverse order.
    const glm::mat4 world = glm::translate(glm::mat4(1.0f), t.GetPosition()) * glm::mat4_cast(t.GetRotation());
    return glm::inverse(world);
}

glm::mat4 Camera::ProjectionMatrix() const {
    const float aspect = Aspect();
    // orthographicSize is half the visible height: 5 at an aspect of 2 shows 20 by 10 units.
    if (orthographic)
        return glm::orthoLH_NO(-orthographicSize * aspect, orthographicSize * aspect, -orthographicSize,
                               orthographicSize, nearClipPlane, farClipPlane);
    return glm::perspectiveLH_NO(glm::radians(fieldOfView), aspect, nearClipPlane, farClipPlane);
}

glm::vec3 Camera::WorldToViewportPoint(const glm::vec3& world) const {
    const glm::vec4 view = ViewMatrix() * glm::vec4(world, 1.0f);
    const glm::vec4 clip = ProjectionMatrix() * view;
    // In perspective, w is 0 for a point in the camera's own plane, and the tiny value avoids
    // dividing by it. Points behind keep a negative w and come out mirrored, so callers need to
    // check that z is positive.
    const float w = std::abs(clip.w) > 1e-12f ? clip.w : 1e-12f;
    return {clip.x / w * 0.5f + 0.5f, clip.y / w * 0.5f + 0.5f, view.z};
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world) const {
    const glm::vec3 v = WorldToViewportPoint(world);
    return {v.x * Screen::Width(), v.y * Screen::Height(), v.z};
}

glm::vec3 Camera::ScreenToWorldPoint(const glm::vec3& screen) const {
    // Maps pixels to −1 to 1: x = 480 on a width of 1920 gives −0.5.
    const float nx = screen.x / Screen::Width() * 2.0f - 1.0f;
    const float ny = screen.y / Screen::Height() * 2.0f - 1.0f;
    glm::vec3 view;
    if (orthographic) {
        view = {nx * orthographicSize * Aspect(), ny * orthographicSize, screen.z};
    } else {
        const float tanHalf = std::tan(glm::radians(fieldOfView) * 0.5f);
        // Half the visible height at depth z is tan(fov / 2) × z: with 90 degrees and z = 10 it is
        // 10, so ny = 0.5 lands 5 units up.
        view = {nx * tanHalf * Aspect() * screen.z, ny * tanHalf * screen.z, screen.z};
    }
    const Transform& t = GetTransform();
    // Scale is left out here just as in ViewMatrix, or the two would disagree.
    return t.GetPosition() + t.GetRotation() * view;
}

Ray Camera::ScreenPointToRay(const glm::vec2& screen) const {
    Ray ray;
    ray.origin = ScreenToWorldPoint({screen, nearClipPlane});
    if (orthographic) {
        ray.direction = GetTransform().Forward();
    } else {
        // A second point one unit deeper under the same pixel gives the ray's direction.
        const glm::vec3 far = ScreenToWorldPoint({screen, nearClipPlane + 1.0f});
        ray.direction = glm::normalize(far - ray.origin);
    }
    return ray;
}

void Camera::VisitFields(FieldVisitor& v) {
    v("fieldOfView", fieldOfView);
    v("nearClipPlane", nearClipPlane);
    v("farClipPlane", farClipPlane);
    v("backgroundColor", backgroundColor);
    v("orthographic", orthographic);
    v("orthographicSize", orthographicSize);
}

void Camera::Validate() const {
    // Written as a negated range so that NaN, which fails every comparison, is rejected too.
    if (!(fieldOfView > 0 && fieldOfView < 180))
        throw InvalidDataError("Camera: fieldOfView must lie between 0 and 180 degrees");
    if (!(nearClipPlane > 0 && farClipPlane > nearClipPlane))
        throw InvalidDataError("Camera: needs 0 < nearClipPlane < farClipPlane");
    if (orthographic && orthographicSize <= 0) throw InvalidDataError("Camera: orthographicSize must be positive");
}
