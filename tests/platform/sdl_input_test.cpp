// Window input: mouse and touch events, fed as SDL events, must give the game
// the same grab, follow and release as the headless driver's scripted finger,
// through a letterboxed window. No video device is needed for these.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "platform/play/player.h"
#include "platform/sdl/input.h"
#include "platform/sdl/letterbox.h"

namespace kiln {
namespace {

// Writes down what the pointer handlers see, with the pointer's world position.
class Recorder : public Behaviour {
public:
    static const BehaviourClass& klass() {
        static const BehaviourClass c = BehaviourClass::of<Recorder>("Recorder", {});
        return c;
    }
    const BehaviourClass& cls() const override { return klass(); }
    bool wants_pointer() const override { return true; }
    void on_grab() override { note("grab"); }
    void on_follow() override { note("follow"); }
    void on_release() override { note("release"); }

    // Set by Scene right after attach. note uses it without a null check, so it must be set before
    // a pointer handler can run.
    std::vector<std::string>* log = nullptr;

private:
    // Reads the pointer back through the engine's current input and turns it into world units, so
    // the log shows where the game places the pointer. The three flags are there only because
    // pointer() fills them in.
    void note(const char* what) {
        Vec2 p;
        bool down, went_down, went_up;
        engine().input().pointer(p, down, went_down, went_up);
        Vec3 w = engine().screen_to_world(p);
        char buf[64];
        std::snprintf(buf, sizeof buf, "%s %.2f %.2f", what, w.x, w.y);
        log->push_back(buf);
    }
};

struct Scene {
    Engine engine;
    std::vector<std::string> log;
    Scene() {
        SceneObject& cam = engine.create("Camera");
        cam.set_local_position({0, 0, -10});
        // Half height 5 makes the view 10 units tall, so in the 1280 by 720 logical picture one
        // unit is 72 pixels and the block's 2 by 2 face is 144 pixels wide.
        cam.add_camera().half_height = 5;
        SceneObject& block = engine.create("block");
        block.add_collider().size = {2, 2, 0.2f};
        engine.attach<Recorder>(block).log = &log;
        engine.frame(1.0f / 60);  // starts the behaviour
    }
};

// A drag as the game sees it: press on the block, three moves, lift.
const Vec2 kPath[] = {{640, 360}, {680, 350}, {720, 340}, {760, 330}};

// Runs the drag with the scripted finger and returns the log that the window input must match.
// Position and phase are set before each frame, which reads them. finger_down stays true for the
// Ended frame and is cleared for the one after.
std::vector<std::string> headless_drag() {
    Scene s;
    play::ScriptedInput finger;
    s.engine.set_input(&finger);
    finger.finger_down = true;
    finger.position = kPath[0];
    finger.phase = TouchPhase::Began;
    s.engine.frame(1.0f / 60);
    // The last point is 120 pixels across from the block's middle, outside its half width of 72,
    // so the later follows show that a grabbed block keeps the pointer after it has left the
    // block.
    for (int i = 1; i < 4; ++i) {
        finger.position = kPath[i];
        finger.phase = TouchPhase::Moved;
        s.engine.frame(1.0f / 60);
    }
    finger.phase = TouchPhase::Ended;
    s.engine.frame(1.0f / 60);
    finger.finger_down = false;
    s.engine.frame(1.0f / 60);
    return s.log;
}

// A window that is not 16:9, so every position goes through the letterbox.
constexpr int kWinW = 1000, kWinH = 1000;
// Scales, then adds the bar's offset. For this window the scale is 1000 / 1280 = 0.78125 and the
// upper bar is 218.75 high, so {680, 350} becomes {531.25, 492.1875}. letterbox_for is checked
// against fixed numbers in LetterboxMapsAndClamps.
Vec2 to_window(Vec2 logical) {
    sdl::Letterbox b = sdl::letterbox_for(kWinW, kWinH);
    return {logical.x * b.scale + b.x, logical.y * b.scale + b.y};
}

SDL_Event mouse_button(Uint32 type, Vec2 logical, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.which = which;
    e.button.button = SDL_BUTTON_LEFT;
    Vec2 w = to_window(logical);
    // SDL 2 mouse positions are integers, so up to half a window pixel is lost here: 531.25
    // becomes 531.
    e.button.x = static_cast<int>(std::lround(w.x));
    e.button.y = static_cast<int>(std::lround(w.y));
    return e;
}

SDL_Event mouse_motion(Vec2 logical) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    Vec2 w = to_window(logical);
    e.motion.x = static_cast<int>(std::lround(w.x));
    e.motion.y = static_cast<int>(std::lround(w.y));
    return e;
}

// SDL gives touch positions as fractions of the window, so {640, 360} is sent as 0.5, 0.5 without
// rounding to pixels. The shared default id makes down, motion and up one finger.
SDL_Event finger(Uint32 type, Vec2 logical, SDL_FingerID id = 7) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = id;
    Vec2 w = to_window(logical);
    e.tfinger.x = w.x / kWinW;
    e.tfinger.y = w.y / kWinH;
    return e;
}

