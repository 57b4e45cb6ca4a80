#pragma once
// Every component type that designers can place is registered here by name, with a factory.
// Its designer fields come from its VisitFields.
#include "platform/scene/Component.h"
#include <functional>
#include <map>
#include <memory>
#include <string>

class ComponentRegistry {
public:
    using Factory = std::function<std::unique_ptr<Component>()>;

    static ComponentRegistry& Instance();

    template <class T> void Register(const std::string& name) {
        Add(name, [] { return std::unique_ptr<Component>(new T()); });
    }
    void Add(const std::string& name, Factory factory);
    bool Has(const std::string& name) const { return factories.count(name) > 0; }
    // A new component of that type; throws InvalidDataError for an unknown name.
    std::unique_ptr<Component> Create(const std::string& name) const;

private:
    std::map<std::string, Factory> factories;
};
