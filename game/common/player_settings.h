// The settings a parent chooses in the parents' corner, kept in the store
// next to the consent keys: music, sound effects and voice lines on or off,
// and the language of the voice lines and texts. They act on the engine's
// audio channels and voice language from the first scene on.
#pragma once

#include <array>
#include <string_view>

#include "engine/engine.h"

namespace kiln::game {

// 1 (the default) or 0.
inline constexpr std::string_view kMusicOn = "MusicOn";
inline constexpr std::string_view kSoundOn = "SoundOn";
inline constexpr std::string_view kVoiceOn = "VoiceOn";
// An index into kLanguages; 0 (English) by default.
inline constexpr std::string_view kLanguage = "Language";

struct Language {
    std::string_view code;  // the voice lines' folder, assets/sounds/<code>/ ("en": assets/sounds/)
    std::string_view name;  // in its own language, for the corner's buttons
};
inline constexpr std::array<Language, 4> kLanguages{{
    {"en", "English"}, {"de", "Deutsch"}, {"es", "Español"}, {"fr", "Français"}}};

// The stored language, kept within the table.
int language_index(const Prefs& prefs);
// The store key of a channel's switch.
std::string_view switch_key(AudioChannel channel);
bool channel_on(const Prefs& prefs, AudioChannel channel);

// Reads the stored settings into the engine: channel mutes and the voice language.
void apply_player_settings(Engine& engine);

}  // namespace kiln::game
