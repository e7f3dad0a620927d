// What the game says back to a small child, on objects of its own so that a
// level's choreography never sees it:
//
//   progress  a small meter beside a long action (shaping, rubbing) that
//             fills as the action comes on, and goes when it ends; and a
//             shine over a rubbed surface that spreads and brightens with
//             every rub, so that the work itself shows how far it has come
//   not yet   a press on a button that is switched off, or a grab of an
//             object that is not offered yet, nudges that object and plays
//             a soft sound, at most once a second
//   cheer     a burst of confetti and a cheer when a level's last step has
//             played, drawn behind the next button and taking no touch
//
// Sounds play on the effects channel, so the parents' corner mutes them with
// the rest. Every object made here is named "feedback..." and lives with its
// scene; the objects are made when the scene starts and only shown in play.
#pragma once

#include <string_view>

#include "engine/engine.h"

namespace kiln::game::feedback {

// The names of the objects made here, for tests and tools.
inline constexpr std::string_view kMeter = "feedbackmeter";
inline constexpr std::string_view kMeterFill = "feedbackmeterfill";
inline constexpr std::string_view kSound = "feedbacksound";
inline constexpr std::string_view kCheer = "feedbackcheer";
inline constexpr std::string_view kShine = "feedbackshine";

// Makes the objects below, inactive, so that play itself allocates nothing.
// A level calls it once, on its first frame; the verbs make what is missing.
void prepare(Engine& engine);

// --- Progress
// Shows the meter at world point `at` (made the first time), filled to
// `fraction` (0..1).
void show_progress(Engine& engine, Vec3 at, float fraction);
// The action is over: the meter goes (out of sight).
void end_progress(Engine& engine);

// Makes the shine (inactive); a level whose work rubs a surface calls it
// when it starts.
void prepare_shine(Engine& engine);
// Shows the shine just in front of `surface`, `fraction` (0..1) of the way:
// it spreads from the middle and brightens as the work comes on, covers the
// whole surface at 1, and stays when the work is done.
void show_shine(Engine& engine, std::string_view surface, float fraction);

// --- Not yet
// Nudges `object` and plays the soft sound, unless that happened less than a
// second of game time ago or the object is moving already (a nudge must not
// take a tween of the level's place). True when it nudged.
bool not_yet(Engine& engine, SceneObject& object);

// --- Cheer
// The burst and the cheer, centred on the view's upper half, drawn behind
// `front` (the next button) when the scene has it.
void cheer(Engine& engine, std::string_view front = "next");

}  // namespace kiln::game::feedback
