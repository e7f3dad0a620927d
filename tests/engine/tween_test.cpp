// The tween service driven through an engine frame by frame at 60 fps:
// timing to the frame, conflicts, loops, control verbs and bookkeeping.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "engine/engine.h"

using namespace kiln;

namespace {

// One frame at 60 fps. Expected frame numbers in these tests are seconds times 60, so a tween of
// 0.3 s is due on frame 18.
constexpr float kDt = 1 / 60.f;

// Records every completion step it receives with the frame it arrived in.
class Recorder : public Behaviour {
    KILN_BEHAVIOUR(Recorder)
public:
    struct Call {
        std::string step;
        std::uint64_t frame;
    };
    // Calls in order of arrival. One recorder can serve several tweens in a test because
    // frames_of() picks them apart by step name.
    std::vector<Call> calls;
    std::function<void(Recorder&)> on_update;  // per-frame work, when set
    std::function<void(Recorder&)> on_chain;   // what the `chain` step does

    void update() override {
        if (on_update) on_update(*this);
    }
    void done() { note("done"); }
    void first() { note("first"); }
    void second() { note("second"); }
    // The call is noted before on_chain runs, so the callback can count the arrival it is
    // handling: on the first one frames_of("chain") already has size 1.
    void chain() {
        note("chain");
        if (on_chain) on_chain(*this);
    }
    // Lets a lambda issue requests the way a step does.
    void issue(SceneObject& o, TweenRequest r) { tween(o, std::move(r)); }
    // Gives the frames in order of arrival, and an empty vector when the step has not come.
    // Comparing the whole vector therefore catches a missing, extra, early or late completion at
    // once.
    std::vector<std::uint64_t> frames_of(const std::string& step) const {
        std::vector<std::uint64_t> f;
        for (const auto& c : calls)
            if (c.step == step) f.push_back(c.frame);
        return f;
    }

private:
    // The stamp is the engine's own frame count. It equals frames since the request only for a
    // tween issued before the first frame; one issued after frame 30 with a second to run is
    // stamped 90.
    void note(const char* s) { calls.push_back({s, engine().frame_count()}); }
};

// The names listed here are the ones the tests put in a request's `then`, and note() records the
// same spelling, so a renamed step has to change in all three places.
const BehaviourClass& Recorder::klass() {
    static const BehaviourClass c = BehaviourClass::of<Recorder>(
        "Recorder", {step("done", &Recorder::done), step("first", &Recorder::first),
                     step("second", &Recorder::second), step("chain", &Recorder::chain)});
    return c;
}

// One trace call, with the object reduced to a copy of its name so that the record does not depend
// on the object staying alive.
struct Event {
    std::string object;
    TweenKind kind;
    TweenOp op;
    // Lets a test compare a whole recorded sequence with the wanted one in a single EXPECT_EQ.
    friend bool operator==(const Event&, const Event&) = default;
};

class Events : public TraceSink {
public:
    std::vector<Event> seen;
    void tween(const SceneObject& o, TweenKind k, TweenOp op) override { seen.push_back({o.name(), k, op}); }
    int count(TweenOp op) const {
        int n = 0;
        for (const auto& e : seen) n += e.op == op;
        return n;
    }
};

// The member order matters: the initialisers of `o` and `rec` call the engine, so `e` has to be
// declared before them. The recorder sits on `o`, which makes that object able to receive the
// completion steps.
class TweenTest : public ::testing::Test {
protected:
    Engine e;
    Events events;
    SceneObject& o = e.create("a");
    Recorder& rec = e.attach<Recorder>(o);

    void SetUp() override { e.set_trace(&events); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) e.frame(kDt);
    }
    // Passes the object twice, as the one to move and as the receiver of the completion step, so
    // `then` ends up in `rec`. Tests that need another receiver or none call e.tween() themselves.
    void tween(const TweenRequest& r) { e.tween(o, r, &o); }
};

