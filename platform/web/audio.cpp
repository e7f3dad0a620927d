/*
 * Passes the game's sound calls on to the page's JavaScript, which does the playing. The engine's
 * object id names a source's sound on the page, and id 0 stands for one-shots, which cannot be
 * stopped singly. Both ways of playing go through usable first, and a clip that fails joins
 * refused_, so later requests for it end there without a second log line.
 */
#include "platform/web/audio.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>

#include "engine/math.h"
#include "platform/screen/clip_name.h"

namespace kiln::web {

namespace {

using screen::safe_clip_name;

// Clamps to 0..1, so 1.7 plays as 1; a NaN or infinite volume becomes 1.
float gain(float v) { return std::isfinite(v) ? clampf(v, 0, 1) : 1; }

// The page's sound (the page shell's Module.kilnAudio): ids are object ids, 0 for a one-shot.
EM_JS(int, kiln_audio_play, (const char* path, double id, int loop, float volume), {
    return Module.kilnAudio.play(UTF8ToString(path), id, loop != 0, volume) ? 1 : 0;
});
EM_JS(void, kiln_audio_stop, (double id), { Module.kilnAudio.stop(id); });
EM_JS(int, kiln_audio_playing, (double id), { return Module.kilnAudio.playing(id) ? 1 : 0; });
EM_JS(void, kiln_audio_volume, (double id, float volume), { Module.kilnAudio.volume(id, volume); });

}  // namespace

WebAudio::WebAudio(std::string sounds_dir, Log& log) : dir_(std::move(sounds_dir)), log_(log) {}

bool WebAudio::usable(std::string_view clip) {
    // Looked up before the name check, so a bad name is logged once.
    if (refused_.find(clip) != refused_.end()) return false;
    if (safe_clip_name(clip)) return true;
    log_.error(LogItem::Audio, "sound clip \"" + std::string(clip) + "\" is not a plain file name; not played");
    refused_.emplace(clip);
    return false;
}

void WebAudio::play(ObjectId source, std::string_view clip, bool loop, float volume) {
    // Comes before the clip check: even a refused clip silences what the source was playing.
    stop(source);
    if (!usable(clip)) return;
    std::string path = dir_ + "/" + std::string(clip) + std::string(screen::kClipExtension);
    if (!kiln_audio_play(path.c_str(), static_cast<double>(source), loop, gain(volume))) {
        log_.error(LogItem::Audio, "sound " + path + " could not be loaded");
        refused_.emplace(clip);
    }
}

void WebAudio::one_shot(ObjectId, std::string_view clip, float volume) {
    if (!usable(clip)) return;
    std::string path = dir_ + "/" + std::string(clip) + std::string(screen::kClipExtension);
    if (!kiln_audio_play(path.c_str(), 0, 0, gain(volume))) {
        log_.error(LogItem::Audio, "sound " + path + " could not be loaded");
        refused_.emplace(clip);
    }
}

// play calls this for sources with no sound yet, so the page must accept an id it does not know.
void WebAudio::stop(ObjectId source) { kiln_audio_stop(static_cast<double>(source)); }

void WebAudio::set_volume(ObjectId source, float volume) { kiln_audio_volume(static_cast<double>(source), gain(volume)); }

bool WebAudio::is_playing(ObjectId source) { return kiln_audio_playing(static_cast<double>(source)) != 0; }

}  // namespace kiln::web
