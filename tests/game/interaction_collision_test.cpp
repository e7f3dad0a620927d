// The contact responder with the levels' contact rules, each ending the drag
// like an accepted drop and calling a step of the loaded level.
#include <gtest/gtest.h>

#include <map>

#include "game/interaction/collision.h"
#include "game/interaction/drag.h"
#include "game/levels/scene3/s3.h"
#include "game/levels/scene4/s4.h"
#include "game/levels/scene5/s5.h"
#include "tests/game/interaction_test_support.h"

namespace kiln::game::test {
namespace {

// Each test loads a level under its real scene name with that level's contact rules, then brings a
// dragged object and a trigger together. The receiver stands in for the level's controller and
// records the step that the contact calls.
class CollisionTest : public EngineFixture {
protected:
    // Loads the level's stand-in with the level's own contact rules.
    void level(const std::string& name) {
        // The rules are kept outside the engine, so a new fixture does not drop them. Clearing
        // here and in TearDown keeps one level's rules from reaching the next test or the next
        // case of a loop.
        clear_drag_rules();
        scene(name);
        // Maps a scene to the function that builds its rules. A name not listed makes at() throw,
        // so a test for another level needs an entry here first.
        const std::map<std::string, std::vector<ContactRule> (*)()> contacts{
            {"Scene3", scene3_contact_rules}, {"Scene4", scene4_contact_rules}, {"Scene5", scene5_contact_rules}};
        register_drag_rules(e.level_index(), {.contact = contacts.at(name)()});
        receiver(name);
        e.create("btndownsound");
        for (int i = 1; i <= 14; ++i) e.create("random" + std::to_string(i)).add_audio();
        for (const char* a : {"Arrow2", "Arrow6"}) e.create(a).add_sprite().color = kShown;
    }
    void TearDown() override { clear_drag_rules(); }

