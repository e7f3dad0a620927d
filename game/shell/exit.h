// Exit confirmation on the back key, in two independent forms; a scene uses
// one of them.
//   ExitDialog: one object that slides in from the side; the menu's "play" and
//     "rateus" buttons stop reacting while it is in view.
//   ExitPopUp: a dialog and a dark backdrop switched on and off; the menu's
//     buttons are hidden meanwhile; the dialog's buttons click.
#pragma once

#include <string>

#include "engine/engine.h"

namespace kiln::game {

class ExitDialog : public Behaviour {
    KILN_BEHAVIOUR(ExitDialog)
public:
    void update() override;

    void BtnYes();
    void BtnNo();
    void BtnRate();

private:
    void close();
    void set_menu_buttons(bool enabled);
};

class ExitPopUp : public Behaviour {
    KILN_BEHAVIOUR(ExitPopUp)
public:
    void start() override;
    void update() override;

    void YesButton();
    void NoButton();

    ObjectRef ExitPopBg;
    ObjectRef playOfMainPage;  // may be empty
    ObjectRef rateOfMainPage;  // may be empty
    ObjectRef blackTexture;
    ObjectRef buttonAudioSource;  // the object whose audio source clicks
    std::string buttonClickSound;

private:
    void click();
};

}  // namespace kiln::game
