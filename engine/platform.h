// The narrow interfaces a backend implements to make the engine real. Every
// one has a quiet default, so a bare Engine runs with no backend at all.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/input.h"

namespace kiln {

using ObjectId = std::uint64_t;

class RealClock {
public:
    virtual ~RealClock() = default;
    virtual double now() = 0;  // seconds
};

class InputSource {
public:
    virtual ~InputSource() = default;
    // Fills the state for the frame about to run.
    virtual void poll(InputState& state) = 0;
};

class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    virtual void play(ObjectId source, std::string_view clip, bool loop, float volume) = 0;
    virtual void one_shot(ObjectId source, std::string_view clip, float volume) = 0;
    virtual void stop(ObjectId source) = 0;
    // True exactly while the source's own (non one-shot) sound plays.
    virtual bool is_playing(ObjectId source) = 0;
    // Changes the volume of the source's own sound while it plays (a channel
    // muted or unmuted meanwhile). A backend without live volume ignores it.
    virtual void set_volume(ObjectId source, float volume) { (void)source, (void)volume; }
    // A clip the scene will play, told when it starts: a backend that decodes
    // clips reads it now rather than in the frame that first plays it.
    virtual void prepare(std::string_view clip) { (void)clip; }
};

// Everything else the game asks of the device.
class Device {
public:
    virtual ~Device() = default;
    virtual void open_link(std::string_view url) = 0;
    virtual void quit() = 0;
    virtual bool network_reachable() = 0;
    virtual void set_fullscreen(bool on) = 0;
    virtual void set_landscape() = 0;
};

}  // namespace kiln
