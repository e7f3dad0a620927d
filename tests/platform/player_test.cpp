// The script player's parser and its frame-by-frame conventions:
// finger phases, the back key, `until` counting only what follows it.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "platform/play/player.h"
#include "platform/play/script.h"
#include "platform/play/snapshot.h"
#include "platform/play/trace.h"

namespace kiln::play {
namespace {

// --- parser ------------------------------------------------------------------------

Command parse_one(const std::string& line) {
    Script s;
    std::string error;
    EXPECT_TRUE(parse_script(line, "t.play", s, error)) << error;
    EXPECT_EQ(s.commands.size(), 1u);
    // The checks above don't stop the test, so an empty Command stands in when nothing was parsed,
    // instead of indexing an empty list.
    return s.commands.empty() ? Command{} : s.commands[0];
}

TEST(ScriptParse, CommandsAndTheirArguments) {
    // Leading blanks and the # comment are dropped, and quotes let an object name hold a space. A
    // drag fills both places: at is its start and to its end.
    Command c = parse_one("  drag @bowl @\"the truck\" 0.75   # carry it");
    EXPECT_EQ(c.op, Op::Drag);
    EXPECT_EQ(c.at.object, "bowl");
    EXPECT_EQ(c.to.object, "the truck");
    EXPECT_DOUBLE_EQ(*c.seconds, 0.75);

    // A place is either an object or a pair of numbers. With numbers the object name stays empty,
    // which is how the two are told apart here.
    c = parse_one("press -1.5 2");
    EXPECT_EQ(c.op, Op::Press);
    EXPECT_TRUE(c.at.object.empty());
    EXPECT_FLOAT_EQ(c.at.x, -1.5f);
    EXPECT_FLOAT_EQ(c.at.y, 2);

    // Unquoted words are joined into one text and a number at the end becomes the limit, so this
    // gives "Ads Play" and 5 seconds. Quotes keep double spaces and # as written, and with no
    // number after them seconds stays empty.
    c = parse_one("until log Ads Play 5");
    EXPECT_EQ(c.op, Op::UntilLog);
    EXPECT_EQ(c.text, "Ads Play");
    EXPECT_DOUBLE_EQ(*c.seconds, 5);
    c = parse_one("until log \"level  2 # x\"");
    EXPECT_EQ(c.text, "level  2 # x");
    EXPECT_FALSE(c.seconds);
    c = parse_one("until step 42");  // a lone number is the name, not the limit
    EXPECT_EQ(c.text, "42");

    // An option left out stays empty rather than 0, as y does here. The to= value lands in the
    // command's receiver, not in the tween.
    c = parse_one("tween truck move x=5.23 space=local time=2.5 delay=1 ease=linear loop=pingPong then=truckstop to=Scene2");
    EXPECT_EQ(c.op, Op::Tween);
    EXPECT_EQ(c.text, "truck");
    EXPECT_EQ(c.tween.kind, Move);
    EXPECT_FLOAT_EQ(*c.tween.x, 5.23f);
    EXPECT_FALSE(c.tween.y);
    EXPECT_TRUE(c.tween.local);
    EXPECT_FLOAT_EQ(*c.tween.time, 2.5f);
    EXPECT_FLOAT_EQ(c.tween.delay, 1);
    EXPECT_EQ(c.tween.ease, Linear);
    EXPECT_EQ(c.tween.loop, PingPong);
    EXPECT_EQ(c.tween.then, "truckstop");
    EXPECT_EQ(c.receiver, "Scene2");

    c = parse_one("spawn dot 1 2 -3");
    ASSERT_TRUE(c.spawn_at);
    EXPECT_EQ(*c.spawn_at, (Vec3{1, 2, -3}));
    EXPECT_EQ(parse_one("network off").on, false);
    // back has an op of its own, while escape below parses as an ordinary Op::Key; it acts as the
    // back key only when the script runs.
    EXPECT_EQ(parse_one("key back").op, Op::KeyBack);
    // Keys by SDL's lower-case names; shift+ holds shift.
    for (auto [text, key, shift] : {std::tuple{"key return", Key::Return, false}, {"key space 0.5", Key::Space, false},
                                    {"key shift+tab", Key::Tab, true}, {"key escape", Key::Escape, false},
                                    {"key left", Key::Left, false}, {"key down", Key::Down, false}}) {
        c = parse_one(text);
        EXPECT_EQ(c.op, Op::Key) << text;
        EXPECT_EQ(c.key, key) << text;
        EXPECT_EQ(c.shift, shift) << text;
    }
    EXPECT_EQ(parse_one("dump after-drop").text, "after-drop");
}

TEST(ScriptParse, BadLinesNameTheLineAndWhatWasExpected) {
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"fly 1 2", "t.play:1: unknown command \"fly\""},
        {"wait", "t.play:1: expected: wait T"},
        {"wait -1", "not a duration"},
        {"wait nan", "not a duration"},
        {"wait 1e400", "not a duration"},
        {"# fine\n\npress 1", "t.play:3: \"1\" is not a place"},
        {"press @", "needs an object name"},
        {"move 1 2 3 4", "expected: move X Y [T]"},
        {"drag 1 2 3 4", "expected: drag @OBJ"},
        {"release now", "takes nothing after it"},
        {"key home", "t.play:1: unknown key \"home\": the keys are back, return"},
        {"key Return", "unknown key \"Return\""},
        {"key shift+", "unknown key \"shift+\""},
        {"key", "expected: key NAME [T]"},
        {"key tab 1 2", "expected: key NAME [T]"},
        {"ad open", "expected: ad close"},
        {"network maybe", "expected: network on|off"},
        {"until frame 3", "expected until step, until scene or until log"},
        {"until step a b", "takes one name"},
        {"spawn a 1 2", "expected: spawn NAME [X Y Z]"},
        {"tween a fly", "unknown tween kind \"fly\""},
        {"tween a move x=", "is not a number"},
        {"tween a move colour=red", "unknown tween key \"colour\""},
        {"tween a move x=1 x=2", "given twice"},
        {"tween a move time=1 speed=2", "not both"},
        {"tween a move ease=wobbly", "unknown ease \"wobbly\""},
        {"tween a move loop=forever", "expected none, loop or pingPong"},
        {"tween a move time=-1", "from 0 to 3600"},
        // One limit for every duration, whatever carries it.
        {"wait 3600.5", "from 0 to 3600"},
        {"until step objD 1e8", "from 0 to 3600"},
        {"move 1 2 5000", "from 0 to 3600"},
        {"tween a move delay=1e5", "from 0 to 3600"},
        {"until log \"open", "unterminated"},
        {"press \"a\"b", "followed by a space"},
        {"dump", "expected: dump LABEL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Script s;
        std::string error;
        EXPECT_FALSE(parse_script(c.text, "t.play", s, error));
        // The first check finds the fragment anywhere, so a row may leave out the file and line.
        // The second wants the message to begin with the script's name, since rfind from position
        // 0 can match only at the start.
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        EXPECT_EQ(error.rfind("t.play:", 0), 0u) << error;
    }
}

TEST(ScriptParse, FramesForRoundsToTheNearestFrame) {
    EXPECT_EQ(frames_for(0.5, 60), 30);
    // At 60 frames a second 0.0083 s is 0.498 of a frame and gives 0, while 0.0084 s is 0.504 and
    // gives 1. The driver tests below rely on this rounding: 0.0167 s is 1.002 frames, so one, and
    // 0.05 s is three.
    EXPECT_EQ(frames_for(0.0083, 60), 0);
    EXPECT_EQ(frames_for(0.0084, 60), 1);
    EXPECT_EQ(frames_for(0, 60), 0);
    EXPECT_EQ(frames_for(1, 24), 24);
}

// --- driver ------------------------------------------------------------------------

std::vector<std::string>* g_seen = nullptr;

// Records the first touch's phase and the back key every frame, and runs its
// step "ping" on the frames named by `ping_every`.
class Watcher : public Behaviour {
    KILN_BEHAVIOUR(Watcher)
public:
    int ping_every = 0;
    void update() override {
        const InputState& in = engine().input();
        std::string s;
        if (in.touches.empty()) s = "-";
        else s = "0123"[static_cast<int>(in.touches[0].phase)];
        // A capital marks the frame in which the key went down, a small letter the later frames in
        // which it is still held.
        if (in.back_held) s += in.back_went_down ? "B" : "b";
        // The keys are printed as one number, so shift+tab shows as k4s. Shift is noted only on a
        // frame where a key goes down, not while it is held.
        if (in.keys_went_down) s += "k" + std::to_string(in.keys_went_down) + (in.keys_shifted ? "s" : "");
        g_seen->push_back(s);
        // A zero ping_every turns the pings off and also keeps the modulo from dividing by zero.
        if (ping_every && engine().frame_count() % ping_every == 0) call("ping");
    }
    void ping() {}
};

// Ties names to members: the step is called as "ping", and the snapshot prints ping_every under
// the name given here. Renaming either means changing the scripts and expected strings too.
const BehaviourClass& Watcher::klass() {
    static const BehaviourClass c = BehaviourClass::of<Watcher>("Watcher", {step("ping", &Watcher::ping)},
                                                               {field("ping_every", &Watcher::ping_every)});
    return c;
}

// Runs scripts at 60 frames a second on an engine holding a camera, the watcher and one object.
// The watcher adds one entry to seen per frame, and the trace is written to out. SnapshotFields
// finds objects by index, so the order of creation in SetUp matters.
class PlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Must be set before any frame runs, because the watcher writes through this pointer
        // unchecked. TearDown clears it, as seen goes away with the fixture.
        g_seen = &seen;
        engine.set_trace(&trace);
        trace.set_output(&out);
        engine.add_scene("t", 0);
        ASSERT_TRUE(engine.load_scene_now("t"));
        SceneObject& cam = engine.create(std::string(kCameraName));
        cam.add_camera();
        cam.set_position({0, 0, -10});
        watcher = &engine.attach<Watcher>(engine.create("watcher"));
        SceneObject& thing = engine.create("thing");
        thing.set_position({2, 1, 0});
    }
    void TearDown() override { g_seen = nullptr; }

    RunResult play(const std::string& text, double after = 0) {
        std::string error;
        EXPECT_TRUE(parse_script(text, "t.play", script, error)) << error;
        return driver.run(script, after);
    }
    std::string phases() const {
        std::string s;
        for (const auto& x : seen) s += x + " ";
        return s;
    }

    // Members are built from top to bottom, so the engine must stay first: trace and driver take
    // it in their initialisers, and driver also takes trace and device.
    Engine engine;
    TraceWriter trace{engine};
    std::ostringstream out;
    ScriptedDevice device;
    Player driver{engine, trace, device, 60};
    Script script;
    Watcher* watcher = nullptr;
    std::vector<std::string> seen;
};

