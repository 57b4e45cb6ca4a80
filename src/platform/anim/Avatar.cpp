/*
 * Builds a skeleton from JSON and answers lookups on it. FromJson appends bones one at a time and
 * looks up each parent among those already in the list, so a parent's index is lower than its
 * child's. ModelPosition relies on that order for its walk to the root to end. The registered
 * loader parses a file and hands the result to FromJson.
 */
#include "platform/anim/Avatar.h"

#include "platform/anim/AnimJson.h"
#include "platform/core/GameError.h"
#include "platform/resources/Resources.h"
#include <nlohmann/json.hpp>

int Avatar::Find(std::string_view boneName) const {
    for (size_t i = 0; i < bones.size(); ++i)
        if (bones[i].name == boneName) return static_cast<int>(i);
    return -1;
}

glm::vec3 Avatar::ModelPosition(int bone) const {
    glm::vec3 p(0.0f);
    // A negative index skips the loop and gives the zero vector. Plain addition is enough because
    // a bone stores no rest rotation.
    for (int b = bone; b >= 0; b = bones[b].parent)
        p += bones[b].localPosition;
    return p;
}

std::shared_ptr<Avatar> Avatar::FromJson(const nlohmann::json& j, const std::string& path) {
    anim_json::RequireKind(j, "Avatar", path);
    auto avatar = std::make_shared<Avatar>();
    avatar->name = j.value("name", path);
    if (!j.contains("bones") || !j["bones"].is_array() || j["bones"].empty())
        throw InvalidDataError(path + ": an avatar needs a non-empty \"bones\" array");
    for (const auto& b : j["bones"]) {
        Bone bone;
        bone.name = anim_json::Text(b, "name", path);
        // Runs before the bone is appended, so a bone cannot match itself.
        if (avatar->Find(bone.name) >= 0) throw InvalidDataError(path + ": bone \"" + bone.name + "\" appears twice");
        const std::string parent = b.value("parent", std::string());
        if (!parent.empty()) {
            bone.parent = avatar->Find(parent);
            if (bone.parent < 0)
                throw InvalidDataError(path + ": bone \"" + bone.name + "\" names parent \"" + parent +
                                       "\" before it is declared");
        } else if (!avatar->bones.empty()) {
            // A missing parent and an empty one both end up here; just the bone at index 0 may
            // keep parent -1.
            throw InvalidDataError(path + ": only the first bone may be the root, \"" + bone.name + "\" has no parent");
        }
        bone.localPosition = anim_json::Vec3(b, "position", path);
        avatar->bones.push_back(std::move(bone));
    }
    return avatar;
}

void Avatar::RegisterKind() {
    Resources::Instance().RegisterKind<Avatar>("avatar", {".json"},
                                               [](const std::filesystem::path& file, const std::string& path) {
                                                   return FromJson(anim_json::ReadFile(file, path), path);
                                               });
}
