/*
 * Finds, loads and caches assets for the whole program. A request goes to LoadErased, which
 * answers from the cache or takes the kind registered for the type, has Locate search the roots
 * for a file, and runs the kind's loader. Types are erased to shared_ptr<void> here; the templates
 * in the header cast back, which holds because the type is part of the cache key. A kind must be
 * registered before anything of its type is loaded or listed.
 */
#include "platform/resources/Resources.h"

#include "platform/core/GameError.h"
#include "platform/resources/AssetRoots.h"
#include "platform/scene/FieldVisitor.h"
#include <algorithm>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

Resources& Resources::Instance() {
    static Resources resources;
    return resources;
}

Resources::Resources() {
    roots = AssetRoots::Find(AssetRoots::ProgramFolder());
    // Nothing found from the program: the working folder may be a source tree.
    if (roots.empty()) roots = {fs::path(AssetRoots::ASSETS_FOLDER), fs::path(AssetRoots::BUILD_RESOURCES_FOLDER)};
    RegisterKind<TextAsset>("text", {".txt"}, [](const fs::path& file, const std::string&) {
        // Binary mode keeps the line endings just as the file has them.
        std::ifstream in(file, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        auto t = std::make_shared<TextAsset>();
        t->text = s.str();
        return t;
    });
}

void Resources::SetRoots(std::vector<fs::path> r) {
    roots = std::move(r);
    // The same path may name another file under the new roots, so nothing loaded from the old ones
    // may answer for it. Registered kinds stay.
    ClearCache();
}

void Resources::AddKind(std::type_index type, std::string name, std::vector<std::string> extensions,
                        ErasedLoader loader) {
    kinds[type] = Kind{std::move(name), std::move(extensions), std::move(loader)};
}

std::optional<fs::path> Resources::Locate(std::type_index type, const std::string& path) const {
    auto kind = kinds.find(type);
    if (kind == kinds.end()) return std::nullopt;
    // The root counts before the ending: with endings .a and .b, a .b file in the first root wins
    // over an .a file in the second.
    for (const fs::path& root : roots)
        for (const std::string& ext : kind->second.extensions) {
            // The ending is appended, not replaced, so a dot in the asset's own name survives:
            // "Map.v2" becomes "Map.v2.json".
            fs::path candidate = root / (path + ext);
            std::error_code ec;
            if (fs::is_regular_file(candidate, ec)) return candidate;
        }
    return std::nullopt;
}

std::optional<fs::path> Resources::LocateFile(const std::string& pathWithEnding) const {
    for (const fs::path& root : roots) {
        std::error_code ec;
        if (fs::is_regular_file(root / pathWithEnding, ec)) return root / pathWithEnding;
    }
    return std::nullopt;
}

std::shared_ptr<void> Resources::LoadErased(std::type_index type, const std::string& path) {
    // Type and path together form the key, so one path can be cached once for each kind.
    auto key = std::make_pair(type, path);
    if (auto hit = cache.find(key); hit != cache.end()) return hit->second;
    auto kind = kinds.find(type);
    if (kind == kinds.end()) throw InvalidOperationError("no loader is registered for the asset at " + path);
    auto file = Locate(type, path);
    if (!file) {
        // Something of another kind under that name is a wrong cast, not a missing file.
        for (const auto& [otherType, other] : kinds)
            if (otherType != type && Locate(otherType, path))
                throw InvalidCastError(path + " is a " + other.name + ", not a " + kind->second.name);
        throw FileNotFoundError(path + ": no " + kind->second.name + " found in the resource folder");
    }
    std::shared_ptr<void> asset;
    // Game errors keep their type and message; other standard exceptions, such as a JSON type
    // error, become an InvalidDataError that names the file.
    try {
        asset = kind->second.loader(*file, path);
    } catch (const GameError&) {
        throw;
    } catch (const std::exception& e) {
        throw InvalidDataError(file->string() + ": " + e.what());
    }
    // Stored only once the loader has returned, so a failed load leaves no entry and the next
    // request tries again.
    cache[key] = asset;
    pathsByAsset[asset.get()] = path;
    return asset;
}

void Resources::ReleaseErased(std::type_index type, const std::string& path) {
    auto hit = cache.find(std::make_pair(type, path));
    if (hit == cache.end()) return;
    // The address must go along with the cache entry: once the asset is freed, a new one may get
    // the same address. Holders of a released asset get an empty path from PathOf.
    pathsByAsset.erase(hit->second.get());
    cache.erase(hit);
}

std::vector<std::string> Resources::ListFolder(std::type_index type, const std::string& folder) const {
    auto kind = kinds.find(type);
    if (kind == kinds.end()) throw InvalidOperationError("no loader is registered for assets under " + folder);
    bool anyFolder = false;
    std::vector<std::string> paths;
    for (const fs::path& root : roots) {
        std::error_code ec;
        fs::path dir = root / folder;
        if (!fs::is_directory(dir, ec)) continue;
        anyFolder = true;
        for (const auto& entry : fs::directory_iterator(dir, ec)) {
            if (!entry.is_regular_file()) continue;
            const std::string ext = entry.path().extension().string();
            const auto& exts = kind->second.extensions;
            if (std::find(exts.begin(), exts.end(), ext) == exts.end()) continue;
            std::string p = folder + "/" + entry.path().stem().string();
            // A name found in several roots or with several endings is listed once; Load then
            // picks the file by Locate's order.
            if (std::find(paths.begin(), paths.end(), p) == paths.end()) paths.push_back(p);
        }
    }
    // A folder that exists but holds nothing of this kind gives an empty list; only one absent
    // from every root throws.
    if (!anyFolder) throw FileNotFoundError(folder + ": no folder found in the resource folder");
    std::sort(paths.begin(), paths.end()); // the same order on every machine
    return paths;
}

std::string Resources::PathOf(const void* asset) const {
    auto it = pathsByAsset.find(asset);
    return it == pathsByAsset.end() ? std::string() : it->second;
}

void Resources::ClearCache() {
    cache.clear();
    pathsByAsset.clear();
}

std::shared_ptr<void> LoadAssetErased(std::type_index type, const std::string& path) {
    return Resources::Instance().LoadErased(type, path);
}

// The type is ignored, as the address alone is the key.
std::string AssetPathOf(std::type_index, const void* asset) {
    return Resources::Instance().PathOf(asset);
}