// Compares axis by axis within a tolerance, for positions that went through progress or parent
// arithmetic. Where a tween has to land exactly on its target, the tests use EXPECT_EQ instead.
void expect_vec(Vec3 got, Vec3 want, float tol = 1e-4f) {
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
    EXPECT_NEAR(got.z, want.z, tol);
}

}  // namespace

// --- Timing -------------------------------------------------------------------

struct TimingCase {
    const char* name;
    TweenRequest req;
    std::vector<std::uint64_t> completions;  // frames, counted from the request
    // Frames to run. Where this goes beyond the last expected completion, as with 70 for a tween
    // due on 60, the surplus shows that no further completion follows.
    int run;
};

class TweenTiming : public TweenTest, public ::testing::WithParamInterface<TimingCase> {};

// `then` is filled in here so the table can leave it out. The request is made before the first
// frame, which is why the recorder's absolute frames can be compared with frames counted from the
// request.
TEST_P(TweenTiming, CompletesOnTheExactFrame) {
    const auto& c = GetParam();
    TweenRequest r = c.req;
    r.then = "done";
    tween(r);
    frames(c.run);
    EXPECT_EQ(rec.frames_of("done"), c.completions);
}

// A delay adds to the time: 0.5 s and 2 s make 150 frames. For the 0.21 s loop the cycles end at
// 12.6, 25.2, 37.8, 50.4 and 63 frames, and each is reported on the first whole frame that reaches
// it. A loop that began each cycle afresh on a frame boundary would drift to 13, 26, 39, 52, 65.
INSTANTIATE_TEST_SUITE_P(
    Frames, TweenTiming,
    ::testing::Values(
        TimingCase{"OneSecond", TweenRequest{.x = 1.f, .time = 1.f, .ease = Linear}, {60}, 70},
        TimingCase{"DefaultTimeIsOneSecond", TweenRequest{.x = 1.f}, {60}, 70},
        TimingCase{"DelayHalfThenTwo", TweenRequest{.x = 1.f, .time = 2.f, .delay = 0.5f}, {150}, 200},
        TimingCase{"PingPongEverySwing", TweenRequest{.x = 1.f, .time = 0.3f, .loop = PingPong}, {18, 36, 54}, 55},
        TimingCase{"LoopWaitsItsDelayEachCycle", TweenRequest{.x = 1.f, .time = 0.5f, .delay = 0.5f, .loop = Loop}, {60, 120, 180}, 181},
        // 12.6 frames a cycle: only carried leftover time keeps the beat.
        TimingCase{"LoopCarriesLeftoverTime", TweenRequest{.x = 1.f, .time = 0.21f, .loop = Loop}, {13, 26, 38, 51, 63}, 63},
        TimingCase{"SpeedGivesTheDuration", TweenRequest{.x = 3.f, .speed = 2.f, .ease = Linear}, {90}, 100},
        // Given both, the speed governs: 3 units at 2 a second take 1.5 s, whatever the time says.
        TimingCase{"SpeedGovernsOverAShorterTime", TweenRequest{.x = 3.f, .time = 0.5f, .speed = 2.f}, {90}, 100},
        TimingCase{"SpeedGovernsOverALongerTime", TweenRequest{.x = 3.f, .time = 5.f, .speed = 2.f}, {90}, 400},
        TimingCase{"ZeroSpeedWithATimeArrivesAtOnce", TweenRequest{.x = 3.f, .time = 2.f, .speed = 0.f}, {1}, 5},
        TimingCase{"ZeroTimeEndsOnTheNextFrame", TweenRequest{.x = 3.f, .time = 0.f}, {1}, 5}),
    [](const auto& info) { return std::string(info.param.name); });

