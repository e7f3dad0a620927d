// Floating-point text conversions with the meaning of std::to_chars and
// std::from_chars, for every standard library the game is built with: the
// library's own where it has them, else equivalents over snprintf and strtod
// (the WebAssembly build's library has them for integers only).
#pragma once

#include <charconv>

namespace kiln {

// The shortest text that reads back as `v`, in scientific form ("-1.25e-01",
// "inf", "nan"), as std::to_chars(first, last, v, std::chars_format::scientific).
std::to_chars_result float_to_chars(char* first, char* last, float v);

// A decimal number (no leading space or '+'; "inf" and "nan" read), as
// std::from_chars(first, last, out): `out` is changed only on success.
std::from_chars_result double_from_chars(const char* first, const char* last, double& out);

// The equivalents used where the library lacks them; built everywhere, so
// that they are tested against the library's own.
namespace portable {
std::to_chars_result float_to_chars(char* first, char* last, float v);
std::from_chars_result double_from_chars(const char* first, const char* last, double& out);
}  // namespace portable

}  // namespace kiln
