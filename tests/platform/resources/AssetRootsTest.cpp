// Where the game finds its resource folders, for each layout it is run from.
#include "platform/resources/AssetRoots.h"
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Builds small folder trees in a temporary folder and checks which resource roots AssetRoots::Find
// returns for a program's folder, and in what order. A second test checks WithOverride on plain
// path lists, with no folders made for it.
class AssetRootsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running at the same time out of each other's folders;
        // what an earlier run left under the same name is removed first.
        top = fs::temp_directory_path() / ("pickpocket-roots-" + std::to_string(::getpid()));
        fs::remove_all(top);
        fs::create_directories(top);
    }
    void TearDown() override { fs::remove_all(top); }
    void Make(const std::vector<std::string>& folders) {
        for (const std::string& f : folders)
            fs::create_directories(top / f);
    }
    fs::path top;
};

TEST_F(AssetRootsTest, FindsEachLayoutFromTheProgramsFolder) {
    struct Case {
        const char* layout;
        std::vector<std::string> folders;
        std::string program;
        std::vector<std::string> expected;
    };
    // The search climbs, but not without limit: assets one level above build/tests are found,
    // those four levels above deep/1/2/3/4 are not.
    const std::vector<Case> cases = {
        {"build tree", {"build/assets", "build/resources"}, "build", {"build/assets", "build/resources"}},
        {"test program below the build tree",
         {"build/assets", "build/resources", "build/tests"},
         "build/tests",
         {"build/assets", "build/resources"}},
        {"assets with no build resources", {"run/assets"}, "run", {"run/assets"}},
        {"installed under a prefix",
         {"usr/bin", "usr/share/pickpocket-dash"},
         "usr/bin",
         {"usr/share/pickpocket-dash"}},
        {"the nearest layout wins", {"a/assets", "a/b/assets"}, "a/b", {"a/b/assets"}},
        {"nothing there", {"empty/bin"}, "empty/bin", {}},
        {"too far above", {"deep/assets", "deep/1/2/3/4"}, "deep/1/2/3/4", {}},
    };
    for (const Case& c : cases) {
        // Each case starts from an empty tree, so folders of the previous one can't be found. Make
        // creates top again along with the folders.
        fs::remove_all(top);
        Make(c.folders);
        std::vector<fs::path> expected;
        for (const std::string& e : c.expected)
            expected.push_back(top / e);
        EXPECT_EQ(AssetRoots::Find(top / c.program), expected) << c.layout;
    }
}

TEST_F(AssetRootsTest, AnOverrideComesFirstAndAppearsOnce) {
    const std::vector<fs::path> found{"/opt/game/assets", "/opt/game/resources"};
    EXPECT_EQ(AssetRoots::WithOverride("/dev/assets", found),
              (std::vector<fs::path>{"/dev/assets", "/opt/game/assets", "/opt/game/resources"}));
    // An override that is already the first root leaves two entries, not three.
    EXPECT_EQ(AssetRoots::WithOverride("/opt/game/assets", found), found);
}

} // namespace
