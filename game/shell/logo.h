// The splash logo of the start scene: the three words pop in one after the
// other, the hat plays its clip, and the start menu slides into view.
#pragma once

#include "engine/engine.h"

namespace kiln::game {

class Logo : public Behaviour {
    KILN_BEHAVIOUR(Logo)
public:
    void StartLogo();
    void ScaleZel();
    void ScaleQuillo();
    void AnimHat();
    // The hat clip's completion handler; the animator and clip are not needed.
    void LoadNextObject();
    void StartMenu();
};

}  // namespace kiln::game