// The keycode is left unset, so the input has to recognise keys by their scancode.
SDL_Event key(Uint32 type, SDL_Scancode code, bool repeat = false, Uint16 mod = KMOD_NONE) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = code;
    e.key.keysym.mod = mod;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

// Feeds one frame's events and runs the frame.
void frame_with(Scene& s, sdl::SdlInput& in, std::vector<SDL_Event> events) {
    // Events are handled in list order before the frame, so a press and a lift in one list reach
    // the game together. An empty list gives a frame without news.
    for (auto& e : events) in.handle(e);
    s.engine.frame(1.0f / 60);
}

TEST(SdlInput, MouseAndTouchDragLikeTheHeadlessFinger) {
    std::vector<std::string> expected = headless_drag();
    ASSERT_EQ(expected.size(), 6u);  // grab and follow, three follows, release
    EXPECT_EQ(expected.front().rfind("grab", 0), 0u);
    EXPECT_EQ(expected.back().rfind("release", 0), 0u);

    for (bool touch : {false, true}) {
        SCOPED_TRACE(touch ? "touch" : "mouse");
        Scene s;
        sdl::SdlInput in;
        in.set_window_size(kWinW, kWinH);
        s.engine.set_input(&in);
        if (touch) {
            frame_with(s, in, {finger(SDL_FINGERDOWN, kPath[0])});
            for (int i = 1; i < 4; ++i) frame_with(s, in, {finger(SDL_FINGERMOTION, kPath[i])});
            frame_with(s, in, {finger(SDL_FINGERUP, kPath[3])});
        } else {
            frame_with(s, in, {mouse_motion(kPath[0]), mouse_button(SDL_MOUSEBUTTONDOWN, kPath[0])});
            for (int i = 1; i < 4; ++i) frame_with(s, in, {mouse_motion(kPath[i])});
            frame_with(s, in, {mouse_button(SDL_MOUSEBUTTONUP, kPath[3])});
        }
        // Matches the last frame of headless_drag. The size check below fails if an idle frame
        // after the release logs anything.
        frame_with(s, in, {});
        // Mouse positions are whole window pixels: allow one pixel of the scaled window.
        ASSERT_EQ(s.log.size(), expected.size());
        // Half a window pixel is 0.64 logical pixels or 0.0089 units, and rounding both logged
        // numbers to two decimals adds up to 0.01. Together that is 0.0189, just inside the 0.02
        // allowed.
        for (std::size_t i = 0; i < expected.size(); ++i) {
            char a[16], b[16];
            float ax, ay, bx, by;
            // %15s leaves room in the 16 bytes for the closing zero. All 3 values must be read, or
            // the floats below would be compared unset.
            ASSERT_EQ(std::sscanf(s.log[i].c_str(), "%15s %f %f", a, &ax, &ay), 3);
            ASSERT_EQ(std::sscanf(expected[i].c_str(), "%15s %f %f", b, &bx, &by), 3);
            EXPECT_STREQ(a, b) << i;
            EXPECT_NEAR(ax, bx, 0.02f) << s.log[i];
            EXPECT_NEAR(ay, by, 0.02f) << s.log[i];
        }
    }
}

