#pragma once
// A humanoid skeleton: bone names, parents and rest positions. The character kit builds a
// character's bones from it, and the Animator maps clip curves to bones by these names and
// takes each bone's rest pose from it (clips hold rotations and hip offsets from that pose).
#include <glm/glm.hpp>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

class Avatar {
public:
    struct Bone {
        std::string name;
        int parent = -1;            // index of the parent bone, -1 for the skeleton's root
        glm::vec3 localPosition{0}; // rest position relative to the parent
    };

    std::string name;
    std::vector<Bone> bones; // parents come before their children

    int Find(std::string_view boneName) const;
    // Rest position of a bone relative to the skeleton's root (its parents' offsets added up).
    glm::vec3 ModelPosition(int bone) const;

    // {"kind": "Avatar", "name": ..., "bones": [{"name": "Hips", "parent": "", "position": [0, 0.95, 0]}, ...]}
    static std::shared_ptr<Avatar> FromJson(const nlohmann::json& json, const std::string& path);
    static void RegisterKind();
};
