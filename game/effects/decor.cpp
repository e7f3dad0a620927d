/*
 * Small decorative behaviours, plus the float formatter that the background scroller uses for its
 * log line. The arrow and button effects issue one ping-pong tween at start and leave the motion
 * to it. Blinking and sliding run as routines that pause between steps, while the two scrollers
 * work out their movement anew in each update.
 */
#include "game/effects/decor.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "engine/charconv.h"
#include "engine/engine.h"

namespace kiln::game {

// Takes the shortest round-trip digits and the exponent from the scientific form, then lays them
// out again: plain decimals for exponents -4 to 8, E notation outside that. So -1.25e-01 becomes
// "-0.125" and 1.5e+10 becomes "1.5E+10".
std::string default_decimal(float v) {
    char buf[64];
    auto res = float_to_chars(buf, buf + sizeof buf, v);
    std::string sci(buf, res.ptr);  // shortest round trip, e.g. "-1.25e-01"
    // Infinities and NaN have to leave here, since the parsing below relies on finding an 'e' with
    // an exponent after it.
    if (sci == "inf") return "Infinity";
    if (sci == "-inf") return "-Infinity";
    if (sci.find("nan") != std::string::npos) return "NaN";

    bool negative = sci[0] == '-';
    if (negative) sci.erase(0, 1);
    std::size_t e = sci.find('e');
    int exp = std::atoi(sci.c_str() + e + 1);
    std::string digits;
    for (std::size_t i = 0; i < e; ++i)
        if (sci[i] != '.') digits += sci[i];

    std::string out = negative ? "-" : "";
    // The sign is already in `out`, so negative zero comes out as "-0".
    if (digits == "0") return out + "0";
    if (exp < -4 || exp >= 9) {
        out += digits[0];
        if (digits.size() > 1) out += "." + digits.substr(1);
        // The exponent gets at least two digits: 1e-05 gives "1E-05".
        std::string ex = std::to_string(std::abs(exp));
        if (ex.size() < 2) ex = "0" + ex;
        return out + "E" + (exp < 0 ? "-" : "+") + ex;
    }
    // An exponent of -3 puts two zeros after the point: digits 125 give "0.00125".
    if (exp < 0) return out + "0." + std::string(static_cast<std::size_t>(-exp - 1), '0') + digits;
    std::size_t int_len = static_cast<std::size_t>(exp) + 1;
    // Digits that end before the point are filled up with zeros: 12 with exponent 3 gives "1200".
    // Otherwise the point goes in after int_len digits, so 12345 with exponent 2 gives "123.45".
    if (digits.size() <= int_len) return out + digits + std::string(int_len - digits.size(), '0');
    return out + digits.substr(0, int_len) + "." + digits.substr(int_len);
}

// --- ping-pong tween effects ------------------------------------------------------

const BehaviourClass& ArrowEffect::klass() {
    static const BehaviourClass c = BehaviourClass::of<ArrowEffect>("ArrowEffect", {});
    return c;
}

void ArrowEffect::start() {
    tween(object(), {.kind = Scale, .x = 0.98f, .speed = 0.1f, .ease = Linear, .loop = PingPong});
}

const BehaviourClass& ButtonEffect::klass() {
    static const BehaviourClass c = BehaviourClass::of<ButtonEffect>("ButtonEffect", {});
    return c;
}

void ButtonEffect::start() {
    Vec3 r = object().local_rotation();
    // The tilt comes before the tween so that the swing sets out from the other side: with a z
    // rotation of 0 it begins at 5 and is given -5.
    object().set_local_rotation({r.x, r.y, r.z + 5});
    tween(object(), {.kind = Rotate, .z = -5, .speed = 45, .ease = Linear, .loop = PingPong});
}

const BehaviourClass& DownArrowEffect::klass() {
    static const BehaviourClass c = BehaviourClass::of<DownArrowEffect>("DownArrowEffect", {});
    return c;
}

void DownArrowEffect::start() {
    // x is passed unchanged so that the swing is vertical: from y = 1 it goes to 0.8, and to depth
    // -1.
    Vec3 p = object().position();
    tween(object(), {.kind = Move, .x = p.x, .y = p.y - 0.2f, .z = -1, .time = 0.5f, .ease = EaseOutSine,
                     .loop = PingPong});
}

const BehaviourClass& ScaleBtnEffect::klass() {
    static const BehaviourClass c = BehaviourClass::of<ScaleBtnEffect>("ScaleBtnEffect", {});
    return c;
}

void ScaleBtnEffect::start() {
    tween(object(), {.kind = Scale, .x = 1.1f, .y = 1.1f, .time = 0.5f, .ease = EaseOutElastic, .loop = PingPong});
}

// --- BlinkEffect ----------------------------------------------------------------

const BehaviourClass& BlinkEffect::klass() {
    static const BehaviourClass c = BehaviourClass::of<BlinkEffect>("BlinkEffect", {});
    return c;
}

void BlinkEffect::start() { start_routine(blinkEffect()); }

// Ends the blinking at whichever wait it has reached; the sprite keeps the colour it had then.
void BlinkEffect::on_disable() { stop_all_routines(); }

// One pass is a hidden spell and a shown spell, each of its own random length. The sprite is
// looked up again after the wait instead of being held across it, and an object without one is
// passed over.
Routine BlinkEffect::blinkEffect() {
    if (Sprite* s = object().sprite()) s->color = kHidden;
    time = engine().random().unit();
    co_await wait(time);
    if (Sprite* s = object().sprite()) s->color = kShown;
    time = engine().random().unit();
    co_await wait(time);
    // The next pass is a new routine started as this one's last act, so passes follow one another
    // without overlapping.
    start_routine(blinkEffect());
}

// --- SlideEffect ----------------------------------------------------------------

const BehaviourClass& SlideEffect::klass() {
    static const BehaviourClass c =
        BehaviourClass::of<SlideEffect>("SlideEffect", {step("rotateDone", &SlideEffect::rotateDone)});
    return c;
}

// The fields are passed by value, so the routine keeps its own copies across its waits and a later
// change to a field doesn't alter a slide under way.
void SlideEffect::slide() { start_routine(slideEffect(angle, time, speed, axis)); }

Routine SlideEffect::slideEffect(float angle, float time, float speed, std::string axis) {
    // Stays false until the tween calls rotateDone, the step registered in klass under the name
    // the request gives.
    isSlideEffectDone = false;
    co_await wait(0.5f);
    // Both are given; the speed governs the duration, and the ease is the default.
    TweenRequest r{.kind = Rotate, .time = time, .speed = speed, .then = "rotateDone"};
    if (axis == "x") r.x = angle;
    else if (axis == "y") r.y = angle;
    else if (axis == "z") r.z = angle;
    tween(object(), r);
    co_await wait(time);
    // Removes this behaviour, not the object, so an instance serves for one slide.
    engine().destroy(*this);
}

void SlideEffect::rotateDone() { isSlideEffectDone = true; }

// --- scrolling --------------------------------------------------------------------

const BehaviourClass& ScrollScript::klass() {
    static const BehaviourClass c = BehaviourClass::of<ScrollScript>(
        "ScrollScript", {}, {field("speed", &ScrollScript::speed), field("direction", &ScrollScript::direction)});
    return c;
}

void ScrollScript::update() {
    float vx = speed.x * direction.x * dt(), vy = speed.y * direction.y * dt();
    // With no speed, no direction or no elapsed time the position isn't written at all.
    if (vx == 0 && vy == 0) return;
    // Along the object's own axes: turned by its world rotation, not scaled.
    float r = object().rotation().z * kPi / 180.0f;
    float c = std::cos(r), s = std::sin(r);
    Vec3 p = object().position();
    // A plain 2D rotation of the step: at 90 degrees, a step of (1, 0) moves the object by (0, 1).
    // Depth is kept.
    object().set_position({p.x + vx * c - vy * s, p.y + vx * s + vy * c, p.z});
}

const BehaviourClass& bgScrollling::klass() {
    static const BehaviourClass c =
        BehaviourClass::of<bgScrollling>("bgScrollling", {}, {field("speed", &bgScrollling::speed)});
    return c;
}

void bgScrollling::start() {
    // Saved before update begins to overwrite the offset, so that on_disable can put it back.
    if (Sprite* s = object().sprite()) savedOffset = s->texture_offset;
    SceneObject& collision = find("collision");
    if (ParticleSystem* p = collision.particles()) p->order = 50;
    engine().play_particles(collision, true);
}

void bgScrollling::update() {
    float t = static_cast<float>(engine().time()) * speed;
    // Keeps the fractional part, so the offset wraps: 2.25 gives 0.25, and with a negative speed
    // -0.25 gives 0.75. It comes from the engine's total time, so no error builds up from frame to
    // frame.
    float x = t - std::floor(t);
    log("X1 :" + default_decimal(x));
    if (Sprite* s = object().sprite()) s->texture_offset = {x, 0};
}

void bgScrollling::on_disable() {
    // Nothing was saved before the first start.
    if (!started()) return;
    if (Sprite* s = object().sprite()) s->texture_offset = savedOffset;
}

}  // namespace kiln::game
