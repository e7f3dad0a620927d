// Sound through SDL2_mixer. Each audio source that plays gets a mixer channel
// of its own, so stop and is_playing act on exactly that source's sound;
// one-shots go to a free channel that no playing source holds. Clips are
// <built assets>/sounds/<clip>.mp3 (a voice line in another language:
// <built assets>/sounds/<language>/<clip>.mp3), read when a scene that plays
// them starts (or else on first use) and kept; a clip that will not load logs
// once and plays nothing.
#pragma once

#include <SDL_mixer.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/log.h"
#include "engine/platform.h"

namespace kiln::sdl {

class SdlAudio : public AudioOutput {
public:
    SdlAudio(std::string sounds_dir, Log& log);
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    // Opens the audio device. False when there is none; the caller then runs
    // without sound (the engine's built-in timed audio keeps is_playing honest).
    bool open(std::string& error);
    bool is_open() const { return open_; }

    void play(ObjectId source, std::string_view clip, bool loop, float volume) override;
    void one_shot(ObjectId source, std::string_view clip, float volume) override;
    void stop(ObjectId source) override;
    bool is_playing(ObjectId source) override;
    void set_volume(ObjectId source, float volume) override;
    void prepare(std::string_view clip) override;
    // The bytes of the decoded clips kept.
    std::size_t decoded_bytes() const;

private:
    Mix_Chunk* chunk(std::string_view clip);
    // A channel that nothing playing holds; its previous owner loses it.
    int free_channel();

    std::string dir_;
    Log& log_;
    bool open_ = false;
    std::map<std::string, Mix_Chunk*, std::less<>> chunks_;
    int channel_of(ObjectId source) const;

    std::vector<ObjectId> owner_;  // per channel, the source whose own sound it holds; 0 when none
};

}  // namespace kiln::sdl
