// Ease curves: exact ends, names by number, and the particular shapes the
// game's choreography depends on (spring overshoot, bounce, elastic period).
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <algorithm>
#include <string>

#include "engine/tween.h"

using namespace kiln;

namespace {

const char* const kNames[EaseCurveCount] = {
    "easeInQuad",    "easeOutQuad",    "easeInOutQuad",   "easeInCubic",    "easeOutCubic",
    "easeInOutCubic", "easeInQuart",   "easeOutQuart",    "easeInOutQuart", "easeInQuint",
    "easeOutQuint",  "easeInOutQuint", "easeInSine",      "easeOutSine",    "easeInOutSine",
    "easeInExpo",    "easeOutExpo",    "easeInOutExpo",   "easeInCirc",     "easeOutCirc",
    "easeInOutCirc", "linear",         "spring",          "easeInBounce",   "easeOutBounce",
    "easeInOutBounce", "easeInBack",   "easeOutBack",     "easeInOutBack",  "easeInElastic",
    "easeOutElastic", "easeInOutElastic", "punch",
};

constexpr double kTwoPi = 2 * std::numbers::pi;

}  // namespace

TEST(Ease, EveryCurveHasItsNumberedNameAndExactEnds) {
    for (int i = 0; i < EaseCurveCount; ++i) {
        auto c = static_cast<EaseCurve>(i);
        SCOPED_TRACE(kNames[i]);
        EXPECT_STREQ(ease_name(c), kNames[i]);
        EaseCurve back{};
        ASSERT_TRUE(ease_from_name(kNames[i], back));
        EXPECT_EQ(back, c);

        EXPECT_EQ(ease(c, 0.0f), 0.0f);
        EXPECT_EQ(ease(c, 1.0f), c == Punch ? 0.0f : 1.0f);
        // Out-of-range progress is clamped, never extrapolated.
        EXPECT_EQ(ease(c, -0.5f), 0.0f);
        EXPECT_EQ(ease(c, 2.0f), c == Punch ? 0.0f : 1.0f);
        // Values close to the ends stay close to them: no curve jumps at the edges
        // (the circular curves are steepest there, hence the width).
        EXPECT_NEAR(ease(c, 1e-4f), 0.0f, 0.02f);
        EXPECT_NEAR(ease(c, 0.9999f), c == Punch ? 0.0f : 1.0f, 0.02f);
        EXPECT_TRUE(std::isfinite(ease(c, 0.5f)));
    }
}

TEST(Ease, UnknownNamesAndNumbers) {
    EaseCurve out = Spring;
    EXPECT_FALSE(ease_from_name("easeoutexpo", out));  // names are exact
    EXPECT_FALSE(ease_from_name("", out));
    EXPECT_EQ(out, Spring);
    EXPECT_STREQ(ease_name(static_cast<EaseCurve>(200)), "unknown");
    EXPECT_FLOAT_EQ(ease(static_cast<EaseCurve>(200), 0.25f), 0.25f);
    EXPECT_EQ(ease(Linear, std::nanf("")), 0.0f);
}

TEST(Ease, SpringOvershootsThenSettles) {
    float peak = 0;
    for (int i = 1; i < 100; ++i) peak = std::max(peak, ease(Spring, i / 100.0f));
    EXPECT_GT(peak, 1.0f);
    // The stated formula at an inner point.
    double v = 0.3;
    double want = (std::sin(v * std::numbers::pi * (0.2 + 2.5 * v * v * v)) * std::pow(1 - v, 2.2) + v) * (1 + 1.2 * (1 - v));
    EXPECT_NEAR(ease(Spring, 0.3f), want, 1e-6);
}

TEST(Ease, ElasticUsesPeriodPointThree) {
    for (double p : {0.1, 0.25, 0.5, 0.8}) {
        double out = std::exp2(-10 * p) * std::sin((p - 0.075) * kTwoPi / 0.3) + 1;
        EXPECT_NEAR(ease(EaseOutElastic, static_cast<float>(p)), out, 1e-6) << p;
        double q = 2 * p;
        double io = q < 1 ? -0.5 * std::exp2(10 * (q - 1)) * std::sin((q - 1 - 0.075) * kTwoPi / 0.3)
                          : 0.5 * std::exp2(-10 * (q - 1)) * std::sin((q - 1 - 0.075) * kTwoPi / 0.3) + 1;
        EXPECT_NEAR(ease(EaseInOutElastic, static_cast<float>(p)), io, 1e-6) << p;
    }
    // In and out are mirror images.
    EXPECT_NEAR(ease(EaseInElastic, 0.3f), 1 - ease(EaseOutElastic, 0.7f), 1e-6);
}

TEST(Ease, BounceSegments) {
    // The segment joints touch 1 and the offsets are the classic ones.
    EXPECT_NEAR(ease(EaseOutBounce, 1 / 2.75f), 1.0f, 1e-6);
    EXPECT_NEAR(ease(EaseOutBounce, 2 / 2.75f), 1.0f, 1e-6);
    EXPECT_NEAR(ease(EaseOutBounce, 1.5f / 2.75f), 0.75f, 1e-6);
    EXPECT_NEAR(ease(EaseOutBounce, 2.25f / 2.75f), 0.9375f, 1e-6);
    EXPECT_NEAR(ease(EaseOutBounce, 2.625f / 2.75f), 0.984375f, 1e-6);
    EXPECT_NEAR(ease(EaseInBounce, 0.3f), 1 - ease(EaseOutBounce, 0.7f), 1e-6);
    EXPECT_NEAR(ease(EaseInOutBounce, 0.5f), 0.5f, 1e-6);
}

TEST(Ease, SymmetricInOutCurvesPassThroughTheMiddle) {
    for (EaseCurve c : {EaseInOutQuad, EaseInOutCubic, EaseInOutQuart, EaseInOutQuint, EaseInOutSine,
                        EaseInOutExpo, EaseInOutCirc, EaseInOutBack})
        EXPECT_NEAR(ease(c, 0.5f), 0.5f, 1e-6) << ease_name(c);
    EXPECT_NEAR(ease(EaseOutQuad, 0.5f), 0.75f, 1e-6);
    EXPECT_NEAR(ease(EaseOutExpo, 0.1f), 0.5f, 1e-6);
    EXPECT_LT(ease(EaseInBack, 0.2f), 0.0f);   // pulls back first
    EXPECT_GT(ease(EaseOutBack, 0.8f), 1.0f);  // overshoots last
    EXPECT_GT(std::fabs(ease(Punch, 0.2f)), 0.5f);
}
