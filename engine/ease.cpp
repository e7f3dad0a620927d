// The ease curves, one small function each, looked up by curve number.
// Every curve is evaluated in double and pinned to exact end values, so a
// tween lands on its target and not one rounding step beside it.
#include <cmath>
#include <string_view>

#include "engine/tween.h"

namespace kiln {

namespace {

constexpr double kPiD = 3.14159265358979323846;
constexpr double kBack = 1.70158;          // the classic back overshoot
constexpr double kBackInOut = kBack * 1.525;
constexpr double kElasticPeriod = 0.3;
constexpr double kElasticPhase = 0.075;    // period / 4: starts the swing at a zero

double in_quad(double p) { return p * p; }
double out_quad(double p) { return 1 - (1 - p) * (1 - p); }
double in_out_quad(double p) { return p < 0.5 ? 2 * p * p : 1 - 2 * (1 - p) * (1 - p); }

double in_cubic(double p) { return p * p * p; }
double out_cubic(double p) { double q = 1 - p; return 1 - q * q * q; }
double in_out_cubic(double p) {
    if (p < 0.5) return 4 * p * p * p;
    double q = 2 * (1 - p);
    return 1 - q * q * q / 2;
}

double in_quart(double p) { return p * p * p * p; }
double out_quart(double p) { double q = 1 - p; return 1 - q * q * q * q; }
double in_out_quart(double p) {
    if (p < 0.5) return 8 * p * p * p * p;
    double q = 2 * (1 - p);
    return 1 - q * q * q * q / 2;
}

double in_quint(double p) { return p * p * p * p * p; }
double out_quint(double p) { double q = 1 - p; return 1 - q * q * q * q * q; }
double in_out_quint(double p) {
    if (p < 0.5) return 16 * p * p * p * p * p;
    double q = 2 * (1 - p);
    return 1 - q * q * q * q * q / 2;
}

double in_sine(double p) { return 1 - std::cos(p * kPiD / 2); }
double out_sine(double p) { return std::sin(p * kPiD / 2); }
double in_out_sine(double p) { return (1 - std::cos(p * kPiD)) / 2; }

double in_expo(double p) { return std::exp2(10 * (p - 1)); }
double out_expo(double p) { return 1 - std::exp2(-10 * p); }
double in_out_expo(double p) {
    return p < 0.5 ? std::exp2(20 * p - 10) / 2 : 1 - std::exp2(-20 * p + 10) / 2;
}

double in_circ(double p) { return 1 - std::sqrt(1 - p * p); }
double out_circ(double p) { double q = p - 1; return std::sqrt(1 - q * q); }
double in_out_circ(double p) {
    if (p < 0.5) return (1 - std::sqrt(1 - 4 * p * p)) / 2;
    double q = 2 * p - 2;
    return (std::sqrt(1 - q * q) + 1) / 2;
}

double linear(double p) { return p; }

double spring(double p) {
    double v = p < 0 ? 0 : (p > 1 ? 1 : p);
    return (std::sin(v * kPiD * (0.2 + 2.5 * v * v * v)) * std::pow(1 - v, 2.2) + v) * (1 + 1.2 * (1 - v));
}

double out_bounce(double p) {
    constexpr double k = 7.5625, d = 2.75;
    if (p < 1 / d) return k * p * p;
    if (p < 2 / d) { p -= 1.5 / d; return k * p * p + 0.75; }
    if (p < 2.5 / d) { p -= 2.25 / d; return k * p * p + 0.9375; }
    p -= 2.625 / d;
    return k * p * p + 0.984375;
}
double in_bounce(double p) { return 1 - out_bounce(1 - p); }
double in_out_bounce(double p) {
    return p < 0.5 ? in_bounce(2 * p) / 2 : out_bounce(2 * p - 1) / 2 + 0.5;
}

double in_back(double p) { return p * p * ((kBack + 1) * p - kBack); }
double out_back(double p) {
    double q = p - 1;
    return q * q * ((kBack + 1) * q + kBack) + 1;
}
double in_out_back(double p) {
    double q = 2 * p;
    if (q < 1) return q * q * ((kBackInOut + 1) * q - kBackInOut) / 2;
    q -= 2;
    return (q * q * ((kBackInOut + 1) * q + kBackInOut) + 2) / 2;
}

double elastic_wave(double t) { return std::sin((t - kElasticPhase) * 2 * kPiD / kElasticPeriod); }
double in_elastic(double p) { return -std::exp2(10 * (p - 1)) * elastic_wave(p - 1); }
double out_elastic(double p) { return std::exp2(-10 * p) * elastic_wave(p) + 1; }
double in_out_elastic(double p) {
    double q = 2 * p;
    if (q < 1) return -0.5 * std::exp2(10 * (q - 1)) * elastic_wave(q - 1);
    return 0.5 * std::exp2(-10 * (q - 1)) * elastic_wave(q - 1) + 1;
}

// A kick towards the target that swings back and dies out at the start.
double punch(double p) { return std::sin(p * 3 * kPiD) * (1 - p) * (1 - p) * 1.6; }

using CurveFn = double (*)(double);

struct CurveEntry {
    const char* name;
    CurveFn fn;
};

// In curve-number order.
constexpr CurveEntry kCurves[EaseCurveCount] = {
    {"easeInQuad", in_quad},       {"easeOutQuad", out_quad},       {"easeInOutQuad", in_out_quad},
    {"easeInCubic", in_cubic},     {"easeOutCubic", out_cubic},     {"easeInOutCubic", in_out_cubic},
    {"easeInQuart", in_quart},     {"easeOutQuart", out_quart},     {"easeInOutQuart", in_out_quart},
    {"easeInQuint", in_quint},     {"easeOutQuint", out_quint},     {"easeInOutQuint", in_out_quint},
    {"easeInSine", in_sine},       {"easeOutSine", out_sine},       {"easeInOutSine", in_out_sine},
    {"easeInExpo", in_expo},       {"easeOutExpo", out_expo},       {"easeInOutExpo", in_out_expo},
    {"easeInCirc", in_circ},       {"easeOutCirc", out_circ},       {"easeInOutCirc", in_out_circ},
    {"linear", linear},            {"spring", spring},
    {"easeInBounce", in_bounce},   {"easeOutBounce", out_bounce},   {"easeInOutBounce", in_out_bounce},
    {"easeInBack", in_back},       {"easeOutBack", out_back},       {"easeInOutBack", in_out_back},
    {"easeInElastic", in_elastic}, {"easeOutElastic", out_elastic}, {"easeInOutElastic", in_out_elastic},
    {"punch", punch},
};

}  // namespace

float ease(EaseCurve curve, float p) {
    if (!(p > 0)) return 0;  // also NaN
    const bool ends_home = curve == Punch;
    if (p >= 1) return ends_home ? 0.0f : 1.0f;
    CurveFn fn = curve < EaseCurveCount ? kCurves[curve].fn : linear;
    return static_cast<float>(fn(p));
}

const char* ease_name(EaseCurve curve) {
    return curve < EaseCurveCount ? kCurves[curve].name : "unknown";
}

bool ease_from_name(std::string_view name, EaseCurve& out) {
    for (int i = 0; i < EaseCurveCount; ++i)
        if (name == kCurves[i].name) {
            out = static_cast<EaseCurve>(i);
            return true;
        }
    return false;
}

}  // namespace kiln
