// The drag controller: the generic grab, follow and release, the latches, the
// hold rules, acceptance of a drop, and the per-level rule registry.
#include <gtest/gtest.h>

#include <limits>

#include "game/effects/attention.h"
#include "game/interaction/drag.h"
#include "game/interaction/draggable.h"
#include "tests/game/interaction_test_support.h"

namespace kiln::game::test {
namespace {

// Scene2 is loaded for every test, so rules registered for level index 1 apply to obj. Its depth
// 0.5 and sorting order 7 differ from the -1 and 50 that a grab sets, so a release that restores
// them can be told from one that does nothing.
class DragTest : public EngineFixture {
protected:
    SceneObject* obj = nullptr;
    std::vector<std::string> journal;

    void SetUp() override {
        EngineFixture::SetUp();
        // The rules are registered without naming an engine and outlast the one in this fixture.
        // They are cleared here and in TearDown, or one test's rules would also run in the next.
        clear_drag_rules();
        scene("Scene2");  // level index 1
        e.create("btndownsound").add_audio().clip = "click";
        e.create("Arrow1").add_sprite().color = kHidden;
        receiver("Scene2");
        obj = &sprite_object("obj", {1, 1, 0.5f}, 7);
    }
    void TearDown() override { clear_drag_rules(); }

    dg& attach_dg(SceneObject& o) {
        dg& d = e.attach<dg>(o);
        frames();  // begins before its first frame
        return d;
    }
};

TEST_F(DragTest, AttachingGivesTheObjectACollider) {
    ASSERT_EQ(obj->collider(), nullptr);
    // The collider must be there straight after the attach, before a frame has run, and it takes
    // its size from the sprite.
    e.attach<dg>(*obj);
    ASSERT_NE(obj->collider(), nullptr);
    EXPECT_EQ(obj->collider()->size.x, obj->sprite()->size.x);
}

TEST_F(DragTest, GrabMoveReleaseAwayFromTargetGoesHome) {
    register_drag_rules(1, {.grab = {on("obj", show_marker("Arrow1"))},
                            .release = {on("obj", hide_marker("Arrow1"))}});
    dg& d = attach_dg(*obj);
    // The tween lasts 60 frames and 30 of them run before the grab. Half of it is left, so a pause
    // during the hold and a resume after the release both show in the scale.
    e.tween(*obj, {.kind = Scale, .x = 2, .time = 1, .ease = Linear}, obj);
    frames(30);
    float before = obj->local_scale().x;

    // The press lands 0.2 right of and 0.1 above the centre at (1, 1). The object keeps that
    // offset, so a finger at (-3.5, -2.5) puts it at (-3.7, -2.6).
    mouse_down({1.2f, 1.1f, 0});
    EXPECT_EQ(obj->sprite()->order, 50);
    EXPECT_EQ(e.find("Arrow1")->sprite()->color, kShown);
    EXPECT_EQ(trace.count("btndownsound:play"), 1);
    mouse_move({-3, -2, 0});
    mouse_move({-3.5f, -2.5f, 0});
    // Held: follows with the grab offset at depth -1; the scale tween is paused.
    expect_near(obj->position(), {-3.5f - 0.2f, -2.5f - 0.1f, -1});
    // Three frames have passed since `before` was read. A running tween would have added about
    // 3/60 = 0.05, well over the tolerance.
    EXPECT_NEAR(obj->local_scale().x, before, 0.02f);

    mouse_up();
    // Home is the local position the controller keeps in myPos. The literal check after this one
    // makes sure that myPos itself did not drift during the drag.
    expect_near(obj->local_position(), d.myPos);
    expect_near(obj->local_position(), {1, 1, 0.5f});
    EXPECT_EQ(obj->sprite()->order, 7);
    EXPECT_EQ(e.find("Arrow1")->sprite()->color, kHidden);
    frames(10);
    EXPECT_GT(obj->local_scale().x, before + 0.1f);  // resumed
}

TEST_F(DragTest, GrabAndReleaseWithoutMovingNeverJumpsUnderTheFinger) {
    std::vector<Vec3> seen;
    // The drop rule serves as a probe, since drop rules run on each follow frame and not only at
    // the release. Three runs are the grab frame and the two resting frames; the release frame
    // adds none.
    register_drag_rules(1, {.drop = {on("obj", [&](dg& d) { seen.push_back(d.world()); })}});
    attach_dg(*obj);
    // The finger is 0.3 right of and 0.2 below the centre. A follow that ignored this offset would
    // move the object to (1.3, 0.8) on the first frame.
    mouse_down({1.3f, 0.8f, 0});  // off centre
    frames(2);
    mouse_up();
    ASSERT_EQ(seen.size(), 3u);  // the grab frame follows too
    for (Vec3 p : seen) expect_near(p, {1, 1, -1});
    expect_near(obj->local_position(), {1, 1, 0.5f});
}

TEST_F(DragTest, AHoldRuleKeepsTheObjectOnItsTrackAndKeepOrderLeavesItsOrder) {
    // Equal x limits pin the object to x 5.08, y may run from 0.24 to 0.9, and the last argument
    // replaces the usual held depth of -1 with 0.
    register_drag_rules(1, {.hold = {on("handle", keep_in(5.08f, 5.08f, 0.24f, 0.9f, 0))}, .keep_order = {"handle"}});
    SceneObject& box = sprite_object("handle", {5.08f, 0.5f, 0}, 9);
    dg& d = attach_dg(box);
    // The sprite's order is 9, yet the controller's own Sortorder stays 0 for a name listed in
    // keep_order.
    EXPECT_EQ(d.Sortorder, 0);
    mouse_down({5.08f, 0.5f, 0});
    EXPECT_EQ(box.sprite()->order, 9);
    struct Case { Vec3 finger; float y; };
    // Finger y 3 is cut to 0.9 and -2 is raised to 0.24, while 0.6 lies within the limits and
    // passes unchanged. The finger's x has no effect.
    for (Case c : {Case{{2, 3, 0}, 0.9f}, Case{{7, -2, 0}, 0.24f}, Case{{0, 0.6f, 0}, 0.6f}}) {
        mouse_move(c.finger);
        expect_near(box.position(), {5.08f, c.y, 0});
    }
    mouse_up();
    EXPECT_EQ(box.sprite()->order, 9);
}

TEST_F(DragTest, HoldRulesHoldOnlyInTheirLevel) {
    // Level index 6 is Scene7. The same drag is then made in Scene2, where the rule must not limit
    // it although the object has the same name.
    register_drag_rules(6, {.hold = {on("tool", keep_in(-2.43f, 0.14f, -1.35f, -0.42f))}});
    for (const char* level : {"Scene7", "Scene2"}) {
        SCOPED_TRACE(level);
        scene(level);
        // Each pass loads an empty scene, so the objects from SetUp are gone and the sound object
        // of the grab is made again.
        e.create("btndownsound");
        SceneObject& tool = sprite_object("tool", {-1, -1, 0});
        attach_dg(tool);
        mouse_down({-1, -1, 0});
        // The finger goes past both upper limits. In Scene7 the object stops at the corner (0.14,
        // -0.42); in Scene2 it follows all the way to (3, 2).
        mouse_move({3, 2, 0});
        if (e.level_index() == 6)
            expect_near(tool.position(), {0.14f, -0.42f, -1});
        else
            expect_near(tool.position(), {3, 2, -1});
        mouse_up();
    }
}

TEST_F(DragTest, AcceptedDropEndsTheGrabButTheFollowHandlerFinishes) {
    // Two drop rules share one name. The first accepts the object once x and y both lie between -1
    // and 0; the second shows that acceptance does not cut short the rest of that frame's handler.
    register_drag_rules(
        1, {.drop = {on("obj", when(in_rect(-1, 0, -1, 0), accept({.arrow = "Arrow1", .pos = Vec3{4, 4, 0},
                                                                   .scale = Vec3{0.5f, 0.5f, 1},
                                                                   .step = "moveitem"}))),
                     on("obj", [&](dg&) { journal.push_back("later rule"); })},
            .release = {on("obj", [&](dg&) { journal.push_back("release rule"); })}});
    dg& d = attach_dg(*obj);
    d.ActionMoveEvent.add([&] { journal.push_back("move event"); });
    d.ActionUpEvent.add([&] { journal.push_back("up event"); });
    e.find("Arrow1")->sprite()->color = kShown;

    mouse_down({1, 1, 0});
    // The grab frame is a follow frame too and has already written to the journal, so it is
    // emptied to leave just the entries of the accepting move.
    journal.clear();
    mouse_move({-0.5f, -0.5f, 0});  // inside: accepted here
    EXPECT_EQ(journal, (std::vector<std::string>{"later rule", "move event"}));
    EXPECT_EQ(calls("Scene2"), std::vector<std::string>{"moveitem"});
    // Controller and collider are both gone by the end of the accepting frame, so the object
    // cannot be grabbed again until it is made draggable anew.
    EXPECT_EQ(obj->get<dg>(), nullptr);
    EXPECT_EQ(obj->collider(), nullptr);

    journal.clear();
    // The mouse button is still down here, but no controller is left to follow it. Neither the
    // release rule nor the up event runs, and the accepted place stays.
    mouse_move({2, 2, 0});
    mouse_up();
    EXPECT_TRUE(journal.empty());
    expect_near(obj->local_position(), {4, 4, 0});
    expect_near(obj->local_scale(), {0.5f, 0.5f, 1});
    // Restoring the order is the release's work, and no release ran, so the order of the grab
    // remains.
    EXPECT_EQ(obj->sprite()->order, 50);
    EXPECT_EQ(e.find("Arrow1")->sprite()->color, kHidden);
}

TEST_F(DragTest, AcceptanceCanSetTheSortingOrderBeforePlacing) {
    // Without .order an accepted object stays at 50, as in the test before this one. Here the
    // acceptance sets 7 itself.
    register_drag_rules(1, {.drop = {on("obj", when(in_rect(-1, 0, -1, 0),
                                                    accept({.order = 7, .pos = Vec3{2, 2, 0}})))}});
    attach_dg(*obj);
    mouse_down({1, 1, 0});
    mouse_move({-0.5f, -0.5f, 0});
    EXPECT_EQ(obj->get<dg>(), nullptr);
    EXPECT_EQ(obj->sprite()->order, 7);  // not the grab's 50
    expect_near(obj->local_position(), {2, 2, 0});
}

// The landing bounce: the target jumps to local y -0.09 and, after 0.1 s,
// bounces back to the height it had, whatever that was.
TEST_F(DragTest, LandingBounceDropsFromTheFixedHeightBackToWhereTheTargetWas) {
    SceneObject& holder = sprite_object("holder", {5, 5, 0});
    for (float was : {-1.5404f, 0.0f, 2.0f}) {
        SCOPED_TRACE(was);
        // The heights give the names hint-15, hint0 and hint20. Hints of earlier rounds stay in
        // the scene, so a shared name could make the rule find the wrong one.
        SceneObject& hint = sprite_object("hint" + std::to_string(static_cast<int>(was * 10)), {0, 0, 0}, 0, &holder);
        hint.set_local_position({0.3f, was, 0.25f});
        register_drag_rules(1, {.drop = {on("obj", land(hint.name(), 0.4f))}});
        attach_dg(*obj);
        mouse_down({1, 1, 0});
        // The rule already runs on the grab frame, so the hint has jumped before the release. Its
        // local z goes from 0.25 to 0 and is not put back by the bounce.
        expect_near(hint.local_position(), {0.3f, -0.09f, 0});
        mouse_up();
        clear_drag_rules();
        // The next round attaches a controller of its own, so this one must go first.
        e.destroy(*obj->get<dg>());
        frames(5);  // inside the 0.1 s delay
        EXPECT_NEAR(hint.local_position().y, -0.09f, 1e-5f);
        // At 60 frames a second the delay takes 6 frames and the bounce 24, with one to spare.
        frames(6 + 24 + 1);  // the delay and the 0.4 s bounce
        expect_near(hint.local_position(), {0.3f, was, 0});
        EXPECT_EQ(e.tweens().count(hint), 0);
    }
}

TEST_F(DragTest, ZoneLatchFiresEverySecondMovingFrameAndNotAtRest) {
    int fired = 0;
    register_drag_rules(1, {.drop = {on("obj", when_latched(in_rect(-5, 5, -5, 5), [&](dg&) { ++fired; }))}});
    attach_dg(*obj);
    mouse_down({1, 1, 0});  // the grab frame fires once (entering)
    EXPECT_EQ(fired, 1);
    // The object ends at x 1.5 and never leaves the zone. Every second one of these ten moving
    // frames fires, which makes 5 on top of the one for entering.
    for (int i = 1; i <= 10; ++i) mouse_move({1 + 0.05f * i, 1, 0});
    EXPECT_EQ(fired, 1 + 5);
    frames(10);  // resting
    EXPECT_EQ(fired, 6);
    mouse_up();
}

// The latch keeps the 60-a-second pace in game time: about 30 firings in a
// second of moving, at any frame rate, and none while the finger rests.
TEST_F(DragTest, ZoneLatchFiresAsOftenInASecondAtAnyFrameRate) {
    for (int fps : {30, 60, 90, 120, 144}) {
        SCOPED_TRACE(fps);
        int fired = 0;
        register_drag_rules(1, {.drop = {on("obj", when_latched(in_rect(-5, 5, -5, 5), [&](dg&) { ++fired; }))}});
        dg& d = attach_dg(*obj);
        frames();  // the controller begins
        auto& in = e.input_mut();
        // The fixture's helpers step 1/60 s at a time, so this test drives its frames itself. The
        // press and release flags are cleared after each frame, so that one press is not read as
        // several.
        auto frame_at = [&](Vec3 w) {
            in.mouse = e.world_to_screen(w);
            e.frame(1.0 / fps);
            in.mouse_went_down = in.mouse_went_up = false;
        };
        in.mouse_held = in.mouse_went_down = true;
        frame_at({1, 1, 0});
        // These fps frames make up one second and carry the finger from x 1 to 3, so its speed is
        // the same at every rate.
        for (int i = 1; i <= fps; ++i) frame_at({1 + 2.0f * static_cast<float>(i) / static_cast<float>(fps), 1, 0});
        // At 30 frames a second nearly every frame has to fire, at 144 about every fifth. The
        // extra 1 is the firing on entering.
        EXPECT_NEAR(fired, 1 + 30, 1);
        const int moving = fired;
        for (int i = 0; i < fps / 2; ++i) frame_at({3, 1, 0});
        EXPECT_LE(fired, moving + 1);
        in.mouse_held = false;
        in.mouse_went_up = true;
        frame_at({3, 1, 0});
        clear_drag_rules();
        // A new controller for each rate keeps latch state from one round out of the next.
        e.destroy(d);
        frames();
        obj->set_position({1, 1, 0});
    }
}

TEST_F(DragTest, BoxZoneReadsTheTargetWhereItIsNow) {
    SceneObject& hint = sprite_object("hint1", {-3, 0, 0});
    int fired = 0;
    register_drag_rules(1, {.drop = {on("obj", when(in_box("hint1", 0.5f, 0.5f), [&](dg&) { ++fired; }))}});
    attach_dg(*obj);
    mouse_down({1, 1, 0});
    mouse_move({-3, 0, 0});
    EXPECT_EQ(fired, 1);
    hint.set_position({3, 3, 0});
    // The finger is only 0.1 from where the hint used to be. A box remembered from the grab would
    // fire here.
    mouse_move({-3.1f, 0, 0});
    EXPECT_EQ(fired, 1);
    // Strict edges: exactly on the box edge is outside.
    mouse_move({3.5f, 3, 0});
    EXPECT_EQ(fired, 1);
    mouse_move({3.4f, 3, 0});
    EXPECT_EQ(fired, 2);
    mouse_up();
}

TEST_F(DragTest, RulesRunOnlyForTheirLevelAndNameInRegistrationOrder) {
    register_drag_rules(2, {.grab = {on("obj", [&](dg&) { journal.push_back("level 2"); })}});
    register_drag_rules(1, {.grab = {on("bowl", [&](dg&) { journal.push_back("bowl"); }),
                                     on_any({"x", "obj"}, [&](dg&) { journal.push_back("first"); })}});
    // A second registration for the same level adds to the first and does not replace it, so both
    // grab rules run for obj, with the down event after them.
    register_drag_rules(1, {.grab = {on("obj", all({[&](dg&) { journal.push_back("second"); },
                                                     raise_children()}))}});
    SceneObject& c0 = sprite_object("c0", {}, 1, obj);
    SceneObject& c1 = sprite_object("c1", {}, 2, obj);
    SceneObject& c2 = sprite_object("c2", {}, 3, obj);
    dg& d = attach_dg(*obj);
    d.ActionDownEvent.add([&] { journal.push_back("down event"); });
    mouse_down({1, 1, 0});
    EXPECT_EQ(journal, (std::vector<std::string>{"first", "second", "down event"}));
    // raise_children adds 50 to the first two children only: 1 becomes 51, 2 becomes 52, and the
    // third keeps its 3.
    EXPECT_EQ(c0.sprite()->order, 51);
    EXPECT_EQ(c1.sprite()->order, 52);
    EXPECT_EQ(c2.sprite()->order, 3);
    mouse_up();
}

TEST_F(DragTest, ChildOrdersAtTheEdgeOfTheRangeSaturate) {
    register_drag_rules(1, {.grab = {on("obj", raise_children())}, .release = {on("obj", lower_children())}});
    constexpr int kTop = std::numeric_limits<int>::max(), kBottom = std::numeric_limits<int>::min();
    SceneObject& c0 = sprite_object("c0", {}, kTop - 10, obj);
    SceneObject& c1 = sprite_object("c1", {}, kBottom + 10, obj);
    attach_dg(*obj);
    mouse_down({1, 1, 0});
    // Adding 50 to kTop - 10 would overflow, so the order stops at kTop. The cut loses 40, which
    // is why lowering by 50 ends at kTop - 50 and not at the order the child began with.
    EXPECT_EQ(c0.sprite()->order, kTop);
    EXPECT_EQ(c1.sprite()->order, kBottom + 60);
    mouse_up();
    EXPECT_EQ(c0.sprite()->order, kTop - 50);
    EXPECT_EQ(c1.sprite()->order, kBottom + 10);
}

TEST_F(DragTest, LatchesAndOffsetsSurviveBetweenGrabs) {
    dg& d = attach_dg(*obj);
    mouse_down({1, 1, 0});
    mouse_up();
    EXPECT_EQ(d.flag1, 1);
    // The object is back at depth 0.5, but Pos still holds the last held position at depth -1. A
    // release resets neither Pos nor flag1.
    expect_near(d.Pos, {1, 1, -1});
}

TEST_F(DragTest, MissingObjectInARuleStopsTheHandlerWithOneError) {
    // No object is called Arrow9. The failing rule ends the grab handler before its down event,
    // yet the object counts as grabbed and goes on following the finger.
    register_drag_rules(1, {.grab = {on("obj", show_marker("Arrow9"))}});
    dg& d = attach_dg(*obj);
    int downs = 0;
    d.ActionDownEvent.add([&] { ++downs; });
    mouse_down({1, 1, 0});
    EXPECT_EQ(errors(LogItem::MissingObject), 1);
    EXPECT_EQ(downs, 0);
    mouse_move({0, 0, 0});  // following still works
    expect_near(obj->position(), {0, 0, -1});
    mouse_up();
}

TEST_F(DragTest, NewControllerAfterADropTakesTheNewPlaceAsHome) {
    register_drag_rules(1, {.drop = {on("obj", when(in_rect(-1, 0, -1, 0), accept({.pos = Vec3{4, 4, 0}})))}});
    attach_dg(*obj);
    mouse_down({1, 1, 0});
    mouse_move({-0.5f, -0.5f, 0});
    mouse_up();
    frames();
    ASSERT_EQ(obj->collider(), nullptr);

    clear_drag_rules();
    make_draggable(e, *obj);
    ASSERT_NE(obj->collider(), nullptr);
    // The new controller begins in this frame and takes (4, 4) as its home. The release below must
    // return the object there and not to the first place at (1, 1).
    frames();
    mouse_down({4, 4, 0});
    ASSERT_EQ(e.grabbed_object(), obj->id());
    mouse_move({0, 0, 0});
    mouse_up();
    expect_near(obj->local_position(), {4, 4, 0});
}

TEST_F(DragTest, MakeDraggableResumesAnExistingWobbleOrAttachesOne) {
    make_draggable(e, *obj);
    EXPECT_TRUE(obj->has<dg>());
    ASSERT_TRUE(obj->has<jellyeffect>());
    frames(5);

    // Grabbed and dropped: the wobble stays paused until it is made draggable again.
    SceneObject& other = sprite_object("bowl", {-4, 0, 0});
    e.attach<jellyeffect>(other);
    frames(5);
    // The pause takes the place of a grab. make_draggable must then resume the wobble that is
    // there, and the count below shows that it adds no second one.
    e.tweens().pause(other);
    Vec3 held = other.local_scale();
    frames(5);
    expect_near(other.local_scale(), held);
    make_draggable(e, other);
    frames(5);
    EXPECT_NE(other.local_scale(), held);
    int jellies = 0;
    for (const auto& b : other.behaviours()) jellies += dynamic_cast<jellyeffect*>(b.get()) != nullptr;
    EXPECT_EQ(jellies, 1);

    // The overload that takes a name reports an unknown object by returning false and logging one
    // error.
    EXPECT_FALSE(make_draggable(e, "nothing"));
    EXPECT_EQ(errors(LogItem::MissingObject), 1);
}

TEST_F(DragTest, EndWobbleDestroysTheJellyAndStopsTheTweensTheGrabPaused) {
    make_draggable(e, *obj);
    frames(10);
    e.tweens().pause(*obj);  // as a grab does
    Vec3 held = obj->local_scale();
    end_wobble(e, *obj);
    frames();
    EXPECT_FALSE(obj->has<jellyeffect>());
    EXPECT_EQ(obj->tween_count, 0);
    // A tween that was merely paused would start moving the scale again after this call, so it
    // tells stopped tweens from paused ones.
    e.tweens().resume(*obj);
    frames(10);
    EXPECT_EQ(obj->local_scale(), held);  // nothing left to resume; the scale stays as it was
    EXPECT_TRUE(obj->has<dg>());          // the drag controller is the caller's to end
}

}  // namespace
}  // namespace kiln::game::test
