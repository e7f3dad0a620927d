// The persistent integer store: round trip, interrupted writes, damage.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/log.h"
#include "engine/prefs.h"

namespace kiln {
namespace {

namespace fs = std::filesystem;

// The store sits two levels below the temp folder, in a "sub" that does not exist until write() or
// a successful save creates it, so a test can start from a missing folder. Whatever the code logs
// through the fixture's log lands in lines, which lets tests count reports as well as read them.
class PrefsFile : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("kiln-prefs-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                           "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // The folder name depends only on the seed and the test name, so a run that died before
        // TearDown can have left the same folder behind.
        fs::remove_all(dir);
        path = (dir / "sub" / "prefs").string();
        log.add_sink([this](const LogLine& l) { lines.push_back(l); });
    }
    void TearDown() override { fs::remove_all(dir); }
    // Puts raw bytes in the store without going through Prefs. Binary mode keeps line ends and
    // NULs as given, and the temporary stream closes at the end of its statement, so a Prefs made
    // next reads the whole text.
    void write(const std::string& text) {
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    fs::path dir;
    std::string path;
    Log log;
    std::vector<LogLine> lines;
};

TEST_F(PrefsFile, MissingFileReadsEmptyAndValuesSurviveARoundTrip) {
    {
        Prefs p(path, &log);
        EXPECT_EQ(p.get_int("FirstTimeGamePlay", 7), 7);
        EXPECT_FALSE(p.has("ConsentSet"));
        p.set_int("ConsentSet", 1);
        // The lowest int, spelled as a subtraction because 2147483648 does not fit an int before
        // the minus sign applies. It checks the end of the range in both writing and parsing.
        p.set_int("FirstTimeGamePlay", -2147483647 - 1);
        ASSERT_TRUE(p.save());
    }
    Prefs again(path, &log);
    EXPECT_EQ(again.get_int("ConsentSet"), 1);
    EXPECT_EQ(again.get_int("FirstTimeGamePlay"), -2147483647 - 1);
    EXPECT_TRUE(lines.empty());
    EXPECT_FALSE(fs::exists(path + ".tmp"));
}

TEST_F(PrefsFile, AStaleTemporaryFileFromAnInterruptedWriteIsIgnored) {
    {
        Prefs p(path, &log);
        p.set_int("ConsentSet", 1);
        ASSERT_TRUE(p.save());
    }
    // The leftover has a valid header and a contrary value, so reading it by mistake would show up
    // as ConsentSet 0 instead of 1. The save further down must also succeed with this file in its
    // way.
    std::ofstream(path + ".tmp") << "kiln-prefs 1\nConsentSet=0\nhalf-writ";
    Prefs p(path, &log);
    EXPECT_EQ(p.get_int("ConsentSet"), 1);
    EXPECT_TRUE(lines.empty());
    p.set_int("FirstTimeGamePlay", 1);
    ASSERT_TRUE(p.save());
    Prefs q(path, &log);
    EXPECT_EQ(q.get_int("FirstTimeGamePlay"), 1);
}

TEST_F(PrefsFile, ADamagedFileReadsEmptyLogsOnceAndIsKeptAside) {
    // The cases with a NUL pass an explicit length, since a string built from the bare literal
    // would stop at the first NUL. The last case would then be just the header and A=1, a valid
    // store. The count of 20 takes in the literal's own terminator: 13 bytes of header line, 3 of
    // A=1, 3 written NULs and that one.
    const std::vector<std::string> damaged = {
        "",                                  // empty
        "not a prefs file\n",                // wrong header
        "kiln-prefs 1\nConsentSet=yes\n",    // not a number
        "kiln-prefs 1\nConsentSet=99999999999\n",  // out of range
        "kiln-prefs 1\n=3\n",                // no key
        std::string("kiln-prefs 1\nA=1\0\0\0", 20),  // binary junk
        std::string("kiln-prefs 1\nA=1\n\0B=2\n", 22),  // a NUL where a line starts
        std::string("kiln-prefs 1\nA=1\n\0", 18),  // a NUL at the end
    };
    for (const auto& text : damaged) {
        // Also removes the .damaged file of the previous case, so the check for it below speaks of
        // this case alone.
        fs::remove_all(dir);
        lines.clear();
        write(text);
        Prefs p(path, &log);
        EXPECT_TRUE(p.all().empty()) << text;
        ASSERT_EQ(lines.size(), 1u) << text;
        EXPECT_EQ(lines[0].item, LogItem::DamagedPrefs);
        EXPECT_NE(lines[0].msg.find(path), std::string::npos);
        ASSERT_TRUE(fs::exists(path + ".damaged")) << text;
        std::ifstream kept(path + ".damaged", std::ios::binary);
        // Compares every byte, NULs included: the file must be moved aside as it was, not
        // rewritten from what could be parsed.
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), text);
        p.set_int("ConsentSet", 1);
        ASSERT_TRUE(p.save());
        EXPECT_TRUE(fs::exists(path + ".damaged")) << "a save never overwrites the kept file";
    }
}

