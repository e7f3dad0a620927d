// The tween service's frame loop: waiting, beginning (with the conflict rule),
// running and ending cycles. Completion steps are delivered inline while the
// loop walks the array by index, so a step may issue new requests (appended,
// not visited until the next frame) or stop tweens (marked dead, removed in
// one stable pass at the end of the phase).
#include "engine/tween.h"

#include <algorithm>
#include <cmath>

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

bool finite_or_zero(float& v) {
    if (std::isfinite(v)) return true;
    v = 0;
    return false;
}

}  // namespace

TweenService::TweenService(TweenHost& host) : host_(host) {}

void TweenService::reserve(std::size_t n) {
    tweens_.reserve(n);
    issued_.reserve(n);
}

int TweenService::count(const SceneObject& object) const { return object.tween_count; }

// --- Verbs ---------------------------------------------------------------------

void TweenService::request(SceneObject& object, const TweenRequest& r, ObjectId receiver) {
    Tween t;
    t.object = &object;
    t.seq = next_seq_++;
    t.frame = object.engine().frame_count();
    t.delay = r.delay > 0 && std::isfinite(r.delay) ? r.delay : 0.0f;
    t.kind = r.kind <= Shake ? r.kind : Move;
    t.ease = r.ease < EaseCurveCount ? r.ease : Linear;
    t.loop = r.loop <= PingPong ? r.loop : LoopNone;
    t.local = r.local;
    tweens_.push_back(t);
    issued_.push_back({r, object.id(), receiver});
    note_waiting(t.seq);
    ++object.tween_count;
    ++live_;
}

void TweenService::stop(SceneObject& object) {
    if (object.tween_count == 0) return;
    for (std::size_t i = 0; i < tweens_.size(); ++i)
        if (!tweens_[i].dead && tweens_[i].object == &object) kill(i, TweenOp::Stopped);
    if (!updating_) compact();
}

void TweenService::pause(SceneObject& object) {
    if (object.tween_count == 0) return;
    for (Tween& t : tweens_)
        if (!t.dead && t.object == &object) t.paused = true;
}

void TweenService::resume(SceneObject& object) {
    if (object.tween_count == 0) return;
    for (Tween& t : tweens_)
        if (!t.dead && t.object == &object) t.paused = false;
}

void TweenService::forget(SceneObject& object) {
    if (object.tween_count == 0) return;
    for (Tween& t : tweens_)
        if (!t.dead && t.object == &object) {
            t.dead = true;
            t.object = nullptr;
            --live_;
            ++dead_;
        }
    object.tween_count = 0;
    for (auto& s : object.running_tween) s = 0;
    // Removed at the end of the next phase; nothing reaches a dead record.
}

void TweenService::clear() {
    for (std::size_t i = 0; i < tweens_.size(); ++i) {
        if (tweens_[i].dead) continue;
        // Looked up by id: the object may already be gone when a scene ends.
        if (SceneObject* o = host_.object_by_id(issued_[i].object_id)) {
            o->tween_count = 0;
            for (auto& s : o->running_tween) s = 0;
        }
        tweens_[i].dead = true;
        tweens_[i].object = nullptr;
    }
    live_ = 0;
    if (updating_) {
        dead_ = tweens_.size();
        return;
    }
    tweens_.clear();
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
    if (++phase_ == 0) phase_ = 1;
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
        if (t.dead || !t.waiting) continue;
        bool still = true;
        if (t.paused) {
        } else if (t.fresh && t.frame == t.object->engine().frame_count()) {
            // A request first counts time in the frame after the one it was made in.
        } else {
            t.fresh = false;
            t.counted_phase = phase_;
            t.waited += step_dt;
            if (t.waited + kEpsilon >= t.delay) {
                t.elapsed = std::max(0.0, t.waited - t.delay);
                t.waited = 0;
                t.waiting = false;
                still = false;
                if (!t.begun) begin(i);
            }
        }
        if (still) waiting_[keep++] = waiting_[w];
    }
    waiting_.resize(keep);

    // Then the running ones advance, in request order.
    for (std::size_t i = 0; i < n; ++i) {
        Tween& t = tweens_[i];
        if (t.dead || t.paused || t.waiting) continue;
        if (t.counted_phase != phase_) t.elapsed += step_dt;
        if (t.elapsed + kEpsilon >= t.duration)
            end_cycle(i);
        else
            apply(t, t.elapsed / t.duration);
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
            if (j >= 0 && !tweens_[j].dead) {
                const Issued& a = issued_[j];
                const Issued& b = issued_[i];
                if (a.req == b.req && a.object_id == b.object_id && a.receiver == b.receiver) {
                    kill(i, TweenOp::Dropped);
                    return false;
                }
                kill(static_cast<std::size_t>(j), TweenOp::Replaced);
            }
        }
    }
    Tween& t = tweens_[i];
    SceneObject& o = *t.object;
    const TweenRequest& r = issued_[i].req;
    o.running_tween[t.kind] = t.seq;
    t.begun = true;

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

    float duration = 1;
    if (r.time) {
        duration = *r.time;
    } else if (r.speed) {
        float distance = t.kind == Shake ? length(t.to) : length(t.to - t.from);
        duration = *r.speed > 0 ? distance / *r.speed : 0.0f;
    }
    t.duration = duration > 0 && std::isfinite(duration) ? duration : 0.0f;

    host_.tween_event(o, t.kind, TweenOp::Begin);
    return true;
}

