// The tween service: moves, scales, turns and shakes scene objects over time.
//
// A request is a settings struct whose zero value is the default:
//
//   tween("truck", {.kind = Move, .x = 5.23f, .local = true, .time = 2.5f,
//                   .ease = Linear, .then = "truckstop"});
//
// Life of a request: it waits until the next frame (or its delay), then
// begins: a begun tween of the same kind on the same object is dropped, or
// the new one is dropped when both requests are equal in every field. Start
// values are read when it begins; axes not given keep them. Each frame the
// eased progress moves the values; at the end of a cycle the object takes the
// end values and the completion step, if any, is delivered by name to the
// receiving object (for looping tweens at the end of every cycle).
//
// Storage is parallel flat arrays in request order: 48-byte records holding
// only what the frame loop touches, the sequence numbers (searched when a
// tween begins), and the rest of each request (its wait, and the request as
// made, kept for the equality test). Completion step names are kept once each
// in a name table, so a request copies no string. Once the arrays and the
// name table have grown to the scene's needs, neither a frame nor a request
// allocates.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/math.h"

namespace kiln {

class SceneObject;
using ObjectId = std::uint64_t;

enum TweenKind : std::uint8_t { Move = 0, Scale = 1, Rotate = 2, Shake = 3 };

enum EaseCurve : std::uint8_t {
    EaseInQuad, EaseOutQuad, EaseInOutQuad,
    EaseInCubic, EaseOutCubic, EaseInOutCubic,
    EaseInQuart, EaseOutQuart, EaseInOutQuart,
    EaseInQuint, EaseOutQuint, EaseInOutQuint,
    EaseInSine, EaseOutSine, EaseInOutSine,
    EaseInExpo, EaseOutExpo, EaseInOutExpo,
    EaseInCirc, EaseOutCirc, EaseInOutCirc,
    Linear, Spring,
    EaseInBounce, EaseOutBounce, EaseInOutBounce,
    EaseInBack, EaseOutBack, EaseInOutBack,
    EaseInElastic, EaseOutElastic, EaseInOutElastic,
    Punch,
    EaseCurveCount
};

enum LoopMode : std::uint8_t { LoopNone = 0, Loop = 1, PingPong = 2 };

// The shaped progress of `curve` at p, clamped to 0..1: exactly 0 at 0 and 1
// at 1 for every curve but punch, which kicks out and comes back to 0.
float ease(EaseCurve curve, float p);
// The curve's name ("easeOutExpo") and the curve of a name; false when unknown.
// An out-of-range number is named "unknown" and eases as linear.
const char* ease_name(EaseCurve curve);
bool ease_from_name(std::string_view name, EaseCurve& out);
const char* kind_name(TweenKind kind);  // "move", "scale", "rotate", "shake"

// A completion step's name as a request carries it: held in the request
// itself, so that naming a step allocates nothing (names longer than its
// room, which no level has, are kept on the heap).
class StepName {
public:
    StepName() = default;
    StepName(const char* s) { assign(s ? std::string_view(s) : std::string_view()); }
    StepName(const std::string& s) { assign(s); }
    StepName(std::string_view s) { assign(s); }
    StepName(const StepName& o) { assign(o.view()); }
    StepName& operator=(const StepName& o) {
        if (this != &o) assign(o.view());
        return *this;
    }
    std::string_view view() const { return size_ <= kRoom ? std::string_view(room_, size_) : std::string_view(long_); }
    operator std::string_view() const { return view(); }
    bool empty() const { return size_ == 0; }
    friend bool operator==(const StepName& a, const StepName& b) { return a.view() == b.view(); }

private:
    static constexpr std::size_t kRoom = 39;
    void assign(std::string_view s) {
        size_ = s.size();
        if (size_ <= kRoom) {
            s.copy(room_, size_);
            long_.clear();
        } else {
            long_.assign(s);
        }
    }
    char room_[kRoom]{};
    std::size_t size_ = 0;
    std::string long_;
};

// Every member has a default initializer so that designated initializers that
// leave members out compile cleanly under -Wextra -Werror.
struct TweenRequest {
    TweenKind kind = Move;
    // Axes not given keep their start values (a shake does not shake them).
    std::optional<float> x{}, y{}, z{};
    bool local = false;             // move and rotate: parent space; scale is always local
    std::optional<float> time{};    // seconds; 1 when neither is given
    std::optional<float> speed{};   // units (or degrees) per second; governs over time; <= 0 arrives at once
    float delay = 0;                // waited again before every further cycle of a loop
    EaseCurve ease = EaseOutExpo;
    LoopMode loop = LoopNone;
    StepName then{};                // completion step; empty for none
    friend bool operator==(const TweenRequest&, const TweenRequest&) = default;
};

// What a tween tells the world: a completion to deliver, and trace events.
enum class TweenOp : std::uint8_t { Begin, Complete, Replaced, Dropped, Stopped };
const char* op_name(TweenOp op);  // "begin", "complete", "replaced", "dropped", "stopped"

class TweenHost {
public:
    virtual ~TweenHost() = default;
    // Delivers a completion step by name to the receiving object, if it exists.
    virtual void deliver_completion(ObjectId receiver, const std::string& step) = 0;
    virtual void tween_event(const SceneObject& object, TweenKind kind, TweenOp op) = 0;
    // A uniform float in [lo, hi], from the seeded random source (for shakes).
    virtual float random_range(float lo, float hi) = 0;
    virtual SceneObject* object_by_id(ObjectId id) = 0;
};

class TweenService {
public:
    explicit TweenService(TweenHost& host);

