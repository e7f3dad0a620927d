// Pointer grab, follow and release, and trigger contacts, driven frame by frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"

namespace kiln {
namespace {

std::vector<std::string>* g_events = nullptr;

// Writes "grab obj", "follow obj", "release obj", "contact obj other".
class Recorder : public Behaviour {
    KILN_BEHAVIOUR(Recorder)
public:
    void on_grab() override { note("grab"); }
    void on_follow() override { note("follow"); }
    void on_release() override { note("release"); }
    bool wants_pointer() const override { return true; }
    void on_contact(SceneObject& other) override { note("contact", other.name()); }

private:
    void note(const char* what, const std::string& extra = {}) {
        g_events->push_back(std::string(what) + " " + object().name() + (extra.empty() ? "" : " " + extra));
    }
};

const BehaviourClass& Recorder::klass() {
    static const BehaviourClass c = BehaviourClass::of<Recorder>("Recorder", {});
    return c;
}

class InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_events = &events;
        SceneObject& cam = engine.create(std::string(kCameraName));
        cam.add_camera();
        cam.set_position({0, 0, -10});
    }
    void TearDown() override { g_events = nullptr; }

    SceneObject& box(const std::string& name, Vec3 at, bool trigger = false) {
        SceneObject& o = engine.create(name);
        o.set_position(at);
        BoxCollider& c = o.add_collider();
        c.size = {1, 1, 0.2f};
        c.trigger = trigger;
        engine.attach<Recorder>(o);
        return o;
    }

    Vec2 screen(Vec3 world) const { return engine.world_to_screen(world); }

    void touch(Vec2 at, TouchPhase phase) {
        InputState& in = engine.input_mut();
        in.touches = {Touch{0, at, phase}};
        engine.frame(1 / 60.f);
        in.touches.clear();
    }
    void mouse(Vec2 at, bool held, bool down, bool up) {
        InputState& in = engine.input_mut();
        in.touches.clear();
        in.mouse = at;
        in.mouse_held = held;
        in.mouse_went_down = down;
        in.mouse_went_up = up;
        engine.frame(1 / 60.f);
        in.mouse_went_down = in.mouse_went_up = false;
    }
    int count(const std::string& e) const {
        int n = 0;
        for (const auto& x : events) n += x == e;
        return n;
    }

    Engine engine;
    std::vector<std::string> events;
};

// Overlapping colliders under the finger: the one closest to the camera gets
// the grab, whatever the creation order; a disabled or inactive one is passed over.
TEST_F(InputTest, FrontmostEnabledHitWins) {
    struct Case {
        const char* name;
        bool front_first;
        bool front_disabled;
        bool front_inactive;
        const char* expect;
    };
    const Case cases[] = {
        {"front created first", true, false, false, "grab front"},
        {"front created last", false, false, false, "grab front"},
        {"front collider disabled", false, true, false, "grab back"},
        {"front object inactive", true, false, true, "grab back"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine e;  // a fresh engine per case
        std::vector<std::string> log;
        g_events = &log;
        SceneObject& cam = e.create(std::string(kCameraName));
        cam.add_camera();
        cam.set_position({0, 0, -10});
        auto make = [&](const char* name, float z) -> SceneObject& {
            SceneObject& o = e.create(name);
            o.set_position({0.2f, 0, z});
            o.add_collider().size = {1, 1, 0.2f};
            e.attach<Recorder>(o);
            return o;
        };
        SceneObject* front = nullptr;
        if (c.front_first) {
            front = &make("front", -2);
            make("back", 0);
        } else {
            make("back", 0);
            front = &make("front", -2);
        }
        if (c.front_disabled) front->collider()->enabled = false;
        if (c.front_inactive) front->set_active(false);
        e.frame(1 / 60.f);  // behaviours start
        e.input_mut().touches = {Touch{0, e.world_to_screen({0, 0, 0}), TouchPhase::Began}};
        e.frame(1 / 60.f);
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log.front(), c.expect);
        EXPECT_EQ(std::count(log.begin(), log.end(), std::string("grab front")) +
                      std::count(log.begin(), log.end(), std::string("grab back")),
                  1);
    }
    g_events = &events;
}

// A press that misses every collider grabs nothing, and moving onto an object
// while held does not grab it either.
TEST_F(InputTest, PressOffEveryColliderGrabsNothing) {
    box("thing", {3, 0, 0});
    engine.frame(1 / 60.f);
    touch(screen({-3, 0, 0}), TouchPhase::Began);
    touch(screen({3, 0, 0}), TouchPhase::Moved);
    touch(screen({3, 0, 0}), TouchPhase::Ended);
    EXPECT_TRUE(events.empty()) << events.front();
}