// 0 Began, 1 Moved, 2 Stationary, 3 Ended, - no touch.
TEST_F(PlayerTest, FingerPhasesOneFrameEach) {
    // In frames: press 1, wait 3, move 3, release 1, wait 1, tap 3, drag 4, which makes the 16
    // entries below. Tap and drag both put a still frame before the release, so the finger never
    // lifts straight out of a move.
    RunResult r = play("press 0 0\nwait 0.05\nmove 1 1 0.05\nrelease\nwait 0.0167\ntap @thing\n"
                       "drag @thing 0 0 0.0167\n");
    EXPECT_EQ(r.code, 0) << r.message;
    EXPECT_EQ(phases(), "0 2 2 2 1 1 1 3 - 0 2 3 0 1 2 3 ");
}

TEST_F(PlayerTest, MoveGoesInAStraightLineOnePositionPerFrame) {
    // Numbers and @thing in the script both mean places in the world, so the expected screen
    // points come through the same camera. SetUp put thing at 2, 1, 0.
    Vec2 a = engine.world_to_screen({0, 0, 0}), b = engine.world_to_screen({2, 1, 0});
    std::vector<Vec2> at;
    // The hook notes one position per frame. The script has no release, so there is a touch to
    // read in each of them.
    engine.add_after_frame([&] { at.push_back(engine.input().touches.at(0).position); });
    RunResult r = play("press 0 0\nmove @thing 0.05\n");
    ASSERT_EQ(r.code, 0) << r.message;
    // One frame for the press and three for the 0.05 s move, which lie at one third, two thirds
    // and the whole way. The points between get a tolerance; the last is compared with == against
    // the target.
    ASSERT_EQ(at.size(), 4u);
    EXPECT_EQ(at[0], a);
    EXPECT_NEAR(at[1].x, a.x + (b.x - a.x) / 3, 1e-3);
    EXPECT_NEAR(at[2].y, a.y + 2 * (b.y - a.y) / 3, 1e-3);
    EXPECT_EQ(at[3], b);
}

