#pragma once
// The resource folder: assets addressed by a path without extension ("Prefabs/Player/Player"
// names Prefabs/Player/Player.json). Each kind of asset registers its file endings and a loader;
// loaded assets are cached by path and shared.
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

class Resources {
public:
    using ErasedLoader =
        std::function<std::shared_ptr<void>(const std::filesystem::path& file, const std::string& path)>;

    static Resources& Instance();

    // Folders searched in order; the first holds the designers' assets.
    void SetRoots(std::vector<std::filesystem::path> roots);
    const std::vector<std::filesystem::path>& Roots() const { return roots; }

    template <class T>
    void
    RegisterKind(const std::string& kindName, std::vector<std::string> extensions,
                 std::function<std::shared_ptr<T>(const std::filesystem::path& file, const std::string& path)> loader) {
        AddKind(typeid(T), kindName, std::move(extensions),
                [loader](const std::filesystem::path& f, const std::string& p) {
                    return std::shared_ptr<void>(loader(f, p));
                });
    }
    bool HasKind(std::type_index type) const { return kinds.count(type) > 0; }

    // Throws FileNotFoundError naming the path when nothing is there, InvalidCastError when
    // only an asset of another kind is, and InvalidDataError when the file is malformed.
    template <class T> std::shared_ptr<T> Load(const std::string& path) {
        return std::static_pointer_cast<T>(LoadErased(typeid(T), path));
    }
    // Every asset of that kind directly under the folder, by file name; empty when there are none.
    // Throws FileNotFoundError when the folder does not exist.
    template <class T> std::vector<std::shared_ptr<T>> LoadAll(const std::string& folder) {
        std::vector<std::shared_ptr<T>> out;
        for (const std::string& p : ListFolder(typeid(T), folder))
            out.push_back(Load<T>(p));
        return out;
    }
    template <class T> bool Exists(const std::string& path) const { return Locate(typeid(T), path).has_value(); }

    // Drops the cached asset at the path (holders keep their copy); the next Load reads it again.
    template <class T> void Release(const std::string& path) { ReleaseErased(typeid(T), path); }

    std::shared_ptr<void> LoadErased(std::type_index type, const std::string& path);
    void ReleaseErased(std::type_index type, const std::string& path);
    std::optional<std::filesystem::path> Locate(std::type_index type, const std::string& path) const;
    std::vector<std::string> ListFolder(std::type_index type, const std::string& folder) const;
    std::string PathOf(const void* asset) const;
    // A file of the resource folder by path with its ending ("Util/EnemyNames.txt").
    std::optional<std::filesystem::path> LocateFile(const std::string& pathWithEnding) const;
    void ClearCache();

private:
    Resources();
    struct Kind {
        std::string name;
        std::vector<std::string> extensions;
        ErasedLoader loader;
    };
    void AddKind(std::type_index type, std::string name, std::vector<std::string> extensions, ErasedLoader loader);

    std::vector<std::filesystem::path> roots;
    std::map<std::type_index, Kind> kinds;
    std::map<std::pair<std::type_index, std::string>, std::shared_ptr<void>> cache;
    std::map<const void*, std::string> pathsByAsset;
};

// Text files (.txt), a kind every game needs.
struct TextAsset {
    std::string text;
};
