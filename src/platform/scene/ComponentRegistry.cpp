/*
 * Maps type names to factories in one program-wide table and builds components from it.
 */
#include "platform/scene/ComponentRegistry.h"

#include "platform/core/GameError.h"

ComponentRegistry& ComponentRegistry::Instance() {
    static ComponentRegistry registry;
    return registry;
}

void ComponentRegistry::Add(const std::string& name, Factory factory) {
    // Registering a name again replaces its factory.
    factories[name] = std::move(factory);
}

std::unique_ptr<Component> ComponentRegistry::Create(const std::string& name) const {
    auto it = factories.find(name);
    if (it == factories.end()) throw InvalidDataError("unknown component type \"" + name + "\"");
    auto c = it->second();
    // Stamped here because the factory does not know the registered name.
    c->typeName = name;
    return c;
}
