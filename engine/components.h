// Components a scene object can carry besides behaviours: the sprite, the box
// collider, the audio source, the particle system, the sprite animator, the
// text mesh, the filled image and the camera. They are plain data; the engine
// and the backends give them their behaviour (drawing, sound, ray casts).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/recycle.h"

namespace kiln {

// Sprite: a picture chosen by name within a collection, tinted and stacked.
struct Sprite {
    std::string collection;
    std::string name;
    int id = -1;               // index of `name` within the collection; -1 when unknown
    Color color{};             // stored unclamped; alpha outside 0..1 draws as 0 or 1
    int order = 0;             // sorting order; higher draws in front
    Vec2 size{1, 1};           // world units at scale 1, from the sprite manifest
    Vec2 pivot{0.5f, 0.5f};    // 0..1 within the picture, from the manifest
    Vec2 texture_offset{};     // the material's texture offset, for scrolling
    float pixels_per_unit = 100;
};

// Axis-aligned box in the object's local space; rotation does not turn it.
struct BoxCollider {
    Vec3 size{1, 1, 0.2f};
    Vec3 center{};
    bool trigger = false;
    bool enabled = true;
    // Added and removed during play (drags): the memory is recycled.
    static void* operator new(std::size_t n) { return recycle::take(n); }
    static void operator delete(void* p, std::size_t n) noexcept { recycle::give(p, n); }
};

// The three kinds of sound a player can silence one by one.
enum class AudioChannel : int { Music = 0, Effects = 1, Voice = 2 };
inline constexpr int kAudioChannelCount = 3;

struct AudioSource {
    std::string clip;
    bool loop = false;
    bool play_on_start = false;
    float volume = 1;
    AudioChannel channel = AudioChannel::Effects;
    // Added during play (a button that comes to life late): the memory is recycled.
    static void* operator new(std::size_t n) { return recycle::take(n); }
    static void operator delete(void* p, std::size_t n) noexcept { recycle::give(p, n); }
};

// A small emitter. Play and stop are the only operations the game uses; the
// other settings describe how the windowed backend draws it.
struct ParticleSystem {
    bool playing = false;
    bool play_on_start = false;
    bool looping = false;
    float duration = 1;        // seconds of emission per play
    float rate = 20;           // particles per second while emitting
    int burst = 0;             // particles emitted at once when play starts
    float lifetime = 1;
    float speed = 2;
    float gravity = 0;
    Color color{};
    float size = 0.2f;
    int order = 0;
    double started_at = 0;     // game time of the last play
};

struct SpriteClip {
    std::string name;
    float fps = 12;
    std::vector<std::string> frames;  // sprite names in the object's collection
    bool loop = false;
};

// Plays clips of sprite frames. The completion handler is one slot: assigning
// replaces the previous handler.
struct SpriteAnimator {
    std::vector<SpriteClip> clips;
    int current = -1;          // index into clips, -1 when none
    bool playing = false;
    bool play_on_start = false;  // plays its first clip when the scene starts
    double started_at = 0;
    std::function<void()> on_complete;
};

struct TextMesh {
    std::string text;
    Color color{0.1f, 0.1f, 0.1f, 1};
    float size = 0.5f;         // letter height in world units
    int order = 0;
};

// A screen image drawn as a horizontal fill; fill is kept within 0..1.
class FilledImage {
public:
    float fill() const { return fill_; }
    void set_fill(float f) { fill_ = clampf(f, 0.0f, 1.0f); }
    Color color{};
    Vec2 size{6, 0.5f};
    int order = 0;

private:
    float fill_ = 0;
};

// Orthographic camera looking down +z. `half_height` is half the view's height
// in world units; the width follows from the screen's aspect.
struct Camera {
    float half_height = 5;
};

}  // namespace kiln
