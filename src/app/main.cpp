// Pickpocket Dash: a thief runs down a street, steals the clothes off pedestrians and dodges cops.
#include "app/CommandLine.h"
#include "app/GameRunner.h"
#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
    CommandLine options;
    std::string error;
    if (!options.Parse(std::vector<std::string>(argv + 1, argv + argc), error)) {
        std::fprintf(stderr, "pickpocket: %s\n%s", error.c_str(), CommandLine::Usage());
        return 2;
    }
    if (options.help) {
        std::fputs(CommandLine::Usage(), stdout);
        return 0;
    }
    try {
#ifdef __EMSCRIPTEN__
        // In a browser Run never returns (the page drives the frames): the runner stays alive.
        return (new GameRunner(options))->Run();
#else
        return GameRunner(options).Run();
#endif
    } catch (const std::exception& e) {
        std::fprintf(stderr, "pickpocket: %s\n", e.what());
        return 1;
    }
}
