// The portable float conversions the browser build uses give what the
// standard library gives: the same shortest text, the same numbers read, the
// same refusals.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "engine/charconv.h"

namespace kiln {
namespace {

// Compares the portable float conversions with the standard library's, running both on the same
// input. The helper writes a float by either route, so the tests can compare two strings; the
// library's route is pinned to scientific form, which the portable text must match. Reading is
// compared by error code, by how many characters were used, and by value.
std::string text_of(float v, bool portable) {
    char buf[64];
    auto r = portable ? portable::float_to_chars(buf, buf + sizeof buf, v)
                      : std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    EXPECT_EQ(r.ec, std::errc());
    return std::string(buf, r.ptr);
}

TEST(Charconv, ShortestTextAsTheLibrary) {
    const float table[] = {0.0f, -0.0f, 1.0f, -1.25f, 0.1f, 0.3f, 1e-7f, 123456.789f, 3.4e38f, 1.17549435e-38f,
                           1e-45f, 16777216.0f, 0.333333343f, 53.56f, std::numeric_limits<float>::infinity(),
                           -std::numeric_limits<float>::infinity()};
    for (float v : table) EXPECT_EQ(text_of(v, true), text_of(v, false)) << v;
    std::mt19937 gen(7);
    // Drawing bit patterns instead of values spreads the sample over all exponents, subnormals
    // included.
    std::uniform_int_distribution<std::uint32_t> bits;
    for (int i = 0; i < 20000; ++i) {
        std::uint32_t b = bits(gen);
        float v;
        std::memcpy(&v, &b, sizeof v);
        if (std::isnan(v)) continue;
        ASSERT_EQ(text_of(v, true), text_of(v, false)) << b;
    }
}

TEST(Charconv, TooSmallABufferIsRefused) {
    char buf[4];
    // The shortest text, 1.23e-01, needs eight characters, so four cannot hold it.
    EXPECT_EQ(portable::float_to_chars(buf, buf + sizeof buf, 0.123f).ec, std::errc::value_too_large);
}

TEST(Charconv, ReadsAsTheLibrary) {
    const char* table[] = {"0", "-0", "1.5", "-2.25e3", ".5", "5.", "1e400", "-1e400", "inf", "-inf", "nan",
                           " 1", "+1", "0x10", "", "-", "e5", "1e", "12abc", "1.0.0", "--1", "1e-400"};
    for (const char* t : table) {
        const char* end = t + std::strlen(t);
        // Both start at 7 so that a refused read can be seen to leave its output untouched, as
        // checked below.
        double mine = 7, theirs = 7;
        auto a = portable::double_from_chars(t, end, mine);
        auto b = std::from_chars(t, end, theirs);
        EXPECT_EQ(a.ec, b.ec) << '"' << t << '"';
        EXPECT_EQ(a.ptr - t, b.ptr - t) << '"' << t << '"';
        if (a.ec == std::errc() && !std::isnan(theirs)) {
            EXPECT_EQ(mine, theirs) << '"' << t << '"';
        } else if (a.ec != std::errc()) {
            EXPECT_EQ(mine, 7) << '"' << t << '"';
        }
    }
}

}  // namespace
}  // namespace kiln