TEST_F(PrefsFile, AnUnwritableLocationReportsFailure) {
    fs::create_directories(dir);
    // A plain file in place of the parent folder makes the save fail even for root, whom
    // permission bits would not stop.
    std::ofstream(dir / "sub") << "a file where the folder should be";
    Prefs p(path, &log);
    p.set_int("ConsentSet", 1);
    EXPECT_FALSE(p.save());
    // One line in total, and it is the write failure: opening the store under this path counted as
    // a missing file and reported nothing.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].item, LogItem::PrefsWrite);
}

TEST_F(PrefsFile, ANonRegularFileIsRefusedAndLeftExactlyAsItWas) {
    fs::create_directories(dir);
    // Each case pairs a way to put something other than a regular file at the path with a check
    // that it is still there afterwards. The make functions return void, which ASSERT_EQ inside
    // one of them requires.
    struct Case {
        const char* what;
        std::function<void(const std::string&)> make;
        std::function<bool(const std::string&)> unchanged;
    };
    const Case cases[] = {
        {"folder", [](const std::string& p) { fs::create_directories(fs::path(p) / "inside"); },
         [](const std::string& p) { return fs::is_directory(p) && fs::exists(fs::path(p) / "inside"); }},
        {"pipe", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
         [](const std::string& p) { return fs::is_fifo(p); }},
        {"link to a device", [](const std::string& p) { fs::create_symlink("/dev/null", p); },
         [](const std::string& p) { return fs::is_symlink(p) && fs::is_character_file("/dev/null"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir);
        fs::create_directories(dir);
        lines.clear();
        // The path lies directly in dir, without "sub", so that the object made there is the only
        // thing standing in the way of a save.
        std::string at = (dir / "prefs").string();
        c.make(at);
        Prefs p(at, &log);  // a pipe would block here if it were opened for reading
        ASSERT_TRUE(p.refused());
        p.set_int("ConsentSet", 1);
        EXPECT_EQ(p.get_int("ConsentSet"), 1) << "the run goes on in memory";
        EXPECT_FALSE(p.save());
        EXPECT_TRUE(c.unchanged(at));
        EXPECT_FALSE(fs::exists(at + ".damaged"));
        // Counted after the refused save, so opening and saving together give two reports. The
        // first must name the path and say that nothing was moved.
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_NE(lines[0].msg.find(at), std::string::npos);
        EXPECT_NE(lines[0].msg.find("left as it is"), std::string::npos) << lines[0].msg;
        // The static check gives its verdict from the path alone, without a Prefs object.
        EXPECT_EQ(Prefs::unusable(at).has_value(), true);
    }
}

TEST_F(PrefsFile, EditorLineEndsAndAByteOrderMarkAreRead) {
    // A carriage return left on the line would turn the value into "1\r", which is not a number,
    // and the byte order mark would spoil the header. The \xBF escape ends before the k because k
    // is not a hex digit.
    for (const std::string text : {"kiln-prefs 1\r\nConsentSet=1\r\nFirstTimeGamePlay=1\r\n",
                                   "\xEF\xBB\xBFkiln-prefs 1\nConsentSet=1\nFirstTimeGamePlay=1\n"}) {
        lines.clear();
        write(text);
        Prefs p(path, &log);
        EXPECT_EQ(p.get_int("ConsentSet"), 1);
        EXPECT_EQ(p.get_int("FirstTimeGamePlay"), 1);
        EXPECT_TRUE(lines.empty());
    }
}

TEST_F(PrefsFile, AnOversizedStoreIsDamagedAndKeptAside) {
    std::string text = "kiln-prefs 1\n";
    // The <= writes one key more than the limit: a limit of 3 would give k0 to k3, four distinct
    // keys.
    for (std::size_t i = 0; i <= Prefs::kMaxKeys; ++i) text += "k" + std::to_string(i) + "=1\n";
    write(text);
    Prefs p(path, &log);
    EXPECT_TRUE(p.all().empty());
    ASSERT_EQ(lines.size(), 1u);
    // The report must blame the number of keys, so a refusal for some other reason does not pass.
    EXPECT_NE(lines[0].msg.find("keys"), std::string::npos) << lines[0].msg;
    EXPECT_TRUE(fs::exists(path + ".damaged"));
}

// Runs `body` in a child process without root's rights (as "nobody" when the
// tests run as root), so that permissions hold; returns its exit code.
int unprivileged(const std::function<int()>& body) {
    // The child leaves only through _exit, so it never returns into the test runner, runs TearDown
    // on the shared folder or flushes output buffered by the parent a second time.
    pid_t pid = ::fork();
    if (pid == 0) {
        if (::geteuid() == 0) {
            const passwd* nobody = ::getpwnam("nobody");
            // The group has to go first: once the user id is no longer root, the process may not
            // change its group. Code 99 here and 98 for a child that did not exit normally stay
            // apart from the codes 0 to 3 that the body in this file returns.
            if (!nobody || ::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0) ::_exit(99);
        }
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 98;
}

TEST_F(PrefsFile, EachReportSaysWhatReallyHappened) {
    // An unreadable store, a damaged store in a folder that cannot be
    // changed, a folder that cannot be searched.
    write("kiln-prefs 1\nConsentSet=1\n");
    // Nobody may read the file, while the open folders below let the child reach it and would even
    // let it rename it. What is tested is therefore that an unreadable store is refused and not
    // moved.
    fs::permissions(path, fs::perms::owner_write);
    fs::permissions(fs::path(path).parent_path(), fs::perms::all);
    fs::permissions(dir, fs::perms::all);
    // A failed expectation in the child would not reach the parent, so the outcome travels as an
    // exit code: 1 not refused, 2 wrong wording, 3 a mention of a .damaged file although none was
    // made.
    auto report = [this](const std::string& expect) {
        return unprivileged([&] {
            Log quiet;
            std::string first;
            quiet.add_sink([&](const LogLine& l) { if (first.empty()) first = l.msg; });
            Prefs p(path, &quiet);
            if (!p.refused()) return 1;
            if (first.find(expect) == std::string::npos) return 2;
            if (first.find(".damaged") != std::string::npos) return 3;
            return 0;
        });
    };
    EXPECT_EQ(report("cannot be read"), 0);

    write("kiln-prefs 1\nConsentSet=oops\n");
    fs::permissions(path, fs::perms::all);
    // Renaming a file needs write permission on its folder, not on the file. Without it the
    // damaged store can be read and found bad, but not moved aside.
    fs::permissions(fs::path(path).parent_path(), fs::perms::owner_read | fs::perms::owner_exec |
                                                      fs::perms::others_read | fs::perms::others_exec);
    EXPECT_EQ(report("could not be moved aside"), 0);
    EXPECT_TRUE(fs::exists(path)) << "the damaged file stays where it was";

    fs::permissions(fs::path(path).parent_path(), fs::perms::owner_all);
    EXPECT_EQ(report("cannot be read"), 0);
    fs::permissions(fs::path(path).parent_path(), fs::perms::all);
}

TEST_F(PrefsFile, TwoGamesWritingAtOnceNeverTearTheStore) {
    {
        // Gives the reader a complete store with equal values from its first pass on, before
        // either writer has saved.
        Prefs p(path, &log);
        p.set_int("A", 0);
        p.set_int("B", 0);
        ASSERT_TRUE(p.save());
    }
    constexpr int kWrites = 150;
    std::vector<pid_t> writers;
    for (int w = 0; w < 2; ++w) {
        pid_t pid = ::fork();
        if (pid == 0) {
            Prefs p(path, nullptr);
            for (int i = 1; i <= kWrites; ++i) {
                // Both keys get the same number in each save, and the writers use separate ranges,
                // 1 to 150 and 1001 to 1150. A mix of two saves, such as A=5 with B=1005,
                // therefore shows as unequal values.
                p.set_int("A", w * 1000 + i);
                p.set_int("B", w * 1000 + i);
                if (!p.save()) ::_exit(1);
            }
            ::_exit(0);
        }
        writers.push_back(pid);
    }
    int torn = 0, reads = 0;
    for (;;) {
        Log quiet;
        int damaged = 0;
        quiet.add_sink([&](const LogLine&) { ++damaged; });
        // Read without the side effect of moving a file aside: parse a copy.
        std::ifstream in(path, std::ios::binary);
        std::string text(std::istreambuf_iterator<char>(in), {});
        std::string copy = (dir / "copy").string();
        std::ofstream(copy, std::ios::binary) << text;
        Prefs p(copy, &quiet);
        ++reads;
        // The two fallbacks differ on purpose: if both keys were missing, equal defaults would
        // hide it.
        if (damaged || p.get_int("A", -1) != p.get_int("B", -2)) ++torn;
        int status = 0;
        bool done = true;
        // With WNOHANG, waitpid gives 0 while the child runs, its pid when it is collected, and -1
        // if an earlier pass already collected it, so anything but 0 means finished.
        for (pid_t w : writers) done = done && ::waitpid(w, &status, WNOHANG) != 0;
        if (done || reads > 20000) break;
    }
    for (pid_t w : writers) {
        int status = 0;
        ::waitpid(w, &status, 0);
    }
    EXPECT_EQ(torn, 0) << "of " << reads << " reads";
    for (const auto& e : fs::directory_iterator(fs::path(path).parent_path()))
        EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}

// Two games running at once, each changing its own keys while the other
// saves: every key keeps the last value its own game gave it.
TEST_F(PrefsFile, TwoGamesEachChangingTheirOwnKeysLoseNothing) {
    constexpr int kRounds = 200;
    constexpr int kKeysEach = 3;
    std::vector<pid_t> games;
    for (int g = 0; g < 2; ++g) {
        pid_t pid = ::fork();
        if (pid == 0) {
            Prefs p(path, nullptr);
            for (int round = 1; round <= kRounds; ++round) {
                // The value is the round and the key cycles through 1, 2, 0. Keys 1 and 2 are
                // first written in the round of their own number and key 0 in round 3, which is
                // why the check below waits for round 3 before it asks for key 0.
                p.set_int("game" + std::to_string(g) + "key" + std::to_string(round % kKeysEach), round);
                if (!p.save()) ::_exit(1);
                // Its own keys written so far are all still there.
                for (int k = 0; k < kKeysEach; ++k)
                    if (round >= (k == 0 ? kKeysEach : k) &&
                        p.get_int("game" + std::to_string(g) + "key" + std::to_string(k), -1) == -1)
                        ::_exit(2);
            }
            ::_exit(0);
        }
        games.push_back(pid);
    }
    for (pid_t pid : games) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "game " << pid << " status " << status;
    }
    Prefs after(path, &log);
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(after.all().size(), 2u * kKeysEach);
    for (int g = 0; g < 2; ++g)
        for (int k = 0; k < kKeysEach; ++k) {
            // With 200 rounds and 3 keys, key 0 gives 200 - 2 = 198, key 1 gives 200 - 1 = 199 and
            // key 2 gives 200 - 0 = 200.
            const int last = kRounds - (kRounds - k) % kKeysEach;  // the last round that wrote key k
            EXPECT_EQ(after.get_int("game" + std::to_string(g) + "key" + std::to_string(k), -1), last)
                << "game " << g << " key " << k;
        }
}

// Last writer wins a key, not the file: a key this run did not touch since
// its last save is never written back with an old value.
TEST_F(PrefsFile, ASaveWritesBackOnlyTheKeysThisRunChanged) {
    // Both open before anything is saved, so b knows nothing of a's later save, just like a second
    // game already running.
    Prefs a(path, &log), b(path, &log);
    a.set_int("Language", 1);
    ASSERT_TRUE(a.save());
    b.set_int("Language", 2);
    b.set_int("MusicOn", 0);
    ASSERT_TRUE(b.save());
    // ConsentSet is a's only change since its last save. Its memory still holds Language 1, and
    // writing that out would undo b's 2.
    a.set_int("ConsentSet", 1);
    ASSERT_TRUE(a.save());
    EXPECT_EQ(a.get_int("Language"), 2) << "a save brings in what the other copy saved";
    EXPECT_EQ(a.get_int("MusicOn"), 0);
    Prefs after(path, &log);
    EXPECT_EQ(after.all(), (std::map<std::string, int, std::less<>>{{"ConsentSet", 1}, {"Language", 2}, {"MusicOn", 0}}));
    EXPECT_TRUE(lines.empty());

    // Damaged meanwhile: kept aside, and what this run holds is written.
    write("kiln-prefs 1\nLanguage=oops\n");
    // The damaged file offers nothing to merge with, so writing VoiceOn alone would lose the other
    // three keys. They must come from what a holds in memory after its last save.
    a.set_int("VoiceOn", 0);
    ASSERT_TRUE(a.save());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].item, LogItem::DamagedPrefs);
    EXPECT_TRUE(fs::exists(path + ".damaged"));
    Prefs again(path, &log);
    EXPECT_EQ(again.all(),
              (std::map<std::string, int, std::less<>>{{"ConsentSet", 1}, {"Language", 2}, {"MusicOn", 0}, {"VoiceOn", 0}}));
}

