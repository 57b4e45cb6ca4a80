/*
 * Loads assets by path and, for a missing one, tells a wrong type from an absent file.
 */
#include "core/ResourceLoader.h"

#include "platform/core/GameError.h"
#include "platform/render/Sprite.h"

void ResourceLoader::RequireExists(bool exists, std::type_index type, const std::string& path, bool pathInMessage) {
    if (exists) return;
    // Another kind of asset under that name is a wrong cast, which Load reports as such.
    try {
        // Called only for what it throws: the result is dropped, a wrong cast is passed on, and
        // any other GameError is swallowed so that FileNotFoundError is thrown below.
        Resources::Instance().LoadErased(type, path);
    } catch (const InvalidCastError&) {
        throw;
    } catch (const GameError&) {
    }
    throw FileNotFoundError(pathInMessage ? path + ERROR_TEXT : std::string(ERROR_TEXT));
}

std::shared_ptr<Template> ResourceLoader::LoadPrefab(const std::string& path) {
    return LoadAsset<Template>(path);
}

std::vector<std::shared_ptr<Template>> ResourceLoader::LoadHatObjects() {
    return LoadAllAssets<Template>("Prefabs/Shop/Hats");
}

std::vector<std::shared_ptr<Sprite>> ResourceLoader::LoadFlagIcons() {
    return LoadAllAssets<Sprite>("Canvas/Flags");
}
