#include "game/shell/exit.h"

#include "game/ads/mob_ads_network.h"
#include "game/shell/game_state.h"

namespace kiln::game {

// --- ExitDialog -------------------------------------------------------------------

const BehaviourClass& ExitDialog::klass() {
    static const BehaviourClass c = BehaviourClass::of<ExitDialog>(
        "ExitDialog",
        {step("BtnYes", &ExitDialog::BtnYes), step("BtnNo", &ExitDialog::BtnNo), step("BtnRate", &ExitDialog::BtnRate)});
    return c;
}

// Repeats every frame while the key is held: the tween service drops a request
// equal to the running one, and the other steps change nothing the second time.
void ExitDialog::update() {
    if (!engine().input().back_held) return;
    tween(object(), {.kind = Move, .x = 0, .y = 0, .z = 0, .time = 0.3f, .ease = EaseOutQuad});
    GameManager::Instance().b_ExitDialogEnable = true;
    set_menu_buttons(false);
}

void ExitDialog::BtnYes() { engine().quit(); }
void ExitDialog::BtnNo() { close(); }
void ExitDialog::BtnRate() { close(); }

void ExitDialog::close() {
    GameManager::Instance().b_ExitDialogEnable = false;
    tween(object(), {.kind = Move, .x = 10, .y = 0, .z = 0, .time = 0.3f, .ease = EaseOutQuad});
    set_menu_buttons(true);
}

// The buttons stay visible; their touch-button behaviours stop reacting.
void ExitDialog::set_menu_buttons(bool enabled) {
    for (const char* name : {"play", "rateus"})
        for (auto& b : find(name).behaviours())
            if (b->cls().type == "TouchButton" && !b->destroyed()) b->set_enabled(enabled);
}

// --- ExitPopUp ----------------------------------------------------------------------

const BehaviourClass& ExitPopUp::klass() {
    static const BehaviourClass c = BehaviourClass::of<ExitPopUp>(
        "ExitPopUp", {step("YesButton", &ExitPopUp::YesButton), step("NoButton", &ExitPopUp::NoButton)},
        {field("ExitPopBg", &ExitPopUp::ExitPopBg), field("playOfMainPage", &ExitPopUp::playOfMainPage),
         field("rateOfMainPage", &ExitPopUp::rateOfMainPage), field("blackTexture", &ExitPopUp::blackTexture),
         field("buttonAudioSource", &ExitPopUp::buttonAudioSource),
         field("buttonClickSound", &ExitPopUp::buttonClickSound)});
    return c;
}

void ExitPopUp::start() {
    find(ExitPopBg.name).set_active(false);
    find(blackTexture.name).set_active(false);
}

// Only from closed: the line is written once per opening.
void ExitPopUp::update() {
    if (!engine().input().back_held || find(ExitPopBg.name).active_self()) return;
    log("Exit Button Pressed");
    find(ExitPopBg.name).set_active(true);
    find(blackTexture.name).set_active(true);
    // No banner stands over the dimmed dialog, as over the privacy panel.
    if (MobAdsNetwork* ads = MobAdsNetwork::instance) ads->CoverBanners(*this);
    if (!playOfMainPage.empty()) find(playOfMainPage.name).set_active(false);
    if (!rateOfMainPage.empty()) find(rateOfMainPage.name).set_active(false);
}

void ExitPopUp::click() {
    if (buttonAudioSource.empty()) return;
    engine().one_shot(find(buttonAudioSource.name), buttonClickSound);
}

void ExitPopUp::YesButton() {
    click();
    engine().quit();
}

void ExitPopUp::NoButton() {
    click();
    find(ExitPopBg.name).set_active(false);
    find(blackTexture.name).set_active(false);
    if (MobAdsNetwork* ads = MobAdsNetwork::instance) ads->UncoverBanners(*this);
    if (!playOfMainPage.empty()) find(playOfMainPage.name).set_active(true);
    if (!rateOfMainPage.empty()) find(rateOfMainPage.name).set_active(true);
}

}  // namespace kiln::game