// Follow runs on every frame the finger is down, also while it rests; it stops
// with the release, which comes once.
TEST_F(InputTest, FollowEveryFrameWhileTheFingerRests) {
    box("thing", {0, 0, 0});
    engine.frame(1 / 60.f);
    Vec2 at = screen({0.1f, 0.1f, 0});
    touch(at, TouchPhase::Began);
    for (int i = 0; i < 5; ++i) touch(at, TouchPhase::Stationary);
    touch(screen({4, 4, 0}), TouchPhase::Moved);  // off the object: the grab holds
    touch(screen({4, 4, 0}), TouchPhase::Ended);
    engine.frame(1 / 60.f);
    engine.frame(1 / 60.f);
    EXPECT_EQ(count("grab thing"), 1);
    EXPECT_EQ(count("follow thing"), 7);  // the press frame, five at rest, one moving
    EXPECT_EQ(count("release thing"), 1);
    EXPECT_EQ(events.back(), "release thing");
    EXPECT_EQ(engine.grabbed_object(), 0u);
}

// The finger vanishing without an Ended phase still ends the grab.
TEST_F(InputTest, VanishedFingerReleases) {
    box("thing", {0, 0, 0});
    engine.frame(1 / 60.f);
    touch(screen({0, 0, 0}), TouchPhase::Began);
    engine.frame(1 / 60.f);  // no touches, mouse up
    EXPECT_EQ(count("release thing"), 1);
    engine.frame(1 / 60.f);
    EXPECT_EQ(count("release thing"), 1);
}

// The guided finger (play by keys) is a finger from the next frame on, one
// change a frame; its press grabs the object it names, even under another.
TEST_F(InputTest, GuidedFingerPlaysAsAFingerOnItsTarget) {
    SceneObject& under = box("under", {0, 0, 0});
    box("over", {0, 0, -1});
    engine.frame(1 / 60.f);
    std::string seen;
    engine.add_after_frame([&] {
        const InputState& in = engine.input();
        seen += in.guided ? std::string(1, "BMSEC"[static_cast<int>(in.touches.at(0).phase)]) : "-";
        seen += std::to_string(in.touches.size()) + " ";
    });
    engine.guide_press(under, screen({0, 0, 0}));
    engine.frame(1 / 60.f);
    engine.frame(1 / 60.f);
    engine.guide_move(screen({2, 1, 0}));
    engine.frame(1 / 60.f);
    engine.guide_release();
    engine.frame(1 / 60.f);
    engine.frame(1 / 60.f);
    EXPECT_EQ(seen, "B1 S1 M1 E1 -0 ");
    EXPECT_EQ(events, (std::vector<std::string>{"grab under", "follow under", "follow under", "follow under",
                                                 "release under"}));
    EXPECT_FALSE(engine.guided_down());
}

// The mouse drives the pointer exactly as the first touch does.
TEST_F(InputTest, MouseAndTouchBothDriveThePointer) {
    box("thing", {0, 0, 0});
    engine.frame(1 / 60.f);
    Vec2 at = screen({0, 0, 0});

    touch(at, TouchPhase::Began);
    touch(at, TouchPhase::Moved);
    touch(at, TouchPhase::Ended);
    std::vector<std::string> by_touch = events;
    events.clear();

    mouse(at, true, true, false);
    mouse(at, true, false, false);
    mouse(at, false, false, true);
    EXPECT_EQ(events, by_touch);
    EXPECT_EQ(by_touch, (std::vector<std::string>{"grab thing", "follow thing", "follow thing", "release thing"}));

    // A click that goes down and up in one frame grabs and releases at once.
    events.clear();
    mouse(at, false, true, true);
    EXPECT_EQ(events, (std::vector<std::string>{"grab thing", "release thing"}));
}

// A trigger contact runs once on both objects when the overlap begins, not
// again while it lasts, and again after the two have separated.
TEST_F(InputTest, TriggerContactOncePerOverlap) {
    box("zone", {0, 0, 0}, true);
    SceneObject& mover = box("mover", {5, 0, 0});
    engine.frame(1 / 60.f);
    EXPECT_TRUE(events.empty());

    mover.set_position({0.5f, 0, 0});
    for (int i = 0; i < 4; ++i) engine.frame(1 / 60.f);
    EXPECT_EQ(events, (std::vector<std::string>{"contact zone mover", "contact mover zone"}));

    mover.set_position({1.0f, 0, 0});  // edges touching: not an overlap
    engine.frame(1 / 60.f);
    mover.set_position({0.9f, 0.9f, 0});
    engine.frame(1 / 60.f);
    EXPECT_EQ(count("contact zone mover"), 2);
    EXPECT_EQ(count("contact mover zone"), 2);
}

