// Where the settings store lives when --save does not say.
#include "app/SaveLocation.h"
#include <gtest/gtest.h>

namespace {

// Runs SaveLocation::Resolve over a table of inputs, one row for each step of the fallback, and
// compares the path it returns. The values go in as arguments, so no row has to change the process
// environment.
TEST(SaveLocationTest, TheOptionWinsThenTheDataFolderThenHome) {
    struct Case {
        const char* option;
        const char* xdgDataHome;
        const char* home;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"my/save.db", "/data", "/home/robin", "my/save.db"},
        {"", "/data", "/home/robin", "/data/pickpocket/settings.db"},
        {"", nullptr, "/home/robin", "/home/robin/.local/share/pickpocket/settings.db"},
        {"", "", "/home/robin", "/home/robin/.local/share/pickpocket/settings.db"},
        // A relative data folder is not one.
        {"", "relative/data", "/home/robin", "/home/robin/.local/share/pickpocket/settings.db"},
        {"", nullptr, nullptr, "./pickpocket/settings.db"},
    };
    for (const Case& c : cases) {
        // std::string cannot be built from a null pointer, so an unset value gets a word of its
        // own, which also tells it apart from an empty one.
        SCOPED_TRACE(std::string(c.xdgDataHome ? c.xdgDataHome : "(unset)") + " " + (c.home ? c.home : "(unset)"));
        EXPECT_EQ(SaveLocation::Resolve(c.option, c.xdgDataHome, c.home), c.expected);
    }
}

} // namespace
