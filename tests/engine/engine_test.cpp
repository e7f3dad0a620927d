// The engine's frame loop, step delivery, the missing-object path, routines,
// delayed steps and scene loads.
#include <gtest/gtest.h>

#include <cmath>

#include <functional>
#include <set>

#include "engine/engine.h"
#include "tests/engine/test_behaviours.h"

namespace kiln {
namespace {

using test::journal;
using test::LogCapture;
using test::Recorder;
using test::Echo;

// Drives an engine by hand, one frame call at a time, and checks what its behaviours did. Small
// probe behaviours write to a shared journal or count their own calls, and the tests compare those
// records with the expected order. Steps are sent by name, so each probe's class table ties a name
// to a method. Much of the work takes effect later: starts wait for the next frame, while
// destruction and scene loads asked for in a step wait for a frame's end, so the number of frames
// run before each check matters. This frame length is the usual one, at sixty a second.
constexpr float kDt = 1.0f / 60;

// Each test gets a new engine from the fixture, but the journal is reached through a free function
// and is not part of that engine, so it has to be emptied before each test.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override { journal().clear(); }
    Engine e;
};

// One behaviour that notes each phase it takes part in, so the order of a
// frame can be read off the journal.
class PhaseProbe : public Behaviour {
    KILN_BEHAVIOUR(PhaseProbe)
public:
    bool wants_pointer() const override { return true; }
    // The delay and the tween both last 0.01 s, less than one frame of 1/60 s, and the routine
    // waits for one frame. All three therefore fall due together in the frame after the start,
    // where their order can be compared.
    void start() override {
        note("start");
        start_routine(routine());
        after(0.01f, "delayed");
        tween(object(), {.kind = Scale, .x = 2.f, .time = 0.01f, .ease = Linear, .then = "tweened"});
    }
    void update() override {
        // Updates also run in the frame that starts the behaviour. Noting just the second one
        // keeps the first frame's journal down to the start alone.
        if (engine().frame_count() == 2) note("update");
    }
    void on_grab() override { note("grab"); }
    void on_follow() override { note("follow"); }
    void on_contact(SceneObject&) override { note("contact"); }
    void delayed() { note("delayed"); }
    void tweened() { note("tween"); }
    Routine routine() {
        co_await next_frame();
        note("routine");
    }
    void note(const char* what) { journal().push_back(what); }
};

// The names in this table are what the delay and the tween's completion use to find their methods,
// so they must match the strings given in start().
const BehaviourClass& PhaseProbe::klass() {
    static const BehaviourClass c = BehaviourClass::of<PhaseProbe>(
        "PhaseProbe", {step("delayed", &PhaseProbe::delayed), step("tweened", &PhaseProbe::tweened)});
    return c;
}

TEST_F(EngineTest, FrameRunsPhasesInTheDocumentedOrder) {
    auto& cam = e.create("Camera");
    cam.add_camera();
    cam.set_position({0, 0, -10});
    auto& a = e.create("a");
    a.add_collider().size = {2, 2, 0.2f};
    auto& trig = e.create("trigger");
    trig.add_collider().trigger = true;
    trig.set_position({50, 0, 0});  // apart until frame 2
    e.attach<PhaseProbe>(a);

    e.frame(kDt);
    ASSERT_EQ(journal(), (std::vector<std::string>{"start"}));
    journal().clear();

    trig.set_position({0, 0, 0});
    // The touch meets object a at the origin, so a single Began is enough for both the grab and
    // the follow in this frame. The trigger was moved onto a just before, which makes the contact
    // new in this frame too.
    e.input_mut().touches = {{0, {640, 360}, TouchPhase::Began}};
    e.frame(kDt);
    EXPECT_EQ(journal(), (std::vector<std::string>{"grab", "follow", "update", "contact", "routine", "delayed",
                                                   "tween"}));
}

TEST_F(EngineTest, StepReachesEveryBehaviourThatHasItAndNoOther) {
    auto& o = e.create("o");
    e.attach<Recorder>(o);
    e.attach<Echo>(o);
    // One send reaches both behaviours, in the order they were attached, and returns true because
    // at least one of them has the step.
    EXPECT_TRUE(e.send(o, "ping"));
    EXPECT_EQ(journal(), (std::vector<std::string>{"o.ping", "o.echo"}));

    LogCapture logs(e);
    EXPECT_FALSE(e.send(o, "nobody"));
    EXPECT_EQ(logs.lines.size(), 0u) << "a completion or delayed step nobody answers is dropped silently";
    // The required form differs from a plain send just in its report: it fails in the same way but
    // logs one UnknownStep line that carries the step's name.
    EXPECT_FALSE(e.send_required(o, "nobody", nullptr));
    ASSERT_EQ(logs.count(LogItem::UnknownStep), 1);
    EXPECT_NE(logs.lines[0].msg.find("nobody"), std::string::npos);
    EXPECT_FALSE(e.send(o, "")) << "the empty name reaches nothing";
}

TEST_F(EngineTest, StepArgumentsFollowTheStepsSignature) {
    auto& o = e.create("o");
    auto& r = e.attach<Recorder>(o);
    e.send(o, "number", 3);
    EXPECT_EQ(r.last_arg, 3);
    // A missing number arrives as 0. The earlier 3 is still in last_arg, so this also shows that
    // the step really ran again.
    e.send(o, "number");
    EXPECT_EQ(r.last_arg, 0);
    e.send(o, "ping", 7);  // an argument to a step that takes none is ignored
    EXPECT_EQ(r.hits, 1);

    // A step that takes a name gets it; sent without one, it gets the empty name.
    journal().clear();
    e.send(o, "named", std::string_view("item4"));
    e.send(o, "named");
    e.send(o, "ping", std::string_view("item4"));  // a name to a step that takes none is ignored
    EXPECT_EQ(journal(), (std::vector<std::string>{"o.named item4", "o.named ", "o.ping"}));
}

TEST_F(EngineTest, MissingObjectStopsTheStepLogsOnceAndTheGameGoesOn) {
    auto& o = e.create("holder");
    auto& r = e.attach<Recorder>(o);
    // The step notes "before", looks up this name, then notes "after". While no such object
    // exists, the journal must end at "before", which proves that the rest of the step was
    // skipped.
    r.target = "Arrow9";
    LogCapture logs(e);
    e.send(o, "poke");
    EXPECT_EQ(journal(), (std::vector<std::string>{"holder.poke before"}));
    ASSERT_EQ(logs.lines.size(), 1u);
    const auto& line = logs.lines[0];
    EXPECT_EQ(line.item, LogItem::MissingObject);
    EXPECT_EQ(line.level, LogLevel::Error);
    // The log line has to name the step, the behaviour's class and the object that was sought, so
    // that the broken reference can be traced from the log alone.
    for (const char* part : {"poke", "Recorder", "Arrow9"}) EXPECT_NE(line.msg.find(part), std::string::npos) << part;

    e.create("Arrow9");
    // The step runs again from its beginning once the object exists; the earlier failure has not
    // disabled the behaviour.
    e.send(o, "poke");
    EXPECT_EQ(journal().back(), "holder.poke after");
    EXPECT_EQ(e.find("Arrow9")->tag(), "poked");
}

// Runs one verb on an object named "part" that has no components at all.
class PartUser : public Behaviour {
    KILN_BEHAVIOUR(PartUser)
public:
    std::function<void(PartUser&)> verb;
    bool finished = false;
    void use() {
        verb(*this);
        // Reached only when the verb returns normally, so a flag still false shows that the step
        // was stopped inside the verb.
        finished = true;
    }
    using Behaviour::hide;
    using Behaviour::play;
    using Behaviour::play_particles;
    using Behaviour::set_order;
    using Behaviour::show;
    using Behaviour::swap_sprite;
};

const BehaviourClass& PartUser::klass() {
    static const BehaviourClass c = BehaviourClass::of<PartUser>("PartUser", {step("use", &PartUser::use)});
    return c;
}

TEST_F(EngineTest, AMissingPartStopsTheStepLikeAMissingObject) {
    struct Case {
        const char* part;
        std::function<void(PartUser&)> verb;
    };
    // Each verb is paired with the kind of part it needs. That word must appear in the log line,
    // along with the step, the class and both object names.
    const Case cases[] = {
        {"sprite", [](PartUser& u) { u.show("part"); }},
        {"sprite", [](PartUser& u) { u.hide("part"); }},
        {"sprite", [](PartUser& u) { u.set_order("part", 3); }},
        {"sprite", [](PartUser& u) { u.swap_sprite("part", "other"); }},
        {"audio source", [](PartUser& u) { u.play("part"); }},
        {"particle system", [](PartUser& u) { u.play_particles("part"); }},
    };
    // The object itself must exist, or the failure would be a missing object and not a missing
    // part.
    e.create("part");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.part);
        auto& o = e.create("user");
        auto& u = e.attach<PartUser>(o);
        u.verb = c.verb;
        LogCapture logs(e);
        e.send(o, "use");
        EXPECT_FALSE(u.finished);
        ASSERT_EQ(logs.lines.size(), 1u);
        EXPECT_EQ(logs.lines[0].item, LogItem::MissingPart);
        for (const char* word : {"use", "PartUser", "\"user\"", "\"part\"", c.part})
            EXPECT_NE(logs.lines[0].msg.find(word), std::string::npos) << logs.lines[0].msg;
        e.destroy(o);
        // Destruction is completed at the end of a frame, so this one clears the old user away
        // before the next case creates another of the same name.
        e.frame(kDt);
    }
    // Particles on a child are enough to play the parent's.
    SceneObject& burst = e.create("burst", e.find("part"));
    burst.add_particles();
    auto& u = e.attach<PartUser>(e.create("user"));
    u.verb = [](PartUser& p) { p.play_particles("part"); };
    e.send(u.object(), "use");
    EXPECT_TRUE(u.finished);
    EXPECT_TRUE(burst.particles()->playing);
}