// When press and lift come before one frame, the input must hold the lift back: the first frame
// logs the grab without a release, the second logs the release, and the third adds nothing.
TEST(SdlInput, QuickPressBetweenFramesIsSeenAsGrabThenRelease) {
    for (bool touch : {false, true}) {
        SCOPED_TRACE(touch ? "touch" : "mouse");
        Scene s;
        sdl::SdlInput in;
        in.set_window_size(kWinW, kWinH);
        s.engine.set_input(&in);
        if (touch)
            frame_with(s, in, {finger(SDL_FINGERDOWN, kPath[0]), finger(SDL_FINGERUP, kPath[0])});
        else
            frame_with(s, in, {mouse_button(SDL_MOUSEBUTTONDOWN, kPath[0]), mouse_button(SDL_MOUSEBUTTONUP, kPath[0])});
        ASSERT_FALSE(s.log.empty());
        EXPECT_EQ(s.log.front().rfind("grab", 0), 0u);
        EXPECT_EQ(s.log.back().rfind("release", 0), std::string::npos);
        frame_with(s, in, {});
        EXPECT_EQ(s.log.back().rfind("release", 0), 0u);
        std::size_t n = s.log.size();
        frame_with(s, in, {});
        EXPECT_EQ(s.log.size(), n);
    }
}

TEST(SdlInput, TouchesGetPhoneLikeIdsAndPhases) {
    sdl::SdlInput in;
    in.set_window_size(kWinW, kWinH);
    InputState st;
    in.handle(finger(SDL_FINGERDOWN, {100, 100}, 501));
    in.handle(finger(SDL_FINGERDOWN, {900, 600}, 502));
    in.poll(st);
    ASSERT_EQ(st.touches.size(), 2u);
    // SDL's own ids, 501 and 502, are replaced by small numbers counted from 0.
    EXPECT_EQ(st.touches[0].finger_id, 0);
    EXPECT_EQ(st.touches[1].finger_id, 1);
    EXPECT_EQ(st.touches[0].phase, TouchPhase::Began);
    EXPECT_NEAR(st.touches[1].position.x, 900, 1);
    EXPECT_NEAR(st.touches[1].position.y, 600, 1);

    in.handle(finger(SDL_FINGERMOTION, {120, 100}, 501));
    in.handle(finger(SDL_FINGERUP, {900, 600}, 502));
    in.poll(st);
    EXPECT_EQ(st.touches[0].phase, TouchPhase::Moved);
    // A lifted finger stays in the list for one poll with phase Ended, so that the game can see
    // the lift.
    EXPECT_EQ(st.touches[1].phase, TouchPhase::Ended);

    // The lifted finger is gone; the held one holds still; a new finger takes the free id.
    in.handle(finger(SDL_FINGERDOWN, {500, 500}, 503));
    in.poll(st);
    ASSERT_EQ(st.touches.size(), 2u);
    EXPECT_EQ(st.touches[0].phase, TouchPhase::Stationary);
    // Id 1 was freed by finger 502, so finger 503 gets it and not 2.
    EXPECT_EQ(st.touches[1].finger_id, 1);
    EXPECT_EQ(st.touches[1].phase, TouchPhase::Began);

    // Mouse events that SDL makes up from touches are not a second pointer.
    in.handle(mouse_button(SDL_MOUSEBUTTONDOWN, {500, 500}, SDL_TOUCH_MOUSEID));
    in.poll(st);
    EXPECT_FALSE(st.mouse_held);
    EXPECT_FALSE(st.mouse_went_down);
}

