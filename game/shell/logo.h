// The splash logo of the start scene: the three words pop in one after the
// other, the hat plays its clip, and the start menu slides into view.
#pragma once

#include "engine/engine.h"

namespace kiln::game {

class Logo : public Behaviour {
    KILN_BEHAVIOUR(Logo)
public:
    void update() override;

    void StartLogo();
    void ScaleZel();
    void ScaleQuillo();
    void AnimHat();
    // The hat clip's completion handler; the animator and clip are not needed.
    void LoadNextObject();
    void StartMenu();

private:
    ObjectId hat_ = 0;  // the hat whose clip this logo waits on; 0 when none
};

// Ends a non-looping clip whose frames have all been shown: the animator stops
// and its completion handler runs. False while it still plays (or loops).
bool finish_clip_if_done(Engine& engine, SceneObject& object);

}  // namespace kiln::game
