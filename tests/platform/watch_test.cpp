// A designer's live reload: the watchers see saves (also by rename) and no
// other files, a burst of changes makes one batch, sprites are rebuilt with
// the converter without a shell between, and the reload itself: the scene on
// screen started again from its new file with the camera kept, a bad file
// refused with the old scene left running, another scene's file loading that
// scene, a rebuilt sprite's new size.
#include "platform/watch/live_reload.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "platform/data/scene_loader.h"
#include "platform/watch/file_watcher.h"
#include "platform/watch/sprite_build.h"

namespace kiln::watch {
namespace {

namespace fs = std::filesystem;

// A folder of its own for each test: the process id keeps parallel runs apart, and the static
// counter keeps the folders of one run apart.
class TempFolder {
public:
    TempFolder() {
        static int n = 0;
        path = (fs::temp_directory_path() / ("kiln-watch-" + std::to_string(::getpid()) + "-" + std::to_string(++n))).string();
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempFolder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    std::string path;
};

// Makes the parent folders first, so a test can write into a new folder. The stream is a temporary
// that closes with the statement, so the text is on file before a watcher is asked.
void write(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Saves as many editors do: a new file beside, renamed over the old one.
void save_by_rename(const std::string& path, const std::string& text) {
    // The watched endings are .json and .svg and this name ends in .tmp~, so only the rename
    // should be reported, under the final name.
    write(path + ".tmp~", text);
    fs::rename(path + ".tmp~", path);
}

// One save can be noticed more than once and in no fixed order, so the list is sorted and stripped
// of duplicates before tests compare it exactly.
std::vector<std::string> changes(FileWatcher& w) {
    std::vector<std::string> out;
    w.changes(out);
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// --- The batch ------------------------------------------------------------------

TEST(ChangeBatch, ReadyOnceQuietOrAfterTheLongestWait) {
    struct Case {
        std::vector<double> adds;  // times of changes to one file
        double now;
        bool ready;
    } cases[] = {
        {{}, 5, false},                       // nothing changed
        {{0}, 0.05, false},                   // still within the quiet time
        {{0}, 0.1, true},                     // quiet long enough
        {{0, 0.08, 0.16}, 0.2, false},        // a burst keeps it waiting
        {{0, 0.08, 0.16}, 0.26, true},        // ... until it is over
        {{0, 0.09, 0.18, 0.27, 0.36, 0.45}, 0.5, true},  // written over and over: at most 0.5 s
    };
    for (const Case& c : cases) {
        // 0.1 s is the quiet time and 0.5 s the longest wait, counted from the first change. The
        // fourth row is asked 0.04 s after its last change and must wait. The last row is asked
        // only 0.05 s after its last change, but 0.5 s after its first, so it is ready.
        ChangeBatch b(0.1, 0.5);
        for (double t : c.adds) b.add("a.json", t);
        EXPECT_EQ(b.ready(c.now), c.ready) << c.adds.size() << " changes, asked at " << c.now;
    }
    ChangeBatch b(0.1, 0.5);
    b.add("a.json", 0);
    b.add("b.svg", 0.01);
    b.add("a.json", 0.02);
    EXPECT_EQ(b.take(), (std::vector<std::string>{"a.json", "b.svg"}));
    EXPECT_TRUE(b.empty());
}

// --- The watchers ---------------------------------------------------------------

class Watchers : public ::testing::TestWithParam<bool> {  // polling?
protected:
    // The parameter picks the kind of watcher. ASSERT cannot be used in a function that returns a
    // value, so a failure is reported here and the test's own ASSERT_TRUE stops before a null
    // watcher is used.
    std::unique_ptr<FileWatcher> make(const WatchTargets& targets) {
        if (GetParam()) return make_polling_watcher(targets, 0);
        std::string error;
        auto w = make_notify_watcher(targets, error);
        EXPECT_TRUE(w) << error;
        return w;
    }
};

TEST_P(Watchers, SeeSavesAndRenamesOfWantedFilesOnly) {
    TempFolder t;
    const std::string scenes = t.path + "/scenes", sprites = t.path + "/sprites";
    write(scenes + "/A.json", "{}");
    write(sprites + "/menu/play.svg", "<svg/>");
    auto w = make({{{scenes, false}, {sprites, true}}, {".json", ".svg"}});
    ASSERT_TRUE(w);
    EXPECT_TRUE(changes(*w).empty());

    usleep(2000);  // a later time stamp for the polling watcher
    write(scenes + "/A.json", "{ }");
    EXPECT_EQ(changes(*w), (std::vector<std::string>{scenes + "/A.json"}));

    usleep(2000);
    save_by_rename(scenes + "/A.json", "{  }");
    write(scenes + "/.A.json.swp", "x");   // hidden
    write(scenes + "/notes.txt", "x");     // not a scene
    write(scenes + "/test/T.json", "{}");  // a folder the scenes' watch does not go into
    EXPECT_EQ(changes(*w), (std::vector<std::string>{scenes + "/A.json"}));

    usleep(2000);
    write(sprites + "/menu/play.svg", "<svg />");
    write(sprites + "/newcollection/star.svg", "<svg/>");  // a collection made while watching
    // The new folder and its file both appear before the watcher is asked, so noticing the folder
    // is not enough: the file already in it must be reported. The save after this shows that the
    // new folder is itself watched.
    EXPECT_EQ(changes(*w), (std::vector<std::string>{sprites + "/menu/play.svg", sprites + "/newcollection/star.svg"}));
    usleep(2000);
    write(sprites + "/newcollection/star.svg", "<svg  />");
    EXPECT_EQ(changes(*w), (std::vector<std::string>{sprites + "/newcollection/star.svg"}));
}

INSTANTIATE_TEST_SUITE_P(Kinds, Watchers, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "polling" : "notify"; });

// --- Rebuilding a sprite ------------------------------------------------------------

TEST(SpriteBuild, ConvertsWithTheFileNameAsAnArgumentNeverThroughAShell) {
    TempFolder t;
    // A name a shell would split and run.
    const std::string svg = t.path + "/odd name; touch " + t.path + "/ran.svg";
    // The name contains slashes, so write makes a chain of nested folders for it. Split by a
    // shell, its second half would create ran.svg directly in the temporary folder, which is
    // checked below.
    write(svg, R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="20"><rect width="40" height="20" fill="red"/></svg>)");
    const std::string png = t.path + "/out/odd.png";
    std::string error;
    ASSERT_TRUE(convert_svg(svg, png, error)) << error;
    std::ifstream in(png, std::ios::binary);
    char sig[8] = {};
    in.read(sig, 8);
    EXPECT_EQ(std::string(sig + 1, 3), "PNG");
    EXPECT_FALSE(fs::exists(t.path + "/ran.svg"));
    EXPECT_FALSE(fs::exists(png + ".tmp"));

    write(t.path + "/broken.svg", "<svg width=");
    EXPECT_FALSE(convert_svg(t.path + "/broken.svg", t.path + "/out/broken.png", error));
    EXPECT_NE(error.find(t.path + "/broken.svg"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(t.path + "/out/broken.png"));
    EXPECT_TRUE(fs::exists(png)) << "a failed conversion leaves other pictures alone";
}

TEST(SpriteBuild, ARebuiltSpriteKeepsItsIdAndANewOneGoesLast) {
    SpriteCatalog c;
    c.add_collection("menu", 50).sprites = {{"a", 10, 10, {0.5f, 0.5f}}, {"b", 10, 10, {0.5f, 0.5f}}};
    update_sprite(c, "menu", {"a", 30, 20, {0, 0}});
    // A sprite's id is its place in the list. Sorted by name, 0new would come first and shift a
    // and b. Added last it gets 2, and ids already in use keep their meaning.
    update_sprite(c, "menu", {"0new", 5, 5, {0.5f, 0.5f}});
    EXPECT_EQ(c.id_of("menu", "a"), 0);
    EXPECT_EQ(c.info("menu", 0)->width_px, 30);
    EXPECT_EQ(c.id_of("menu", "b"), 1);
    EXPECT_EQ(c.id_of("menu", "0new"), 2);
    EXPECT_EQ(c.collection("menu")->pixels_per_unit, 50);
}

// --- The reload -----------------------------------------------------------------------

std::string scene_text(const std::string& scene, float box_x, const std::string& sprite = "s") {
    // std::to_string writes 2.5 as 2.500000, the same number in JSON. Tests of refused files pass
    // a wrong scene or sprite name on purpose.
    return R"({"scene": ")" + scene + R"(", "objects": [
      {"name": "Camera", "position": [0, 0, -10], "camera": {}},
      {"name": "box", "position": [)" + std::to_string(box_x) + R"(, 0, 0],
       "sprite": {"collection": "c", "name": ")" + sprite + R"("}}]})";
}

class Reload : public ::testing::Test {
protected:
    // The order matters: the files must exist before scene A is loaded, and the live reload starts
    // last so that these first writes do not count as saves.
    void SetUp() override {
        write(t.path + "/scenes/A.json", scene_text("A", 1));
        write(t.path + "/scenes/B.json", scene_text("B", 7));
        write(t.path + "/sprites/c/s.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100"/>)");
        engine.add_scene("A", 0);
        engine.add_scene("B", 1);
        engine.set_scene_source(data::scene_source(t.path + "/scenes", registry));
        engine.sprites().add_collection("c").sprites = {{"s", 100, 100, {0.5f, 0.5f}}};
        engine.log().add_sink([this](const LogLine& l) { lines.push_back(l.msg); });
        ASSERT_TRUE(engine.load_scene_now("A"));
        // The hook returns a second function that is run later to put the kept values back. Here
        // that function only counts its calls.
        game.keep_on_reload = [this] { return std::function<void()>([this] { ++restored; }); };
        // With a quiet time of 0 a save is acted on in the next frame, so the tests need not wait.
        live = std::make_unique<LiveReload>(
            engine, registry, game,
            WatchSettings{.assets = t.path, .built_assets = t.path + "/built", .scene_file = {}, .pace = false, .quiet = 0});
        std::string error;
        ASSERT_TRUE(live->start(error)) << error;
    }
    // Looks the box up on each call, because a reload builds the scene's objects anew.
    float box_x() { return engine.find("box")->position().x; }