TEST_F(EngineTest, TraceSeesStepsHoweverTheyWereCalled) {
    // The sink writes plain steps as object:step and steps sent with a name as object:step(name),
    // so the two callbacks can be told apart in one list.
    struct Steps : TraceSink {
        std::vector<std::string> seen;
        void step(const SceneObject& o, const Behaviour&, std::string_view s, const int*) override {
            seen.push_back(o.name() + ":" + std::string(s));
        }
        void named_step(const SceneObject& o, const Behaviour&, std::string_view s, std::string_view n) override {
            seen.push_back(o.name() + ":" + std::string(s) + "(" + std::string(n) + ")");
        }
    } trace;
    e.set_trace(&trace);
    auto& o = e.create("o");
    auto& r = e.attach<Recorder>(o);
    e.send(o, "later");  // by name; schedules a delayed "ping"
    // The delayed ping is due after 0.5 s, which is 30 frames; 31 frames carry the clock just past
    // it. It gives the first of the two pings expected below, and the direct run_step gives the
    // second.
    for (int i = 0; i < 31; ++i) e.frame(kDt);
    e.run_step(r, "ping", nullptr);  // by another behaviour
    e.send(o, "named", std::string_view("hint3"));  // with a name
    EXPECT_EQ(trace.seen, (std::vector<std::string>{"o:later", "o:ping", "o:ping", "o:named(hint3)"}));
}