void TweenService::apply(Tween& t, double p) {
    float e = ease(t.ease, static_cast<float>(p));
    if (t.kind == Shake) {
        const float fade = static_cast<float>(1 - p);
        auto shake = [&](float start, float m) {
            if (m == 0) return start;
            float a = std::fabs(m) * fade;
            return start + host_.random_range(-a, a);
        };
        write(t, {shake(t.from.x, t.to.x), shake(t.from.y, t.to.y), shake(t.from.z, t.to.z)});
        return;
    }
    const Vec3& a = t.reversed ? t.to : t.from;
    const Vec3& b = t.reversed ? t.from : t.to;
    write(t, {a.x + (b.x - a.x) * e, a.y + (b.y - a.y) * e, a.z + (b.z - a.z) * e});
}

void TweenService::end_cycle(std::size_t i) {
    Tween& t = tweens_[i];
    const double leftover = std::max(0.0, t.elapsed - t.duration);
    // A shake settles at its start, a punch comes home; the rest reach their far end.
    const bool home = t.kind == Shake || t.ease == Punch;
    const Vec3 far = t.reversed ? t.from : t.to;
    const Vec3 near = t.reversed ? t.to : t.from;
    switch (t.loop) {
    case LoopNone:
        write(t, home ? near : far);
        if (t.object->running_tween[t.kind] == t.seq) t.object->running_tween[t.kind] = 0;
        t.dead = true;
        --t.object->tween_count;
        --live_;
        ++dead_;
        break;
    case Loop:
        write(t, t.from);
        break;
    case PingPong:
        write(t, home ? near : far);
        if (!home) t.reversed = !t.reversed;
        break;
    }
    if (t.loop != LoopNone) {
        // Leftover time carries into the next cycle so loops keep their beat.
        if (t.delay > 0) {
            t.waiting = true;
            t.waited = leftover;
            t.elapsed = 0;
            note_waiting(t.seq);
        } else {
            t.elapsed = leftover;
        }
    }

    SceneObject& o = *t.object;
    const TweenKind kind = t.kind;
    host_.tween_event(o, kind, TweenOp::Complete);
    Issued& is = issued_[i];
    if (is.req.then.empty()) return;
    const ObjectId receiver = is.receiver;
    // The step may request tweens and grow the arrays, so the name is moved
    // aside for the call and put back by index afterwards.
    delivering_.swap(is.req.then);
    host_.deliver_completion(receiver, delivering_);
    issued_[i].req.then.swap(delivering_);
    delivering_.clear();
}

// --- Object access ----------------------------------------------------------------

Vec3 TweenService::read(const Tween& t) const {
    const SceneObject& o = *t.object;
    switch (t.kind) {
    case Move: return t.local ? o.local_position() : o.position();
    case Scale: return o.local_scale();
    case Rotate: return t.local ? o.local_rotation() : o.rotation();
    case Shake: return o.local_rotation();
    }
    return {};
}

void TweenService::write(Tween& t, Vec3 v) {
    SceneObject& o = *t.object;
    switch (t.kind) {
    case Move:
        if (t.local)
            o.set_local_position(v);
        else
            o.set_position(v);
        break;
    case Scale: o.set_local_scale(v); break;
    case Rotate:
        if (t.local)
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
    if (o.running_tween[t.kind] == t.seq) o.running_tween[t.kind] = 0;
    t.dead = true;
    --o.tween_count;
    --live_;
    ++dead_;
    host_.tween_event(o, t.kind, op);
}

void TweenService::compact() {
    if (dead_ == 0) return;
    std::size_t w = 0;
    for (std::size_t r = 0; r < tweens_.size(); ++r) {
        if (tweens_[r].dead) continue;
        if (w != r) {
            tweens_[w] = tweens_[r];
            issued_[w] = std::move(issued_[r]);
        }
        ++w;
    }
    tweens_.resize(w);
    issued_.erase(issued_.begin() + static_cast<std::ptrdiff_t>(w), issued_.end());
    dead_ = 0;
}

std::ptrdiff_t TweenService::find_seq(std::uint64_t seq) const {
    auto it = std::lower_bound(tweens_.begin(), tweens_.end(), seq,
                               [](const Tween& t, std::uint64_t s) { return t.seq < s; });
    if (it == tweens_.end() || it->seq != seq) return -1;
    return it - tweens_.begin();
}

}  // namespace kiln
