// The parents' corner of the start menu, opened through the parental gate:
// a switch each for music, sound effects and voice lines, one for the idle
// hint hand and one for scanning (one-switch play), the language of the
// voice lines and texts, and the privacy panel again. Every choice is
// kept in the store (game/common/player_settings.h) and acts at once; when
// the store cannot keep them the corner says so.
//
// LocalText shows a text object in the player's language: the text mesh's
// own text is the English one, the fields hold the others.
#pragma once

#include <string>
#include <string_view>

#include "engine/engine.h"

namespace kiln::game {

class ParentsCorner : public Behaviour {
    KILN_BEHAVIOUR(ParentsCorner)
public:
    void on_enable() override;
    void on_disable() override;

    // Opens the corner; only as the answer to the parental gate.
    void open();
    void close();
    void toggleMusic();
    void toggleSound();
    void toggleVoice();
    // The idle hint hand ("HintsOn", on by default).
    void toggleHints();
    // Scanning, play with one switch ("ScanOn", off by default).
    void toggleScan();
    // 0 English, 1 Deutsch, 2 Español, 3 Français (kLanguages).
    void language(int index);
    // Closes the corner and opens the privacy panel.
    void privacy();

    ObjectRef musicSwitch, soundSwitch, voiceSwitch;  // sprites "switch_on" / "switch_off"
    ObjectRef hintsSwitch, scanSwitch;                 // the same
    ObjectList languageButtons;                        // in kLanguages order; sprites "lang_on" / "lang_off"
    ObjectRef privacyPopup;
    // Shown while the store cannot keep the choices (the device's storage is
    // full or turned off), so that a parent knows they last only this run.
    ObjectRef notKeptNote;

private:
    void toggle(AudioChannel channel);
    // Flips the store's switch `key` (read as `by_default` when unset).
    void toggle_key(std::string_view key, int by_default);
    void show_state();
};

class LocalText : public Behaviour {
    KILN_BEHAVIOUR(LocalText)
public:
    void start() override;
    void update() override;

    std::string de, es, fr;

private:
    std::string en_;
    int shown_ = -1;
};

}  // namespace kiln::game
