/*
 * Turns a scene into the parameters and batches of one frame without touching GL. Plan first
 * collects the draw items and overlay sources, then fills FrameParams from the main camera and the
 * sun, and last lets the batcher sort all of it into passes. The item list is edited in place on
 * the way, so the order of those steps matters, and the batches refer to this frame's lists until
 * the next Plan.
 */
#include "platform/render/FramePlanner.h"

#include "platform/camera/Camera.h"
#include "platform/render/BuiltinMaterials.h"
#include "platform/render/Light.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"
#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

namespace {
// The sun's shadow box reaches this far behind the area it covers, for tall casters.
constexpr float SHADOW_BACKOFF = 60.0f;
constexpr glm::vec4 NO_CAMERA_BACKGROUND{0.55f, 0.78f, 0.95f, 1.0f};

// A sphere around the part of the camera's view that gets shadows, and the light's view of it,
// snapped to whole shadow texels so the shadows do not shimmer as the camera moves.
glm::mat4 ShadowViewProj(const Camera& camera, const glm::vec3& lightDir, float distance, int mapSize) {
    // Takes the eight corners of the view between the near plane and the shadow distance, wraps
    // them in a sphere, and fits an orthographic light box around it. A sphere keeps its size when
    // the camera turns, so the box does not stretch with the view.
    const Transform& t = camera.GetTransform();
    const float farPlane = std::min(distance, camera.farClipPlane);
    const float nearPlane = camera.nearClipPlane;
    const float tanY = camera.orthographic ? 0.0f : std::tan(glm::radians(camera.fieldOfView) * 0.5f);
    const float tanX = tanY * camera.Aspect();
    glm::vec3 corners[8];
    int n = 0;
    for (float z : {nearPlane, farPlane})
        for (float sx : {-1.0f, 1.0f})
            for (float sy : {-1.0f, 1.0f}) {
                // An orthographic view has the same cross-section at every depth; a perspective
                // one widens with z. At z 10 with tanY 0.5 the corners lie 5 units above and below
                // the axis.
                const glm::vec3 local = camera.orthographic ? glm::vec3(sx * camera.orthographicSize * camera.Aspect(),
                                                                        sy * camera.orthographicSize, z)
                                                            : glm::vec3(sx * tanX * z, sy * tanY * z, z);
                corners[n++] = t.GetPosition() + t.GetRotation() * local;
            }
    glm::vec3 center(0.0f);
    for (const glm::vec3& c : corners)
        center += c / 8.0f;
    float radius = 0;
    for (const glm::vec3& c : corners)
        radius = std::max(radius, glm::length(c - center));
    // Rounding up to a whole unit hides the small float differences between frames, which would
    // otherwise change the size of a texel and undo the snapping below.
    radius = std::ceil(radius);
    // With the light almost straight up or down, the usual up vector would be nearly parallel to
    // the view and lookAt would have no stable sideways axis.
    const glm::vec3 up = std::abs(lightDir.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    const glm::mat4 view = glm::lookAtLH(center - lightDir * (radius + SHADOW_BACKOFF), center, up);
    // The eye stands radius + 60 from the centre, so with a radius of 20 the sphere lies from 60
    // to 100 ahead of it and the far plane at 110 leaves 10 to spare.
    glm::mat4 proj = glm::orthoLH_NO(-radius, radius, -radius, radius, 0.1f, 2 * radius + SHADOW_BACKOFF + 10.0f);
    // Where the world's origin lands serves as the reference for the snapping. The projection is
    // orthographic, so w is 1 and no divide is needed.
    const glm::vec4 origin = proj * view * glm::vec4(0, 0, 0, 1);
    const float half = mapSize * 0.5f;
    // With a 2048 map, half is 1024: an origin at 0.1 lands on texel 102.4, is rounded to 102, and
    // the whole projection moves by -0.4 / 1024. The shift stays within half a texel.
    const glm::vec2 texel = glm::vec2(origin) * half;
    const glm::vec2 offset = (glm::round(texel) - texel) / half;
    // Column 3 of the projection is its translation, so this moves the finished picture sideways
    // without scaling it.
    proj[3][0] += offset.x;
    proj[3][1] += offset.y;
    return proj * view;
}

// What the renderers learn of the view for their levels of detail.
DetailView ViewDetail(const Camera* camera, float detailScale) {
    DetailView view;
    // Without a camera `known` stays false and the other values keep their defaults.
    if (!camera) return view;
    view.known = true;
    view.cameraPosition = camera->GetTransform().GetPosition();
    view.orthographic = camera->orthographic;
    // Half a screen over the half-height seen at one unit's distance: a 60 degree view gives 0.5 /
    // 0.577, about 0.87. In an orthographic view distance plays no part, so the size of the view
    // alone decides.
    view.screenPerUnit = camera->orthographic ? 0.5f / camera->orthographicSize
                                              : 0.5f / std::tan(glm::radians(camera->fieldOfView) * 0.5f);
    view.detailScale = detailScale;
    return view;
}
} // namespace

FramePlanner::FramePlanner(int w, int h, const Look& l) : width(w), height(h), look(l) {}

FramePlanner::~FramePlanner() = default;

// The detail view must be set before the renderers list their draws, as they read it from the
// list. Settle runs before Merge so that it sees each item with the owner and skeleton it was
// listed with.
void FramePlanner::Collect(Scene& scene) {
    drawList.Clear();
    drawList.detail = ViewDetail(Camera::Main(), look.detailScale);
    Renderer::ListDraws(scene, drawList);
    if (look.blobShadows) characterShadows.Settle(drawList.Items());
    pieceMerger.Merge(drawList.Items());
    overlayList.Clear();
    const auto& sources = ScreenOverlay::In(scene);
    overlaySources.assign(sources.begin(), sources.end());
    // Insertion keeps equal orders in listing order and, unlike stable_sort, needs no buffer
    // each frame (there are a handful of overlays).
    for (size_t i = 1; i < overlaySources.size(); ++i)
        for (size_t j = i; j > 0 && overlaySources[j - 1]->overlayOrder > overlaySources[j]->overlayOrder; --j)
            std::swap(overlaySources[j - 1], overlaySources[j]);
    for (ScreenOverlay* source : overlaySources)
        source->CollectOverlay(scene, overlayList);
}

void FramePlanner::Plan(Scene& scene) {
    Collect(scene);
    // Starts from the defaults, so a frame without a camera or a sun keeps nothing of the one
    // before.
    frame = FrameParams{};
    frame.frame = scene.Clock().frameCount;
    frame.overlayProj =
        glm::orthoLH_NO(0.0f, static_cast<float>(width), 0.0f, static_cast<float>(height), -1000.0f, 1000.0f);

    Camera* camera = Camera::Main();
    if (camera) {
        const Transform& t = camera->GetTransform();
        frame.view.viewProj = camera->ViewProjection();
        frame.view.cameraPosition = t.GetPosition();
        frame.view.cameraForward = t.Forward();
        frame.cameraRight = t.Right();
        frame.cameraUp = t.Up();
        frame.background = camera->backgroundColor;
    } else {
        frame.background = NO_CAMERA_BACKGROUND;
    }
    // A main light that belongs to another scene is treated as no sun at all.
    if (Light* light = Light::Main(); light && &light->GetScene() == &scene) {
        frame.lightDirection = glm::normalize(light->Direction());
        frame.lightColor = glm::vec3(light->color) * light->intensity;
        frame.skyColor = glm::vec3(light->skyColor);
        frame.groundColor = glm::vec3(light->groundColor);
        frame.fogColor = light->fogColor;
        frame.fogRange = {light->fogStart, light->fogEnd};
        // The shadow box is fitted to the camera's view, so without a camera there is nothing to
        // fit and shadows are off.
        frame.shadows = light->shadows && camera;
        frame.shadowStrength = light->shadowStrength;
        if (frame.shadows)
            frame.lightViewProj =
                ShadowViewProj(*camera, frame.lightDirection, light->shadowDistance, look.shadowMapSize);
        frame.view.shadowViewProj = frame.lightViewProj;
        frame.view.blobShadows = look.blobShadows;
    } else {
        // No sun: surfaces show their flat colours.
        frame.lightColor = glm::vec3(0.0f);
        frame.skyColor = frame.groundColor = glm::vec3(1.0f);
    }

    // Without a camera the batcher is still built, from an empty list, so that last frame's
    // batches do not linger; the overlay is added after it in both cases.
    if (camera) {
        batcher.Build(drawList.Items(), frame.view, frame.shadows);
    } else {
        static const std::vector<DrawItem> none;
        batcher.Build(none, frame.view, false);
    }
    batcher.AddOverlay(overlayList, BuiltinMaterials::Sprite());
}

void FramePlanner::Drawn() {
    // The device holds this frame's crowd meshes now; their CPU copies are rebuilt when needed.
    batcher.ReleaseCrowdVertices();
}
