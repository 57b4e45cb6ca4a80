#pragma once
// Keeps the thief in sight: when a pedestrian or a cop stands between the camera and him (the
// chasers come from the camera's side), his silhouette pass is switched on, so that he shows as
// a bright tinted shape through whoever covers him; it goes off again once he is clear.
#include "core/MorvikBehaviour.h"

class SilhouetteRenderer;

class CharSilhouette : public MorvikBehaviour {
public:
    // Designer data (from the thief's template).
    Ref<SilhouetteRenderer> silhouette; // the one on the thief when the template names none
    float coverRadius = 0.45f;          // how near the line of sight a body must come to cover him

    // Run-time state.
    bool covered = false;

    void VisitFields(FieldVisitor& v) override;

protected:
    void Start() override;
    void LateUpdate() override;

private:
    static constexpr float BODY_HEIGHTS[] = {0.5f, 1.0f, 1.5f}; // legs, chest, head

    bool SomeoneCovers() const;
};
