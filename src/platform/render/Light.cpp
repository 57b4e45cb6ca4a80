/*
 * Keeps the scene's list of live lights up to date and picks the one to draw. Enabling a light
 * adds it to its own scene's list and disabling removes it. Main searches the active scene's list
 * in order, so with several lights enabled the first in that list wins.
 */
#include "platform/render/Light.h"

#include "platform/core/GameError.h"
#include "platform/scene/FieldVisitor.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"
#include <algorithm>

glm::vec3 Light::Direction() const {
    return GetTransform().Forward();
}

Light* Light::Main() {
    if (!Scene::HasActive()) return nullptr;
    for (Light* l : Scene::Active().Live<Light>().Items())
        if (l->IsActiveAndEnabled()) return l;
    return nullptr;
}

void Light::OnEnable() {
    GetScene().Live<Light>().Add(this);
}

void Light::OnDisable() {
    GetScene().Live<Light>().Remove(this);
}

Light::~Light() {
    // A light destroyed while still attached must leave the list, or Main would later read a
    // dangling pointer. Inside a destructor this call runs Light's own OnDisable.
    if (IsAttached()) OnDisable();
}

void Light::VisitFields(FieldVisitor& v) {
    v("color", color);
    v("intensity", intensity);
    v("skyColor", skyColor);
    v("groundColor", groundColor);
    v("shadows", shadows);
    v("shadowStrength", shadowStrength);
    v("shadowDistance", shadowDistance);
    v("fogColor", fogColor);
    v("fogStart", fogStart);
    v("fogEnd", fogEnd);
}

void Light::Validate() const {
    if (intensity < 0) throw InvalidDataError("Light: intensity must not be negative");
    if (shadowStrength < 0 || shadowStrength > 1) throw InvalidDataError("Light: shadowStrength runs from 0 to 1");
    if (shadowDistance <= 0) throw InvalidDataError("Light: shadowDistance must be positive");
}