// After 15 of 60 frames a quarter of the way is covered, 2.5 of 10 and -1 of -4. The last check
// has no tolerance, because the end must be the requested value and not a sum of steps.
TEST_F(TweenTest, LinearProgressFollowsTime) {
    tween({.x = 10.f, .y = -4.f, .time = 1.f, .ease = Linear});
    frames(15);
    expect_vec(o.position(), {2.5f, -1.f, 0});
    frames(15);
    expect_vec(o.position(), {5.f, -2.f, 0});
    frames(30);
    EXPECT_EQ(o.position(), (Vec3{10.f, -4.f, 0}));  // exact end values
}

TEST_F(TweenTest, RequestMadeInAFrameFirstMovesInTheNext) {
    // Issued from per-frame work (before the tween phase) of frame 5.
    rec.on_update = [&](Recorder& r) {
        // The test for exactly frame 5 issues the request once. Nothing has moved when that frame
        // ends, frame 6 makes the first step of 1/60, and 60 steps counted from there complete on
        // frame 65.
        if (e.frame_count() == 5) r.issue(o, {.x = 1.f, .time = 1.f, .ease = Linear, .then = "done"});
    };
    frames(5);
    EXPECT_EQ(o.position().x, 0.f);
    frames(1);
    EXPECT_NEAR(o.position().x, 1 / 60.f, 1e-6);
    frames(60);
    EXPECT_EQ(rec.frames_of("done"), std::vector<std::uint64_t>{65});
}

TEST_F(TweenTest, RequestFromACompletionWaitsForTheNextFrame) {
    // The size check lets only the first completion issue a follow-up; without it each `chain`
    // would start another tween and the final count would not reach 0.
    rec.on_chain = [&](Recorder& r) {
        if (r.frames_of("chain").size() == 1)
            r.issue(o, {.x = 2.f, .time = 1.f, .ease = Linear, .then = "chain"});
    };
    // The first tween ends on frame 60 and the follow-up runs from x = 1 to 2 over frames 61 to
    // 120, so the hand-over costs no extra frame.
    tween({.x = 1.f, .time = 1.f, .ease = Linear, .then = "chain"});
    frames(60);
    EXPECT_EQ(o.position().x, 1.f);  // the new one did not move in the phase it was made in
    frames(1);
    EXPECT_NEAR(o.position().x, 1 + 1 / 60.f, 1e-5);
    frames(60);
    EXPECT_EQ(rec.frames_of("chain"), (std::vector<std::uint64_t>{60, 120}));
    EXPECT_EQ(e.tweens().count(o), 0);
}

// --- Start values ----------------------------------------------------------------

TEST_F(TweenTest, AxesNotGivenKeepTheirValuesAtBeginNotAtRequest) {
    o.set_position({1, 2, 3});
    tween({.y = 5.f, .time = 0.5f, .delay = 0.5f, .then = "done"});
    frames(10);
    // This is frame 10 of a 30-frame delay. The tween begins later and gives only y, so x and z
    // must end at 7 and -1; values read at the request would bring back 1 and 3.
    o.set_position({7, 2, -1});  // moved by someone else while the tween waits
    frames(60);
    EXPECT_EQ(rec.frames_of("done").size(), 1u);
    EXPECT_EQ(o.position(), (Vec3{7, 5, -1}));
}

// From 0 the target 1080 is brought one turn nearer, to 720, and 720 degrees at 300 a second take
// 2.4 s or 144 frames. After 36 frames the angle is 0.6 * 300 = 180, and the second cycle must
// show the same figures from frame 144 on.
TEST_F(TweenTest, RotateToTenEightyLoopsSevenTwentyDegreesEveryTwoPointFourSeconds) {
    tween({.kind = Rotate, .z = 1080.f, .speed = 300.f, .ease = Linear, .loop = Loop, .then = "done"});
    frames(36);  // 0.6 s
    EXPECT_NEAR(o.local_rotation().z, 180.f, 1e-3);
    frames(108);
    EXPECT_EQ(rec.frames_of("done"), std::vector<std::uint64_t>{144});
    EXPECT_NEAR(o.local_rotation().z, 0.f, 1e-3);  // jumped back to the start
    frames(36);
    EXPECT_NEAR(o.local_rotation().z, 180.f, 1e-3);
    frames(108);
    EXPECT_EQ(rec.frames_of("done"), (std::vector<std::uint64_t>{144, 288}));
}

