// The engine: one scene at a time, its objects and behaviours, and the frame
// loop that drives them. Everything runs on the main thread.
//
// Frame order, the same on every backend:
//   1. start work of behaviours attached since the last frame (and of a new scene)
//   2. input: pointer grab, follow and release for the object under the finger
//   3. per-frame work of every enabled behaviour on a live object
//   4. trigger contacts that began this frame
//   5. waiting routines whose wait is over
//   6. delayed steps that are due
//   7. tweens (completion steps are delivered as they end)
//   8. sprite animators: frames advance, finished clips run their completion handler
//   9. deferred destruction of objects and behaviours
//  10. a requested scene load (once its scene is ready, where the backend says when)
//  11. the backend's after-frame hooks (`add_after_frame`): drawing, the ad
//      network brought up to game time, watching for a quit
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/behaviour.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/platform.h"
#include "engine/prefs.h"
#include "engine/random.h"
#include "engine/routine.h"
#include "engine/sprites.h"
#include "engine/tween.h"

namespace kiln {

namespace ads {
class AdClient;
}

// Every scene's camera object carries this name.
inline constexpr std::string_view kCameraName = "Camera";
// The logical screen that input positions refer to (16:9 landscape).
inline constexpr float kScreenWidth = 1280, kScreenHeight = 720;
// The nearest point of the logical screen: a finger never touches beyond its
// edges, so every input that names a point (the window's, the page's, a
// script's, the monkey's) goes through this.
inline Vec2 clamp_to_screen(Vec2 p) { return {clampf(p.x, 0, kScreenWidth), clampf(p.y, 0, kScreenHeight)}; }

// Thrown by Behaviour::find when the scene lacks the object; the engine stops
// the running step there and logs one error line.
struct MissingObject {
    std::string name;
};

// Thrown by the behaviour verbs when the object lacks the part the verb
// needs ("sprite", "audio source", ...); handled like a missing object.
struct MissingPart {
    std::string object;
    std::string part;
};

struct SceneInfo {
    std::string name;
    int index = 0;
};

// Sees everything that happens, for the headless trace. All no-ops by default.
class TraceSink {
public:
    virtual ~TraceSink() = default;
    virtual void scene_started(const SceneInfo&) {}
    virtual void step(const SceneObject&, const Behaviour&, std::string_view, const int*) {}
    // A step run with a name as its argument; by default seen as a plain step.
    virtual void named_step(const SceneObject& o, const Behaviour& b, std::string_view step, std::string_view) {
        this->step(o, b, step, nullptr);
    }
    virtual void unanswered(const SceneObject&, std::string_view) {}
    virtual void log(const LogLine&) {}
    virtual void sound(const SceneObject&, std::string_view) {}
    virtual void particles(const SceneObject&, std::string_view) {}
    virtual void tween(const SceneObject&, TweenKind, TweenOp) {}
    virtual void ad(std::string_view, std::string_view) {}
    virtual void url(std::string_view) {}
    virtual void prefs(std::string_view, int) {}
    // The idle hint shows `object`: carried to `target` (an object) or to the
    // world point `point`, or pressed when both are null.
    virtual void hint(const SceneObject&, const SceneObject*, const Vec2*) {}
    // The keyboard focus moved to `object` (to pick up or press), or, while
    // `object` is held, to the zone around `target` or at the world point `point`.
    virtual void focus(const SceneObject&, const SceneObject*, const Vec2*) {}
    virtual void quit() {}
};

struct RayHit {
    SceneObject* object;
    float distance;
};

class Engine : private TweenHost {
public:
    // A scene is made in two phases: the source reads and checks the scene's
    // data and returns a factory, or an empty one with `error` set; only then
    // is the old scene unloaded and the factory run. A bad file therefore
    // leaves the running scene alone.
    using SceneFactory = std::function<void(Engine&)>;
    using SceneSource = std::function<SceneFactory(Engine&, const SceneInfo&, std::string& error)>;

