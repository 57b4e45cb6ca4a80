/*
 * Keeps a table from a component and method name to two functions, one that finds the component
 * and one that runs the method on it. The typed Add wraps both and stores them through AddErased;
 * Call looks the pair up, finds the component and runs the method.
 */
#include "platform/ui/UiMethodRegistry.h"

#include "platform/core/GameError.h"

UiMethodRegistry& UiMethodRegistry::Instance() {
    static UiMethodRegistry registry;
    return registry;
}

void UiMethodRegistry::AddErased(const std::string& component, const std::string& method, Finder find, Method call) {
    // Adding the same pair again replaces the earlier entry.
    methods[{component, method}] = Entry{std::move(find), std::move(call)};
}

bool UiMethodRegistry::Has(const std::string& component, const std::string& method) const {
    return methods.count({component, method}) > 0;
}

void UiMethodRegistry::Call(Scene& scene, GameObject* target, const std::string& component,
                            const std::string& method) const {
    auto it = methods.find({component, method});
    if (it == methods.end()) throw KeyNotFoundError("no UI method " + component + "." + method + " is registered");
    Component* c = it->second.find(scene, target);
    if (!c) {
        const std::string where = target ? "on \"" + target->name + "\"" : "in the scene";
        throw NullReferenceError("no " + component + " " + where + " to call " + method + " on");
    }
    it->second.call(*c);
}
