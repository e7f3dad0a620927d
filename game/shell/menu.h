// The start menu of the start scene: screen set-up and the play button (s1),
// the first-run check, the rate link and the privacy popup (MainMenu), the
// small button behaviours, and the keeper of the one music object.
#pragma once

#include <string>

#include "engine/engine.h"
#include "game/common/store_link.h"

namespace kiln::game {

class s1 : public Behaviour {
    KILN_BEHAVIOUR(s1)
public:
    void start() override;
    void update() override;

    void play();
    // Hooks the menu's animations may call; they do nothing.
    void StartMenuObjects() {}
    void namescaleeffect() {}
    void namescaleeffect1() {}
    void textboxrot() {}
    void textboxrot1() {}
    void btnmoves() {}
    void nameefect() {}
    void btneffect() {}
    void rateus() {}
};

class MainMenu : public Behaviour {
    KILN_BEHAVIOUR(MainMenu)
public:
    // The MainMenu of the menu scene loaded last.
    static inline MainMenu* instance = nullptr;

    ~MainMenu() override;
    void on_enable() override;
    void start() override;

    void ShowAd();
    void btnRateUsClicked();
    void prip();

    ObjectRef privacyPolicyPopup;
    std::string packageName;
    // The store's web page for an app's details; btnRateUsClicked appends packageName.
    std::string storePagePrefix{kStoreWebPagePrefix};

private:
    bool awake_ = false;
};

class mainmenueon : public Behaviour {
    KILN_BEHAVIOUR(mainmenueon)
public:
    void home();
    ObjectRef mainbtn;  // kept for the scenes; nothing reads it
};

class privacybtn : public Behaviour {
    KILN_BEHAVIOUR(privacybtn)
public:
    void privcybtnon();
    ObjectRef prbtn;
};

class homebtn : public Behaviour {
    KILN_BEHAVIOUR(homebtn)
};

// Keeps one music object alive across scene loads: the first keeper stays, a
// later one destroys its own object as soon as it is created.
class BgSoundController : public Behaviour {
    KILN_BEHAVIOUR(BgSoundController)
public:
    static inline BgSoundController* instance = nullptr;
    static BgSoundController* Instance() { return instance; }

    ~BgSoundController() override;
    void on_enable() override;

private:
    bool awake_ = false;
};

}  // namespace kiln::game
