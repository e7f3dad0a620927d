#include "platform/sdl/audio.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/math.h"
#include "platform/screen/clip_name.h"

namespace kiln::sdl {

namespace {

using screen::safe_clip_name;

int mixer_volume(float v) {
    if (!std::isfinite(v)) return MIX_MAX_VOLUME;
    return static_cast<int>(std::lround(clampf(v, 0, 1) * MIX_MAX_VOLUME));
}

}  // namespace

SdlAudio::SdlAudio(std::string sounds_dir, Log& log) : dir_(std::move(sounds_dir)), log_(log) {}

SdlAudio::~SdlAudio() {
    if (!open_) return;
    Mix_HaltChannel(-1);
    for (auto& [name, c] : chunks_)
        if (c) Mix_FreeChunk(c);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlAudio::open(std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return false;
    }
    // Asking a machine without sound cards to open one fills the terminal
    // with driver messages; a device count of zero says it all.
    if (SDL_GetNumAudioDevices(0) == 0) {
        error = std::string(SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "audio") +
                ": no output device";
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    // The clips are MP3s: the mixer's decoder for them is loaded up front.
    if ((Mix_Init(MIX_INIT_MP3) & MIX_INIT_MP3) == 0) {
        error = std::string("no MP3 decoder in SDL_mixer: ") + Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    // The device runs at the clips' own rate and channels (22 kHz mono):
    // converting an MP3 to another rate on load cuts its last 1024 samples
    // off, and a looped sound then skips.
    if (Mix_OpenAudio(22050, MIX_DEFAULT_FORMAT, 1, 512) != 0) {
        error = Mix_GetError();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    owner_.assign(static_cast<std::size_t>(Mix_AllocateChannels(32)), 0);
    open_ = true;
    return true;
}

Mix_Chunk* SdlAudio::chunk(std::string_view clip) {
    if (auto it = chunks_.find(clip); it != chunks_.end()) return it->second;
    Mix_Chunk* c = nullptr;
    if (!safe_clip_name(clip)) {
        log_.error(LogItem::Audio, "sound clip \"" + std::string(clip) + "\" is not a plain file name; not played");
    } else {
        std::string path = dir_ + "/" + std::string(clip) + std::string(screen::kClipExtension);
        c = Mix_LoadWAV(path.c_str());
        if (!c) log_.error(LogItem::Audio, "sound " + path + " could not be loaded: " + Mix_GetError());
    }
    chunks_.emplace(std::string(clip), c);  // a failure is remembered, so it logs once
    return c;
}

int SdlAudio::free_channel() {
    for (std::size_t ch = 0; ch < owner_.size(); ++ch) {
        if (Mix_Playing(static_cast<int>(ch))) continue;
        owner_[ch] = 0;
        return static_cast<int>(ch);
    }
    std::size_t n = owner_.size();
    owner_.resize(static_cast<std::size_t>(Mix_AllocateChannels(static_cast<int>(n * 2))), 0);
    return owner_.size() > n ? static_cast<int>(n) : -1;
}

void SdlAudio::play(ObjectId source, std::string_view clip, bool loop, float volume) {
    if (!open_) return;
    stop(source);
    Mix_Chunk* c = chunk(clip);
    if (!c) return;
    int ch = free_channel();
    if (ch < 0) return;
    owner_[static_cast<std::size_t>(ch)] = source;
    Mix_Volume(ch, mixer_volume(volume));
    Mix_PlayChannel(ch, c, loop ? -1 : 0);
}

void SdlAudio::one_shot(ObjectId, std::string_view clip, float volume) {
    if (!open_) return;
    Mix_Chunk* c = chunk(clip);
    if (!c) return;
    int ch = free_channel();
    if (ch < 0) return;
    Mix_Volume(ch, mixer_volume(volume));
    Mix_PlayChannel(ch, c, 0);
}

// The channel a source's own sound holds, or -1. A look along the few
// channels there are, which keeps no list that playing would add to.
int SdlAudio::channel_of(ObjectId source) const {
    if (source == 0) return -1;
    auto it = std::find(owner_.begin(), owner_.end(), source);
    return it == owner_.end() ? -1 : static_cast<int>(it - owner_.begin());
}

void SdlAudio::stop(ObjectId source) {
    const int ch = channel_of(source);
    if (ch < 0) return;
    Mix_HaltChannel(ch);
    owner_[static_cast<std::size_t>(ch)] = 0;
}

void SdlAudio::set_volume(ObjectId source, float volume) {
    if (const int ch = channel_of(source); ch >= 0) Mix_Volume(ch, mixer_volume(volume));
}

bool SdlAudio::is_playing(ObjectId source) {
    const int ch = channel_of(source);
    return ch >= 0 && Mix_Playing(ch) != 0;
}

void SdlAudio::prepare(std::string_view clip) {
    if (open_) chunk(clip);
}

std::size_t SdlAudio::decoded_bytes() const {
    std::size_t n = 0;
    for (const auto& [name, c] : chunks_)
        if (c) n += c->alen;
    return n;
}

}  // namespace kiln::sdl
