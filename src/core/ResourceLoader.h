#pragma once
// Loads the game's assets by path and fails loudly when one is missing.
#include "platform/core/GameError.h"
#include "platform/resources/Resources.h"
#include "platform/resources/Template.h"
#include <memory>
#include <string>
#include <vector>

class Sprite;

class ResourceLoader {
public:
    static constexpr const char* ERROR_TEXT = "...no file found - please check the configuration";

    static std::shared_ptr<Template> LoadPrefab(const std::string& path);
    // Every flag sprite under "Canvas/Flags", for the name tags.
    static std::vector<std::shared_ptr<Sprite>> LoadFlagIcons();
    // Every hat template under "Prefabs/Shop/Hats".
    static std::vector<std::shared_ptr<Template>> LoadHatObjects();

    // One asset of any registered kind; a missing one raises the file-not-found error with the
    // error text (prefixed by the path when `pathInMessage`, as audio clips are reported).
    template <class T> static std::shared_ptr<T> LoadAsset(const std::string& path, bool pathInMessage = false) {
        RequireExists(Resources::Instance().Exists<T>(path), typeid(T), path, pathInMessage);
        return Resources::Instance().Load<T>(path);
    }
    template <class T> static std::vector<std::shared_ptr<T>> LoadAllAssets(const std::string& folder) {
        try {
            return Resources::Instance().LoadAll<T>(folder);
        } catch (const FileNotFoundError&) {
            throw FileNotFoundError(ERROR_TEXT);
        }
    }

private:
    static void RequireExists(bool exists, std::type_index type, const std::string& path, bool pathInMessage);
};
