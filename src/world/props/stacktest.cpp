/*
 * Builds the chain by parenting each copy to the one made before it.
 */
#include "world/props/stacktest.h"

#include "platform/resources/Template.h"
#include "platform/scene/Scene.h"

void stacktest::VisitFields(FieldVisitor& v) {
    v("stackCount", stackCount);
    v("copyObj", copyObj);
    v("prevObj", prevObj);
}

void stacktest::Start() {
    if (!copyObj) throw NullReferenceError("stacktest has no template to copy");
    prevObj = Ref<GameObject>(GetGameObject());
    for (int i = 0; i <= stackCount; ++i) {
        GameObject& copy = GetScene().Instantiate(*copyObj, &prevObj->GetTransform());
        // Sets the world position, so heights do not add up through the parents: stackCount 2
        // gives 0, 0.15 and 0.3.
        copy.GetTransform().SetPosition({0, STEP_HEIGHT * i, 0});
        prevObj = Ref<GameObject>(copy);
    }
}
