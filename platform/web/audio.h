// Sound through the page's Web Audio: every clip of <built>/sounds (voice
// lines in other languages in <built>/sounds/<language>/), the build's MP3s,
// is decoded when its files reach the page; each audio source that plays gets a sound of its own,
// so stop and is_playing act on exactly that source's sound, and one-shots
// play beside them. A sound asked for before its clip is decoded starts once
// it is (and counts as playing meanwhile); a clip that will not decode, or a
// name that is not a plain file name, logs once and plays nothing. Browsers
// start sound only after the first press on the page, which the page asks
// the audio to resume on.
#pragma once

#include <set>
#include <string>
#include <string_view>

#include "engine/log.h"
#include "engine/platform.h"

namespace kiln::web {

class WebAudio : public AudioOutput {
public:
    WebAudio(std::string sounds_dir, Log& log);

    void play(ObjectId source, std::string_view clip, bool loop, float volume) override;
    void one_shot(ObjectId source, std::string_view clip, float volume) override;
    void stop(ObjectId source) override;
    bool is_playing(ObjectId source) override;
    void set_volume(ObjectId source, float volume) override;

private:
    bool usable(std::string_view clip);

    std::string dir_;
    Log& log_;
    std::set<std::string, std::less<>> refused_;
};

}  // namespace kiln::web