TEST_F(EngineTest, DelayedStepRunsOnceOnGameTimeOnlyWhileItsBehaviourLives) {
    auto& o = e.create("o");
    auto& r = e.attach<Recorder>(o);
    e.send(o, "later");
    // After 29 frames the clock stands at about 0.483 s, still short of the 0.5 s delay; the
    // thirtieth frame reaches it. The 60 frames after that show that the step does not repeat.
    for (int i = 0; i < 29; ++i) e.frame(kDt);
    EXPECT_EQ(r.hits, 0);
    e.frame(kDt);  // 0.5 s
    EXPECT_EQ(r.hits, 1);
    for (int i = 0; i < 60; ++i) e.frame(kDt);
    EXPECT_EQ(r.hits, 1);

    auto& gone = e.create("gone");
    auto& g = e.attach<Recorder>(gone);
    e.send(gone, "later");
    // Only the behaviour is destroyed and its object stays, so the pending step must be dropped
    // for want of its behaviour, even though its object could still be found.
    e.destroy(g);
    e.frame(kDt);
    for (int i = 0; i < 60; ++i) e.frame(kDt);
    EXPECT_EQ(std::count(journal().begin(), journal().end(), "gone.ping"), 0);
}

class Waiter : public Behaviour {
    KILN_BEHAVIOUR(Waiter)
public:
    int ticks = 0;
    // The tick comes before the wait, so starting the routine already counts one. The loop has no
    // end of its own and runs until the engine stops it or its behaviour goes.
    Routine count(float every) {
        while (true) {
            ++ticks;
            co_await wait(every);
        }
    }
};
const BehaviourClass& Waiter::klass() {
    static const BehaviourClass c = BehaviourClass::of<Waiter>("Waiter", {});
    return c;
}

TEST_F(EngineTest, RoutinesWaitAtLeastOneFrameAndEndWithTheirBehaviour) {
    auto& o = e.create("o");
    auto& w = e.attach<Waiter>(o);
    e.start_routine(w, w.count(0.01f));  // shorter than a frame
    e.start_routine(w, w.count(0.5f));   // a second routine of the same kind
    EXPECT_EQ(w.ticks, 2) << "a routine runs to its first wait at once";
    for (int i = 0; i < 30; ++i) e.frame(kDt);
    // Two ticks come from the starts. The 0.01 s wait is shorter than a frame and so wakes once in
    // each of the 30 frames, and the 0.5 s wait wakes once, on the thirtieth: 33 in all.
    EXPECT_EQ(w.ticks, 2 + 30 + 1);
    EXPECT_EQ(e.routine_count(), 2u);

    e.stop_routines(w);
    e.frame(kDt);
    EXPECT_EQ(e.routine_count(), 0u);
    int before = w.ticks;
    e.frame(kDt);
    EXPECT_EQ(w.ticks, before);

    auto& o2 = e.create("o2");
    auto& w2 = e.attach<Waiter>(o2);
    e.start_routine(w2, w2.count(0.01f));
    // Here the whole object is destroyed, not just its behaviour, and its routine must end all the
    // same.
    e.destroy(o2);
    e.frame(kDt);
    EXPECT_EQ(e.routine_count(), 0u) << "a routine whose behaviour is gone never runs";
}

