#pragma once
// What a cop shows the moment he spots the thief: a "!" badge pops over his head, he blows his
// whistle, and his vision cone flashes red for a moment before it goes. The cone itself switches
// off at once as it always does; the flash is a copy of its last fan drawn in the alert colour.
#include "platform/scene/Behaviour.h"
#include <memory>

class Material;
class MeshRenderer;

class SpottedAlert : public Behaviour {
public:
    // Designer data (from the cop's template).
    Ref<GameObject> marker;                  // the "!" over the cop, hidden until he spots
    Ref<MeshRenderer> cone;                  // the vision cone's display
    std::shared_ptr<Material> flashMaterial; // the cone's colour while it flashes
    float flashSeconds = 0.5f;
    int flashBlinks = 3;
    float markerSeconds = 1.2f;

    // The cop has just seen the thief.
    void Spot();

    void VisitFields(FieldVisitor& v) override;
    void Validate() const override;

protected:
    void Start() override;

private:
    static constexpr const char* WHISTLE = "Whistle";
    static constexpr float MARKER_POP_SECONDS = 0.25f;
    static constexpr float MARKER_HIDE_SECONDS = 0.15f;

    void PopMarker();
    void FlashCone();
};
