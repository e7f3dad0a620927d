// Links opened in the system's browser: the opener's output never reaches the
// game's terminal, an opener that fails is reported once, and one that cannot
// be started says so at once. Small shell commands stand in for xdg-open.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/sdl/browser.h"

#if defined(__unix__) && !defined(__APPLE__)

namespace kiln::sdl {
namespace {

// Polls as the window does each frame until every opener has ended.
std::vector<Browser::Failure> until_done(Browser& b) {
    std::vector<Browser::Failure> all;
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (b.running() && std::chrono::steady_clock::now() < end) {
        for (auto& f : b.finished_failures()) all.push_back(f);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(b.running(), 0) << "the opener did not end";
    return all;
}

TEST(SdlBrowser, OpenersOutputStaysOutOfTheTerminal) {
    // What a browser started as root prints, on both streams, then success.
    Browser b({"sh", "-c", "echo \"opened $0\"; echo 'sandbox error' >&2; read line; exit 0"});
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    std::string error;
    bool started = b.open("https://example.org/kiln", error);
    auto failures = until_done(b);
    std::string out = testing::internal::GetCapturedStdout();
    std::string err = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(started) << error;
    EXPECT_TRUE(failures.empty());
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "");
}

TEST(SdlBrowser, FailuresAreReportedOnceWithTheLink) {
    struct Case {
        std::vector<std::string> command;
        std::string reason;  // empty: no failure
    };
    const std::vector<Case> cases = {
        {{"sh", "-c", "exit 0"}, ""},
        {{"sh", "-c", "exit 3"}, "sh ended with status 3 (no browser started)"},
        {{"sh", "-c", "kill -TERM $$"}, "sh was stopped by signal 15"},
    };
    for (const auto& c : cases) {
        Browser b(c.command);
        std::string error;
        ASSERT_TRUE(b.open("market://details?id=kiln", error)) << error;
        auto failures = until_done(b);
        if (c.reason.empty()) {
            EXPECT_TRUE(failures.empty()) << c.command.back();
            continue;
        }
        ASSERT_EQ(failures.size(), 1u) << c.command.back();
        EXPECT_EQ(failures[0].url, "market://details?id=kiln");
        EXPECT_EQ(failures[0].reason, c.reason);
        EXPECT_TRUE(b.finished_failures().empty()) << "reported twice: " << c.command.back();
    }
}

TEST(SdlBrowser, AMissingOpenerSaysSoAtOnce) {
    Browser b({"kiln-no-such-opener"});
    std::string error;
    EXPECT_FALSE(b.open("https://example.org/", error));
    EXPECT_EQ(error, "kiln-no-such-opener could not be started: No such file or directory");
    EXPECT_EQ(b.running(), 0);
}

}  // namespace
}  // namespace kiln::sdl

#endif