// In these cases a target more than 180 degrees away is shifted by one full turn towards the
// start, and by no more than one: 1080 becomes 720 and not 0, 350 to 10 goes on to 370, and 10 to
// 350 goes back to -10.
TEST_F(TweenTest, RotateGoesToTheNearestEquivalentAsWritten) {
    struct Case {
        float start, target, end;  // end: the unwrapped angle just before the last frame
    };
    const Case cases[] = {{0, 1080, 720}, {0, 90, 90}, {350, 10, 370}, {10, 350, -10},
                          {200, -1080, -720}, {90, -1080, -720}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " -> " << c.target);
        // A new engine for each case keeps the angle and tweens of one from reaching the next. No
        // completion is examined, so there is no receiver.
        Engine eng;
        SceneObject& x = eng.create("x");
        x.set_local_rotation({0, 0, c.start});
        eng.tween(x, {.kind = Rotate, .z = c.target, .time = 1.f, .ease = Linear}, nullptr);
        for (int i = 0; i < 30; ++i) eng.frame(kDt);
        // Half way is the mean of start and the adjusted end.
        float half = (c.start + c.end) / 2;
        // The half-way angle is what tells the paths apart, since ends a full turn apart wrap to
        // the same value. From 350 to 370 the middle is 360, while an unshifted target of 10 would
        // put it at 180, on the opposite side.
        EXPECT_NEAR(x.local_rotation().z, wrap_degrees(half), 1e-3);
        for (int i = 0; i < 30; ++i) eng.frame(kDt);
        EXPECT_NEAR(x.local_rotation().z, wrap_degrees(c.end), 1e-3);
    }
}

// The parent sits at x = 10 with scale 2. A local move to 1 therefore ends at 10 + 2 * 1 = 12 in
// the world, and a world move to 1 ends at (1 - 10) / 2 = -4.5 locally.
TEST_F(TweenTest, LocalAndWorldMovesUnderAParent) {
    SceneObject& parent = e.create("parent");
    parent.set_local_position({10, 0, 0});
    parent.set_local_scale({2, 2, 1});
    SceneObject& child = e.create("child", &parent);
    SceneObject& other = e.create("other", &parent);
    e.tween(child, {.x = 1.f, .local = true, .time = 0.5f}, nullptr);
    e.tween(other, {.x = 1.f, .time = 0.5f}, nullptr);
    frames(30);
    expect_vec(child.local_position(), {1, 0, 0});
    expect_vec(child.position(), {12, 0, 0});
    expect_vec(other.position(), {1, 0, 0});
    expect_vec(other.local_position(), {-4.5f, 0, 0});
}

TEST_F(TweenTest, AWorldMoveKeepsToTheWorldWhenItsObjectGainsOrLosesAParent) {
    SceneObject& parent = e.create("parent");
    parent.set_local_position({10, 0, 0});
    parent.set_local_scale({2, 2, 1});
    SceneObject& child = e.create("child", &parent);
    tween({.x = 4.f, .time = 1, .ease = Linear});
    e.tween(child, {.x = 6.f, .time = 1, .ease = Linear}, nullptr);
    frames(30);
    // Both objects change parent half way through their moves. The targets stay world positions:
    // under the parent, 4 becomes (4 - 10) / 2 = -3 locally, and for the freed child local and
    // world are the same 6.
    o.set_parent(&parent);
    child.set_parent(nullptr);
    frames(31);
    expect_vec(o.position(), {4, 0, 0});
    expect_vec(o.local_position(), {-3, 0, 0});
    expect_vec(child.position(), {6, 0, 0});
    expect_vec(child.local_position(), {6, 0, 0});
}

