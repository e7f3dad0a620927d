// The tween service's frame loop: waiting, beginning (with the conflict rule),
// running and ending cycles. Completion steps are delivered inline while the
// loop walks the array by index, so a step may issue new requests (appended,
// not visited until the next frame) or stop tweens (marked dead, removed in
// one stable pass at the end of the phase).
//
// The running loop is the hot path: it reads one 48-byte record per tween,
// shapes progress with the inline curves, and writes the object's transform
// directly where the object has no parent (world and local space agree
// there); the arithmetic is the same in every path, so results agree to the bit.
#include "engine/tween.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/ease.h"
#include "engine/engine.h"
#include "engine/object.h"

namespace kiln {

const char* kind_name(TweenKind kind) {
    switch (kind) {
    case Move: return "move";
    case Scale: return "scale";
    case Rotate: return "rotate";
    case Shake: return "shake";
    }
    return "unknown";
}

const char* op_name(TweenOp op) {
    switch (op) {
    case TweenOp::Begin: return "begin";
    case TweenOp::Complete: return "complete";
    case TweenOp::Replaced: return "replaced";
    case TweenOp::Dropped: return "dropped";
    case TweenOp::Stopped: return "stopped";
    }
    return "unknown";
}

namespace {

// The end of a rotation brought next to its start, so that a turn goes the
// way the designers wrote it: 0 -> 1080 turns 720, any start -> -1080 ends at -720.
float nearest_turn(float start, float target) {
    float d = target - start;
    if (d < -180) return start + (360 - start + target);
    if (d > 180) return start - (360 - target + start);
    return target;
}

// Many tweens' objects no longer fit the caches. The loop knows without a
// look at the object whether it is a root (world space is its local space),
// so a write to a root only stores; for the others it asks a few tweens ahead
// for the front of the object, where its parent and its transform lie.
constexpr std::size_t kAhead = 8;

inline void prefetch_transform(const SceneObject* o) {
    if (o) o->prefetch_front();  // null once forgotten
}

bool finite_or_zero(float& v) {
    if (std::isfinite(v)) return true;
    v = 0;
    return false;
}

}  // namespace

TweenService::TweenService(TweenHost& host) : host_(host) {
    names_.emplace_back();  // number 0: no step
}

void TweenService::reserve(std::size_t n) {
    tweens_.reserve(n);
    seqs_.reserve(n);
    issued_.reserve(n);
    waiting_.reserve(n);
}

int TweenService::count(const SceneObject& object) const { return object.tween_count; }

std::uint32_t TweenService::name_id(std::string_view name) {
    if (name.empty()) return 0;
    auto it = name_ids_.find(name);
    if (it != name_ids_.end()) return it->second;
    const auto id = static_cast<std::uint32_t>(names_.size());
    names_.emplace_back(name);
    name_ids_.emplace(std::string_view(names_.back()), id);
    return id;
}

// --- Verbs ---------------------------------------------------------------------

void TweenService::request(SceneObject& object, const TweenRequest& r, ObjectId receiver) {
    Tween t;
    t.object = &object;
    t.kind = r.kind <= Shake ? r.kind : Move;
    t.ease = r.ease < EaseCurveCount ? r.ease : Linear;
    t.loop = r.loop <= PingPong ? r.loop : LoopNone;
    t.flags = Waiting | (r.local ? LocalSpace : 0);
    const std::uint64_t seq = next_seq_++;
    Issued is;
    is.asked = {r.x, r.y, r.z, r.time, r.speed, r.delay, name_id(r.then), r.kind, r.ease, r.loop, r.local};
    is.object_id = object.id();
    is.receiver = receiver;
    is.frame = object.engine().frame_count();
    is.delay = r.delay > 0 && std::isfinite(r.delay) ? r.delay : 0.0f;
    tweens_.push_back(t);
    seqs_.push_back(seq);
    issued_.push_back(is);
    note_waiting(seq);
    ++object.tween_count;
    ++live_;
}

void TweenService::stop(SceneObject& object) {
    if (object.tween_count == 0) return;
    for (std::size_t i = 0; i < tweens_.size(); ++i)
        if (!(tweens_[i].flags & Dead) && tweens_[i].object == &object) kill(i, TweenOp::Stopped);
    if (!updating_) compact();
}

void TweenService::pause(SceneObject& object) {
    if (object.tween_count == 0) return;
    for (Tween& t : tweens_)
        if (!(t.flags & Dead) && t.object == &object) t.flags |= Paused;
}

void TweenService::resume(SceneObject& object) {
    if (object.tween_count == 0) return;
    for (Tween& t : tweens_)
        if (!(t.flags & Dead) && t.object == &object) t.flags &= static_cast<std::uint8_t>(~Paused);
}

void TweenService::forget(SceneObject& object) {
    if (object.tween_count == 0) return;
    for (Tween& t : tweens_)
        if (!(t.flags & Dead) && t.object == &object) {
            t.flags |= Dead;
            t.object = nullptr;
            --live_;
            ++dead_;
        }
    object.tween_count = 0;
    for (auto& s : object.running_tween) s = 0;
    // Removed at the end of the next phase; nothing reaches a dead record.
}

void TweenService::reparented(SceneObject& object) {
    if (object.tween_count == 0) return;
    for (Tween& t : tweens_)
        if (!(t.flags & Dead) && t.object == &object) {
            if (object.parent()) t.flags &= static_cast<std::uint8_t>(~Root);
            else t.flags |= Root;
        }
}

void TweenService::clear() {
    for (std::size_t i = 0; i < tweens_.size(); ++i) {
        if (tweens_[i].flags & Dead) continue;
        // Looked up by id: the object may already be gone when a scene ends.
        if (SceneObject* o = host_.object_by_id(issued_[i].object_id)) {
            o->tween_count = 0;
            for (auto& s : o->running_tween) s = 0;
        }
        tweens_[i].flags |= Dead;
        tweens_[i].object = nullptr;
    }
    live_ = 0;
    if (updating_) {
        dead_ = tweens_.size();
        return;
    }
    tweens_.clear();
    seqs_.clear();
    issued_.clear();
    waiting_.clear();
    dead_ = 0;
}

// --- The frame's phase ----------------------------------------------------------

void TweenService::note_waiting(std::uint64_t seq) {
    if (!waiting_.empty() && seq < waiting_.back()) waiting_sorted_ = false;
    waiting_.push_back(seq);
}

void TweenService::update(double dt) {
    const double step_dt = dt > 0 && std::isfinite(dt) ? dt : 0.0;
    updating_ = true;
    // Requests made by completion steps during this phase sit beyond `n`.
    const std::size_t n = tweens_.size();

    // First every wait that ends now, in request order, so that a tween that
    // begins reads its start values, and replaces an older tween of its kind,
    // before anything advances this frame.
    if (!waiting_sorted_) {
        std::sort(waiting_.begin(), waiting_.end());
        waiting_.erase(std::unique(waiting_.begin(), waiting_.end()), waiting_.end());
        waiting_sorted_ = true;
    }
    std::size_t keep = 0;
    for (std::size_t w = 0; w < waiting_.size(); ++w) {
        const std::ptrdiff_t found = find_seq(waiting_[w]);
        if (found < 0) continue;
        const auto i = static_cast<std::size_t>(found);
        Tween& t = tweens_[i];
        if ((t.flags & Dead) || !(t.flags & Waiting)) continue;
        Issued& is = issued_[i];
        bool still = true;
        if (t.flags & Paused) {
        } else if (is.fresh && is.frame == t.object->engine().frame_count()) {
            // A request first counts time in the frame after the one it was made in.
        } else {
            is.fresh = false;
            is.waited += step_dt;
            if (is.waited + kEpsilon >= is.delay) {
                t.elapsed = std::max(0.0, is.waited - is.delay);
                is.waited = 0;
                t.flags = static_cast<std::uint8_t>((t.flags & ~Waiting) | Counted);
                still = false;
                if (!is.begun) begin(i);
            }
        }
        if (still) waiting_[keep++] = waiting_[w];
    }
    waiting_.resize(keep);

    // Then the running ones advance, in request order.
    for (std::size_t i = 0; i < n; ++i) {
        if (i + kAhead < n && !(tweens_[i + kAhead].flags & Root)) prefetch_transform(tweens_[i + kAhead].object);
        Tween& t = tweens_[i];
        if (t.flags & (kIdle | Counted)) [[unlikely]] {  // one test on the common path
            if (t.flags & kIdle) continue;
            t.flags &= static_cast<std::uint8_t>(~Counted);
        } else {
            t.elapsed += step_dt;
        }
        if (t.elapsed + kEpsilon >= t.duration) {
            end_cycle(i);
            continue;
        }
        const double p = t.elapsed / t.duration;
        if (t.kind == Shake) {
            shake(t, p);
            continue;
        }
        const float e = ease_inline(t.ease, static_cast<float>(p));
        const Vec3& a = t.from;
        const Vec3& b = t.to;
        write(t, {a.x + (b.x - a.x) * e, a.y + (b.y - a.y) * e, a.z + (b.z - a.z) * e});
    }
    updating_ = false;
    if (dead_ > 0) compact();
}

bool TweenService::begin(std::size_t i) {
    {
        Tween& t = tweens_[i];
        SceneObject& o = *t.object;
        if (std::uint64_t other = o.running_tween[t.kind]) {
            std::ptrdiff_t j = find_seq(other);
            if (j >= 0 && !(tweens_[j].flags & Dead)) {
                const Issued& a = issued_[j];
                const Issued& b = issued_[i];
                if (a.asked == b.asked && a.object_id == b.object_id && a.receiver == b.receiver) {
                    kill(i, TweenOp::Dropped);
                    return false;
                }
                kill(static_cast<std::size_t>(j), TweenOp::Replaced);
            }
        }
    }
    Tween& t = tweens_[i];
    SceneObject& o = *t.object;
    Issued& is = issued_[i];
    const Asked& r = is.asked;
    o.running_tween[t.kind] = seqs_[i];
    is.begun = true;
    if (o.parent()) t.flags &= static_cast<std::uint8_t>(~Root);
    else t.flags |= Root;

    t.from = read(t);
    if (t.kind == Shake) {
        t.to = {r.x.value_or(0), r.y.value_or(0), r.z.value_or(0)};
    } else {
        t.to = {r.x.value_or(t.from.x), r.y.value_or(t.from.y), r.z.value_or(t.from.z)};
    }
    finite_or_zero(t.to.x);
    finite_or_zero(t.to.y);
    finite_or_zero(t.to.z);
    if (t.kind == Rotate) {
        t.to.x = nearest_turn(t.from.x, t.to.x);
        t.to.y = nearest_turn(t.from.y, t.to.y);
        t.to.z = nearest_turn(t.from.z, t.to.z);
    }

    // A speed, when given, governs the duration, also over a time given with it.
    float duration = 1;
    if (r.speed) {
        float distance = t.kind == Shake ? length(t.to) : length(t.to - t.from);
        duration = *r.speed > 0 ? distance / *r.speed : 0.0f;
    } else if (r.time) {
        duration = *r.time;
    }
    t.duration = duration > 0 && std::isfinite(duration) ? duration : 0.0f;

    host_.tween_event(o, t.kind, TweenOp::Begin);
    return true;
}

void TweenService::shake(Tween& t, double p) {
    const float fade = static_cast<float>(1 - p);
    auto one = [&](float start, float m) {
        if (m == 0) return start;
        float a = std::fabs(m) * fade;
        return start + host_.random_range(-a, a);
    };
    write(t, {one(t.from.x, t.to.x), one(t.from.y, t.to.y), one(t.from.z, t.to.z)});
}

void TweenService::end_cycle(std::size_t i) {
    Tween& t = tweens_[i];
    const double leftover = std::max(0.0, t.elapsed - t.duration);
    // A shake settles at its start, a punch comes home; the rest reach their far end.
    const bool home = t.kind == Shake || t.ease == Punch;
    // A pingPong running back has its ends swapped: `to` is always the far one.
    const Vec3 far = t.to;
    const Vec3 near = t.from;
    SceneObject& o = *t.object;
    switch (t.loop) {
    case LoopNone:
        write(t, home ? near : far);
        if (o.running_tween[t.kind] == seqs_[i]) o.running_tween[t.kind] = 0;
        t.flags |= Dead;
        --o.tween_count;
        --live_;
        ++dead_;
        break;
    case Loop:
        write(t, t.from);
        break;
    case PingPong:
        write(t, home ? near : far);
        if (!home) std::swap(t.from, t.to);
        break;
    }
    if (t.loop != LoopNone) {
        // Leftover time carries into the next cycle so loops keep their beat.
        Issued& is = issued_[i];
        if (is.delay > 0) {
            t.flags |= Waiting;
            is.waited = leftover;
            t.elapsed = 0;
            note_waiting(seqs_[i]);
        } else if (t.kind == Shake && t.duration > 0) {
            // A shake's cycle can be shorter than a frame; settling at its
            // start on every frame, it would never be seen. It shakes on from
            // where the new cycle has got to.
            t.elapsed = std::fmod(leftover, static_cast<double>(t.duration));
            shake(t, t.elapsed / t.duration);
        } else {
            t.elapsed = leftover;
        }
    }

    host_.tween_event(o, t.kind, TweenOp::Complete);
    const std::uint32_t then = issued_[i].asked.then;
    if (then == 0) return;
    // The step may request tweens and grow the arrays; the name stays put in
    // its table, and nothing of this tween is touched after the call.
    host_.deliver_completion(issued_[i].receiver, names_[then]);
}

// --- Object access ----------------------------------------------------------------

Vec3 TweenService::read(const Tween& t) const {
    const SceneObject& o = *t.object;
    const bool local = t.flags & LocalSpace;
    switch (t.kind) {
    case Move: return local ? o.local_position() : o.position();
    case Scale: return o.local_scale();
    case Rotate: return local ? o.local_rotation() : o.rotation();
    case Shake: return o.local_rotation();
    }
    return {};
}

[[gnu::always_inline]] inline void TweenService::write(Tween& t, Vec3 v) {
    SceneObject& o = *t.object;
    // Without a parent, world and local space are one: the value is stored as it is.
    const bool direct = t.flags & (LocalSpace | Root);
    switch (t.kind) {
    case Move:
        if (direct)
            o.set_local_position(v);
        else
            o.set_position(v);
        break;
    case Scale: o.set_local_scale(v); break;
    case Rotate:
        if (direct)
            o.set_local_rotation(v);
        else
            o.set_rotation(v);
        break;
    case Shake: o.set_local_rotation(v); break;
    }
}

// --- Bookkeeping --------------------------------------------------------------------

void TweenService::kill(std::size_t i, TweenOp op) {
    Tween& t = tweens_[i];
    SceneObject& o = *t.object;
    if (o.running_tween[t.kind] == seqs_[i]) o.running_tween[t.kind] = 0;
    t.flags |= Dead;
    --o.tween_count;
    --live_;
    ++dead_;
    host_.tween_event(o, t.kind, op);
}

void TweenService::compact() {
    if (dead_ == 0) return;
    std::size_t w = 0;
    for (std::size_t r = 0; r < tweens_.size(); ++r) {
        if (tweens_[r].flags & Dead) continue;
        if (w != r) {
            tweens_[w] = tweens_[r];
            seqs_[w] = seqs_[r];
            issued_[w] = issued_[r];
        }
        ++w;
    }
    tweens_.resize(w);
    seqs_.resize(w);
    issued_.resize(w);
    dead_ = 0;
}

std::ptrdiff_t TweenService::find_seq(std::uint64_t seq) const {
    auto it = std::lower_bound(seqs_.begin(), seqs_.end(), seq);
    if (it == seqs_.end() || *it != seq) return -1;
    return it - seqs_.begin();
}

}  // namespace kiln