TEST(Paced, AWaitAsLongAsAtTheReferenceRateIsExactlyOne) {
    EXPECT_DOUBLE_EQ(reference_wait(0.01f), 1.0 / 60);
    EXPECT_DOUBLE_EQ(reference_wait(0), 1.0 / 60);
    // The reference wait is the asked time rounded up to whole frames at 60 a second, with one
    // frame as the least. As a float, 0.05 is slightly above its decimal value, so times 60 it
    // comes out a hair over 3; a bare round-up would give 4 frames where 3 are wanted.
    EXPECT_DOUBLE_EQ(reference_wait(0.05f), 3.0 / 60);
    EXPECT_DOUBLE_EQ(reference_wait(0.5f), 30.0 / 60);
    // At 60 frames a second, waits summed from rounded frame times still give 1 exactly.
    double t = 1234.5;
    for (int i = 0; i < 3; ++i) t += 1.0 / 60;
    EXPECT_EQ(paced(t - 1234.5, 0.05f), 1.0f);
    EXPECT_EQ(paced(1.0 / 60, 0.01f), 1.0f);
    EXPECT_FLOAT_EQ(paced(1.0 / 30, 0.01f), 2.0f);
    // At 144 frames a second a 0.01 s wait takes two frames, about 0.0139 s. Divided by the
    // reference wait of 1/60 s, that is a share of 0.833.
    EXPECT_FLOAT_EQ(paced(2.0 / 144, 0.01f), 0.8333333f);
}

// A fade that adds a little at every wake, scaled by `paced`, ends at the same
// game time at any frame rate, within a wait at each of the two rates.
class Fader : public Behaviour {
    KILN_BEHAVIOUR(Fader)
public:
    float fill = 0;
    // Negative means not finished yet; the frame loop in the test below runs on while it is.
    double done_at = -1;
    Routine fade(float step, float every) {
        float share = 1;
        while (fill < 1) {
            fill += step * share;
            // The await yields the time that really passed, and the share turns it into a multiple
            // of the reference wait. At 90 frames a second a 0.05 s wait can span 5 frames, 0.0556
            // s, so the next addition is about 1.11 steps.
            share = paced(co_await wait(every), every);
        }
        done_at = engine().time();
    }
};
const BehaviourClass& Fader::klass() {
    static const BehaviourClass c = BehaviourClass::of<Fader>("Fader", {});
    return c;
}

TEST(Paced, AFadeEndsAtTheSameGameTimeAtAnyFrameRate) {
    struct Case {
        float step, every;
    };
    for (Case c : {Case{0.005f, 0.01f}, Case{0.04f, 0.05f}, Case{0.01f, 0.01f}}) {
        SCOPED_TRACE(c.every);
        double at60 = 0;
        // 60 has to come first: its finishing time is the one the other rates are measured
        // against.
        for (int fps : {60, 30, 90, 120, 144}) {
            SCOPED_TRACE(fps);
            Engine engine;
            auto& f = engine.attach<Fader>(engine.create("bar"));
            engine.start_routine(f, f.fade(c.step, c.every));
            // The bound of 600 game seconds makes a fade that never fills fail the check below
            // instead of hanging the test.
            for (int i = 0; i < 600 * fps && f.done_at < 0; ++i) engine.frame(1.0 / fps);
            ASSERT_GE(f.done_at, 0);
            if (fps == 60) at60 = f.done_at;
            // The last wake may fall a wait later at either rate (float sums round either way).
            const double longest_wait = std::ceil(c.every * fps) / fps;
            // Progress moves in whole waits, so the finish can differ by one wait at the reference
            // rate plus one at the tested rate. The last term absorbs rounding in the summed
            // clock.
            EXPECT_NEAR(f.done_at, at60, reference_wait(c.every) + longest_wait + 1e-9);
        }
    }
}

TEST_F(EngineTest, AttachedBehaviourStartsOnTheNextFrameOnceAndDestructionWaitsForTheFrameEnd) {
    auto& o = e.create("o");
    auto& r = e.attach<Recorder>(o);
    EXPECT_FALSE(r.started());
    e.frame(kDt);
    e.frame(kDt);
    EXPECT_EQ(std::count(journal().begin(), journal().end(), "o.start"), 1);
    EXPECT_TRUE(o.has<Recorder>());
    e.destroy(r);
    EXPECT_FALSE(o.has<Recorder>()) << "a destroyed behaviour no longer counts as present";
    EXPECT_EQ(o.behaviours().size(), 1u) << "but it is removed only at the end of the frame";
    e.frame(kDt);
    EXPECT_EQ(o.behaviours().size(), 0u);
}

TEST_F(EngineTest, InactiveObjectsNeitherStartNorUpdateUntilActivated) {
    auto& parent = e.create("p");
    auto& child = e.create("c", &parent);
    auto& r = e.attach<Recorder>(child);
    r.log_updates = true;
    // Switching off the parent must hold back the child's behaviour as well, although the child
    // itself was not switched off.
    parent.set_active(false);
    e.frame(kDt);
    EXPECT_TRUE(journal().empty());
    parent.set_active(true);
    e.frame(kDt);
    EXPECT_EQ(journal(), (std::vector<std::string>{"c.start", "c.update"}));
}