// The peak is sampled after each frame because the overshoot is gone by the end. The final scale
// is compared exactly, and z, which was not requested, has to stay 1.
TEST_F(TweenTest, SpringEndsExactlyOnTargetAfterOvershooting) {
    o.set_local_scale({1, 1, 1});
    tween({.kind = Scale, .x = 2.f, .y = 3.f, .time = 1.f, .ease = Spring, .then = "done"});
    float peak = 0;
    for (int i = 0; i < 60; ++i) {
        frames(1);
        peak = std::max(peak, o.local_scale().x);
    }
    EXPECT_GT(peak, 2.f);
    EXPECT_EQ(o.local_scale(), (Vec3{2, 3, 1}));
    EXPECT_EQ(rec.frames_of("done").size(), 1u);
}

TEST_F(TweenTest, ShakeStaysInsideItsShrinkingBandAndEndsAtStart) {
    o.set_local_rotation({0, 0, 30});
    tween({.kind = Shake, .z = 20.f, .time = 1.f, .then = "done"});
    bool moved = false;
    // Stops at frame 59, so that the last frame can be checked alone for an exact return to 30.
    // The permitted distance shrinks with progress: 20 * (1 - 0.5) = 10 degrees at frame 30.
    for (int i = 1; i < 60; ++i) {
        frames(1);
        float p = i / 60.f;
        float z = o.local_rotation().z;
        EXPECT_LE(std::fabs(z - 30), 20 * (1 - p) + 1e-3) << i;
        EXPECT_EQ(o.local_rotation().x, 0.f);  // axes not given do not shake
        // A tween that did nothing would also stay inside the band, so at least one frame has to
        // be visibly off the start.
        moved = moved || std::fabs(z - 30) > 0.5f;
    }
    EXPECT_TRUE(moved);
    frames(1);
    EXPECT_EQ(o.local_rotation(), (Vec3{0, 0, 30}));
    EXPECT_EQ(rec.frames_of("done").size(), 1u);
}

// A looping shake whose cycle is shorter than a frame still shakes on every
// frame rate, inside its magnitude, and stopping it leaves it where it is.
TEST_F(TweenTest, LoopingShakeShorterThanAFrameStillShakes) {
    // At 30 fps one frame spans more than three swings of 0.01 s, at 120 fps a little less than
    // one. The magnitude is given as -2, and the band is still 2 to either side.
    for (double fps : {30.0, 60.0, 120.0}) {
        SCOPED_TRACE(fps);
        o.set_local_rotation({0, 0, 10});
        tween({.kind = Shake, .z = -2.f, .time = 0.01f, .ease = Linear, .loop = PingPong});
        int away = 0;
        const int n = static_cast<int>(fps);
        for (int i = 0; i < n; ++i) {
            e.frame(1 / fps);
            const float z = o.local_rotation().z;
            EXPECT_LE(std::fabs(z - 10), 2 + 1e-4f);
            away += std::fabs(z - 10) > 0.05f;
        }
        // More than a third of the frames must be off the start, for instance over 20 of 60. If
        // whole swings were folded back to their start in each frame, the object would look still
        // and this would fail.
        EXPECT_GT(away, n / 3);
        // The looping tween has no end of its own, so it is stopped before the next frame rate
        // reuses the same object. The frame after it shows that nothing moves the object any more.
        e.tweens().stop(o);
        const Vec3 held = o.local_rotation();
        e.frame(1 / fps);
        EXPECT_EQ(o.local_rotation(), held);
    }
}

// --- Conflicts ---------------------------------------------------------------------

