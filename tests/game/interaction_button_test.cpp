// The touch button: set-up at scene start, finding a press (touch before
// mouse, occlusion), the press with its real-time scale animation, sliding
// off and on, the steps it sends and the pressed-sprite wait.
#include <gtest/gtest.h>

#include "game/interaction/touch_button.h"
#include "tests/game/interaction_test_support.h"

namespace kiln::game::test {
namespace {

// One button wired to the Scene2 receiver, with two separate records of what it does:
// calls("Scene2") holds the steps it sent, and events holds the callbacks it raised. The two can
// differ, since a slide off and on raises callbacks without sending a step.
class ButtonTest : public EngineFixture {
protected:
    HandClock clock;
    SceneObject* btn = nullptr;
    TouchButton* tb = nullptr;
    std::vector<std::string> events;

    void SetUp() override {
        EngineFixture::SetUp();
        SpriteCollection& ui = e.sprites().add_collection("ui");
        // The order matters: a sprite's id is its place in the collection, so up, down and pressed
        // become 0, 1 and 2, which the set-up test expects.
        for (const char* n : {"up", "down", "pressed"}) ui.sprites.push_back({n, 100, 100, {0.5f, 0.5f}});
        e.set_real_clock(&clock);
        scene("Scene2");
        receiver("Scene2");
        btn = &e.create("btn");
        e.set_sprite(btn->add_sprite(), "ui", "up");
        tb = &e.attach<TouchButton>(*btn);
        tb->targetObject = {"Scene2"};
        tb->TouchDown = "down";
        tb->TouchUp = "pressed";
        tb->buttonDownSprite = "down";
        tb->buttonUpSprite = "up";
        tb->buttonPressedSprite = "pressed";
        tb->buttonDownSound = "click";
        tb->buttonUpSound = "off";
        tb->buttonPressedSound = "done";
        tb->ButtonDownEvent.add([&](TouchButton&) { events.push_back("down"); });
        tb->ButtonUpEvent.add([&](TouchButton&) { events.push_back("up"); });
        tb->ButtonPressedEvent.add([&](TouchButton&) { events.push_back("pressed"); });
    }

