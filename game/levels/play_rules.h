// Play rules: what a child can count on at every moment of every level,
// checked after each frame of a headless run given `--rules`. The first
// breach of a rule by an object is one error line naming the rule, the scene,
// the game time and the object, so the demo and the monkey stop on it.
//
//   A  touch targets: every enabled button and every offered object (one
//      with a drag controller) that lies on the screen has a hit area of at
//      least 80 x 80 px at 1280 x 720, measured along its own turned sides
//   B  markers: while an object is held, every arrow shown points at a place
//      that takes it: straight below the arrow lies a point its drop rules accept
//   C  banners: in a level, at every frame and wherever the camera is,
//      nothing the child uses or watches reaches into the top strip
//      (1280 x 50) or the custom banner's place (300 x 250, top right): no
//      collider a behaviour uses (a button or an offered object that a finger
//      can reach, a trigger), no drop zone where the level's drag rules take
//      an offered object, and no moving part of the level's machines
//      (`Level::machine_parts`) as drawn while it is shown
//   D  leaving: when a scene has been left, none of its sounds, tweens,
//      routines or delayed steps is alive
#pragma once

#include "engine/engine.h"

namespace kiln::game {

// Adds the after-frame check of the four rules to `engine`.
void watch_play_rules(Engine& engine);

}  // namespace kiln::game
