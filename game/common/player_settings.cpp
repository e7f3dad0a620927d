/*
 * Turns the stored integers into the engine's mutes and voice language, with a fallback for each
 * read, so a store without these keys gives every channel on and the first language.
 */
#include "game/common/player_settings.h"

#include <string>

namespace kiln::game {

int language_index(const Prefs& prefs) {
    int i = prefs.get_int(kLanguage, 0);
    // A stored 4 or -1 becomes 0, which keeps the kLanguages lookup in apply_player_settings
    // within bounds.
    return i >= 0 && i < static_cast<int>(kLanguages.size()) ? i : 0;
}

std::string_view switch_key(AudioChannel channel) {
    switch (channel) {
        case AudioChannel::Music: return kMusicOn;
        case AudioChannel::Effects: return kSoundOn;
        case AudioChannel::Voice: return kVoiceOn;
    }
    return kSoundOn;
}

bool channel_on(const Prefs& prefs, AudioChannel channel) { return prefs.get_int(switch_key(channel), 1) != 0; }

void apply_player_settings(Engine& engine) {
    // The store says "on" while the engine takes "muted", hence the negation.
    for (AudioChannel c : {AudioChannel::Music, AudioChannel::Effects, AudioChannel::Voice})
        engine.set_muted(c, !channel_on(engine.prefs(), c));
    engine.set_voice_language(std::string(kLanguages[static_cast<std::size_t>(language_index(engine.prefs()))].code));
}

}  // namespace kiln::game