TEST(SdlInput, LetterboxMapsAndClamps) {
    sdl::Letterbox b = sdl::letterbox_for(1000, 1000);  // bars above and below
    EXPECT_FLOAT_EQ(b.x, 0);
    // The picture is 720 * 0.78125 = 562.5 pixels high, which leaves (1000 - 562.5) / 2 = 218.75
    // for each bar.
    EXPECT_FLOAT_EQ(b.y, 218.75f);
    Vec2 centre = sdl::window_to_logical(b, 500, 500);
    EXPECT_FLOAT_EQ(centre.x, 640);
    EXPECT_FLOAT_EQ(centre.y, 360);
    Vec2 on_bar = sdl::window_to_logical(b, 1200, 10);  // outside the picture
    // Without the clamp x would be 1200 / 0.78125 = 1536 and y (10 - 218.75) / 0.78125 = -267.2.
    // Both are held to the picture's edges.
    EXPECT_FLOAT_EQ(on_bar.x, 1280);
    EXPECT_FLOAT_EQ(on_bar.y, 0);
    sdl::Letterbox wide = sdl::letterbox_for(2000, 720);  // bars left and right
    // The height sets the scale here, 720 / 720 = 1, and (2000 - 1280) / 2 = 360 is left on each
    // side.
    EXPECT_FLOAT_EQ(wide.x, 360);
    EXPECT_FLOAT_EQ(wide.scale, 1);
}

TEST(SdlInput, EscapeAndAndroidBackAreTheBackKey) {
    for (SDL_Scancode code : {SDL_SCANCODE_ESCAPE, SDL_SCANCODE_AC_BACK}) {
        sdl::SdlInput in;
        InputState st;
        in.handle(key(SDL_KEYDOWN, code));
        in.poll(st);
        // back_went_down is true for one poll per press, while back_held stays true until the key
        // goes up.
        EXPECT_TRUE(st.back_went_down);
        EXPECT_TRUE(st.back_held);
        in.handle(key(SDL_KEYDOWN, code, true));  // auto-repeat is not a new press
        in.poll(st);
        EXPECT_FALSE(st.back_went_down);
        EXPECT_TRUE(st.back_held);
        in.handle(key(SDL_KEYUP, code));
        in.poll(st);
        EXPECT_FALSE(st.back_held);
    }
    sdl::SdlInput in;
    // For a key the game does not use, handle returns false, so the caller can tell that the event
    // was not taken.
    EXPECT_FALSE(in.handle(key(SDL_KEYDOWN, SDL_SCANCODE_A)));
}

// The window's keys reach the game by SDL's own names, as a script's do.
TEST(SdlInput, KeysGoDownOncePerPressByTheirNames) {
    struct Case {
        SDL_Scancode code;
        Uint16 mod;
        Key key;
        bool shift;
    };
    for (const Case& c : {Case{SDL_SCANCODE_RETURN, KMOD_NONE, Key::Return, false},
                          Case{SDL_SCANCODE_KP_ENTER, KMOD_NONE, Key::Return, false},
                          Case{SDL_SCANCODE_SPACE, KMOD_NONE, Key::Space, false},
                          Case{SDL_SCANCODE_TAB, KMOD_LSHIFT, Key::Tab, true},
                          Case{SDL_SCANCODE_LEFT, KMOD_NONE, Key::Left, false},
                          Case{SDL_SCANCODE_DOWN, KMOD_NONE, Key::Down, false},
                          Case{SDL_SCANCODE_ESCAPE, KMOD_NONE, Key::Escape, false}}) {
        sdl::SdlInput in;
        InputState st;
        EXPECT_TRUE(in.handle(key(SDL_KEYDOWN, c.code, false, c.mod)));
        in.handle(key(SDL_KEYDOWN, c.code, true, c.mod));  // auto-repeat: no second press
        in.poll(st);
        // keys_went_down has one bit per Key, so comparing the whole mask also shows that no other
        // key was reported.
        EXPECT_EQ(st.keys_went_down, 1u << static_cast<int>(c.key)) << c.code;
        EXPECT_EQ(st.shifted(c.key), c.shift) << c.code;
        EXPECT_EQ(st.back_went_down, c.key == Key::Escape) << c.code;
        in.handle(key(SDL_KEYUP, c.code));
        in.poll(st);
        // A repeat wrongly counted as a press would be kept for this second poll, so the zero here
        // catches it.
        EXPECT_EQ(st.keys_went_down, 0u) << c.code;
    }
    // Two presses before one frame: the second is the next frame's.
    sdl::SdlInput in;
    InputState st;
    in.handle(key(SDL_KEYDOWN, SDL_SCANCODE_RETURN));
    in.handle(key(SDL_KEYUP, SDL_SCANCODE_RETURN));
    in.handle(key(SDL_KEYDOWN, SDL_SCANCODE_RETURN));
    // One bit cannot hold two presses of the same key, so the second one waits: the first and
    // second polls each report Return, the third does not.
    in.poll(st);
    EXPECT_TRUE(st.went_down(Key::Return));
    in.poll(st);
    EXPECT_TRUE(st.went_down(Key::Return));
    in.poll(st);
    EXPECT_FALSE(st.went_down(Key::Return));
}