TEST_F(PlayerTest, BackKeyHeldForItsTime) {
    // With no time given the key is held for a single frame. 0.05 s holds it for three, of which
    // just the first counts as going down.
    RunResult r = play("key back\nwait 0.0167\nkey back 0.05\n");
    EXPECT_EQ(r.code, 0) << r.message;
    EXPECT_EQ(phases(), "-B - -B -b -b ");
}

// A key goes down on its first frame only; escape is the back key too, as in the window.
TEST_F(PlayerTest, KeysGoDownOnTheirFirstFrame) {
    // The two bare entries after k4s are tab still held for the rest of its 0.05 s. Escape sets
    // the back state as well as its own key number, hence both B and k128.
    RunResult r = play("key return\nkey shift+tab 0.05\nkey escape\nkey right\n");
    EXPECT_EQ(r.code, 0) << r.message;
    EXPECT_EQ(phases(), "-k1 -k4s - - -Bk128 -k16 ");
}

// A step that ran before `until` started does not satisfy it.
TEST_F(PlayerTest, UntilCountsOnlyWhatFollowsIt) {
    watcher->ping_every = 10;
    RunResult r = play("wait 0.2\nuntil step ping 0.1\n");  // pings at 10 and 20; the next at 30
    // The wait takes 12 frames and so swallows the ping at frame 10. The limit of 0.1 s adds 6
    // more, and the run gives up at frame 18, before the ping at 20.
    EXPECT_EQ(r.code, kExitTimeout);
    EXPECT_EQ(r.message, "t.play:2: timed out after 0.1 s waiting for step \"ping\"");
    EXPECT_EQ(engine.frame_count(), 18u);
}

