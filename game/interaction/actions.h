// What the child can do now: the one model that the idle hint and the
// keyboard focus read. It is derived, at the moment of asking, from what the
// loaded level already declares:
//
//   carry   an offered object (one with a drag controller) and the zones
//           where the level's drag rules accept it: a drop rule's zone
//           (`when(in_rect(...))`, `when(in_box(...))`), or a trigger that
//           the level's contact rules answer (Scene3's plants)
//   motion  an offered object whose zone is a latch (`when_latched`): the
//           child moves it to and fro inside the zone (shaping, rubbing)
//   press   an enabled touch button on an active object, which sends its
//           steps to some object (the home button is left out: it leaves)
//
// No level lists its actions by hand; a level that must say more says it in
// its rules (a zone's spot, see ZoneSpot in drag.h).
#pragma once

#include <cstddef>
#include <vector>

#include "engine/engine.h"
#include "game/interaction/drag.h"

namespace kiln::game {

struct ChildAction {
    enum class Kind { Carry, Motion, Press };
    Kind kind = Kind::Press;
    SceneObject* object = nullptr;  // what the child takes or presses
    SceneObject* zone = nullptr;    // carry: the object the zone surrounds or the trigger; null for a fixed spot
    Vec2 point{};                   // carry and motion: the zone's world point (x, y)
    Vec2 half{};                    // a drop zone's half size around `point` (0 for a trigger)
    bool marked = false;            // a marker (a level's arrow) shows over its object or zone
    const DragZone* test = nullptr; // a drop rule's zone: its test (the rules outlive the action)
};

// Whether the level's rule would take `a`'s object dropped at `a.point` now
// (a zone may want more than a place: Scene4's heap takes only an empty
// scoop). The object is put there for the test and back at once. Actions
// without a test of their own (contacts, buttons) say yes.
bool would_accept(const ChildAction& a);

// Fills `out` (cleared first, its capacity kept) with the actions open now,
// the hinted one first: the action the level waits for is a carry or a
// motion into a declared zone before any button, and a button before one
// that only changes the view (the level's `view_buttons`, as the arrows that
// scroll Scene7's row of colours); among equals, the one with a marker shown
// over its object or zone (an "Arrow..." straight above it), then the
// earlier object of the scene. A button a finger cannot reach (off the
// screen, or behind another collider) is not open. Allocates nothing once
// `out` holds enough room.
void child_actions(const Engine& engine, std::vector<ChildAction>& out);

// Room to reserve for `out` at scene start.
inline constexpr std::size_t kChildActionRoom = 32;

}  // namespace kiln::game