    TempFolder t;
    BehaviourRegistry registry;
    GameDescription game;
    std::vector<std::string> lines;
    int restored = 0;
    Engine engine;
    // Declared last and so destroyed first, while the engine, registry and game it was given still
    // exist.
    std::unique_ptr<LiveReload> live;
};

TEST_F(Reload, StartsTheSceneAgainFromItsFileWithTheCameraKept) {
    // The file puts the camera at x = 0, so finding 4 after the reload shows that the position was
    // kept.
    engine.find("Camera")->set_local_position({4, 0, -10});
    engine.frame(1.0 / 60);
    EXPECT_TRUE(lines.empty());
    save_by_rename(t.path + "/scenes/A.json", scene_text("A", 2.5f));
    engine.frame(1.0 / 60);
    EXPECT_EQ(engine.scene().name, "A");
    EXPECT_FLOAT_EQ(box_x(), 2.5f);
    EXPECT_FLOAT_EQ(engine.find("Camera")->local_position().x, 4);
    EXPECT_EQ(restored, 0) << "the kept values go back once the new scene has started";
    engine.frame(1.0 / 60);
    EXPECT_EQ(restored, 1);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("reloaded A.json in ", 0), 0u) << lines[0];
    EXPECT_EQ(live->status().line, lines[0]);
}

TEST_F(Reload, ABadFileLeavesTheOldSceneRunningUntilAGoodOne) {
    // The cases are text that ends too early, an unknown sprite and another scene's name. The
    // first text is 27 characters long, so its error is at column 28, just past the end. The other
    // two put the box at 3, so a refused file that was applied anyway would show.
    struct Case {
        std::string text, error;
    } cases[] = {
        {R"({"scene": "A", "objects": [)", "A.json: line 1, column 28: not valid JSON"},
        {scene_text("A", 3, "nope"), R"(A.json: objects[1] ("box").sprite.name: no sprite "nope" in the collection "c")"},
        {scene_text("B", 3), R"(A.json: scene: expected the scene's catalogue name "A", got "B")"},
    };
    for (const Case& c : cases) {
        lines.clear();
        write(t.path + "/scenes/A.json", c.text);
        engine.frame(1.0 / 60);
        // The second frame shows that a refused file is not tried again on its own: there is still
        // just one log line.
        engine.frame(1.0 / 60);
        EXPECT_FLOAT_EQ(box_x(), 1) << c.error;
        EXPECT_EQ(live->status().error.rfind(c.error, 0), 0u) << live->status().error;
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0], "reload failed: " + live->status().error);
    }
    write(t.path + "/scenes/A.json", scene_text("A", 5));
    engine.frame(1.0 / 60);
    EXPECT_FLOAT_EQ(box_x(), 5);
    EXPECT_TRUE(live->status().error.empty());
}