// In its first update it gives the object named "first" its first behaviour:
// the pass over the objects with behaviours then holds one more, ahead of it.
class Giver : public Behaviour {
    KILN_BEHAVIOUR(Giver)
public:
    void update() override {
        journal().push_back(object().name() + ".update");
        // The object was created before the giver, so its first behaviour puts it ahead of the
        // giver in the pass that is still under way. A pass that went by position alone could then
        // visit an object twice or miss one.
        if (!given) engine().attach<Recorder>(find("first"));
        given = true;
    }
    // Without this flag each update would attach another Recorder.
    bool given = false;
};

const BehaviourClass& Giver::klass() {
    static const BehaviourClass c = BehaviourClass::of<Giver>("Giver", {});
    return c;
}

TEST_F(EngineTest, EveryObjectUpdatesOnceWhenAnUpdateGivesAnEarlierObjectBehaviours) {
    e.create("first");
    auto& giver = e.create("giver");
    e.attach<Giver>(giver);
    auto& last = e.create("last");
    e.attach<Recorder>(last).log_updates = true;
    e.frame(kDt);  // the giver's first update
    // "last" must be updated exactly once although the list changed before its turn. The new
    // Recorder is absent here because its start belongs to the next frame.
    EXPECT_EQ(journal(), (std::vector<std::string>{"last.start", "giver.update", "last.update"}));
    journal().clear();
    e.frame(kDt);  // and the new behaviour starts on the next frame
    EXPECT_EQ(journal(), (std::vector<std::string>{"first.start", "giver.update", "last.update"}));
}

TEST_F(EngineTest, HitTestsSeeCollidersAddedRemovedAndGoneWhilePlaying) {
    const Vec2 middle{kScreenWidth / 2, kScreenHeight / 2};  // the world's origin
    auto& under = e.create("under");
    under.set_local_position({0, 0, 1});
    under.add_collider();
    auto& top = e.create("top");
    // The nearer object has no collider yet, so the test passes through it to the one behind.
    EXPECT_EQ(e.first_hit(middle), &under);
    top.add_collider();
    EXPECT_EQ(e.first_hit(middle), &top) << "a collider added in play is hit, nearest first";
    EXPECT_TRUE(e.ray_hits_nearer(middle, 11, under));
    // Removing a collider shows in the hit tests at once, with no frame in between. Destroying the
    // object, further down, is checked after a frame has run.
    top.remove_collider();
    EXPECT_EQ(e.first_hit(middle), &under);
    EXPECT_EQ(e.raycast(middle).size(), 1u);
    top.add_collider();
    e.destroy(top);
    e.frame(kDt);
    EXPECT_EQ(e.first_hit(middle), &under) << "a destroyed object is gone from the hit tests";
    EXPECT_EQ(e.raycast(middle).size(), 1u);
}

// Loads a scene by building one object named after it, with a Recorder.
class SceneFlow : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        e.add_scene("scene1", 0);
        e.add_scene("Scene2", 1);
        e.add_scene("loading", 8);
        // A source either returns a factory that builds the scene or returns an empty one and
        // fills in the error. "loading" is registered like the others but takes the failing way,
        // which gives the tests a known scene that cannot be built.
        e.set_scene_source([](Engine&, const SceneInfo& info, std::string& error) -> Engine::SceneFactory {
            if (info.name == "loading") {
                error = "loading.json: broken";
                return {};
            }
            // The name is copied into the factory, so the factory does not depend on the scene
            // info reference once the source has returned.
            return [name = info.name](Engine& eng) { eng.attach<Recorder>(eng.create(name + "-root")); };
        });
    }
};

TEST_F(SceneFlow, NamesMatchWithoutRegardToCase) {
    ASSERT_TRUE(e.load_scene_now("Scene1"));
    // The current scene reports the spelling it was registered with, not the one used to ask for
    // it.
    EXPECT_EQ(e.scene().name, "scene1");
    EXPECT_EQ(e.scene().index, 0);
    ASSERT_TRUE(e.load_scene_now("scene2"));
    EXPECT_EQ(e.level_index(), 1);
    LogCapture logs(e);
    EXPECT_FALSE(e.load_scene("Scene9"));
    EXPECT_EQ(logs.count(LogItem::UnknownScene), 1);
}

