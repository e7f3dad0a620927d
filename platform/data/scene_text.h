// The first part of a scene load: one pass over the raw text, before it is
// parsed, for what the JSON parser would accept silently or could not survive.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kiln::data {

// Brackets may nest this deep; deeper text is refused before it is parsed.
inline constexpr int kMaxSceneDepth = 64;

// Where a byte offset lies, as "line L, column C" (both from 1, columns in bytes).
std::string line_col(std::string_view text, std::size_t pos);

struct TextIssue {
    std::size_t pos = 0;
    std::string what;
};

// One pass over the raw text, outside strings: refuses nesting deeper than
// kMaxSceneDepth (the parser and the checks recurse), and notes the first
// number that does not fit a double and the first key repeated within one
// JSON object (compared after decoding escapes), which the parser would
// silently accept. Syntax is left to the
// parser; on malformed text this pass just keeps going.
struct TextScan {
    std::optional<TextIssue> too_deep;
    std::optional<TextIssue> first_issue;
};

TextScan scan_text(std::string_view text);

// A key as written between its quotes, with its escapes decoded, so that
// "\u006eame" and "name" compare equal.
std::string decode_key(std::string_view raw);

}  // namespace kiln::data