// A game controller's buttons and stick, as SDL reports them, are the game's
// keys; Back and Start are the back key, B is Escape (the back key too).
TEST(SdlInput, AGameControllerGivesTheGamesKeys) {
    auto button = [](Uint32 type, Uint8 b) {
        SDL_Event e{};
        e.type = type;
        e.cbutton.which = 3;
        e.cbutton.button = b;
        return e;
    };
    struct Case {
        Uint8 button;
        int key;  // -1: no key
        bool shift, back;
    };
    for (const Case& c : {Case{SDL_CONTROLLER_BUTTON_A, int(Key::Return), false, false},
                          Case{SDL_CONTROLLER_BUTTON_B, int(Key::Escape), false, true},
                          Case{SDL_CONTROLLER_BUTTON_DPAD_UP, int(Key::Up), false, false},
                          Case{SDL_CONTROLLER_BUTTON_DPAD_RIGHT, int(Key::Right), false, false},
                          Case{SDL_CONTROLLER_BUTTON_LEFTSHOULDER, int(Key::Tab), true, false},
                          Case{SDL_CONTROLLER_BUTTON_BACK, -1, false, true},
                          Case{SDL_CONTROLLER_BUTTON_START, -1, false, true},
                          Case{SDL_CONTROLLER_BUTTON_Y, -1, false, false}}) {
        sdl::SdlInput in;
        InputState st;
        // handle takes the event even for Y, which gives neither a key nor back.
        EXPECT_TRUE(in.handle(button(SDL_CONTROLLERBUTTONDOWN, c.button)));
        in.poll(st);
        EXPECT_EQ(st.keys_went_down, c.key < 0 ? 0u : 1u << c.key) << int(c.button);
        if (c.key >= 0) {
            EXPECT_EQ(st.shifted(Key(c.key)), c.shift) << int(c.button);
        }
        EXPECT_EQ(st.back_went_down, c.back) << int(c.button);
        in.handle(button(SDL_CONTROLLERBUTTONUP, c.button));
        in.poll(st);
        EXPECT_EQ(st.keys_went_down, 0u) << int(c.button);
        EXPECT_FALSE(st.back_held) << int(c.button);
    }
    // The stick: one arrow for a push, however long it is held.
    sdl::SdlInput in;
    InputState st;
    // Sends one axis event, polls once and returns the keys that went down in that poll. Axis
    // values run from -32768 to 32767.
    auto stick = [&](Uint8 axis, Sint16 value) {
        SDL_Event e{};
        e.type = SDL_CONTROLLERAXISMOTION;
        e.caxis.which = 3;
        e.caxis.axis = axis;
        e.caxis.value = value;
        in.handle(e);
        in.poll(st);
        return st.keys_went_down;
    };
    EXPECT_EQ(stick(SDL_CONTROLLER_AXIS_LEFTX, -30000), 1u << int(Key::Left));
    // The stick is still pushed left, only further, so there is no second arrow. Coming back to 0
    // gives no key either.
    EXPECT_EQ(stick(SDL_CONTROLLER_AXIS_LEFTX, -32767), 0u);
    EXPECT_EQ(stick(SDL_CONTROLLER_AXIS_LEFTX, 0), 0u);
    // SDL's vertical stick axis grows downwards, so a positive value is Down.
    EXPECT_EQ(stick(SDL_CONTROLLER_AXIS_LEFTY, 32767), 1u << int(Key::Down));
    EXPECT_EQ(stick(SDL_CONTROLLER_AXIS_RIGHTX, 32767), 0u);  // the right stick plays nothing
}

}  // namespace
}  // namespace kiln