// Renamed objects are found by their new names only, however many names
// are new to the scene (more than the entries kept spare at a load), and
// long names as well as short; a name given back finds its object again.
TEST_F(SceneFlow, RenamedObjectsAreFoundByTheirNewNamesOnly) {
    ASSERT_TRUE(e.load_scene_now("scene1"));
    std::vector<SceneObject*> objects;
    for (int i = 0; i < 40; ++i) objects.push_back(&e.create("item" + std::to_string(i)));
    // The round number is part of each name, so the second round replaces names that were
    // themselves given at run time. Together the rounds bring in 80 new names, and every third
    // object gets a long one.
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < 40; ++i) {
            const std::string to = (i % 3 ? "next" : "a name longer than any the scene was loaded with, at all ") +
                                   std::to_string(round) + "-" + std::to_string(i);
            const std::string from = objects[i]->name();
            objects[i]->set_name(to);
            EXPECT_EQ(e.find(to), objects[i]) << to;
            EXPECT_EQ(e.find(from), nullptr) << from;
        }
    objects[5]->set_name("item5");
    // Two objects now share a name, and the lookup gives the first of them. Once that one is
    // destroyed and a frame has passed, the same name must lead to the second.
    objects[6]->set_name("item5");
    EXPECT_EQ(e.find("item5"), objects[5]);
    e.destroy(*objects[5]);
    e.frame(kDt);
    EXPECT_EQ(e.find("item5"), objects[6]);
}

class Loader : public Behaviour {
    KILN_BEHAVIOUR(Loader)
public:
    void go() {
        // This only asks for the load. The step goes on in the old scene, which the journal entry
        // on the next line records.
        engine().load_scene("Scene2");
        journal().push_back(engine().scene().name + " still running");
    }
};
const BehaviourClass& Loader::klass() {
    static const BehaviourClass c = BehaviourClass::of<Loader>("Loader", {step("go", &Loader::go)});
    return c;
}

TEST_F(SceneFlow, LoadAskedInAStepHappensAfterTheFrameAndKeptObjectsSurvive) {
    ASSERT_TRUE(e.load_scene_now("scene1"));
    auto& keeper = e.create("music");
    e.keep_across_loads(keeper);
    // The child is created after its parent was marked and is not marked itself, so it survives by
    // belonging to a kept object.
    auto& kept_child = e.create("music-child", &keeper);
    auto& trigger = e.create("button");
    e.attach<Loader>(trigger);
    e.frame(kDt);
    e.send(trigger, "go");
    EXPECT_EQ(journal().back(), "scene1 still running");
    EXPECT_NE(e.find("scene1-root"), nullptr);
    e.frame(kDt);
    EXPECT_EQ(e.scene().name, "Scene2");
    EXPECT_EQ(e.find("scene1-root"), nullptr);
    // Comparing addresses shows that the kept objects are the same ones, not copies built again
    // for the new scene.
    EXPECT_EQ(e.find("music"), &keeper);
    EXPECT_EQ(e.find("music-child"), &kept_child);
    // The load came at the end of the previous frame, so the new scene's behaviours get their
    // start in this one.
    e.frame(kDt);
    EXPECT_EQ(std::count(journal().begin(), journal().end(), "Scene2-root.start"), 1);
}

// A sound device that knows which sources sound.
class SoundingSources : public AudioOutput {
public:
    // The set holds the sources that were played and not yet stopped. One-shots are left out of
    // it, so what remains after a scene change is exactly the sources still sounding.
    void play(ObjectId source, std::string_view, bool, float) override { sounding.insert(source); }
    void one_shot(ObjectId, std::string_view, float) override {}
    void stop(ObjectId source) override { sounding.erase(source); }
    bool is_playing(ObjectId source) override { return sounding.contains(source); }
    std::set<ObjectId> sounding;
};

// A scene's loops, delayed steps and routines end when it is left; a kept
// object's music plays on.
TEST_F(SceneFlow, LeavingASceneEndsItsSoundsAndPendingWork) {
    SoundingSources device;
    e.set_audio(&device);
    ASSERT_TRUE(e.load_scene_now("scene1"));
    auto& music = e.create("music");
    e.keep_across_loads(music);
    music.add_audio().loop = true;
    auto& drill = e.create("drill");
    drill.add_audio().loop = true;
    e.attach<Recorder>(drill);
    e.frame(kDt);
    e.play(music);
    e.play(drill);
    e.send(drill, "later");
    // The load destroys the drill, so its id must be taken while the reference is still good.
    const ObjectId drill_id = drill.id();
    ASSERT_EQ(e.delayed_count(), 1u);
    ASSERT_TRUE(e.load_scene_now("Scene2"));
    EXPECT_EQ(device.sounding, (std::set<ObjectId>{music.id()}));
    EXPECT_FALSE(device.sounding.contains(drill_id));
    EXPECT_EQ(e.delayed_count(), 0u);
    EXPECT_TRUE(e.is_playing(music));
    // The device is local to this test while the engine belongs to the fixture and outlives it, so
    // the engine must let go of the device before it disappears.
    e.set_audio(nullptr);
}

