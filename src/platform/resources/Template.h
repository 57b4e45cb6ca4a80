#pragma once
// An object template: a tree of named objects with tags, layers, transforms and components
// with the designers' values, read from a JSON file of the resource folder.
//
//   { "name": "Player", "tag": "Player", "layer": "Player",
//     "position": [0, 0, 0], "rotation": [0, 90, 0], "scale": [1, 1, 1], "active": true,
//     "components": [ { "type": "CharMovement", "charHpObj": "HpBars" } ],
//     "children": [ { "name": "HpBars" }, { "prefab": "Prefabs/UI/Coin", "name": "Coin" } ] }
//
// Component fields sit beside "type" (and "enabled"). A reference to another object of the
// same template is its path from the template's root ("" or "." for the root itself).
// A child with "prefab" is an instance of another template, renamed and placed as the child says.
#include "platform/scene/Instantiable.h"
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

class Scene;
class GameObject;
class Transform;
class Component;

class Template : public Instantiable {
public:
    // Parses and validates a template; `path` names it in every message.
    static std::shared_ptr<Template> FromJson(const nlohmann::json& json, const std::string& path);
    // Loads the template file at a resource path (through the resource folder's cache).
    static std::shared_ptr<Template> Load(const std::string& path);
    // Registers templates as a kind of the resource folder (".json").
    static void RegisterKind();

    const std::string& Path() const { return path; }
    const std::string& RootName() const { return root.name; }

    GameObject& Instantiate(Scene& scene, Transform* parent = nullptr, const glm::vec3* position = nullptr,
                            const glm::quat* rotation = nullptr) const override;

    struct ComponentEntry {
        std::string type;
        bool enabled = true;
        // Held by pointer so that users of templates need not see the whole JSON type.
        std::shared_ptr<const nlohmann::json> fields;
    };
    struct Node {
        std::string name;
        std::optional<std::string> tag;
        std::optional<int> layer;
        std::optional<bool> active;
        std::optional<glm::vec3> position, rotation, scale;
        std::vector<ComponentEntry> components;
        std::vector<Node> children;
        std::shared_ptr<const Template> prefab;
    };

private:
    struct PendingRefs;
    GameObject& Build(Scene& scene, const Node& node, Transform* parent, PendingRefs& refs) const;
    void ValidateNode(const Node& node) const;
    Node ParseNode(const nlohmann::json& j, int depth) const;

    std::string path;
    Node root;
};

// Reads the designers' fields of one component from JSON (used by templates and tests).
// `resolveRefs` false reads plain values and assets; true resolves only object references,
// by path from `refRoot`. Unknown field names are reported as errors.
void ReadComponentFields(Component& component, const nlohmann::json& fields, const std::string& where, bool resolveRefs,
                         GameObject* refRoot, bool loadAssets = true);
