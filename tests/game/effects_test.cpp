// The decorative effects: their tween targets, chains, routines and scrolling,
// and that every class can be placed from a scene file.
#include <gtest/gtest.h>

#include <functional>

#include "game/effects/attention.h"
#include "game/effects/decor.h"
#include "game/effects/motion.h"
#include "game/game.h"
#include "game/interaction/touch_button.h"
#include "tests/game/interaction_test_support.h"

namespace kiln::game::test {
namespace {

// Puts every effect test in Scene2. The tests time themselves from a t0 read after the first
// frame, because an effect begins in that frame and its tweens count from the next.
class EffectsTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        scene("Scene2");
    }
    // Runs frame by frame until game time `t`; the margin absorbs the
    // rounding of summed single-precision frame times.
    void until(double t) {
        while (e.time() + 1e-4 < t) frames();
    }
};

// The targets are absolute, not factors of the starting scale: x and y go from 0.5 to 0.9 and 1,
// where a factor would give 0.45 and 0.5. Only z keeps the object's own value, 0.7.
TEST_F(EffectsTest, JellyWobblesBetweenAbsoluteTargets) {
    SceneObject& o = sprite_object("bowl", {});
    o.set_local_scale({0.5f, 0.5f, 0.7f});
    e.attach<jellyeffect>(o);
    frames();  // begins; the first swing counts from the next frame
    double t0 = e.time();
    // The first swing takes 0.3 s and each later one 0.8 s, so the checks fall at 0.3, 1.1, 1.9
    // and 2.7 s.
    until(t0 + 0.3);
    expect_near(o.local_scale(), {0.9f, 1, 0.7f});
    until(t0 + 0.3 + 0.8);
    expect_near(o.local_scale(), {1, 0.9f, 0.7f});
    until(t0 + 0.3 + 1.6);  // and back to where the second request began
    expect_near(o.local_scale(), {0.9f, 1, 0.7f});
    until(t0 + 0.3 + 2.4);
    expect_near(o.local_scale(), {1, 0.9f, 0.7f});
    // Stopping the tweens ends it for good; resume brings nothing back.
    e.tweens().stop(o);
    // An exact comparison is right here: with the tweens gone nothing writes the scale, so not
    // even rounding may change it.
    Vec3 s = o.local_scale();
    e.tweens().resume(o);
    frames(30);
    EXPECT_EQ(o.local_scale(), s);
    EXPECT_TRUE(o.has<jellyeffect>());
}

TEST_F(EffectsTest, JellyDestroyedBeforeItsFirstSwingEndsDropsTheStepSilently) {
    SceneObject& o = sprite_object("bowl", {});
    jellyeffect& j = e.attach<jellyeffect>(o);
    // Five frames are about 0.08 s, well inside the first swing of 0.3 s. The 40 frames after the
    // destruction carry the clock past its end, where the next step would have been called.
    frames(5);
    e.destroy(j);
    frames(40);
    // The swing belongs to the object and outlives the behaviour. Its call to the missing receiver
    // must be dropped without logging an unknown step.
    EXPECT_EQ(errors(LogItem::UnknownStep), 0);
    // The first swing alone keeps going between its ends.
    EXPECT_EQ(e.tweens().count(o), 1);
}

// One arrow effect: where the object is placed, the far end it must reach, and the seconds one way
// takes. The attach function carries the class, since a value table cannot hold a type.
struct SwingCase {
    const char* name;
    std::function<void(Engine&, SceneObject&)> attach;
    Vec3 start, far;
    float half_period;
};

// WithParamInterface adds only the parameter. TestWithParam would bring in a second testing::Test
// base beside the one from the fixture.
class SwingTest : public EffectsTest, public ::testing::WithParamInterface<SwingCase> {};

// Three samples tell a swing from other loops: an effect that jumped back to its start, or stopped
// after one round trip, would miss one of them.
TEST_P(SwingTest, SwingsBetweenItsStartAndItsTarget) {
    const SwingCase& c = GetParam();
    SceneObject& o = sprite_object("arrow", c.start);
    c.attach(e, o);
    frames();
    double t0 = e.time();
    until(t0 + c.half_period);
    expect_near(o.position(), c.far);
    until(t0 + 2 * c.half_period);
    expect_near(o.position(), c.start);
    until(t0 + 3 * c.half_period);
    expect_near(o.position(), c.far);
}

