#pragma once
// Where the game's resource folders are, found from the folder the program runs from, so that
// a build tree, an installed copy and a browser page all find theirs without a configured path:
// - `assets` (the designers' files) beside the program or in a folder above it, with the
//   build's `resources` (the font) beside it: a build tree, whose `assets` links to the sources;
// - `share/pickpocket-dash` of the install prefix (the folder above `bin`): an installed copy,
//   both kinds of file in one folder.
#include <filesystem>
#include <vector>

class AssetRoots {
public:
    AssetRoots() = delete;

    static constexpr const char* ASSETS_FOLDER = "assets";
    static constexpr const char* BUILD_RESOURCES_FOLDER = "resources";
    static constexpr const char* INSTALLED_FOLDER = "share/pickpocket-dash";
    // A test program sits a few folders below its build tree's top.
    static constexpr int MAX_LEVELS_UP = 3;

    // The folders to search, in order; empty when nothing is found from `programFolder`.
    static std::vector<std::filesystem::path> Find(const std::filesystem::path& programFolder);
    // `--assets DIR`: DIR first, then `found` for what DIR lacks (the build's font).
    static std::vector<std::filesystem::path> WithOverride(const std::filesystem::path& dir,
                                                           const std::vector<std::filesystem::path>& found);
    // The running program's folder; the working folder where the system does not say.
    static std::filesystem::path ProgramFolder();
};
