// The ease curves as inline functions of progress in double precision, so
// that the tween loop shapes progress without a call per tween; `ease()` in
// ease.cpp and the loop share these one definitions and agree to the bit.
#pragma once

#include <cmath>

#include "engine/tween.h"

namespace kiln::curves {

constexpr double kPiD = 3.14159265358979323846;
constexpr double kBack = 1.70158;          // the classic back overshoot
// Each half of in_out_back is drawn at half height, so it needs a larger constant for the same
// overshoot: 1.70158 swings about 0.1 past the end, 2.5949 about 0.2, which halves to 0.1.
constexpr double kBackInOut = kBack * 1.525;
constexpr double kElasticPeriod = 0.3;
// With this phase elastic_wave(0) is -1, which makes out_elastic(0) = -1 + 1 = 0 and in_elastic(1)
// = 1.
constexpr double kElasticPhase = 0.075;    // period / 4: starts the swing at a zero

inline double in_quad(double p) { return p * p; }
// An out curve is its in curve turned around, 1 - in(1 - p): at 0.25 in_quad gives 0.0625 and
// out_quad 1 - 0.5625 = 0.4375.
inline double out_quad(double p) { return 1 - (1 - p) * (1 - p); }
inline double in_out_quad(double p) { return p < 0.5 ? 2 * p * p : 1 - 2 * (1 - p) * (1 - p); }

inline double in_cubic(double p) { return p * p * p; }
inline double out_cubic(double p) { double q = 1 - p; return 1 - q * q * q; }
// The in curve at double speed and half height, then its mirror image. The factor 4 is 2 cubed
// over 2; the quartic and quintic forms get 8 and 16 the same way. At 0.75, q is 0.5 and the
// result 1 - 0.125 / 2 = 0.9375. Both halves give 0.5 at the middle.
inline double in_out_cubic(double p) {
    if (p < 0.5) return 4 * p * p * p;
    double q = 2 * (1 - p);
    return 1 - q * q * q / 2;
}

inline double in_quart(double p) { return p * p * p * p; }
inline double out_quart(double p) { double q = 1 - p; return 1 - q * q * q * q; }
inline double in_out_quart(double p) {
    if (p < 0.5) return 8 * p * p * p * p;
    double q = 2 * (1 - p);
    return 1 - q * q * q * q / 2;
}

inline double in_quint(double p) { return p * p * p * p * p; }
inline double out_quint(double p) { double q = 1 - p; return 1 - q * q * q * q * q; }
inline double in_out_quint(double p) {
    if (p < 0.5) return 16 * p * p * p * p * p;
    double q = 2 * (1 - p);
    return 1 - q * q * q * q * q / 2;
}

inline double in_sine(double p) { return 1 - std::cos(p * kPiD / 2); }
inline double out_sine(double p) { return std::sin(p * kPiD / 2); }
inline double in_out_sine(double p) { return (1 - std::cos(p * kPiD)) / 2; }

// Does not quite reach 0: at p = 0 it gives 2 to the -10, about 0.00098, and out_expo misses 1 by
// as much. The exact ends come from ease_inline.
inline double in_expo(double p) { return std::exp2(10 * (p - 1)); }
inline double out_expo(double p) { return 1 - std::exp2(-10 * p); }
inline double in_out_expo(double p) {
    return p < 0.5 ? std::exp2(20 * p - 10) / 2 : 1 - std::exp2(-20 * p + 10) / 2;
}

// The circle curves need p within 0..1; beyond 1 the root's argument turns negative and the result
// is NaN.
inline double in_circ(double p) { return 1 - std::sqrt(1 - p * p); }
inline double out_circ(double p) { double q = p - 1; return std::sqrt(1 - q * q); }
inline double in_out_circ(double p) {
    if (p < 0.5) return (1 - std::sqrt(1 - 4 * p * p)) / 2;
    double q = 2 * p - 2;
    return (std::sqrt(1 - q * q) + 1) / 2;
}

inline double linear(double p) { return p; }

inline double spring(double p) {
    // Clamped because pow with a negative base and the exponent 2.2 gives NaN, which p above 1
    // would cause.
    double v = p < 0 ? 0 : (p > 1 ? 1 : p);
    return (std::sin(v * kPiD * (0.2 + 2.5 * v * v * v)) * std::pow(1 - v, 2.2) + v) * (1 + 1.2 * (1 - v));
}

// Four arcs of one parabola, with k = d * d so that the first reaches 1 at p = 1 / d. Each later
// arc shifts p to its own lowest point and adds that point's height. At 0.5 the second arc
// applies: p becomes -0.04545, and 0.015625 + 0.75 = 0.765625.
inline double out_bounce(double p) {
    constexpr double k = 7.5625, d = 2.75;
    if (p < 1 / d) return k * p * p;
    if (p < 2 / d) { p -= 1.5 / d; return k * p * p + 0.75; }
    if (p < 2.5 / d) { p -= 2.25 / d; return k * p * p + 0.9375; }
    p -= 2.625 / d;
    return k * p * p + 0.984375;
}
inline double in_bounce(double p) { return 1 - out_bounce(1 - p); }
// The first half runs the in curve and the second the out curve, each at half height: at 0.25 the
// result is (1 - 0.765625) / 2, about 0.117.
inline double in_out_bounce(double p) {
    return p < 0.5 ? in_bounce(2 * p) / 2 : out_bounce(2 * p - 1) / 2 + 0.5;
}

// Goes below 0 before it rises, about -0.088 at 0.5, so code that uses the result must accept
// values outside 0..1.
inline double in_back(double p) { return p * p * ((kBack + 1) * p - kBack); }
inline double out_back(double p) {
    double q = p - 1;
    return q * q * ((kBack + 1) * q + kBack) + 1;
}
inline double in_out_back(double p) {
    double q = 2 * p;
    if (q < 1) return q * q * ((kBackInOut + 1) * q - kBackInOut) / 2;
    // Moves the second half to -1..0, measured back from the end: at p = 0.75, q is -0.5 and the
    // result about 1.1, past the target before it settles.
    q -= 2;
    return (q * q * ((kBackInOut + 1) * q + kBackInOut) + 2) / 2;
}

inline double elastic_wave(double t) { return std::sin((t - kElasticPhase) * 2 * kPiD / kElasticPeriod); }
inline double in_elastic(double p) { return -std::exp2(10 * (p - 1)) * elastic_wave(p - 1); }
inline double out_elastic(double p) { return std::exp2(-10 * p) * elastic_wave(p) + 1; }
// The halves join at 0.5: with q = 1 the wave is -1, so the first form tends to 0.5 and the second
// gives -0.5 + 1.
inline double in_out_elastic(double p) {
    double q = 2 * p;
    if (q < 1) return -0.5 * std::exp2(10 * (q - 1)) * elastic_wave(q - 1);
    return 0.5 * std::exp2(-10 * (q - 1)) * elastic_wave(q - 1) + 1;
}

// A kick towards the target that swings back and dies out at the start.
inline double punch(double p) { return std::sin(p * 3 * kPiD) * (1 - p) * (1 - p) * 1.6; }

}  // namespace kiln::curves