// A game killed at any point of a write leaves every key with its old value
// or its new one, never a torn or empty store.
TEST_F(PrefsFile, KilledMidWriteEveryKeyHoldsItsOldOrNewValue) {
    {
        Prefs p(path, &log);
        p.set_int("ConsentSet", 1);
        p.set_int("FirstTimeGamePlay", 1);
        p.set_int("round", 0);
        ASSERT_TRUE(p.save());
    }
    std::uint64_t seed = 12345;
    // Steps a generator that wraps at 64 bits, then returns its upper 31 bits, as the low bits of
    // such a generator repeat quickly. The fixed seed gives the same delays in each run, from 200
    // to 3199 microseconds.
    auto next = [&] { return seed = seed * 6364136223846793005ull + 1442695040888963407ull, seed >> 33; };
    int last_round = 0;
    for (int kill = 0; kill < 100; ++kill) {
        pid_t pid = ::fork();
        if (pid == 0) {
            Prefs p(path, nullptr);
            // Carries on from the saved round, so the number only grows from one killed child to
            // the next. The loop has no exit: the child lives until SIGKILL.
            for (int round = p.get_int("round") + 1;; ++round) {
                p.set_int("round", round);
                p.set_int("filler" + std::to_string(round % 50), round);
                p.save();
            }
        }
        ::usleep(static_cast<useconds_t>(200 + next() % 3000));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);

        lines.clear();
        Prefs after(path, &log);
        EXPECT_TRUE(lines.empty()) << "kill " << kill << ": " << (lines.empty() ? "" : lines[0].msg);
        EXPECT_EQ(after.get_int("ConsentSet"), 1) << "kill " << kill;
        EXPECT_EQ(after.get_int("FirstTimeGamePlay"), 1) << "kill " << kill;
        // Equal is allowed, since a child may be killed before its first save completes. A smaller
        // number would mean that a finished save was lost.
        EXPECT_GE(after.get_int("round"), last_round) << "kill " << kill;
        last_round = after.get_int("round");
        // EXPECT failures do not stop the test, so this keeps one broken store from being reported
        // again for each remaining kill.
        if (::testing::Test::HasFailure()) break;
    }
    EXPECT_GT(last_round, 0) << "the writer got to save at all";
    // The next save clears what the killed writers left behind.
    Prefs p(path, &log);
    // No key was set on this object, so the clean-up must happen even when the save has no change
    // to write.
    ASSERT_TRUE(p.save());
    for (const auto& e : fs::directory_iterator(fs::path(path).parent_path()))
        EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}

// Without a path the store lives in memory only, and save() still reports success, so a caller
// needs no special case for it.
TEST(PrefsMemory, NeverTouchesAFile) {
    Prefs p;
    p.set_int("ConsentSet", 1);
    EXPECT_TRUE(p.save());
    EXPECT_EQ(p.get_int("ConsentSet"), 1);
    EXPECT_TRUE(p.path().empty());
}

}  // namespace
}  // namespace kiln
