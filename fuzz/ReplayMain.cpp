// Replays saved inputs through a harness without libFuzzer: every file of the folders (or the
// files) named on the command line, once. The test build runs the kept crash cases this way,
// under its sanitizers, so a fault that was found once stays fixed.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {
int Replay(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    return 1;
}
} // namespace

int main(int argc, char** argv) {
    int replayed = 0;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path at = argv[i];
        if (std::filesystem::is_directory(at)) {
            std::vector<std::filesystem::path> files;
            for (const auto& e : std::filesystem::directory_iterator(at))
                if (e.is_regular_file()) files.push_back(e.path());
            std::sort(files.begin(), files.end());
            for (const auto& f : files)
                replayed += Replay(f);
        } else if (std::filesystem::is_regular_file(at)) {
            replayed += Replay(at);
        }
        // A target that never crashed has no folder of kept inputs yet.
    }
    std::printf("replayed %d inputs\n", replayed);
    return 0;
}