TEST_F(SceneFlow, ALoadWaitsUntilItsSceneIsReadyAndTheRunningSceneGoesOn) {
    ASSERT_TRUE(e.load_scene_now("scene1"));
    bool ready = false;
    std::vector<std::string> asked;
    // The hook is set after scene1 has loaded, so the list holds just the questions about Scene2.
    // Three frames are refused and the fourth is granted, which makes four entries, one for each
    // frame.
    e.set_scene_ready([&](const SceneInfo& s) {
        asked.push_back(s.name);
        return ready;
    });
    auto& trigger = e.create("button");
    e.attach<Loader>(trigger);
    e.frame(kDt);
    e.send(trigger, "go");
    for (int i = 0; i < 3; ++i) e.frame(kDt);
    EXPECT_EQ(e.scene().name, "scene1");
    EXPECT_TRUE(e.load_pending());
    EXPECT_NE(e.find("scene1-root"), nullptr);
    ready = true;
    e.frame(kDt);
    EXPECT_EQ(e.scene().name, "Scene2");
    EXPECT_FALSE(e.load_pending());
    EXPECT_EQ(asked, (std::vector<std::string>{"Scene2", "Scene2", "Scene2", "Scene2"}));
}

TEST_F(SceneFlow, ABadSceneLeavesTheRunningSceneAlone) {
    ASSERT_TRUE(e.load_scene_now("scene1"));
    LogCapture logs(e);
    EXPECT_FALSE(e.load_scene_now("loading"));
    // The failure is found before the old scene is torn down, so the running scene and its objects
    // are still there after the refused load.
    EXPECT_TRUE(e.scene_failed());
    EXPECT_EQ(e.scene().name, "scene1");
    EXPECT_NE(e.find("scene1-root"), nullptr);
    ASSERT_EQ(logs.count(LogItem::BadSceneFile), 1);
    EXPECT_NE(logs.lines[0].msg.find("loading.json"), std::string::npos);
}

TEST(Transform, WorldAndLocalAgreeUnderATurnedScaledParent) {
    Engine e;
    auto& p = e.create("p");
    p.set_local_position({1, 2, 0});
    p.set_local_scale({2, 2, 1});
    p.set_local_rotation({0, 0, 90});
    auto& c = e.create("c", &p);
    c.set_local_position({1, 0, -1});
    // The child's point is scaled, then turned, then moved: (1, 0) doubles to (2, 0), turns by 90
    // degrees to (0, 2) and shifts by (1, 2) to (1, 4).
    Vec3 w = c.position();
    EXPECT_NEAR(w.x, 1, 1e-5);
    EXPECT_NEAR(w.y, 4, 1e-5);
    EXPECT_NEAR(w.z, -1, 1e-5);
    // The way back undoes those steps in reverse: (3, 2) less (1, 2) is (2, 0), turned back it is
    // (0, -2), and halved it is (0, -1).
    c.set_position({3, 2, 0});
    EXPECT_NEAR(c.local_position().x, 0, 1e-5);
    EXPECT_NEAR(c.local_position().y, -1, 1e-5);
    EXPECT_EQ(c.rotation().z, 90);
}

TEST(Transform, PointsCarriedTogetherLandWhereEachWouldAlone) {
    Engine e;
    auto& p = e.create("p");
    p.set_local_position({1, 2, 0});
    p.set_local_scale({2, 1.5f, 1});
    p.set_local_rotation({0, 0, 33});
    auto& c = e.create("c", &p);
    c.set_local_position({0.25f, -3, 0});
    c.set_local_rotation({0, 0, -71.5f});
    c.set_local_scale({0.5f, 3, 1});
    Vec3 points[] = {{0, 0, 0}, {0.7f, 0, 0}, {0, -1.3f, 2}};
    // The array form below overwrites its points in place, so the single results have to be taken
    // first.
    const Vec3 alone[] = {c.to_world(points[0]), c.to_world(points[1]), c.to_world(points[2])};
    c.to_world(points, 3);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(points[i] == alone[i]) << i << ": bit for bit";
}

TEST(Transform, RotationIsReportedWithin0To360) {
    Engine e;
    auto& o = e.create("o");
    // Whole turns are taken off or added: -90 becomes 270, and 1080.5 is three turns and half a
    // degree. Two full turns must read as 0, not 360.
    for (auto [set, want] : std::vector<std::pair<float, float>>{{-90, 270}, {720, 0}, {1080.5f, 0.5f}, {359, 359}}) {
        o.set_local_rotation({0, 0, set});
        EXPECT_NEAR(o.local_rotation().z, want, 1e-3) << set;
    }
}

TEST(RandomSource, WholeNumbersCoverTheInclusiveRangeAndSeedsRepeat) {
    Random r(7);
    // Slots 0 and 15 lie just outside the range and must stay empty, which catches a bound that is
    // off by one. The 14 values share 5000 draws, about 357 each, so 250 leaves room for chance.
    std::vector<int> seen(16, 0);
    for (int i = 0; i < 5000; ++i) ++seen[static_cast<std::size_t>(r.range(1, 14))];
    EXPECT_EQ(seen[0], 0);
    EXPECT_EQ(seen[15], 0);
    for (int k = 1; k <= 14; ++k) EXPECT_GT(seen[static_cast<std::size_t>(k)], 250) << k;
    Random a(42), b(42);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(a.range(0.0f, 1.0f), b.range(0.0f, 1.0f));
}

}  // namespace
}  // namespace kiln