TEST_F(TweenTest, ABegunMoveIsReplacedByTheNextAndNeverCompletes) {
    tween({.x = 10.f, .time = 1.f, .then = "first"});
    frames(30);
    const float x_before = o.position().x;
    // Requested after frame 30, this begins in frame 31 and names only y. x must therefore hold
    // whatever the first move had reached, and the end falls on frame 30 + 60 = 90.
    tween({.y = 5.f, .time = 1.f, .ease = Linear, .then = "second"});
    frames(1);
    EXPECT_EQ(e.tweens().count(o), 1);
    const float x_at_takeover = o.position().x;
    EXPECT_EQ(x_at_takeover, x_before) << "the replaced move takes no step in the frame the new one begins";
    // Runs to frame 131, well beyond frame 60 where `first` would have been due, so its absence
    // means it was dropped and not merely late.
    frames(100);
    EXPECT_TRUE(rec.frames_of("first").empty());
    EXPECT_EQ(rec.frames_of("second"), std::vector<std::uint64_t>{90});
    EXPECT_EQ(o.position().x, x_at_takeover);  // x was read when the second began
    EXPECT_EQ(o.position().y, 5.f);
    EXPECT_EQ(events.count(TweenOp::Replaced), 1);
}

// Both requests wait for the same frame and begin in the order they were made, so the later one
// replaces the earlier. Different `then` names show which of them finished.
TEST_F(TweenTest, TwoMovesInOneStepTheSecondWins) {
    tween({.x = 10.f, .time = 1.f, .then = "first"});
    tween({.x = -3.f, .time = 1.f, .then = "second"});
    frames(61);
    EXPECT_TRUE(rec.frames_of("first").empty());
    EXPECT_EQ(rec.frames_of("second").size(), 1u);
    EXPECT_EQ(o.position().x, -3.f);
}

TEST_F(TweenTest, TheSameRequestAgainAddsNothing) {
    const TweenRequest r{.x = 4.f, .time = 1.f, .ease = Linear, .then = "done"};
    tween(r);
    frames(20);
    tween(r);  // e.g. a step that issues its wobble again
    // Both are counted at this point, because a duplicate is recognised only when it is about to
    // begin, in the next frame.
    EXPECT_EQ(e.tweens().count(o), 2);
    frames(1);
    EXPECT_EQ(e.tweens().count(o), 1);
    EXPECT_EQ(events.count(TweenOp::Dropped), 1);
    frames(60);
    // Had the repeated request replaced the first, the completion would have come on frame 20 + 60
    // = 80.
    EXPECT_EQ(rec.frames_of("done"), std::vector<std::uint64_t>{60});  // the first kept its clock
}

TEST_F(TweenTest, RequestsDifferingInOneFieldConflict) {
    SceneObject& other = e.create("other");
    const TweenRequest r{.x = 4.f, .time = 1.f, .then = "done"};
    tween(r);
    frames(5);
    // Every field of the request is the same and only the receiver differs. That is enough to make
    // it a conflict and not a duplicate, hence one Replaced and no Dropped.
    e.tween(o, r, &other);  // same request, another receiver: replaces
    frames(1);
    EXPECT_EQ(events.count(TweenOp::Replaced), 1);
    EXPECT_EQ(events.count(TweenOp::Dropped), 0);
}

TEST_F(TweenTest, AWaitingTweenConflictsWithNothing) {
    tween({.x = 4.f, .time = 1.f, .then = "first"});
    // Its 2 s delay ends at frame 120, long after the first move finished on 60, so the two moves
    // are at no time both running. Completion is due at 2 + 0.5 s, frame 150.
    tween({.y = 4.f, .time = 0.5f, .delay = 2.f, .then = "second"});
    frames(60);
    EXPECT_EQ(rec.frames_of("first").size(), 1u);
    frames(200);
    EXPECT_EQ(rec.frames_of("second"), std::vector<std::uint64_t>{150});
    EXPECT_EQ(events.count(TweenOp::Replaced), 0);
}