    Engine();
    ~Engine() override;
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // --- Backends and services
    void set_real_clock(RealClock* c) { real_clock_ = c; }
    void set_input(InputSource* in) { input_source_ = in; }
    void set_audio(AudioOutput* a) { audio_ = a; }
    void set_device(Device* d) { device_ = d; }
    // The ad network client (engine/ads.h); none by default.
    void set_ads(ads::AdClient* a) { ads_ = a; }
    ads::AdClient* ads() const { return ads_; }
    void set_trace(TraceSink* t) { trace_ = t; }
    TraceSink* trace() const { return trace_; }
    void set_prefs(std::unique_ptr<Prefs> p);
    Prefs& prefs() { return *prefs_; }
    Log& log() { return log_; }
    Random& random() { return random_; }
    TweenService& tweens() { return tweens_; }
    SpriteCatalog& sprites() { return sprites_; }
    const SpriteCatalog& sprites() const { return sprites_; }
    Device* device() const { return device_; }
    void open_link(std::string_view url);
    void quit();
    bool quit_requested() const { return quit_requested_; }
    // Forgets a quit that was asked for (a tool that plays on past the game's own end).
    void cancel_quit() { quit_requested_ = false; }

    // --- Scenes
    void add_scene(std::string name, int index);        // the catalogue
    const SceneInfo* scene_info(std::string_view name) const;  // letter case ignored
    const std::vector<SceneInfo>& catalogue() const { return catalogue_; }
    void set_scene_source(SceneSource s) { source_ = std::move(s); }
    const SceneSource& scene_source() const { return source_; }
    // Whether a scene's files are at hand yet (the page fetches the later
    // levels while the first one plays). A requested load waits, the running
    // scene going on, until they are. Unset: every scene is.
    using SceneReady = std::function<bool(const SceneInfo&)>;
    void set_scene_ready(SceneReady r) { ready_ = std::move(r); }
    // Asks for a load; it happens after the running frame. False for an unknown name.
    // When the scene then fails to start, `fallback` (a catalogue name) is
    // loaded in its place, if given; otherwise the running scene goes on.
    bool load_scene(std::string_view name, std::string_view fallback = {});
    // Loads at once, between frames (the first scene). False when it failed.
    bool load_scene_now(std::string_view name);
    const SceneInfo& scene() const { return scene_; }
    int level_index() const { return scene_.index; }
    bool scene_failed() const { return scene_failed_; }
    const std::string& scene_error() const { return scene_error_; }
    bool load_pending() const { return !pending_load_.empty(); }
    // Scenes started so far: changes whenever a scene load happens, even of the same scene.
    std::uint64_t scene_loads() const { return scene_loads_; }

    // --- Objects
    SceneObject& create(std::string name, SceneObject* parent = nullptr);
    SceneObject* find(std::string_view name) const;  // null when absent
    SceneObject* object_by_id(ObjectId id) override;
    void destroy(SceneObject& object);                 // at the end of the frame
    void keep_across_loads(SceneObject& object);
    // Objects in hierarchy order (roots in creation order, then depth first).
    std::vector<SceneObject*> hierarchy() const;
    std::size_t object_count() const { return objects_.size(); }
    // Calls `fn(SceneObject&)` for every object, in creation order, without
    // building a list (for what looks over the scene while playing).
    template <class Fn>
    void for_each_object(Fn&& fn) const {
        for (const auto& o : objects_) fn(*o);
    }

    // --- Behaviours
    template <class T>
    T& attach(SceneObject& object) {
        auto b = std::make_unique<T>();
        T& ref = *b;
        adopt(object, std::move(b));
        return ref;
    }
    Behaviour& attach(SceneObject& object, const BehaviourClass& cls);
    void destroy(Behaviour& b);                        // at the end of the frame
    Behaviour* behaviour_by_id(std::uint64_t id) const;

    // --- Steps by name
    // Runs `step` on every behaviour of `object` that has it; false when none did.
    bool send(SceneObject& object, std::string_view step);
    bool send(SceneObject& object, std::string_view step, int arg);
    // With a name as the argument, for the steps that take one; the others run without.
    bool send(SceneObject& object, std::string_view step, std::string_view name);
    // As send, but a step nobody answers is logged as an error (buttons).
    bool send_required(SceneObject& object, std::string_view step, const int* arg);
    // Runs one step of one behaviour, traced, with the missing-object guard.
    bool run_step(Behaviour& b, std::string_view step, const int* arg);
    bool run_step(Behaviour& b, std::string_view step, std::string_view name);
    void run_later(Behaviour& b, std::string_view step, float seconds);
    // Runs `fn` as part of `b`'s work named `what`; a missing object stops it
    // and logs one error line. Returns false when it was stopped. A template,
    // so that running a step allocates nothing.
    template <class Fn>
    bool guarded(Behaviour& b, std::string_view what, Fn&& fn) {
        try {
            fn();
            return true;
        } catch (const MissingObject& m) {
            stopped(b, what, m);
        } catch (const MissingPart& m) {
            stopped(b, what, m);
        }
        return false;
    }

