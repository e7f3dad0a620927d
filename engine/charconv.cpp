/*
 * Converts floats to text and text to doubles, choosing the implementation at compile time. Where
 * the library defines __cpp_lib_to_chars, the two public functions forward to std; otherwise they
 * forward to the portable versions below. The portable pair is compiled in both cases and copies
 * the std result conventions: a pointer to where work stopped, plus an error code.
 */
#include "engine/charconv.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

namespace kiln {

#if defined(__cpp_lib_to_chars)

std::to_chars_result float_to_chars(char* first, char* last, float v) {
    return std::to_chars(first, last, v, std::chars_format::scientific);
}

std::from_chars_result double_from_chars(const char* first, const char* last, double& out) {
    return std::from_chars(first, last, out);
}

#else

std::to_chars_result float_to_chars(char* first, char* last, float v) { return portable::float_to_chars(first, last, v); }

std::from_chars_result double_from_chars(const char* first, const char* last, double& out) {
    return portable::double_from_chars(first, last, out);
}

#endif

namespace portable {

std::to_chars_result float_to_chars(char* first, char* last, float v) {
    char buf[64];
    if (std::isnan(v)) {
        // The sign comes from signbit because every comparison with NaN is false, so `v < 0` would
        // lose it.
        std::snprintf(buf, sizeof buf, "%snan", std::signbit(v) ? "-" : "");
    } else if (std::isinf(v)) {
        std::snprintf(buf, sizeof buf, "%sinf", v < 0 ? "-" : "");
    } else {
        // The fewest significant digits that read back as the same float.
        for (int digits = 1; digits <= 9; ++digits) {
            // The precision counts digits after the point, hence the minus one. For 0.125, one and
            // two digits read back as other floats and three give 1.25e-01. Nine digits are enough
            // for every finite float, so the last try succeeds.
            std::snprintf(buf, sizeof buf, "%.*e", digits - 1, static_cast<double>(v));
            if (std::strtof(buf, nullptr) == v) break;
        }
    }
    std::size_t n = std::strlen(buf);
    // Checked before the copy, so a short buffer is left untouched. The text is written without a
    // terminating zero.
    if (static_cast<std::size_t>(last - first) < n) return {last, std::errc::value_too_large};
    std::memcpy(first, buf, n);
    return {first + n, std::errc()};
}

std::from_chars_result double_from_chars(const char* first, const char* last, double& out) {
    const char* p = first;
    if (p != last && *p == '-') ++p;
    // strtod also takes spaces, '+' and hexadecimal; from_chars takes none of them.
    bool digit_or_dot = p != last && ((*p >= '0' && *p <= '9') || *p == '.');
    // Only the first letter is tested; strtod judges the rest, and a word such as "nope" fails
    // below because nothing was consumed.
    bool word = p != last && (*p == 'i' || *p == 'I' || *p == 'n' || *p == 'N');
    bool hex = last - p >= 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X');
    if (!digit_or_dot && !word) return {first, std::errc::invalid_argument};
    if (hex) {  // from_chars reads the 0 and stops at the x
        // p has moved past first only if there was a minus, so "-0x1F" yields -0.0 and stops at
        // the x.
        out = p != first ? -0.0 : 0.0;
        return {p + 1, std::errc()};
    }
    // strtod needs a terminating zero, which the range may not have, so it reads a copy; its end
    // offset is then mapped back onto the caller's text.
    std::string text(first, last);
    char* end = nullptr;
    // strtod sets errno only on failure, so a value left by an earlier call would look like a
    // range error.
    errno = 0;
    double v = std::strtod(text.c_str(), &end);
    const char* stop = first + (end - text.c_str());
    if (stop == first) return {first, std::errc::invalid_argument};
    if (errno == ERANGE) return {stop, std::errc::result_out_of_range};
    out = v;
    return {stop, std::errc()};
}

}  // namespace portable

}  // namespace kiln
