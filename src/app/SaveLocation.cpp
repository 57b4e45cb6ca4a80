#include "app/SaveLocation.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace {
// The data folder must be absolute; a relative value is ignored, as the desktop's rules say.
bool IsUsable(const char* folder) {
    return folder && folder[0] == '/';
}

const char* HomeFromPasswordFile() {
    const passwd* entry = getpwuid(getuid());
    return entry ? entry->pw_dir : nullptr;
}
} // namespace

std::string SaveLocation::Resolve(const std::string& option) {
    const char* home = std::getenv("HOME");
    if (!IsUsable(home)) home = HomeFromPasswordFile();
    return Resolve(option, std::getenv("XDG_DATA_HOME"), home);
}

std::string SaveLocation::Resolve(const std::string& option, const char* xdgDataHome, const char* home) {
    if (!option.empty()) return option;
    std::string folder;
    if (IsUsable(xdgDataHome))
        folder = xdgDataHome;
    else if (IsUsable(home))
        folder = std::string(home) + "/.local/share";
    // With no home at all, the store sits beside the game's working folder.
    else
        folder = ".";
    return folder + "/" + FOLDER + "/" + FILE_NAME;
}