    // A dragged object with its controller and responder, begun.
    SceneObject& dragged(const std::string& name, Vec3 pos) {
        SceneObject& o = sprite_object(name, pos, 5);
        o.add_collider();
        e.attach<dg>(o);
        e.attach<CollisionScript>(o);
        // Both scripts have to start before the mouse moves, so the frames are run here rather
        // than left to each test.
        frames();
        return o;
    }
    SceneObject& trigger(const std::string& name, Vec3 pos, const std::string& tag = "Untagged") {
        SceneObject& o = sprite_object(name, pos);
        o.set_tag(tag);
        o.add_collider().trigger = true;
        return o;
    }
    int voices() const {
        int n = 0;
        // Which of the 14 sources speaks is not fixed, so the plays of all of them are added up; a
        // total of 1 means one voice, whichever it was.
        for (int i = 1; i <= 14; ++i) n += trace.count("random" + std::to_string(i) + ":play");
        return n;
    }
};

struct PlantCase {
    const char* plant;
    Vec3 rest;
};

class PlantTest : public CollisionTest, public ::testing::WithParamInterface<PlantCase> {};

TEST_P(PlantTest, TouchingAPlantEndsTheDragWhileTheFingerMoves) {
    const PlantCase& c = GetParam();
    level("Scene3");
    SceneObject& tool = dragged("object", {-6, 3, 0});
    SceneObject& plant = trigger(c.plant, {0, 0, 0}, "plants");
    SceneObject& marker = sprite_object("mark", {0, 0, 0}, 0, &plant);
    marker.sprite()->color = kShown;
    // The tween runs for 5 s, so it is still going when the tool arrives; that lets the test show
    // that the contact stops it.
    e.tween(marker, {.kind = Scale, .x = 3, .time = 5}, &marker);
    Vec3 start = tool.local_position();

    mouse_down({-6, 3, 0});
    mouse_move({-3, 1.5f, 0});
    mouse_move({0, 0, 0});  // touches the plant in this frame's contact phase
    EXPECT_EQ(calls("Scene3"), std::vector<std::string>{"objectmove"});
    // The drag controller is removed from the tool while its collider is merely switched off; the
    // plant loses its collider altogether, so it cannot be touched again.
    EXPECT_EQ(tool.get<dg>(), nullptr);
    ASSERT_NE(tool.collider(), nullptr);
    EXPECT_FALSE(tool.collider()->enabled);
    EXPECT_EQ(plant.collider(), nullptr);
    expect_near(marker.local_position(), {100, 100, 100});
    EXPECT_EQ(marker.sprite()->color, kHidden);
    expect_near(tool.local_scale(), {1, 1, 0});
    EXPECT_EQ(tool.sprite()->order, 3);
    EXPECT_EQ(voices(), 1);
    // plantX has no place of its own in the table. It stands for a tagged plant with an unlisted
    // name, where the tool is expected at the point of contact, one unit nearer in depth.
    Vec3 rest = std::string(c.plant) == "plantX" ? Vec3{0, 0, -1} : c.rest;
    expect_near(tool.local_position(), rest);

    // The finger goes on; the tool stays and no release sends it home.
    mouse_move({4, 4, 0});
    mouse_up();
    expect_near(tool.local_position(), rest);
    EXPECT_NE(tool.local_position(), start);
    // Taken before the long run of frames: a tween still alive would change the scale during them,
    // while the plant itself is expected to sink to y -3.93 in the same time.
    Vec3 scale = marker.local_scale();
    frames(120);
    EXPECT_EQ(marker.local_scale(), scale);  // its tweens were stopped
    EXPECT_NEAR(plant.position().y, -3.93f, 1e-4);
    EXPECT_EQ(calls("Scene3").size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Plants, PlantTest,
                         ::testing::Values(PlantCase{"plant1", {2.261217f, -1.39975f, 0}},
                                           PlantCase{"plant2", {-0.9319205f, -1.43384f, 0}},
                                           PlantCase{"plant3", {-0.5910162f, -0.1156762f, 0}},
                                           PlantCase{"plantX", {}}));

TEST_F(CollisionTest, ScoopOnColEndsAtOrderThreeWithItsFrontAtFour) {
    level("Scene4");
    SceneObject& front = sprite_object("objfront", {0, 5, 0}, 1);
    SceneObject& obj = dragged("obj", {-6, 0, 0});
    SceneObject& col = trigger("col", {0, 0, 0});
    mouse_down({-6, 0, 0});
    mouse_move({0, 0, 0});
    EXPECT_EQ(calls("Scene4"), std::vector<std::string>{"objectmove"});
    // The scoop began at order 5 and its front at 1; the contact sets them to 3 and 4, so the
    // front is drawn over the scoop.
    EXPECT_EQ(obj.sprite()->order, 3);
    EXPECT_EQ(front.sprite()->order, 4);
    EXPECT_FALSE(col.collider()->enabled);
    EXPECT_FALSE(obj.collider()->enabled);
    EXPECT_EQ(e.find("Arrow2")->sprite()->color, kHidden);
    expect_near(obj.local_position(), {7.39f, 0.5410489f, 0});
    expect_near(obj.local_scale(), {1, 1, 0});
    mouse_up();
}

TEST_F(CollisionTest, HammerOnCheckcolKeepsTheGrabOrder) {
    level("Scene5");
    SceneObject& hammer = dragged("hammer", {-6, 0, 0});
    SceneObject& check = trigger("checkcol", {0, 0, 0});
    mouse_down({-6, 0, 0});
    mouse_move({0, 0, 0});
    EXPECT_EQ(calls("Scene5"), std::vector<std::string>{"checkobject"});
    // The hammer was made with order 5, so 50 comes from the grab. Unlike the scoop's rule, this
    // one sets no order, and the value stays after the drag has ended.
    EXPECT_EQ(hammer.sprite()->order, 50);
    EXPECT_FALSE(check.collider()->enabled);
    EXPECT_EQ(e.find("Arrow6")->sprite()->color, kHidden);
    expect_near(hammer.local_position(), {0.4832938f, 0.7499241f, 0});
    mouse_up();
    // Checked again after the release, since a drag still alive would have moved the hammer away
    // from its place.
    expect_near(hammer.local_position(), {0.4832938f, 0.7499241f, 0});
}

TEST_F(CollisionTest, OtherPartnersChangeNothingUnlessTaggedPlants) {
    struct Case { const char* own; const char* other; const char* tag; bool reacts; };
    // The first two pairs cross the names of two rules, and box has no rule at all. The wall has
    // no plant's name, so its reaction rests on the plants tag alone.
    for (Case c : {Case{"obj", "checkcol", "Untagged", false}, Case{"hammer", "col", "Untagged", false},
                   Case{"obj", "wall", "plants", true}, Case{"box", "col", "Untagged", false}}) {
        SCOPED_TRACE(std::string(c.own) + " on " + c.other);
        level("Scene3");
        sprite_object("objfront", {0, 5, 0});
        SceneObject& own = dragged(c.own, {-6, 0, 0});
        trigger(c.other, {0, 0, 0}, c.tag);
        // Moved directly, with no mouse press: the contact by itself is enough to set off the
        // rule, without a grab first.
        own.set_position({0, 0, 0});
        frames();
        EXPECT_EQ(own.has<dg>(), !c.reacts);
        EXPECT_EQ(own.collider()->enabled, !c.reacts);
        EXPECT_EQ(calls("Scene3").size(), c.reacts ? 1u : 0u);
    }
}

TEST_F(CollisionTest, MissingLevelControllerIsOneErrorNotACrash) {
    level("Scene4");
    // Takes away the receiver that the rule's step is meant for. The contact must still end the
    // drag and log one error, so a missing controller does not leave the object in hand.
    e.destroy(*e.find("Scene4"));
    frames();
    sprite_object("objfront", {0, 5, 0});
    SceneObject& obj = dragged("obj", {0, 0, 0});
    trigger("col", {0, 0, 0});
    frames();
    EXPECT_EQ(errors(LogItem::MissingObject), 1);
    EXPECT_FALSE(obj.has<dg>());
}

}  // namespace
}  // namespace kiln::game::test
