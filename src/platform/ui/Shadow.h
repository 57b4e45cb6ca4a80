#pragma once
// A drop shadow under the graphic on the same object: the graphic's own shape drawn once more,
// offset and in the shadow colour, behind it. Switch it with SetEnabled (the shop's locked
// cells turn it on).
#include "platform/scene/Behaviour.h"
#include <glm/glm.hpp>

class Shadow : public Behaviour {
public:
    // Designer data.
    glm::vec4 effectColor{0.0f, 0.0f, 0.0f, 0.5f};
    glm::vec2 effectDistance{0.0f, -6.0f}; // canvas units; down by default
    bool useGraphicAlpha = true;           // the shadow fades with the graphic

    void VisitFields(FieldVisitor& v) override;
};
