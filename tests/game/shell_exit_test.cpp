// Both exit confirmations on the back key, and the logo sequence of the
// start scene.
#include <cmath>

#include <gtest/gtest.h>

#include "game/interaction/touch_button.h"
#include "game/shell/exit.h"
#include "game/shell/logo.h"
#include "game/shell/start_step.h"
#include "tests/game/shell_scenes.h"
#include "tests/game/shell_world.h"

namespace kiln::test {
namespace {

// Drives the two exit confirmations and the logo sequence through a ShellWorld, without scene
// files. Fixtures build the objects by name and attach the behaviours; tests then hold the back
// key or send a step by name, and run frames. Results are read back from the log, the trace, the
// recording device and the objects themselves. The pop-up runs twice, with and without the menu's
// buttons handed to it.
struct PopUpCase {
    bool with_menu_buttons;
};

class ExitPopUpTest : public ::testing::TestWithParam<PopUpCase> {
protected:
    void SetUp() override {
        Engine& e = world.engine;
        camera(e);
        for (const char* n : {"ExitPopBg", "ExitBlack", "play", "rateus"}) e.create(n);
        e.create("click").add_audio();
        auto& p = e.attach<game::ExitPopUp>(e.create("ExitManager"));
        p.ExitPopBg = {"ExitPopBg"};
        p.blackTexture = {"ExitBlack"};
        if (GetParam().with_menu_buttons) {
            p.playOfMainPage = {"play"};
            p.rateOfMainPage = {"rateus"};
        }
        p.buttonAudioSource = {"click"};
        p.buttonClickSound = "click";
        // Nothing above deactivates the panel or the black sheet, so finding them inactive after
        // this frame is the pop-up's own doing.
        world.frame();
    }
    bool active(const char* n) { return world.engine.find(n)->active_self(); }
    ShellWorld world;
};

TEST_P(ExitPopUpTest, HeldBackKeyOpensOnceAndNoCloses) {
    const bool menu = GetParam().with_menu_buttons;
    EXPECT_FALSE(active("ExitPopBg")) << "closed at scene start";
    EXPECT_FALSE(active("ExitBlack"));
    world.engine.input_mut().back_held = true;
    // Ten frames with the key down: a log line written per frame would count 10 here, not 1.
    world.frames(10);
    EXPECT_EQ(world.count_log("Exit Button Pressed"), 1) << "once per opening";
    EXPECT_TRUE(active("ExitPopBg"));
    EXPECT_TRUE(active("ExitBlack"));
    // With the lists filled the two buttons go inactive; with the lists left empty the pop-up does
    // not reach them and they stay active.
    EXPECT_EQ(active("play"), !menu);
    EXPECT_EQ(active("rateus"), !menu);

    // Released before closing, so that holding the key again further down counts as a new opening.
    // No frame runs after NoButton, so the checks need its effects within the send itself.
    world.engine.input_mut().back_held = false;
    world.engine.send(*world.engine.find("ExitManager"), "NoButton");
    EXPECT_FALSE(active("ExitPopBg"));
    EXPECT_FALSE(active("ExitBlack"));
    EXPECT_TRUE(active("play"));
    EXPECT_TRUE(active("rateus"));
    EXPECT_EQ(world.trace.count(world.trace.sounds, "click oneshot"), 1);

    world.engine.input_mut().back_held = true;
    world.frame();
    EXPECT_EQ(world.count_log("Exit Button Pressed"), 2) << "a new opening logs again";
    world.engine.send(*world.engine.find("ExitManager"), "YesButton");
    // A running total: one click from NoButton and one from YesButton.
    EXPECT_EQ(world.trace.count(world.trace.sounds, "click oneshot"), 2);
    EXPECT_TRUE(world.engine.quit_requested());
    EXPECT_EQ(world.device.quits, 1);
}

INSTANTIATE_TEST_SUITE_P(MenuButtons, ExitPopUpTest, ::testing::Values(PopUpCase{true}, PopUpCase{false}));

class ExitDialogTest : public ::testing::Test {
protected:
    ExitDialogTest() {
        Engine& e = world.engine;
        camera(e);
        for (const char* n : {"play", "rateus"}) {
            SceneObject& b = e.create(n);
            b.add_sprite();
            e.attach<game::TouchButton>(b);
        }
        SceneObject& d = e.create("ExitDialog");
        // Parked 10 units to the right; the tests follow the slide from x 10 to x 0 and back.
        d.set_position({10, 0, 0});
        e.attach<game::ExitDialog>(d);
        world.frame();
    }
    bool buttons_enabled() {
        bool all = true;
        // The results are ANDed, so true means both buttons are enabled and false means at least
        // one is off.
        for (const char* n : {"play", "rateus"}) all &= world.engine.find(n)->get<game::TouchButton>()->enabled();
        return all;
    }
    float x() { return world.engine.find("ExitDialog")->position().x; }
    ShellWorld world;
};

TEST_F(ExitDialogTest, HeldBackKeySlidesTheDialogInOnce) {
    world.engine.input_mut().back_held = true;
    float last = x();
    // 40 frames are about 0.67 s, enough for the slide to end; the check at i == 15 comes after 16
    // frames, about 0.27 s, while it still runs.
    for (int i = 0; i < 40; ++i) {
        world.frame();
        EXPECT_LE(x(), last + 1e-5f) << "no jitter or restart at frame " << i;
        last = x();
        if (i == 15) {
            // Still sliding: one tween begun, every repeat of the request dropped.
            EXPECT_EQ(world.trace.count(world.trace.tweens, "ExitDialog move begin"), 1);
            // With one request a frame, 16 frames give one begin and about 15 drops; asking for
            // more than 10 leaves some slack.
            EXPECT_GT(world.trace.count(world.trace.tweens, "ExitDialog move dropped"), 10);
            EXPECT_GT(x(), 0);
        }
    }
    EXPECT_NEAR(x(), 0, 1e-5f);
    EXPECT_TRUE(game::GameManager::Instance().b_ExitDialogEnable);
    EXPECT_FALSE(buttons_enabled()) << "the menu's buttons stop reacting";
    EXPECT_TRUE(world.engine.find("play")->active_self()) << "but stay in view";
}

TEST_F(ExitDialogTest, RateAndNoCloseTheDialogAndYesQuits) {
    for (const char* close : {"BtnRate", "BtnNo"}) {
        world.engine.input_mut().back_held = true;
        world.seconds(0.5);
        // The key must be up before the dialog is closed, or the held key would ask for it again
        // during the next half second.
        world.engine.input_mut().back_held = false;
        world.engine.send(*world.engine.find("ExitDialog"), close);
        // The flag and the buttons are checked before a frame runs, so they must change within the
        // send; the slide back to x 10 gets its half second afterwards.
        EXPECT_FALSE(game::GameManager::Instance().b_ExitDialogEnable) << close;
        EXPECT_TRUE(buttons_enabled()) << close;
        world.seconds(0.5);
        EXPECT_NEAR(x(), 10, 1e-4f) << close;
    }
    world.engine.send(*world.engine.find("ExitDialog"), "BtnYes");
    EXPECT_TRUE(world.engine.quit_requested());
}

// --- The logo ----------------------------------------------------------------------

class LogoTest : public ::testing::Test {
protected:
    LogoTest() {
        Engine& e = world.engine;
        camera(e);
        SceneObject& logo = e.create("Logo");
        e.attach<game::Logo>(logo);
        e.attach<game::StartStep>(logo).step = "StartLogo";
        // The words start at scale 0.2 and MainMenu at y -12, so the final scale 1 and y 0 can
        // come only from the chain having run.
        for (const char* w : {"Tovi", "Zel", "Quillo"}) e.create(w, &logo).set_local_scale({0.2f, 0.2f, 1});
        SceneObject& hat = e.create("HatAnim", &logo);
        SpriteCollection& art = e.sprites().add_collection("logo");
        for (const char* f : {"hat0", "hat1", "hat2", "hat3"}) art.sprites.push_back({f});
        e.set_sprite(hat.add_sprite(), "logo", "hat0");
        hat.add_animator().clips.push_back({"hat", 8, {"hat0", "hat1", "hat2", "hat3"}, false});  // 0.5 s
        e.create("MainMenu").set_position({0, -12, 0});
        e.create("bgsound").add_audio();
        e.attach<game::s1>(e.create("MenuObj"));
    }
    ShellWorld world;
};

TEST_F(LogoTest, TheChainRunsFromStartLogoToTheMenu) {
    // The waits add up to 3 s (1.5 to the hat, 0.5 for its clip, 1.0 to the menu); the rest leaves
    // time for the menu to arrive.
    world.seconds(5);
    auto& t = world.trace;
    double start = t.time_of("Logo.StartLogo");
    // time_of gives -1 for a step that never ran, which would make the differences below
    // meaningless.
    ASSERT_GE(start, 0);
    // One and a half frames, 25 ms. A delayed step lands on a frame and may be late by part of
    // one, so the tolerance grows with the number of waits: 50 ms after two, 75 ms after three.
    const double frame = world.dt * 1.5;
    EXPECT_NEAR(t.time_of("Logo.ScaleZel") - start, 0.5, frame);
    EXPECT_NEAR(t.time_of("Logo.ScaleQuillo") - start, 1.0, 2 * frame);
    EXPECT_NEAR(t.time_of("Logo.AnimHat") - start, 1.5, 3 * frame);
    EXPECT_NEAR(t.time_of("Logo.LoadNextObject") - t.time_of("Logo.AnimHat"), 0.5, frame) << "when the clip ends";
    EXPECT_NEAR(t.time_of("Logo.StartMenu") - t.time_of("Logo.LoadNextObject"), 1.0, 2 * frame);
    for (const char* w : {"Tovi", "Zel", "Quillo"}) {
        Vec3 s = world.engine.find(w)->local_scale();
        EXPECT_FLOAT_EQ(s.x, 1) << w;
        EXPECT_FLOAT_EQ(s.y, 1) << w;
    }
    Vec3 m = world.engine.find("MainMenu")->position();
    EXPECT_FLOAT_EQ(m.y, 0);
    EXPECT_EQ(world.engine.find("HatAnim")->sprite()->name, "hat3") << "the clip's last frame stays";
    EXPECT_EQ(t.count(t.steps, "Logo.StartMenu"), 1);
}

TEST_F(LogoTest, ASecondAnimHatLeavesOneHandler) {
    world.frame();
    SceneObject& logo = *world.engine.find("Logo");
    world.engine.send(logo, "AnimHat");
    world.engine.send(logo, "AnimHat");
    // Long enough for the 0.5 s clip to end, yet well before the chain's own AnimHat at 1.5 s, so
    // LoadNextObject can come only from the two sends. A handler left by each would give 2.
    world.seconds(0.7);
    EXPECT_EQ(world.trace.count(world.trace.steps, "Logo.LoadNextObject"), 1);
}

}  // namespace
}  // namespace kiln::test
