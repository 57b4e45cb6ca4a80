#include "platform/ui/UiCall.h"

#include "platform/core/GameError.h"
#include "platform/ui/UiMethodRegistry.h"

void UiCall::Run(Scene& scene) const {
    GameObject* object = target.TryGet();
    // A named target that is gone is a fault, not a licence to call any such component.
    if (target.LifeBlock() && !object)
        throw NullReferenceError("the target of " + component + "." + method + " has been destroyed");
    UiMethodRegistry::Instance().Call(scene, object, component, method);
}

void UiCall::VisitFields(FieldVisitor& v) {
    v("target", target);
    v("component", component);
    v("method", method);
}

void UiCall::Check(const char* event) const {
    if (IsSet() && !UiMethodRegistry::Instance().Has(component, method))
        throw InvalidDataError(std::string(event) + " calls " + component + "." + method +
                               ", which no module has registered");
}
