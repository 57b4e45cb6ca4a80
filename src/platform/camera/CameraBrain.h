#pragma once
// Drives the camera on its object from the virtual cameras: after every frame's updates the
// highest-priority enabled virtual camera of the scene is live (on equal priority, the one
// enabled last), and when the live camera changes the view blends to it, eased in and out,
// over `blendTime` seconds. A blend interrupted by another switch starts from where it was.
// The local rotation of the `shake` object (a child of the camera that a shake tween turns) is
// laid over the view, so a punch of the camera never fights the virtual cameras.
#include "platform/camera/VirtualCamera.h"
#include "platform/scene/Behaviour.h"

class CameraBrain : public Behaviour {
public:
    float blendTime = 1.0f;
    Ref<GameObject> shake;

    VirtualCamera* ActiveVirtualCamera() const { return live.TryGet(); }
    bool IsBlending() const { return blending; }
    // 0 … 1 through the running blend (1 when none runs).
    float BlendProgress() const;
    // Picks the live camera and moves the camera now (LateUpdate does this every frame).
    void ManualUpdate(float deltaTime);

    void VisitFields(FieldVisitor& v) override;
    void Validate() const override;

protected:
    void LateUpdate() override;

private:
    VirtualCamera* PickLive() const;
    void Apply(const CameraPose& pose);

    Ref<VirtualCamera> live;
    CameraPose from;    // where the running blend started
    CameraPose current; // what the camera shows
    bool blending = false;
    bool hasPose = false;
    float blendElapsed = 0;
};