    // --- Routines
    void start_routine(Behaviour& owner, Routine r);
    void stop_routines(Behaviour& owner);
    std::size_t routine_count() const { return routines_.size(); }
    std::size_t delayed_count() const { return delayed_.size(); }
    // What is still alive of objects or behaviours that are gone: a sound,
    // tween, routine or delayed step, named; empty when nothing is.
    std::string orphaned_work() const;

    // --- Tweens through the engine, with the receiver resolved
    void tween(SceneObject& object, const TweenRequest& r, SceneObject* receiver);

    // --- Media
    void play(SceneObject& object);                      // its audio source
    void stop_audio(SceneObject& object);
    void one_shot(SceneObject& object, std::string_view clip);
    // Tells the sound device of a clip a behaviour will play (the scene's
    // audio sources' own clips it is told of at the load).
    void prepare_sound(std::string_view clip) {
        if (audio_ && !clip.empty()) audio_->prepare(clip);
    }
    bool is_playing(SceneObject& object);
    // Clip lengths in seconds, for the built-in timed audio that headless runs use.
    void set_clip_length(std::string clip, float seconds) { clip_lengths_[std::move(clip)] = seconds; }
    float clip_length(std::string_view clip) const;
    bool knows_clip(std::string_view clip) const { return clip_lengths_.find(clip) != clip_lengths_.end(); }
    // Channels the player has silenced. A muted source still plays, at no
    // volume, so that steps waiting on it and music that is unmuted later
    // behave as if it were heard; a one-shot on a muted channel is skipped.
    void set_muted(AudioChannel channel, bool muted);
    bool muted(AudioChannel channel) const { return muted_[static_cast<int>(channel)]; }
    // The language of voice lines ("" or "en": the clips as named). A voice
    // source plays "<language>/<clip>" when that clip is known (the sound
    // manifest lists it), else its own clip.
    void set_voice_language(std::string language) { voice_language_ = std::move(language); }
    const std::string& voice_language() const { return voice_language_; }
    // The clip `source` plays now, after the voice language (a view of the
    // source's own name or of the manifest's, valid while both stand).
    std::string_view clip_to_play(const AudioSource& source) const;
    void play_particles(SceneObject& object, bool with_children = true);
    void stop_particles(SceneObject& object, bool with_children = true);
    bool particles_playing(const SceneObject& object) const;
    // Plays the named clip of the object's sprite animator (empty: the current
    // clip, else the first) from its first frame; stop halts it where it is.
    void play_animation(SceneObject& object, std::string_view clip = {});
    void stop_animation(SceneObject& object);
    // Selects sprite `name` in the collection the object's sprite already uses.
    bool swap_sprite(SceneObject& object, std::string_view name);
    // Sets the sprite and, when known, its size from the catalogue.
    void set_sprite(Sprite& s, std::string_view collection, std::string_view name);

    // --- Camera and rays
    SceneObject* camera_object() const;
    // World point under a screen point, at world depth z.
    Vec3 screen_to_world(Vec2 screen, float z = 0) const;
    Vec2 world_to_screen(Vec3 world) const;
    // Colliders hit by the ray from `camera` through a screen point, closest first.
    std::vector<RayHit> raycast(Vec2 screen, const SceneObject* camera = nullptr) const;
    // The first of `raycast`'s hits through the main camera, or null; builds no list.
    SceneObject* first_hit(Vec2 screen) const;
    // The ray's distance to `object`'s collider, or nothing when it misses:
    // one object's part of `raycast`, without looking at the others.
    std::optional<float> ray_hits(Vec2 screen, const SceneObject& object, const SceneObject* camera = nullptr) const;
    // Whether any collider but `except`'s lies on the ray nearer than `distance`.
    bool ray_hits_nearer(Vec2 screen, float distance, const SceneObject& except,
                         const SceneObject* camera = nullptr) const;
    // A collider as it stands in the world, turned and scaled with its object:
    // its centre, and its half axes (the local x and y half sizes carried into
    // world space), which for an upright box are (hx, 0) and (0, hy).
    struct ColliderBox {
        Vec3 center{}, ax{}, ay{};
        float half_z = 0;
        bool upright = true;
        bool contains(Vec2 world_point) const;   // in x and y, edges excluded
        bool overlaps(const ColliderBox& other) const;
    };
    bool collider_box(const SceneObject& o, ColliderBox& box) const;
    // The upright world rectangle around a collider: centre and half extents.
    bool collider_bounds(const SceneObject& o, Vec3& center, Vec3& half) const;

