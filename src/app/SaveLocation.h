#pragma once
// Where the settings store lives: the --save option, or settings.db in the user's data folder
// ($XDG_DATA_HOME/pickpocket/, else ~/.local/share/pickpocket/).
#include <string>

class SaveLocation {
public:
    static constexpr const char* FOLDER = "pickpocket";
    static constexpr const char* FILE_NAME = "settings.db";

    // The path for the --save option's value (empty when not given), from the environment.
    static std::string Resolve(const std::string& option);
    // The same from given values of XDG_DATA_HOME and HOME (either may be null).
    static std::string Resolve(const std::string& option, const char* xdgDataHome, const char* home);
};
