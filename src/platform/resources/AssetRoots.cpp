/*
 * Finds the resource folders by walking up from the program's folder, and lets a folder given by
 * hand go before them.
 */
#include "platform/resources/AssetRoots.h"

#include <algorithm>

namespace fs = std::filesystem;

namespace {
// The error_code overload makes a missing or unreadable path count as no folder instead of
// throwing.
bool IsFolder(const fs::path& p) {
    std::error_code ec;
    return fs::is_directory(p, ec);
}
} // namespace

std::vector<fs::path> AssetRoots::Find(const fs::path& programFolder) {
    fs::path folder = programFolder;
    // Looks in the start folder and up to three above it: from /usr/bin, level 1 reaches /usr and
    // its share/pickpocket-dash.
    for (int level = 0; level <= MAX_LEVELS_UP; ++level) {
        if (IsFolder(folder / ASSETS_FOLDER)) {
            std::vector<fs::path> roots{folder / ASSETS_FOLDER};
            if (IsFolder(folder / BUILD_RESOURCES_FOLDER)) roots.push_back(folder / BUILD_RESOURCES_FOLDER);
            return roots;
        }
        if (IsFolder(folder / INSTALLED_FOLDER)) return {folder / INSTALLED_FOLDER};
        if (!folder.has_relative_path()) break; // the file system's root
        folder = folder.parent_path();
    }
    return {};
}

std::vector<fs::path> AssetRoots::WithOverride(const fs::path& dir, const std::vector<fs::path>& found) {
    std::vector<fs::path> roots{dir};
    for (const fs::path& root : found)
        if (std::find(roots.begin(), roots.end(), root) == roots.end()) roots.push_back(root);
    return roots;
}

fs::path AssetRoots::ProgramFolder() {
    std::error_code ec;
    // On Linux this link names the running executable; where it cannot be read, the working folder
    // serves.
    const fs::path program = fs::read_symlink("/proc/self/exe", ec);
    if (!ec && program.has_parent_path()) return program.parent_path();
    const fs::path here = fs::current_path(ec);
    return ec ? fs::path(".") : here;
}