TEST_F(Reload, AnotherScenesFileLoadsThatScene) {
    write(t.path + "/scenes/B.json", scene_text("B", 8));
    // The box position tells the files apart: 7 is the old B, 8 the new one, and 9 this copy in a
    // subfolder, which must not be loaded.
    write(t.path + "/scenes/test/B.json", scene_text("B", 9));  // not the catalogue's file
    engine.frame(1.0 / 60);
    EXPECT_EQ(engine.scene().name, "B");
    EXPECT_FLOAT_EQ(box_x(), 8);
}

TEST_F(Reload, ASavedSpriteIsRebuiltWithItsNewSize) {
    std::string rebuilt;
    live->on_sprite_rebuilt([&](const std::string& c, const std::string& n) { rebuilt = c + "/" + n; });
    write(t.path + "/sprites/c/s.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="250" height="50"/>)");
    engine.frame(1.0 / 60);
    engine.frame(1.0 / 60);
    EXPECT_EQ(rebuilt, "c/s");
    EXPECT_TRUE(fs::exists(t.path + "/built/sprites/c/s.png"));
    EXPECT_EQ(engine.sprites().info("c", 0)->width_px, 250);
    // 250 pixels at 100 pixels per unit give 2.5 units; the old picture gave 100 / 100 = 1.
    EXPECT_FLOAT_EQ(engine.find("box")->sprite()->size.x, 2.5f) << "the scene on screen was built again";
    ASSERT_FALSE(lines.empty());
    // One line names both files, so the rebuilt sprite and the restarted scene are reported as a
    // single reload.
    EXPECT_EQ(lines.back().rfind("reloaded c/s.svg and A.json in ", 0), 0u) << lines.back();
}

}  // namespace
}  // namespace kiln::watch