TEST_F(TweenTest, MoveAndScaleRunSideBySide) {
    tween({.x = 4.f, .time = 1.f, .then = "first"});
    tween({.kind = Scale, .x = 3.f, .y = 3.f, .time = 0.5f, .then = "second"});
    frames(15);
    // The object keeps one running entry for each kind, not zero while such a tween runs and back
    // to 0 when it ends. That is why a Move and a Scale do not displace each other.
    EXPECT_NE(o.running_tween[Move], 0u);
    EXPECT_NE(o.running_tween[Scale], 0u);
    frames(45);
    EXPECT_EQ(rec.frames_of("second"), std::vector<std::uint64_t>{30});
    EXPECT_EQ(rec.frames_of("first"), std::vector<std::uint64_t>{60});
    EXPECT_EQ(o.position().x, 4.f);
    EXPECT_EQ(o.local_scale(), (Vec3{3, 3, 1}));
    EXPECT_EQ(o.running_tween[Move], 0u);
    EXPECT_EQ(o.running_tween[Scale], 0u);
}

// --- Control -------------------------------------------------------------------------

TEST_F(TweenTest, StopLeavesTheObjectWhereItIsWithoutCompletion) {
    tween({.x = 10.f, .time = 1.f, .ease = Linear, .then = "done"});
    // Still inside its 180-frame delay when stop() comes after frame 30. Waiting tweens have to go
    // as well, so two Stopped events are expected and the scale stays untouched through the 300
    // frames that follow.
    tween({.kind = Scale, .x = 2.f, .delay = 3.f, .then = "done"});
    frames(30);
    e.tweens().stop(o);
    const Vec3 at = o.position();
    EXPECT_NEAR(at.x, 5.f, 1e-4);
    frames(300);
    EXPECT_EQ(o.position(), at);
    EXPECT_EQ(o.local_scale(), (Vec3{1, 1, 1}));
    EXPECT_TRUE(rec.calls.empty());
    EXPECT_EQ(e.tweens().count(o), 0);
    EXPECT_EQ(e.tweens().live(), 0u);
    EXPECT_EQ(events.count(TweenOp::Stopped), 2);
    EXPECT_EQ(o.running_tween[Move], 0u);
}

// The 45 paused frames are simply added: 30 run, 45 held and 30 left give frame 105. Running 29
// frames first shows that the completion does not come on 104.
TEST_F(TweenTest, PauseKeepsProgressAndResumeFinishes) {
    tween({.x = 10.f, .time = 1.f, .ease = Linear, .then = "done"});
    frames(30);
    e.tweens().pause(o);
    frames(45);
    EXPECT_NEAR(o.position().x, 5.f, 1e-4);
    e.tweens().resume(o);
    frames(29);
    EXPECT_TRUE(rec.calls.empty());
    frames(1);
    EXPECT_EQ(rec.frames_of("done"), std::vector<std::uint64_t>{105});
    EXPECT_EQ(o.position().x, 10.f);
}

// Half of the delay is used up before the pause. After it 30 frames of delay and 30 of movement
// remain, so completion is due on 30 + 100 + 60 = 190; a restarted delay would make it 220.
TEST_F(TweenTest, PauseInsideADelayKeepsTheRestOfTheDelay) {
    tween({.x = 1.f, .time = 0.5f, .delay = 1.f, .then = "done"});
    frames(30);
    e.tweens().pause(o);
    frames(100);
    e.tweens().resume(o);
    frames(60);
    EXPECT_EQ(rec.frames_of("done"), std::vector<std::uint64_t>{190});
}

TEST_F(TweenTest, ControlVerbsActOnOneObjectOnly) {
    SceneObject& child = e.create("child", &o);
    e.tween(child, {.x = 1.f, .local = true, .time = 1.f, .then = "done"}, &o);
    tween({.y = 1.f, .time = 1.f, .then = "first"});
    frames(10);
    // Pausing the parent object must not reach the child's tween, which still completes on frame
    // 60, while the parent's own move stays held until it is stopped.
    e.tweens().pause(o);
    frames(60);
    EXPECT_EQ(rec.frames_of("done"), std::vector<std::uint64_t>{60});
    EXPECT_TRUE(rec.frames_of("first").empty());
    e.tweens().stop(o);
    EXPECT_EQ(e.tweens().count(child), 0);  // finished on its own
    EXPECT_EQ(e.tweens().live(), 0u);
}