namespace kiln {
namespace {

TEST(SpriteAnimation, FramesFollowTheClockAndAFinishedClipRunsItsOneHandler) {
    Engine e;
    auto& col = e.sprites().add_collection("hat");
    for (const char* n : {"h0", "h1", "h2", "h3"}) col.sprites.push_back({n, 100, 100, {0.5f, 0.5f}});
    auto& hat = e.create("HatAnim");
    e.set_sprite(hat.add_sprite(), "hat", "h0");
    auto& anim = hat.add_animator();
    anim.clips = {{"once", 10, {"h1", "h2", "h3"}, false}, {"spin", 10, {"h0", "h1"}, true}};

    int first = 0, second = 0;
    anim.on_complete = [&] { ++first; };
    // With no name given, the first clip plays, and its first frame shows at once without waiting
    // for the clock.
    e.play_animation(hat);
    anim.on_complete = [&] { ++second; };  // assigned: replaces the first
    EXPECT_EQ(hat.sprite()->name, "h1");
    std::vector<std::string> seen;
    // At 10 pictures a second the three-picture clip lasts 0.3 s, or 18 frames. The 30 frames run
    // here go well past its end, so a second call of the handler would be noticed.
    for (int i = 0; i < 30; ++i) {
        e.frame(1 / 60.f);
        if (seen.empty() || seen.back() != hat.sprite()->name) seen.push_back(hat.sprite()->name);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"h1", "h2", "h3"}));
    EXPECT_FALSE(anim.playing);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    // Ids count from 0 in the order the sprites were added to the collection, so h3 has id 3.
    EXPECT_EQ(hat.sprite()->id, 3) << "the last frame stays, selected by id too";

    e.play_animation(hat, "spin");
    for (int i = 0; i < 60; ++i) e.frame(1 / 60.f);
    EXPECT_TRUE(anim.playing) << "a looping clip never finishes";
    EXPECT_EQ(second, 1);
    e.stop_animation(hat);
    std::string held = hat.sprite()->name;
    for (int i = 0; i < 12; ++i) e.frame(1 / 60.f);
    EXPECT_EQ(hat.sprite()->name, held);
}

// Several backends' services share the end of the frame: each hook runs once
// per frame in the order added, after the scene load; one added during the
// hooks first runs on the next frame, and removal (also of itself, while it
// runs) takes effect at once.
TEST(AfterFrame, HooksRunInOrderAndMayAddOrRemoveHooks) {
    Engine e;
    std::string seen;
    // The handles are declared before the hooks because the hooks capture them by reference, and
    // one of them removes itself through its own handle.
    Engine::AfterFrameHandle b{}, late{};
    e.add_after_frame([&] { seen += "a"; });
    b = e.add_after_frame([&] {
        seen += "b";
        if (e.frame_count() == 1) late = e.add_after_frame([&] { seen += "L"; });
        if (e.frame_count() == 2) e.remove_after_frame(b);
    });
    e.add_after_frame([&] {
        seen += "c";
        if (e.frame_count() == 3) e.remove_after_frame(late);
    });
    for (int i = 0; i < 4; ++i) {
        e.frame(0.1);
        seen += "|";
    }
    // In frame 1, b adds L, which waits a frame. In frame 2, b writes its letter and removes
    // itself, and L runs last. In frame 3, c removes L before its turn comes, which leaves a and c
    // for frame 4.
    EXPECT_EQ(seen, "abc|abcL|ac|ac|");  // L, removed by c in frame 3, does not run after it
    e.remove_after_frame(late);  // already gone: nothing happens
}

// A class-wide value in the field table: every instance shows the same value,
// and setting it through one instance sets it for all.
class Shared : public Behaviour {
    KILN_BEHAVIOUR(Shared)
public:
    static inline int count = 0;
};

const BehaviourClass& Shared::klass() {
    static const BehaviourClass c = BehaviourClass::of<Shared>("Shared", {}, {shared_field("count", &Shared::count)});
    return c;
}

TEST(SharedField, AllInstancesReadAndWriteTheOneValue) {
    Engine e;
    auto& a = e.attach<Shared>(e.create("A"));
    auto& b = e.attach<Shared>(e.create("B"));
    const FieldDef* f = Shared::klass().find_field("count");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->kind, FieldKind::Int);
    // The count is static and outlives any engine, so the test sets its own starting value.
    Shared::count = 4;
    EXPECT_EQ(std::get<int>(f->get(a, f->member)), 4);
    // The accessors take an instance even for a shared field, so callers can treat all fields
    // alike. Writing through b is then visible through a.
    f->set(b, f->member, FieldValue{7});
    EXPECT_EQ(Shared::count, 7);
    EXPECT_EQ(std::get<int>(f->get(a, f->member)), 7);
    // A float is not converted to fit an int field: 1.5 is ignored as a whole, so the count stays
    // at 7 and does not become 1.
    f->set(a, f->member, FieldValue{1.5f});  // the wrong kind changes nothing
    EXPECT_EQ(Shared::count, 7);
}

}  // namespace
}  // namespace kiln
