#pragma once
// A test prop: on start it stacks stackCount + 1 copies of a template into a chain, each copy
// the child of the one below, at world heights 0, 0.15, 0.3 … above the origin.
#include "platform/scene/Behaviour.h"
#include "platform/scene/FieldVisitor.h"
#include <memory>

class Template;

class stacktest : public Behaviour {
public:
    // Designer data.
    int stackCount = 0;
    std::shared_ptr<Template> copyObj;
    // Run-time state: the top of the chain so far.
    Ref<GameObject> prevObj;

    static constexpr float STEP_HEIGHT = 0.15f;

    void VisitFields(FieldVisitor& v) override;

protected:
    void Start() override;
};