TEST_F(TweenTest, StopFromACompletionStepIsSafe) {
    SceneObject& b = e.create("b");
    // stop() is called here from inside a completion step. It first comes on frame 30, before b's
    // move would end on 60; the later calls find nothing left on b, and the loop that triggered
    // them goes on.
    rec.on_chain = [&](Recorder&) { e.tweens().stop(b); };
    tween({.x = 1.f, .time = 0.5f, .loop = Loop, .then = "chain"});
    e.tween(b, {.x = 5.f, .time = 1.f, .then = "done"}, &o);
    frames(120);
    EXPECT_TRUE(rec.frames_of("done").empty());
    EXPECT_EQ(rec.frames_of("chain"), (std::vector<std::uint64_t>{30, 60, 90, 120}));
    EXPECT_EQ(e.tweens().count(o), 1);
}

// --- Lifetime -------------------------------------------------------------------------

TEST_F(TweenTest, DestroyedObjectsTakeTheirTweensWithThem) {
    SceneObject& b = e.create("b");
    e.tween(b, {.x = 5.f, .time = 1.f, .then = "done"}, &o);
    // After 10 frames this one is still waiting while the move above is under way, so destroying b
    // has to drop a tween in either state. The move on the other object must finish regardless.
    e.tween(b, {.kind = Scale, .x = 5.f, .delay = 1.f}, &o);
    tween({.x = 1.f, .time = 1.f, .then = "first"});
    frames(10);
    e.destroy(b);
    frames(100);
    EXPECT_EQ(e.tweens().live(), 0u);
    EXPECT_TRUE(rec.frames_of("done").empty());
    EXPECT_EQ(rec.frames_of("first").size(), 1u);
}

TEST_F(TweenTest, CompletionReachesTheReceiverAfterTheIssuerIsGone) {
    SceneObject& issuer_obj = e.create("issuer");
    Recorder& issuer = e.attach<Recorder>(issuer_obj);
    SceneObject& moved = e.create("moved");
    e.tween(moved, {.x = 1.f, .time = 0.5f, .then = "done"}, &o);
    e.destroy(issuer);
    frames(30);
    EXPECT_EQ(rec.frames_of("done"), std::vector<std::uint64_t>{30});
    (void)issuer;
}

// After two frames the move is running and the scale is waiting. clear() has to empty the service
// and also reset the counters kept on the object itself, and no completion may follow in the next
// 100 frames.
TEST_F(TweenTest, ClearDropsEverythingAndResetsBookkeeping) {
    tween({.x = 1.f, .then = "done"});
    tween({.kind = Scale, .x = 2.f, .delay = 0.5f});
    frames(2);
    e.tweens().clear();
    EXPECT_EQ(e.tweens().live(), 0u);
    EXPECT_EQ(o.tween_count, 0);
    EXPECT_EQ(o.running_tween[Move], 0u);
    frames(100);
    EXPECT_TRUE(rec.calls.empty());
}

TEST_F(TweenTest, TraceTellsTheLifeOfEachTween) {
    // The two requests are identical and begin in the same frame in the order made, so the second
    // is traced as Dropped with no Begin of its own. The survivor completes after 0.1 s, on frame
    // 6.
    tween({.x = 1.f, .time = 0.1f});
    tween({.x = 1.f, .time = 0.1f});
    frames(10);
    const std::vector<Event> want = {
        {"a", Move, TweenOp::Begin}, {"a", Move, TweenOp::Dropped}, {"a", Move, TweenOp::Complete}};
    EXPECT_EQ(events.seen, want);
    EXPECT_STREQ(op_name(TweenOp::Replaced), "replaced");
    EXPECT_STREQ(kind_name(Shake), "shake");
}