    // --- Input and time
    const InputState& input() const { return input_; }
    InputState& input_mut() { return input_; }
    double time() const { return time_; }
    float dt() const { return dt_; }
    double real_time() const;
    std::uint64_t frame_count() const { return frame_; }
    bool network_reachable() const;

    // --- The guided finger
    // A touch the game moves itself, for play without a pointer (the keyboard
    // focus, game/interaction/focus.h). A change asked for now is seen from the
    // next frame's input on, one change a frame, exactly as a device's finger:
    // grab, follow and release, and every behaviour that reads the touches.
    // While it is on the screen it is the first touch (the device's come after
    // it) and InputState::guided is set. A press grabs `target` (when it takes
    // the pointer), whatever lies over it; a button reads the touch itself.
    void guide_press(const SceneObject& target, Vec2 screen);
    void guide_move(Vec2 screen);   // phase Moved for one frame
    void guide_release();           // phase Ended for one frame, then gone
    bool guided_down() const { return guided_.down; }
    Vec2 guided_position() const { return guided_.touch.position; }

    // --- The pointer as one switch
    // While on, the device's fingers and mouse touch nothing: they are taken
    // out of each frame's input (the guided finger stays), and a press is only
    // noted as InputState::switch_pressed, so that a scanning mode can take a
    // press anywhere as its switch. Every scene load turns it off.
    void set_pointer_as_switch(bool on) { pointer_as_switch_ = on; }
    bool pointer_as_switch() const { return pointer_as_switch_; }

    // --- The frame
    void frame(double dt);
    // Work a backend does after every frame, once the scene load is done:
    // bringing its own services up to game time, drawing, watching. Hooks run
    // in the order added; one added during a frame first runs on the next.
    // The handle removes the hook again (a no-op when it is already gone).
    struct AfterFrameHandle {
        std::uint64_t id = 0;
    };
    AfterFrameHandle add_after_frame(std::function<void()> hook);
    void remove_after_frame(AfterFrameHandle handle);

    // Ids of the behaviours holding the current grab, for tests and snapshots.
    ObjectId grabbed_object() const { return grab_object_; }

private:
    struct Ray {
        Vec3 origin, point;  // the camera, and the screen point on the z = 0 plane
    };
    Ray ray(Vec2 screen, const SceneObject* camera) const;
    std::optional<float> hit_distance(const Ray& r, const SceneObject& o) const;

    struct DelayedStep {
        double due;
        std::uint64_t seq;
        std::uint64_t behaviour;
        std::string_view step;  // the name in the behaviour class's step table
    };
    struct RoutineSlot {
        std::uint64_t owner;
        Routine::Handle handle;
        double wake_at;
        std::uint64_t frame;  // frame it last ran; waits last at least one frame
        double since;         // game time its wait began
    };

    void adopt(SceneObject& object, std::unique_ptr<Behaviour> b);
    // The error line of a step that `guarded` stopped.
    void stopped(Behaviour& b, std::string_view what, const MissingObject& m);
    void stopped(Behaviour& b, std::string_view what, const MissingPart& m);
    bool send_required_impl(SceneObject& object, std::string_view step, const int* arg, bool required);
    // Runs `run` on every behaviour of `object` that answers `step`. A
    // template, so that delivering a step never allocates.
    template <class Run>
    bool send_each(SceneObject& object, std::string_view step, bool required, const Run& run);
    void unload_scene();
    void make_room_for_play();
    void lay_in_stock();
    // Free recycled blocks kept in each small class (engine/recycle.h).
    static constexpr std::size_t kRecycledStock = 8;
    bool switch_scene(const SceneInfo& info);
    void run_starts();
    void run_pointer();
    void run_updates();
    void run_contacts();
    void run_routines();
    void run_delayed();
    void run_animators();
    void run_after_frame();
    void flush_destroyed();
    // Ends the own sound of an object that is going (traced as a stop while it sounds).
    void silence(SceneObject& object);
    void schedule(RoutineSlot& slot);
    void resume(RoutineSlot& slot);
    void index_name(SceneObject& o);
    void unindex_name(SceneObject& o);
    // The objects that carry a part, in scene order (by id), so that a pass
    // that wants the part walks only them: most of a scene's objects are
    // pictures with nothing to update, touch or animate.
    using PartList = std::vector<SceneObject*>;
    void note_part(PartList& list, SceneObject& o);
    void drop_part(PartList& list, SceneObject& o);
    // Where `o` stands in `list` now; a step run from a pass over the list may
    // have added objects before it.
    static std::size_t place_in(const PartList& list, const SceneObject& o, std::size_t was);
    friend class SceneObject;

