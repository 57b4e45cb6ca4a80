#pragma once
// The game program started in the background, for tests that kill it or run a second copy
// beside it.
#include <cstdio>
#include <string>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

namespace test_support {

// Starts the game with `args`, its output discarded; returns the child's process id.
inline pid_t StartGame(const std::vector<std::string>& args) {
    const pid_t child = ::fork();
    if (child == 0) {
        std::freopen("/dev/null", "w", stdout);
        std::freopen("/dev/null", "w", stderr);
        std::vector<char*> argv{const_cast<char*>(PP_GAME_BINARY)};
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(PP_GAME_BINARY, argv.data());
        ::_exit(127);
    }
    return child;
}

} // namespace test_support