    // A frame with real time moving as fast as game time. Touches age as a
    // device reports them: a touch begins in one frame and is held still
    // after it; a lifted one is gone the frame after.
    void tick(int n = 1) {
        for (int i = 0; i < n; ++i) {
            // The clock moves before the frame so the button sees the new real time in it. Touches
            // are aged after the frame, so a phase set by a test is seen in exactly one frame.
            clock.t += kDt;
            e.frame(kDt);
            auto& ts = e.input_mut().touches;
            std::erase_if(ts, [](const Touch& t) {
                return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
            });
            for (Touch& t : ts) t.phase = TouchPhase::Stationary;
        }
    }
    void touch(TouchPhase phase, Vec3 w, int finger = 4) {
        // Replaces the whole list, so a touch left from an earlier call vanishes. The frame run
        // here is the one that sees the given phase; further ticks see it held still, or gone if
        // it was lifted.
        e.input_mut().touches = {{finger, e.world_to_screen(w), phase}};
        tick();
    }
    void no_touch() {
        e.input_mut().touches.clear();
        tick();
    }
    std::string sprite() const { return btn->sprite()->name; }
};

TEST_F(ButtonTest, StartSetsUpColliderSoundSourceAndSpriteIds) {
    tick();
    ASSERT_NE(btn->collider(), nullptr);
    EXPECT_FLOAT_EQ(btn->collider()->size.z, 0.2f);
    // The sprite's 1 unit (72 px) is short of a finger's 80 px: the collider grows to 100 px.
    EXPECT_NEAR(btn->collider()->size.x * 72, 100, 1e-3);
    ASSERT_NE(btn->audio(), nullptr);
    EXPECT_FALSE(btn->audio()->play_on_start);
    EXPECT_EQ(tb->buttonUpSpriteId, 0);
    EXPECT_EQ(tb->buttonDownSpriteId, 1);
    EXPECT_EQ(tb->buttonPressedSpriteId, 2);
    // Neither the button nor a parent carries a camera here, so the look-up falls back to the
    // scene's own Camera object.
    EXPECT_EQ(tb->camera_object(), e.find("Camera"));
}

TEST_F(ButtonTest, CameraIsLookedUpThroughTheParentsFirst) {
    SceneObject& rig = e.create("rig");
    rig.add_camera();
    rig.set_position({0, 0, -10});
    btn->set_parent(&rig);
    // The offset of 10 cancels the rig's -10, so the button stays at the world origin while
    // hanging under the camera.
    btn->set_local_position({0, 0, 10});
    tick();
    EXPECT_EQ(tb->camera_object(), &rig);
}

TEST_F(ButtonTest, ScaleOneButtonActsInTheFrameOfTheTouch) {
    // A target scale of 1 leaves nothing to animate, so the down step goes out in the very frame
    // of the touch instead of after the scaling. Other tests use this to keep their timing simple.
    tb->targetScale = 1;
    tick();
    touch(TouchPhase::Began, {0, 0, 0});
    EXPECT_EQ(calls("Scene2"), std::vector<std::string>{"down"});
    EXPECT_EQ(trace.count("btn:oneshot"), 1);
    EXPECT_EQ(sprite(), "down");
    EXPECT_EQ(btn->local_scale(), (Vec3{1, 1, 1}));
    touch(TouchPhase::Stationary, {0, 0, 0});
    touch(TouchPhase::Ended, {0, 0, 0});
    EXPECT_EQ(calls("Scene2"), (std::vector<std::string>{"down", "pressed"}));
    // A lift on the button raises up first and pressed after it; a lift elsewhere ends with up
    // alone.
    EXPECT_EQ(events, (std::vector<std::string>{"down", "up", "pressed"}));
    EXPECT_EQ(btn->local_scale(), (Vec3{1, 1, 1}));
}

TEST_F(ButtonTest, ScaleAnimationRunsOnRealTimeWhileTheGameIsPaused) {
    // A starting scale other than 1 shows that the growth multiplies the button's own scale: 2
    // becomes 2.2, not 1.1.
    btn->set_local_scale({2, 2, 1});
    tick();
    e.input_mut().touches = {{1, e.world_to_screen({0, 0, 0}), TouchPhase::Began}};
    // Game time stands still (dt 0); only the real clock moves.
    std::vector<float> xs;
    for (int i = 0; i < 5; ++i) {
        e.frame(0);
        xs.push_back(btn->local_scale().x);
        e.input_mut().touches[0].phase = TouchPhase::Stationary;
        // The clock moves after the scale is read, so entry i of xs belongs to real time i * 0.02
        // s.
        clock.t += 0.02;
    }
    EXPECT_FLOAT_EQ(xs[0], 2.0f);        // t = 0
    // 0.02 of 0.05 s is 0.4 of the way, and 0.4 of the 0.1 growth gives the factor 1.04. At 0.06 s
    // the time has run out and the factor stops at 1.1 instead of overshooting.
    EXPECT_NEAR(xs[1], 2 * 1.04f, 1e-4);  // t = 0.02 of 0.05
    EXPECT_NEAR(xs[2], 2 * 1.08f, 1e-4);
    EXPECT_FLOAT_EQ(xs[3], 2 * 1.1f);    // done
    // The down step waits for the animation.
    EXPECT_EQ(calls("Scene2"), std::vector<std::string>{"down"});
    EXPECT_FLOAT_EQ(btn->local_scale().z, 1.1f);
}

TEST_F(ButtonTest, LiftedOffTheButtonSendsTheDownStepOnly) {
    tick();
    touch(TouchPhase::Began, {0, 0, 0});
    // Lets the scale animation finish, so that the down step has gone out before the finger slides
    // away.
    tick(5);
    touch(TouchPhase::Moved, {3, 3, 0});
    tick(5);
    EXPECT_EQ(sprite(), "up");
    EXPECT_EQ(btn->local_scale(), (Vec3{1, 1, 1}));
    EXPECT_EQ(trace.count("btn:oneshot"), 2);  // down, then off
    touch(TouchPhase::Ended, {3, 3, 0});
    tick(30);
    // The slide already gave back the up sprite and the scale, so the lift out here has nothing
    // left to do: no pressed step and no second up callback.
    EXPECT_EQ(calls("Scene2"), std::vector<std::string>{"down"});
    EXPECT_EQ(events, (std::vector<std::string>{"down", "up"}));
    EXPECT_FALSE(tb->buttonDown);
}

TEST_F(ButtonTest, SlidingBackOnCompletesThePress) {
    tick();
    touch(TouchPhase::Began, {0, 0, 0});
    tick(5);
    touch(TouchPhase::Moved, {3, 3, 0});
    tick(5);
    touch(TouchPhase::Moved, {0.1f, 0, 0});
    tick(5);
    EXPECT_EQ(sprite(), "down");
    EXPECT_NEAR(btn->local_scale().x, 1.1f, 1e-5);
    touch(TouchPhase::Ended, {0.1f, 0, 0});
    tick(5);
    // Sliding back raises the down callback a second time, but the down step is not sent again: a
    // receiver gets one down and one pressed for the whole touch.
    EXPECT_EQ(events, (std::vector<std::string>{"down", "up", "down", "up", "pressed"}));
    EXPECT_EQ(calls("Scene2"), (std::vector<std::string>{"down", "pressed"}));
}

// Children tap fast: taps that land while an earlier press is still
// animating (the scale takes three frames) are each a press of their own.
TEST_F(ButtonTest, QuickTapsEachCompleteAPress) {
    struct Case {
        const char* what;
        int frames_held;  // frames between the touch and its lift
        // Frames run after the lift. With 0 the next touch begins in the frame straight after it;
        // with 8 it falls inside the wait that shows the pressed sprite.
        int frames_between;
    };
    const Case cases[] = {
        {"lifted in the frame after the touch", 1, 1},
        {"lifted during the scale animation", 2, 1},
        {"a new touch while the first still scales up", 1, 0},
        {"a new touch during the pressed wait", 1, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        calls("Scene2").clear();
        // Lets the set-up, or the press of the case before, run out completely, so that no case
        // starts in the middle of another's animation.
        tick(40);
        for (int tap = 0; tap < 2; ++tap) {
            // Both taps use finger 0, so the finger's number cannot tell the second press from the
            // first; the button has to go by the new Began phase.
            touch(TouchPhase::Began, {0, 0, 0}, 0);
            if (c.frames_held > 1) tick(c.frames_held - 1);
            touch(TouchPhase::Ended, {0, 0, 0}, 0);
            tick(c.frames_between);
        }
        tick(60);
        // The order is part of the rule: the first press must send its pressed step before the
        // second sends its down, even when the second touch arrives early.
        EXPECT_EQ(calls("Scene2"), (std::vector<std::string>{"down", "pressed", "down", "pressed"}));
        EXPECT_FALSE(tb->buttonDown);
        EXPECT_EQ(btn->local_scale(), (Vec3{1, 1, 1}));
    }
}

TEST_F(ButtonTest, ObjectNumberZeroSendsNoArgument) {
    struct Case { int number; std::vector<std::string> want; };
    // Number 3 travels with the step as its argument, so the receiver records "down 3". Number 0
    // means no argument at all, and the step names change along with it.
    for (const Case& c : {Case{0, {"down", "pressed"}}, Case{3, {"down 3", "pressed 3"}}}) {
        SCOPED_TRACE(c.number);
        calls("Scene2").clear();
        tb->ObjectNumber = c.number;
        tb->TouchDown = c.number ? "downn" : "down";
        tb->TouchUp = c.number ? "pressedn" : "pressed";
        tick();
        touch(TouchPhase::Began, {0, 0, 0});
        tick(5);
        touch(TouchPhase::Ended, {0, 0, 0});
        no_touch();
        tick(30);
        EXPECT_EQ(calls("Scene2"), c.want);
    }
}

TEST_F(ButtonTest, ACloserColliderPreventsThePress) {
    struct Case { float front_z; bool pressed; };
    // The button's collider face is at z -0.1 (depth 0.2 around 0).
    for (Case c : {Case{-0.5f, false}, Case{-0.105f, true}, Case{0.5f, true}}) {
        SCOPED_TRACE(c.front_z);
        calls("Scene2").clear();
        SceneObject& cover = e.create("cover");
        cover.add_collider().size = {2, 2, 0.2f};
        cover.set_position({0, 0, c.front_z + 0.1f});
        tick();
        touch(TouchPhase::Began, {0, 0, 0});
        tick(5);
        touch(TouchPhase::Ended, {0, 0, 0});
        no_touch();
        tick(30);
        EXPECT_EQ(!calls("Scene2").empty(), c.pressed);
        // The cover must be gone before the next case puts up its own, or the blocking one from
        // the first case would still hide the button.
        e.destroy(cover);
        tick();
    }
}

TEST_F(ButtonTest, TouchesComeBeforeTheMouse) {
    tick();
    auto& in = e.input_mut();
    // A touch elsewhere hides the mouse press on the button.
    in.touches = {{1, e.world_to_screen({5, 4, 0}), TouchPhase::Began}};
    in.mouse = e.world_to_screen({0, 0, 0});
    in.mouse_went_down = in.mouse_held = true;
    tick();
    EXPECT_FALSE(tb->buttonDown);
    // Without touches the mouse presses, and holds while the button is held.
    in.touches.clear();
    // tick ages touches but not the mouse, so the test lowers the went-down flag by hand. The idle
    // frame in between makes the later press a fresh one.
    in.mouse_went_down = false;
    tick();
    in.mouse_went_down = true;
    tick();
    in.mouse_went_down = false;
    EXPECT_TRUE(tb->buttonDown);
    tick(5);
    in.mouse_held = false;
    tick(5);
    EXPECT_EQ(calls("Scene2"), (std::vector<std::string>{"down", "pressed"}));
}

TEST_F(ButtonTest, PressedSpriteStaysForTheWaitOnRealTime) {
    tb->targetScale = 1;
    tick();
    touch(TouchPhase::Began, {0, 0, 0});
    touch(TouchPhase::Ended, {0, 0, 0});
    EXPECT_EQ(sprite(), "pressed");
    e.input_mut().touches.clear();
    // The wait is 0.3 s of real time: after 0.29 s the pressed sprite still stands, and 0.02 s
    // more takes it past the end. Both frames have a game time of 0, so the wait cannot be
    // counting that. The button counts as down until the wait is over.
    clock.t += 0.29;
    e.frame(0);
    EXPECT_EQ(sprite(), "pressed");
    EXPECT_TRUE(tb->buttonDown);
    clock.t += 0.02;
    e.frame(0);
    EXPECT_EQ(sprite(), "up");
    EXPECT_FALSE(tb->buttonDown);
}

TEST_F(ButtonTest, DeactivatedByItsOwnUpStepSkipsTheWait) {
    tb->targetScale = 1;
    // The step switches the button's own object off in the middle of the press. The up sprite and
    // the released state must then come back at once, and no waiting routine may stay behind.
    tb->TouchUp = "hideme";
    tick();
    touch(TouchPhase::Began, {0, 0, 0});
    touch(TouchPhase::Ended, {0, 0, 0});
    EXPECT_FALSE(btn->active_self());
    EXPECT_EQ(sprite(), "up");
    EXPECT_FALSE(tb->buttonDown);
    EXPECT_EQ(e.routine_count(), 0u);
}

TEST_F(ButtonTest, TouchDownWithoutTargetIsOneConfigErrorAndSendsNothing) {
    tb->targetObject = {};
    tb->targetScale = 1;
    tick();
    // Two full presses, yet a single error is expected: the missing target is reported once, not
    // at each touch. The six callbacks are down, up and pressed, twice over.
    for (int i = 0; i < 2; ++i) {
        touch(TouchPhase::Began, {0, 0, 0});
        touch(TouchPhase::Ended, {0, 0, 0});
        no_touch();
        tick(30);
    }
    EXPECT_EQ(errors(LogItem::ButtonConfig), 1);
    EXPECT_TRUE(calls("Scene2").empty());
    EXPECT_EQ(events.size(), 6u);  // still a working button otherwise
}

TEST_F(ButtonTest, StepsNobodyAnswersAreLoggedAndMissingTargetsDoNotJamTheButton) {
    tb->targetScale = 1;
    tb->TouchUp = "nosuchstep";
    tick();
    touch(TouchPhase::Began, {0, 0, 0});
    touch(TouchPhase::Ended, {0, 0, 0});
    EXPECT_EQ(errors(LogItem::UnknownStep), 1);

    tb->targetObject = {"Gone"};
    no_touch();
    // Waits out the first press, so that the touch on the missing target starts a new one.
    tick(30);
    touch(TouchPhase::Began, {0, 0, 0});
    // Counted before the lift, so this error comes from the down step alone. The lift then has to
    // end the press as usual even though its target is missing.
    EXPECT_EQ(errors(LogItem::MissingObject), 1);
    touch(TouchPhase::Ended, {0, 0, 0});
    no_touch();
    tick(30);
    EXPECT_FALSE(tb->buttonDown);
}

}  // namespace
}  // namespace kiln::game::test
