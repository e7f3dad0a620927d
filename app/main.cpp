// kiln: the game. `--headless` runs the scripted driver; otherwise the window.
#include <iostream>
#include <string>

#include "platform/data/options.h"
#include "platform/headless/driver.h"
#include "platform/headless/game_hooks.h"

#if __has_include("platform/sdl/window.h") && defined(KILN_HAS_WINDOW)
#include "platform/sdl/window.h"
#define KILN_MAIN_WINDOW 1
#endif

int main(int argc, char** argv) {
    kiln::Options options;
    std::string error;
    if (!kiln::parse_options(argc, argv, options, error)) {
        std::cerr << "kiln: " << error << "\n";
        return kiln::headless::kExitUsage;
    }
    if (options.help) {
        std::cout << kiln::usage_text();
        return 0;
    }
    kiln::headless::install_game_hooks();
    if (options.headless) return kiln::headless::run_headless(options, argv[0]);
#ifdef KILN_MAIN_WINDOW
    return kiln::sdl::run(options, argv[0]);
#else
    std::cerr << "kiln: this build has no window support; run kiln --headless\n";
    return 1;
#endif
}
