// The loading screen every level change passes through: it shows the banner,
// fills its bar in small timed steps, asks for an interstitial half way
// (except on the pass that follows the start menu's play), and loads the
// scene the caller left in SceneName once the bar is full.
#pragma once

#include "engine/engine.h"
#include "game/shell/game_state.h"

namespace kiln::game {

class LoadingScene : public Behaviour, public LoadingSlots {
    KILN_BEHAVIOUR(LoadingScene)
public:
    void start() override;

    ObjectRef BarFilling;  // an object with a filled image
    ObjectRef Loading;     // the plain caption
    ObjectRef LoadingAd;   // the caption shown when an ad may come

private:
    Routine FillAmount();
    void show_picture();
    FilledImage& bar() const;
};

}  // namespace kiln::game
