// libFuzzer target for play scripts: any bytes go through the script parser,
// which either refuses them with a message naming the line or accepts them,
// and an accepted script holds only durations within the one limit.
// Run it with scripts/fuzz; the seeds are the files under assets/play.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/play/script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kiln::play;
    std::string text(reinterpret_cast<const char*>(data), size);
    Script script;
    std::string error;
    if (!parse_script(text, "fuzz.play", script, error)) {
        if (error.rfind("fuzz.play:", 0) != 0) __builtin_trap();  // a refusal names the line
        return 0;
    }
    for (const Command& c : script.commands)
        if (c.seconds && !(*c.seconds >= 0 && *c.seconds <= kiln::kMaxSeconds)) __builtin_trap();
    return 0;
}
