#pragma once
// What a frame is drawn with besides its batches: the camera's view, the sun, the sky, the fog,
// the shadow map's view and the overlay's projection.
#include "platform/render/RenderBatcher.h"
#include <cstdint>
#include <glm/glm.hpp>

struct FrameParams {
    FrameView view;
    glm::vec3 cameraRight{1, 0, 0};
    glm::vec3 cameraUp{0, 1, 0};
    glm::vec4 background{0.55f, 0.78f, 0.95f, 1.0f};
    glm::vec3 lightDirection{0.3f, -0.8f, 0.5f};
    glm::vec3 lightColor{0.0f};
    glm::vec3 skyColor{1.0f};
    glm::vec3 groundColor{1.0f};
    glm::vec4 fogColor{1.0f};
    glm::vec2 fogRange{0.0f};
    bool shadows = false;
    float shadowStrength = 0;
    glm::mat4 lightViewProj{1.0f};
    glm::mat4 overlayProj{1.0f};
    int64_t frame = 0;
};