// Two plain colliders never make a contact; a disabled collider makes none,
// and enabling it while overlapping makes one.
TEST_F(InputTest, ContactNeedsATriggerAndEnabledColliders) {
    box("a", {0, 0, 0});
    box("b", {0.5f, 0, 0});
    SceneObject& t = box("t", {0, 0, 0}, true);
    t.collider()->enabled = false;
    for (int i = 0; i < 3; ++i) engine.frame(1 / 60.f);
    EXPECT_TRUE(events.empty()) << events.front();

    t.collider()->enabled = true;
    engine.frame(1 / 60.f);
    engine.frame(1 / 60.f);
    EXPECT_EQ(count("contact t a"), 1);
    EXPECT_EQ(count("contact t b"), 1);
    EXPECT_EQ(count("contact a t"), 1);
    EXPECT_EQ(count("contact a b"), 0);
}

// Two triggers overlapping make one contact, delivered to each side once.
TEST_F(InputTest, TwoTriggersMakeOneContact) {
    box("p", {0, 0, 0}, true);
    box("q", {0.3f, 0, 0}, true);
    engine.frame(1 / 60.f);
    engine.frame(1 / 60.f);
    EXPECT_EQ(events, (std::vector<std::string>{"contact p q", "contact q p"}));
}

// A press lands on a collider as it stands on screen: a long thin box turned
// by 90 degrees is tall, not wide; a turned parent carries its child's box,
// and a box scaled flat takes no press.
TEST_F(InputTest, APressSeesTheColliderTurnedAndScaled) {
    struct Case {
        const char* name;
        Vec3 press;
        bool hits;
    };
    SceneObject& bar = box("bar", {0, 0, 0});
    bar.collider()->size = {4, 0.5f, 0.2f};
    bar.set_local_rotation({0, 0, 90});
    const Case cases[] = {
        {"along the turned bar", {0, 1.8f, 0}, true},
        {"where the bar would lie unturned", {1.8f, 0, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        touch(screen(c.press), TouchPhase::Began);
        touch(screen(c.press), TouchPhase::Ended);
        EXPECT_EQ(count("grab bar"), c.hits ? 1 : 0);
    }

    // A parent turned by 45 degrees and scaled by 2 carries the child's box.
    SceneObject& arm = engine.create("arm");
    arm.set_position({0, -3, 0});
    arm.set_local_rotation({0, 0, 45});
    arm.set_local_scale({2, 2, 1});
    bar.set_parent(&arm);
    bar.set_local_position({0, 0, 0});
    bar.set_local_rotation({0, 0, 0});
    events.clear();
    touch(screen({2.5f, -0.5f, 0}), TouchPhase::Began);  // 3.5 along the arm's axis
    touch(screen({2.5f, -0.5f, 0}), TouchPhase::Ended);
    EXPECT_EQ(count("grab bar"), 1);
    events.clear();
    touch(screen({2.5f, -3, 0}), TouchPhase::Began);  // inside the upright box around it, off the bar
    touch(screen({2.5f, -3, 0}), TouchPhase::Ended);
    EXPECT_EQ(count("grab bar"), 0);

    bar.set_local_scale({1, 0, 1});
    events.clear();
    touch(screen({0, -3, 0}), TouchPhase::Began);
    touch(screen({0, -3, 0}), TouchPhase::Ended);
    EXPECT_EQ(count("grab bar"), 0);
}

// Contacts see turned boxes too: a turned bar reaches a zone that its upright
// shape would miss, and a zone in the corner of its upright bounds is missed.
TEST_F(InputTest, ContactsSeeTurnedBoxes) {
    SceneObject& bar = box("bar", {0, 0, 0});
    bar.collider()->size = {4, 0.2f, 0.2f};
    bar.set_local_rotation({0, 0, 45});
    box("diagonal", {1.3f, 1.3f, 0}, true);
    SceneObject& corner = box("corner", {-1.6f, 1.6f, 0}, true);
    corner.collider()->size = {0.4f, 0.4f, 0.2f};
    engine.frame(1 / 60.f);
    engine.frame(1 / 60.f);
    EXPECT_EQ(count("contact diagonal bar"), 1);
    EXPECT_EQ(count("contact corner bar"), 0);
}

}  // namespace
}  // namespace kiln
