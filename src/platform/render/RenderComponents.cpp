/*
 * Ties component names to classes and resource kinds to file extensions and loader functions.
 * Meshes, materials and textures go straight to their own loaders. A sprite is built from the
 * texture of the same path, then given a nine-slice border looked up in JSON files beside it or in
 * the folders above.
 */
#include "platform/render/RenderComponents.h"

#include "platform/core/GameError.h"
#include "platform/render/Light.h"
#include "platform/render/MaterialLoader.h"
#include "platform/render/MeshLoader.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SilhouetteRenderer.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/Texture.h"
#include "platform/resources/Resources.h"
#include "platform/scene/ComponentRegistry.h"
#include <fstream>
#include <nlohmann/json.hpp>

namespace {
// The nine-slice border of a sprite: the nearest SpriteBorders.json up the folders, keyed by path.
glm::vec4 FindBorder(const std::string& path) {
    // Starts from the full path, so the first cut drops the file name. For "ui/hud/bar.png" the
    // folders tried are "ui/hud", "ui" and then the root.
    std::string folder = path;
    while (true) {
        const size_t slash = folder.rfind('/');
        folder = slash == std::string::npos ? "" : folder.substr(0, slash);
        const std::string file = folder.empty() ? "SpriteBorders.json" : folder + "/SpriteBorders.json";
        if (auto located = Resources::Instance().LocateFile(file)) {
            std::ifstream in(*located);
            nlohmann::json j;
            try {
                // A border file that is malformed or empty stops the sprite's load with an error
                // naming it, rather than passing for "no border".
                j = nlohmann::json::parse(in);
            } catch (const nlohmann::json::exception& e) {
                throw InvalidDataError(file + ": " + e.what());
            }
            // Keys are full resource paths, not names relative to the JSON's folder. A file that
            // doesn't list the sprite doesn't end the search; the next folder up is tried.
            if (j.contains(path)) {
                const auto& b = j[path];
                // Packed as x left, y bottom, z right, w top; a side left out counts as 0.
                return {b.value("left", 0.0f), b.value("bottom", 0.0f), b.value("right", 0.0f), b.value("top", 0.0f)};
            }
        }
        // Tested after the lookup so that the root's own file is still read before giving up with
        // no border.
        if (folder.empty()) return glm::vec4(0.0f);
    }
}
} // namespace

void RegisterRenderComponents() {
    auto& registry = ComponentRegistry::Instance();
    registry.Register<MeshRenderer>("MeshRenderer");
    registry.Register<SkinnedMeshRenderer>("SkinnedMeshRenderer");
    registry.Register<SpriteRenderer>("SpriteRenderer");
    registry.Register<SilhouetteRenderer>("SilhouetteRenderer");
    registry.Register<Light>("Light");

    auto& resources = Resources::Instance();
    resources.RegisterKind<Mesh>("mesh", {".json", ".obj"}, [](const std::filesystem::path& file, const std::string&) {
        return MeshLoader::Load(file);
    });
    resources.RegisterKind<Material>(
        "material", {".json"},
        [](const std::filesystem::path& file, const std::string& path) { return MaterialLoader::Load(file, path); });
    resources.RegisterKind<Texture>(
        "texture", {".png", ".jpg", ".tga"},
        [](const std::filesystem::path& file, const std::string&) { return Texture::Load(file); });
    // Shares ".png" with the texture kind, so the kind asked for decides which of the two a path
    // yields.
    resources.RegisterKind<Sprite>("sprite", {".png"}, [](const std::filesystem::path&, const std::string& path) {
        auto sprite = Sprite::FromTexture(Resources::Instance().Load<Texture>(path));
        sprite->border = FindBorder(path);
        return sprite;
    });
}
