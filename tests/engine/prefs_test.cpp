// The persistent integer store: round trip, interrupted writes, damage.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/log.h"
#include "engine/prefs.h"

namespace kiln {
namespace {

namespace fs = std::filesystem;

class PrefsFile : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("kiln-prefs-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                           "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        path = (dir / "sub" / "prefs").string();
        log.add_sink([this](const LogLine& l) { lines.push_back(l); });
    }
    void TearDown() override { fs::remove_all(dir); }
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
    const std::vector<std::string> damaged = {
        "",                                  // empty
        "not a prefs file\n",                // wrong header
        "kiln-prefs 1\nConsentSet=yes\n",    // not a number
        "kiln-prefs 1\nConsentSet=99999999999\n",  // out of range
        "kiln-prefs 1\n=3\n",                // no key
        std::string("kiln-prefs 1\nA=1\0\0\0", 20),  // binary junk
    };
    for (const auto& text : damaged) {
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
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), text);
        p.set_int("ConsentSet", 1);
        ASSERT_TRUE(p.save());
        EXPECT_TRUE(fs::exists(path + ".damaged")) << "a save never overwrites the kept file";
    }
}

TEST_F(PrefsFile, AnUnwritableLocationReportsFailure) {
    fs::create_directories(dir);
    std::ofstream(dir / "sub") << "a file where the folder should be";
    Prefs p(path, &log);
    p.set_int("ConsentSet", 1);
    EXPECT_FALSE(p.save());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].item, LogItem::PrefsWrite);
}

TEST(PrefsMemory, NeverTouchesAFile) {
    Prefs p;
    p.set_int("ConsentSet", 1);
    EXPECT_TRUE(p.save());
    EXPECT_EQ(p.get_int("ConsentSet"), 1);
    EXPECT_TRUE(p.path().empty());
}

}  // namespace
}  // namespace kiln
