// Opens web and store links in the system's browser. The opener (xdg-open)
// runs as a process of its own, in its own process group, with its input and
// output on /dev/null: a browser's complaints (such as one started as root
// refusing to run without its sandbox) stay out of the game's terminal, and
// Ctrl-C in that terminal leaves the browser alone. The game never waits for
// it; an opener that ends in failure is reported by `finished_failures`.
#pragma once

#include <string>
#include <vector>

namespace kiln::sdl {

class Browser {
public:
    // The program and its first arguments; the link is added as the last one.
    explicit Browser(std::vector<std::string> command = default_command());
    static std::vector<std::string> default_command();

    // Starts the opener on `url`. False, with `error` saying why, when it could
    // not be started at all.
    bool open(const std::string& url, std::string& error);

    // The openers that ended since the last call and failed: each link with
    // the reason. Waits for none.
    struct Failure {
        std::string url, reason;
    };
    std::vector<Failure> finished_failures();

    // How many openers are still running.
    int running() const { return static_cast<int>(running_.size()); }

private:
    struct Running {
        int pid;
        std::string url;
    };
    std::vector<std::string> command_;
    std::vector<Running> running_;
};

}  // namespace kiln::sdl