namespace kiln {

// The shaped progress of `curve` at p: 0 at or below 0 (and for NaN), 1 at or
// above 1 (0 for punch, which comes home), the curve in between. An
// out-of-range number eases as linear.
[[gnu::always_inline]] inline float ease_inline(EaseCurve curve, float p) {
    // Negated so that NaN is caught too; `p <= 0` would be false for NaN and let it into the
    // curves.
    if (!(p > 0)) return 0;
    // Answers the end without the formula, so a finished tween lands exactly on its target;
    // out_expo alone would stop at about 0.99902.
    if (p >= 1) return curve == Punch ? 0.0f : 1.0f;
    using namespace curves;
    const double q = p;
    double r;
    switch (curve) {
    case EaseInQuad: r = in_quad(q); break;
    case EaseOutQuad: r = out_quad(q); break;
    case EaseInOutQuad: r = in_out_quad(q); break;
    case EaseInCubic: r = in_cubic(q); break;
    case EaseOutCubic: r = out_cubic(q); break;
    case EaseInOutCubic: r = in_out_cubic(q); break;
    case EaseInQuart: r = in_quart(q); break;
    case EaseOutQuart: r = out_quart(q); break;
    case EaseInOutQuart: r = in_out_quart(q); break;
    case EaseInQuint: r = in_quint(q); break;
    case EaseOutQuint: r = out_quint(q); break;
    case EaseInOutQuint: r = in_out_quint(q); break;
    case EaseInSine: r = in_sine(q); break;
    case EaseOutSine: r = out_sine(q); break;
    case EaseInOutSine: r = in_out_sine(q); break;
    case EaseInExpo: r = in_expo(q); break;
    case EaseOutExpo: r = out_expo(q); break;
    case EaseInOutExpo: r = in_out_expo(q); break;
    case EaseInCirc: r = in_circ(q); break;
    case EaseOutCirc: r = out_circ(q); break;
    case EaseInOutCirc: r = in_out_circ(q); break;
    case Spring: r = spring(q); break;
    case EaseInBounce: r = in_bounce(q); break;
    case EaseOutBounce: r = out_bounce(q); break;
    case EaseInOutBounce: r = in_out_bounce(q); break;
    case EaseInBack: r = in_back(q); break;
    case EaseOutBack: r = out_back(q); break;
    case EaseInOutBack: r = in_out_back(q); break;
    case EaseInElastic: r = in_elastic(q); break;
    case EaseOutElastic: r = out_elastic(q); break;
    case EaseInOutElastic: r = in_out_elastic(q); break;
    case Punch: r = punch(q); break;
    default: r = q; break;  // linear, and any unknown number
    }
    // The only rounding to float, after all the curve arithmetic. Nothing is clamped here, so the
    // overshoot of the back and elastic curves reaches the caller.
    return static_cast<float>(r);
}

}  // namespace kiln