    // Verbs
    // Queues a tween; it begins in the next frame's tween phase at the earliest.
    void request(SceneObject& object, const TweenRequest& r, ObjectId receiver);
    void stop(SceneObject& object);    // ends every tween of the object where it is
    void pause(SceneObject& object);   // halts them, keeping progress and remaining delay
    void resume(SceneObject& object);  // continues the paused ones
    // The object is going: its tweens vanish without events.
    void forget(SceneObject& object);
    // The object's parent changed (SceneObject::set_parent tells).
    void reparented(SceneObject& object);
    void clear();

    // The frame's tween phase.
    void update(double dt);

    // Queries
    int count(const SceneObject& object) const;
    std::size_t live() const { return live_; }
    void reserve(std::size_t n);
    // Learns a completion step's name ahead of play (the engine teaches it
    // every step of a scene's behaviours at the load), so that a request
    // naming it allocates nothing.
    void learn(std::string_view step) { name_id(step); }

    // Progress counts as complete this close to the end, so that frame-sized
    // steps in single precision land on the frame they should.
    static constexpr double kEpsilon = 1e-6;

private:
    enum Flag : std::uint8_t {
        Dead = 1,       // finished, stopped, replaced or forgotten; removed at the end of the phase
        Paused = 2,
        Waiting = 4,    // inside a delay
        Counted = 16,   // this phase's time already went in when its wait ended
        LocalSpace = 32,  // move and rotate in the parent's space
        Root = 64,        // the object has no parent: world space is its local space
    };
    static constexpr std::uint8_t kIdle = Dead | Paused | Waiting;

    // What the frame loop touches, and nothing else: 48 bytes.
    struct Tween {
        SceneObject* object = nullptr;  // null once forgotten
        double elapsed = 0;             // seconds into the current cycle
        float duration = 0;
        Vec3 from{}, to{};              // this cycle's ends (swapped as a pingPong turns); shake: `to` holds the magnitudes
        TweenKind kind = Move;
        EaseCurve ease = EaseOutExpo;
        LoopMode loop = LoopNone;
        std::uint8_t flags = Waiting;
    };
    // The request as made, for the equality test; the step name as its number
    // in the name table (0: none), so equal names are equal numbers.
    struct Asked {
        std::optional<float> x, y, z, time, speed;
        float delay = 0;
        std::uint32_t then = 0;
        TweenKind kind = Move;
        EaseCurve ease = EaseOutExpo;
        LoopMode loop = LoopNone;
        bool local = false;
        friend bool operator==(const Asked&, const Asked&) = default;
    };
    // The rest of a tween, parallel to `tweens_`: its wait and its request.
    struct Issued {
        Asked asked;
        ObjectId object_id = 0;
        ObjectId receiver = 0;
        std::uint64_t frame = 0;  // engine frame of the request
        double waited = 0;        // seconds waited in the current delay
        float delay = 0;
        bool fresh = true;        // not yet past the frame of its request
        bool begun = false;
    };

    bool begin(std::size_t i);
    void end_cycle(std::size_t i);
    void shake(Tween& t, double p);
    Vec3 read(const Tween& t) const;
    static void write(Tween& t, Vec3 v);
    void kill(std::size_t i, TweenOp op);
    void compact();
    std::ptrdiff_t find_seq(std::uint64_t seq) const;
    std::uint32_t name_id(std::string_view name);
    void note_waiting(std::uint64_t seq);

    TweenHost& host_;
    std::vector<Tween> tweens_;
    std::vector<std::uint64_t> seqs_;  // request order, ascending
    std::vector<Issued> issued_;
    // Completion step names by number; a deque, so a name being delivered
    // stays put while its step requests tweens with new names.
    std::deque<std::string> names_;
    std::unordered_map<std::string_view, std::uint32_t> name_ids_;
    std::uint64_t next_seq_ = 1;
    std::size_t live_ = 0;
    std::size_t dead_ = 0;
    bool updating_ = false;
    // Tweens inside a delay, by sequence number, so that the phase can begin
    // them without walking every running tween. Entries of tweens that died
    // or began are dropped when next seen.
    std::vector<std::uint64_t> waiting_;
    bool waiting_sorted_ = true;
};

}  // namespace kiln