TEST_F(PlayerTest, UntilStopsOnTheFrameItSees) {
    watcher->ping_every = 10;
    RunResult r = play("wait 0.2\nuntil step ping\ndump seen\n");
    ASSERT_EQ(r.code, 0) << r.message;
    // The wait ends at frame 12, so the ping at 20 is the first that counts. The run stops on that
    // very frame: neither the dump nor the closing snapshot takes a frame of its own.
    EXPECT_EQ(engine.frame_count(), 20u);
    EXPECT_EQ(driver.snapshots().size(), 2u);  // "seen" and "end"
    EXPECT_EQ(driver.snapshots()[1]["label"], "end");
}

TEST_F(PlayerTest, ScriptErrorsAtRunTimeNameTheLine) {
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"wait 0.1\npress @ghost", "t.play:2: no object named \"ghost\" in scene \"t\""},
        {"move 1 1", "t.play:1: move: no finger is down (press first)"},
        {"press 0 0\ntap 1 1", "t.play:2: tap: the finger is already down"},
        {"tween ghost move x=1", "t.play:1: no object named \"ghost\""},
        {"tween thing move x=1 to=ghost", "t.play:1: no object named \"ghost\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Each row gets its own engine and player, so a finger left down or a scene changed by one
        // row can't affect the next. The only object made is thing, which leaves ghost unknown.
        Engine e;
        TraceWriter t{e};
        e.set_trace(&t);
        e.add_scene("t", 0);
        ASSERT_TRUE(e.load_scene_now("t"));
        e.create("thing");
        ScriptedDevice d;
        Player drv{e, t, d, 60};
        Script s;
        std::string error;
        ASSERT_TRUE(parse_script(c.text, "t.play", s, error)) << error;
        RunResult r = drv.run(s, 10);
        EXPECT_EQ(r.code, kExitUsage);
        EXPECT_EQ(r.message.rfind(c.message, 0), 0u) << r.message;
        // The closing snapshot is taken even when the script stops on an error.
        EXPECT_EQ(drv.snapshots().back()["label"], "end");
    }
}