    // TweenHost
    void deliver_completion(ObjectId receiver, const std::string& step) override;
    void tween_event(const SceneObject& object, TweenKind kind, TweenOp op) override;
    float random_range(float lo, float hi) override;

    RealClock* real_clock_ = nullptr;
    InputSource* input_source_ = nullptr;
    AudioOutput* audio_ = nullptr;
    Device* device_ = nullptr;
    ads::AdClient* ads_ = nullptr;
    TraceSink* trace_ = nullptr;

    Log log_;
    Random random_;
    std::unique_ptr<Prefs> prefs_;
    SpriteCatalog sprites_;
    TweenService tweens_;

    struct AfterFrameHook {
        std::uint64_t id;
        std::function<void()> run;
        bool removed;
    };
    std::vector<AfterFrameHook> after_frame_, hooks_added_;
    std::uint64_t next_hook_id_ = 1;
    bool running_hooks_ = false;

    std::vector<SceneInfo> catalogue_;
    SceneSource source_;
    SceneReady ready_;
    SceneInfo scene_;
    bool scene_failed_ = false;
    std::string scene_error_;
    std::string pending_load_;
    std::string pending_fallback_;
    std::uint64_t scene_loads_ = 0;
    bool scene_first_frame_ = false;  // the scene's first frame is yet to end

    std::vector<std::unique_ptr<SceneObject>> objects_;
    std::unordered_map<ObjectId, SceneObject*> by_id_;
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    using NameIndex = std::unordered_map<std::string, std::vector<SceneObject*>, NameHash, std::equal_to<>>;
    NameIndex by_name_;
    // Entries made ahead, at scene loads, for the names objects take in play.
    std::vector<NameIndex::node_type> spare_names_;
    struct BehaviourEntry {
        std::uint64_t id;
        Behaviour* b;
    };
    std::vector<BehaviourEntry> behaviours_;  // by id, sorted
    PartList with_behaviours_, with_collider_, with_animator_;
    std::vector<SceneObject*> destroy_stack_;
    std::vector<std::uint64_t> to_start_, starting_;
    bool destroy_pending_ = false;
    ObjectId next_object_id_ = 1;
    std::uint64_t next_behaviour_id_ = 1;

    std::vector<RoutineSlot> routines_;
    std::vector<DelayedStep> delayed_, due_;
    std::uint64_t delayed_seq_ = 0;

    InputState input_;
    struct Guided {
        bool down = false;  // on the screen (its Ended frame included)
        Touch touch{kGuidedFinger, {}, TouchPhase::Began};
        ObjectId target = 0;
    } guided_;
    void add_guided_touch();
    SceneObject* guided_target();
    bool pointer_as_switch_ = false;
    void take_pointer_as_switch();
    ObjectId grab_object_ = 0;
    std::vector<std::uint64_t> grab_behaviours_, pointer_ids_;
    // The contact pass's lists, kept between frames (see run_contacts).
    struct ContactBox {
        SceneObject* o;
        Vec3 c, h;  // the box's upright bounds, for the sweep
        ColliderBox shape;
        bool trigger;
    };
    struct ContactBegan {
        std::size_t t, o;
    };
    using ContactKey = std::pair<ObjectId, ObjectId>;
    std::vector<ContactKey> contacts_, contacts_now_;  // pairs touching, sorted
    std::vector<ContactBox> contact_boxes_;
    std::vector<std::size_t> contact_order_, contact_open_;
    std::vector<ContactBegan> contact_began_;

    bool quit_requested_ = false;
    std::unordered_map<std::string, float, NameHash, std::equal_to<>> clip_lengths_;
    // Each source's own sound as started: its end on game time, <0 for a loop.
    // Without an audio output this is the sound itself. A short list, kept
    // between frames: starting a sound allocates nothing.
    struct Sounding {
        ObjectId source;
        double until;
    };
    std::vector<Sounding> sounding_until_;
    double& sounding(ObjectId source);
    void forget_sounding(ObjectId source);
    bool muted_[kAudioChannelCount] = {false, false, false};
    std::string voice_language_;
    double time_ = 0;
    float dt_ = 0;
    std::uint64_t frame_ = 0;
};

}  // namespace kiln