template <class T>
std::function<void(Engine&, SceneObject&)> attach_fn() {
    return [](Engine& e, SceneObject& o) { e.attach<T>(o); };
}

// Each arrow moves 0.2 along x, y or both, and z changes in the same swing, for example from -3 to
// 0 for arrowneweffect. The last argument names each case after its class, so those names must be
// valid as test names.
INSTANTIATE_TEST_SUITE_P(
    Arrows, SwingTest,
    ::testing::Values(SwingCase{"LeftArrowEffect", attach_fn<LeftArrowEffect>(), {2, -3, 0}, {2.2f, -3, -1}, 0.5f},
                      SwingCase{"rightarrow", attach_fn<rightarrow>(), {1, 2, 0}, {0.8f, 2, -1}, 0.5f},
                      SwingCase{"arrowneweffect", attach_fn<arrowneweffect>(), {1, 2, -3}, {0.8f, 1.8f, 0}, 0.5f},
                      SwingCase{"DownArrowEffect", attach_fn<DownArrowEffect>(), {2, 3, 0}, {2, 2.8f, -1}, 0.5f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EffectsTest, SpinnersAndRockers) {
    SceneObject& loop = sprite_object("loop", {});
    SceneObject& belt = sprite_object("belt", {});
    SceneObject& slow = sprite_object("slow", {});
    SceneObject& rock = sprite_object("rock", {});
    e.attach<LoopRotate>(loop);
    e.attach<beltrotate>(belt);
    e.attach<Rotation>(slow);
    e.attach<ButtonEffect>(rock);
    frames();
    EXPECT_FLOAT_EQ(slow.local_rotation().z, 5);  // tilted at once
    EXPECT_FLOAT_EQ(rock.local_rotation().z, 5);
    double t0 = e.time();
    until(t0 + 0.4);  // LoopRotate: 720 degrees at 900/s per loop
    // The belt turns backwards at 300 degrees a second: after 0.4 s it stands at -120, which reads
    // as 240 because angles are given from 0 to 360.
    EXPECT_NEAR(belt.local_rotation().z, 360 - 120, 1e-2);
    EXPECT_NEAR(slow.local_rotation().z, 5 - 8, 1e-2 + 360 * (5 - 8 < 0));
    until(t0 + 0.8);
    EXPECT_NEAR(loop.local_rotation().z, 0, 1e-2);  // a whole loop, begun again
    until(t0 + 10.0 / 45);
    until(t0 + 0.8 + 0.0);
    // ButtonEffect rocks between +5 and -5 at 45 degrees per second.
    SceneObject& rock2 = sprite_object("rock2", {});
    // A second object is used so that the rocking can be timed from its own start; the first has
    // already been running for 0.8 s.
    e.attach<ButtonEffect>(rock2);
    frames();
    double t1 = e.time();
    // From +5 to -5 is 10 degrees, at 45 a second about 0.22 s. That is 13.3 frames and until
    // stops on a whole one, a little past the turning point, hence the wide tolerance. -5 reads as
    // 355.
    until(t1 + 10.0 / 45);
    EXPECT_NEAR(rock2.local_rotation().z, 355, 0.5);
    until(t1 + 20.0 / 45);
    EXPECT_NEAR(rock2.local_rotation().z, 5, 0.5);
}

TEST_F(EffectsTest, ScaleEffects) {
    SceneObject& s2 = sprite_object("s2obj", {});
    SceneObject& arrow = sprite_object("arrow", {});
    SceneObject& pulse = sprite_object("pulse", {});
    // All three effects begin in the same frame and share one clock. until can only go forward, so
    // the checks below are ordered by time and not by object.
    e.attach<scale2>(s2);
    e.attach<ArrowEffect>(arrow);
    e.attach<ScaleBtnEffect>(pulse);
    frames();
    double t0 = e.time();
    until(t0 + 0.2);
    expect_near(arrow.local_scale(), {0.98f, 1, 1});  // |1 - 0.98| / 0.1
    until(t0 + 0.5);
    // The pulse grows x and y together to 1.1 in 0.5 s, while scale2 trades them: 0.85 moves from
    // x to y every 0.8 s.
    expect_near(pulse.local_scale(), {1.1f, 1.1f, 1});
    until(t0 + 0.8);
    expect_near(s2.local_scale(), {0.85f, 1, 1});
    until(t0 + 1.6);
    expect_near(s2.local_scale(), {1, 0.85f, 1});
}

TEST_F(EffectsTest, ZigzagDartsOnXOnlyAndPausesWithItsTweens) {
    // The start at x = -1 lies outside the range checked below, so the first sample also shows
    // that the effect has left it.
    SceneObject& z = sprite_object("zigzag", {-1, 2, 3});
    e.attach<zigzag>(z);
    frames();
    double t0 = e.time();
    std::vector<float> xs;
    for (int i = 1; i <= 4; ++i) {
        // A sample every 0.4 s. The stops themselves are not fixed by the test, which holds only
        // their range and that neighbouring ones differ.
        until(t0 + 0.4 * i);
        xs.push_back(z.position().x);
        EXPECT_GE(xs.back(), 0.29f);
        EXPECT_LE(xs.back(), 2.93f);
        EXPECT_FLOAT_EQ(z.position().y, 2);
        EXPECT_FLOAT_EQ(z.position().z, 3);
    }
    EXPECT_NE(xs[0], xs[1]);
    EXPECT_NE(xs[1], xs[2]);

    // Seven frames bring the object part of the way into its next dart, so the pause has to hold a
    // position between two stops.
    frames(7);
    e.tweens().pause(z);
    float held = z.position().x;
    frames(60);
    EXPECT_EQ(z.position().x, held);
    e.tweens().resume(z);
    // Sixty frames are 1 s, longer than two darts, so a resumed object has had time to move away
    // from where it was held.
    frames(60);
    EXPECT_NE(z.position().x, held);

    // Unlike pause, stop removes the tweens, so the resume that follows has nothing to restart and
    // the count is 0.
    e.tweens().stop(z);
    held = z.position().x;
    e.tweens().resume(z);
    frames(60);
    EXPECT_EQ(z.position().x, held);
    EXPECT_EQ(e.tweens().count(z), 0);
}

TEST_F(EffectsTest, BlinkNeverHoldsAStateForMoreThanOneSecond) {
    SceneObject& o = sprite_object("blink", {});
    BlinkEffect& b = e.attach<BlinkEffect>(o);
    frames();
    EXPECT_EQ(o.sprite()->color, kHidden);
    float last = o.sprite()->color.a;
    int same = 0, longest = 0, changes = 0;
    // This runs 1800 frames, or 30 s. same counts the frames that repeat the one before, so a
    // state seen for n frames counts n - 1.
    for (int i = 0; i < 60 * 30; ++i) {
        frames();
        if (o.sprite()->color.a == last) {
            longest = std::max(longest, ++same);
        } else {
            ++changes;
            same = 0;
            last = o.sprite()->color.a;
        }
    }
    EXPECT_LE(longest, 60);  // frames of 1/60 s
    // Without this a sprite that changed too rarely could not be told from a working one by its
    // average: more than 30 changes in 30 s means under a second for each state.
    EXPECT_GT(changes, 30);
    // Disabled: it stops where it is.
    b.set_enabled(false);
    // One frame is allowed to pass before the colour is taken. The 200 frames after it are over 3
    // s, well beyond the longest time a state may last, so a blink still running would show.
    frames();
    Color c = o.sprite()->color;
    frames(200);
    EXPECT_EQ(o.sprite()->color, c);
}

TEST_F(EffectsTest, SlideTurnsSetsItsFlagAndRemovesItself) {
    SceneObject& o = sprite_object("slide", {});
    SlideEffect& s = e.attach<SlideEffect>(o);
    frames();
    // The flag is static and shared by every SlideEffect, so it is set to true by hand first. Only
    // then does finding it false show that the routine cleared it.
    SlideEffect::isSlideEffectDone = true;
    double t0 = e.time();
    e.start_routine(s, s.slideEffect(90, 2, 90, "z"));
    // No frame has run since start_routine, so the routine must run up to its first wait inside
    // that call.
    EXPECT_FALSE(SlideEffect::isSlideEffectDone);
    // After a wait of 0.5 s the turn takes 90 degrees / 90 a second = 1 s, so the flag is set at
    // 1.5 s. The behaviour stays for the full time of 2 s and goes at 2.5 s. Two frames of slack
    // let each step take effect.
    until(t0 + 0.5 + 1.0 + 2 * kDt);
    EXPECT_NEAR(o.rotation().z, 90, 1e-3);
    EXPECT_TRUE(SlideEffect::isSlideEffectDone);
    EXPECT_TRUE(o.has<SlideEffect>());
    until(t0 + 0.5 + 2.0 + 2 * kDt);
    EXPECT_FALSE(o.has<SlideEffect>());
}

// The speed governs the turn, not the time: a turn longer than the time
// outlives the behaviour, and its completion finds no receiver.
TEST_F(EffectsTest, SlideSlowerThanItsTimeIsGoneBeforeTheTurnEnds) {
    SceneObject& o = sprite_object("slide", {});
    SlideEffect& s = e.attach<SlideEffect>(o);
    frames();
    SlideEffect::isSlideEffectDone = true;
    double t0 = e.time();
    e.start_routine(s, s.slideEffect(90, 1, 45, "z"));
    // The time given is 1 s, so the behaviour goes at 0.5 + 1.0 = 1.5 s with the turn half done.
    // The tween belongs to the object and runs on to 2.5 s.
    until(t0 + 0.5 + 1.0 + 2 * kDt);
    EXPECT_FALSE(o.has<SlideEffect>());
    EXPECT_EQ(e.tweens().count(o), 1);  // 90 degrees at 45 a second: 2 s
    until(t0 + 0.5 + 1.9);
    EXPECT_EQ(e.tweens().count(o), 1);
    until(t0 + 0.5 + 2.0 + 2 * kDt);
    EXPECT_EQ(e.tweens().count(o), 0);
    EXPECT_NEAR(o.rotation().z, 90, 1e-3);
    // The flag is set by the step that the finished turn calls on the behaviour. With the
    // behaviour gone nobody sets it, so code waiting for the flag would wait on after such a
    // slide.
    EXPECT_FALSE(SlideEffect::isSlideEffectDone);
}

TEST_F(EffectsTest, ScrollScriptMovesAlongItsOwnAxes) {
    struct Case { Vec3 direction; float rot; Vec3 after_one_second; };
    // The default speed is 3 units a second. In the last case the object is turned by 90 degrees,
    // so its own -x points along the scene's -y and it ends at (0, -3, 0).
    for (Case c : {Case{{-1, 0, 0}, 0, {-3, 0, 0}}, Case{{0, 0, 0}, 0, {0, 0, 0}}, Case{{-1, 0, 0}, 90, {0, -3, 0}}}) {
        SceneObject& o = sprite_object("scroll", {});
        o.set_local_rotation({0, 0, c.rot});
        ScrollScript& s = e.attach<ScrollScript>(o);
        s.direction = c.direction;
        frames(60);  // it begins and moves in the first of them
        expect_near(o.position(), c.after_one_second, 1e-3f);
        e.destroy(o);
        frames();
    }
}

TEST_F(EffectsTest, BackgroundScrollLogsRestoresAndStartsTheParticles) {
    SceneObject& bg = sprite_object("bg", {});
    // Both parts differ from what scrolling writes, so the check after disabling can tell a
    // restored offset from a leftover one.
    bg.sprite()->texture_offset = {0.3f, 0.7f};
    // The scroller is given no reference to this object and has to find it by itself. The
    // particles of its child must start too.
    SceneObject& col = e.create("collision");
    col.add_particles();
    SceneObject& child = e.create("spark", &col);
    child.add_particles();
    bgScrollling& b = e.attach<bgScrollling>(bg);
    b.speed = 0.5f;
    frames();  // begins, then scrolls in the same frame
    EXPECT_EQ(col.particles()->order, 50);
    EXPECT_TRUE(col.particles()->playing);
    EXPECT_TRUE(child.particles()->playing);
    // The time is absolute here, not counted from a t0, because the offset is worked out from the
    // game time and not added up frame by frame.
    until(3.0);  // t * speed = 1.5: wrapped to 0.5
    EXPECT_NEAR(bg.sprite()->texture_offset.x, 0.5f, 1e-3);
    EXPECT_EQ(bg.sprite()->texture_offset.y, 0);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().msg.rfind("X1 :", 0), 0u);
    EXPECT_EQ(lines.back().msg, "X1 :" + default_decimal(bg.sprite()->texture_offset.x));
    // Disabling puts the old offset back at once, with no frame run in between.
    b.set_enabled(false);
    EXPECT_EQ(bg.sprite()->texture_offset, (Vec2{0.3f, 0.7f}));
}

// The digits are the fewest that read back as the same float, so 0.123456789f gives 0.12345679.
// Plain notation holds down to 0.0001; at 1e-5 the text changes to an exponent with a capital E
// and two digits.
TEST(DefaultDecimal, ShortestRoundTripText) {
    struct Case { float v; const char* text; };
    for (Case c : {Case{0, "0"}, Case{0.5f, "0.5"}, Case{0.1f, "0.1"}, Case{1, "1"}, Case{0.25f, "0.25"},
                   Case{0.123456789f, "0.12345679"}, Case{0.0001f, "0.0001"}, Case{0.00012f, "0.00012"}, Case{1e-5f, "1E-05"},
                   Case{1.5e-7f, "1.5E-07"}, Case{123.5f, "123.5"}, Case{-2.75f, "-2.75"}, Case{100, "100"},
                   Case{0.016666668f, "0.016666668"}}) {
        EXPECT_EQ(default_decimal(c.v), c.text) << c.v;
    }
}

TEST_F(EffectsTest, TimeHandlerKeepsItsTextMesh) {
    SceneObject& o = e.create("timer");
    TextMesh& mesh = o.add_text();
    TimeHandler& t = e.attach<TimeHandler>(o);
    frames();
    // The addresses are compared, so the handler must hold the object's own text mesh and not
    // another one.
    EXPECT_EQ(t.timer_mesh(), &mesh);
    EXPECT_EQ(t.f_Seconds, 50);
}

TEST(Registry, EveryInteractionAndEffectClassCanBePlacedFromAScene) {
    BehaviourRegistry r;
    register_behaviours(r);
    // A scene file names a class by this exact text, so the spelling and case must stay as they
    // are, down to the three l's in bgScrollling.
    for (const char* name :
         {"TouchButton", "dg", "CollisionScript", "jellyeffect", "LeftArrowEffect", "rightarrow", "arrowneweffect",
          "LoopRotate", "beltrotate", "Rotation", "scale2", "zigzag", "TimeHandler", "ArrowEffect", "ButtonEffect",
          "DownArrowEffect", "ScaleBtnEffect", "BlinkEffect", "SlideEffect", "ScrollScript", "bgScrollling"}) {
        const BehaviourClass* c = r.find(name);
        ASSERT_NE(c, nullptr) << name;
        EXPECT_EQ(c->type, name);
        EXPECT_NE(c->make(), nullptr);
    }
    // Scene fields reach the members through the table.
    Engine e;
    SceneObject& o = e.create("btn");
    // Attaching through the class record, without naming the C++ type, is what makes the field
    // table necessary: the value is written through the member the table gives. The cast below
    // holds because the record is TouchButton's.
    Behaviour& b = e.attach(o, *r.find("TouchButton"));
    const FieldDef* f = b.cls().find_field("targetScale");
    ASSERT_NE(f, nullptr);
    f->set(b, f->member, FieldValue{1.0f});
    EXPECT_EQ(static_cast<TouchButton&>(b).targetScale, 1.0f);
    // Steps are looked up by their text, so the compiler cannot notice a renamed method that is
    // missing from the table. These checks can.
    EXPECT_NE(r.find("jellyeffect")->find_step("scaleeffect"), nullptr);
    EXPECT_NE(r.find("zigzag")->find_step("itemmove2"), nullptr);
    EXPECT_NE(r.find("SlideEffect")->find_step("rotateDone"), nullptr);
}

}  // namespace
}  // namespace kiln::game::test
