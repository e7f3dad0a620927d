// Scene endings: small controllers that end a scene in one standard way. The
// scene starts `endscene` itself (at the end of its own animation, or from a
// trigger); the "next" button then bounces to its place, a burst of particles
// ("subpar1", "subpar2") and the task sounds play, and in most variants the
// button starts its sideways swing once it has landed. What pressing "next"
// does is bound in the scene; the controllers' own `next` does nothing.
//
//   controller        at scene start   burst   swing after landing
//   s9 .. s14         a voice line     yes     yes
//   s15               nothing          yes     no (it has no `nexteffect`)
//   scenefinish       nothing          no      no
#pragma once

#include "engine/registry.h"

namespace kiln::game {

// What all eight share: the button's bounce, the burst, the sounds.
class SceneEnding : public Behaviour {
protected:
    void finish(bool burst);
};

// s9 to s14: a voice line at the start, and the swing once "next" has landed.
class VoicedEnding : public SceneEnding {
public:
    void start() override;
    void endscene();
    void nexteffect();
    void next();
};

class s9 : public VoicedEnding {
    KILN_BEHAVIOUR(s9)
};
class s10 : public VoicedEnding {
    KILN_BEHAVIOUR(s10)
};
class s11 : public VoicedEnding {
    KILN_BEHAVIOUR(s11)
};
class s12 : public VoicedEnding {
    KILN_BEHAVIOUR(s12)
};
class s13 : public VoicedEnding {
    KILN_BEHAVIOUR(s13)
};
class s14 : public VoicedEnding {
    KILN_BEHAVIOUR(s14)
};

// No start voice and no swing: the move's completion step finds no receiver.
class s15 : public SceneEnding {
    KILN_BEHAVIOUR(s15)
public:
    void endscene();
    void stoptruck();
    void stopbtn();
    void home();
    void retry();
    void rateus();
};

// No start voice, no burst, no swing.
class scenefinish : public SceneEnding {
    KILN_BEHAVIOUR(scenefinish)
public:
    void endscene();
    void nexteffect();
    void next();
};

}  // namespace kiln::game