TEST_F(PlayerTest, QuitEndsTheRunAfterItsFrame) {
    engine.add_after_frame([&] {
        if (engine.frame_count() == 3) engine.quit();
    });
    // The wait alone would last 60 frames, but the quit on frame 3 cuts it short. The dump after
    // it is skipped and the 5 passed to run adds no frames, leaving only the "end" snapshot.
    // Quitting still counts as success.
    RunResult r = play("wait 1\ndump never\n", 5);
    EXPECT_EQ(r.code, 0) << r.message;
    EXPECT_EQ(engine.frame_count(), 3u);
    EXPECT_EQ(driver.snapshots().size(), 1u);
    EXPECT_NE(out.str().find("\"ev\":\"quit\""), std::string::npos);
}

TEST_F(PlayerTest, NetworkFollowsTheScript) {
    EXPECT_TRUE(engine.network_reachable());
    // The setting outlasts the run that made it, as it is read from the engine after play has
    // returned.
    play("network off\n");
    EXPECT_FALSE(engine.network_reachable());
    play("network on\n");
    EXPECT_TRUE(engine.network_reachable());
}

TEST_F(PlayerTest, TweenCommandIssuesTheRequest) {
    // The watcher's ping_every is 0 here, so the only ping that can end the until is the one sent
    // when the tween completes. The tween takes about 6 frames, well inside the limit of 1 s.
    RunResult r = play("tween thing move x=4 time=0.1 ease=linear then=ping to=watcher\nuntil step ping 1\n");
    ASSERT_EQ(r.code, 0) << r.message;
    EXPECT_FLOAT_EQ(engine.find("thing")->position().x, 4);
    EXPECT_NE(out.str().find("\"ev\":\"tween\",\"obj\":\"thing\",\"kind\":\"move\",\"op\":\"complete\""),
              std::string::npos)
        << out.str();
}

// Snapshot values: floats in shortest form, behaviours with their fields.
TEST_F(PlayerTest, SnapshotFields) {
    SceneObject& thing = *engine.find("thing");
    thing.set_local_scale({0.1f, 1, 1});
    thing.set_local_rotation({0, 0, -90});
    Sprite& s = thing.add_sprite();
    s.color = {1, 1, 1, 1.5f};
    watcher->ping_every = 7;
    // The snapshot is taken directly, with no frame run. The rotation of -90 comes out as 270, the
    // alpha of 1.5 is kept unclamped, and a part the object doesn't have, such as a collider, gets
    // no entry at all.
    Json snap = snapshot(engine, "x");
    const Json& objs = snap["objects"];
    ASSERT_EQ(objs.size(), 3u);
    const Json& t = objs[2];
    EXPECT_EQ(t["name"], "thing");
    EXPECT_EQ(t["localScale"].dump(), "[0.1,1,1]");
    EXPECT_EQ(t["localRotation"].dump(), "[0,0,270]");
    EXPECT_EQ(t["sprite"]["color"].dump(), "[1,1,1,1.5]");
    EXPECT_FALSE(t.contains("collider"));
    EXPECT_EQ(objs[1]["behaviours"].dump(), R"([{"type":"Watcher","enabled":true,"ping_every":7}])");
}

}  // namespace
}  // namespace kiln::play
