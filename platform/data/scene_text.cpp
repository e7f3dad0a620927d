/*
 * Looks over the raw text of a scene before it is parsed and records where it nests too deeply,
 * repeats a key within one object or holds a number too large for a double. scan_text makes one
 * pass with a stack of open brackets and leaves broken syntax to the parser; keys go through
 * decode_key so that different spellings compare equal. Issues carry byte offsets, which line_col
 * turns into a place for the message.
 */
#include "platform/data/scene_text.h"

#include <cmath>
#include <cstdlib>
#include <unordered_set>
#include <vector>

namespace kiln::data {

std::string line_col(std::string_view text, std::size_t pos) {
    std::size_t line = 1, col = 1;
    for (std::size_t i = 0; i < pos && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            col = 1;
        } else {
            ++col;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(col);
}

namespace {

// The branches split the code point into groups of six low bits: 0xE9 becomes 0xC3 0xA9.
void put_utf8(std::string& out, unsigned cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Needs four hex digits at `at`, so 00e9 gives 233. On false, out may hold a partial value and
// must not be used.
bool hex4(std::string_view s, std::size_t at, unsigned& out) {
    if (at + 4 > s.size()) return false;
    out = 0;
    for (std::size_t k = at; k < at + 4; ++k) {
        char h = s[k];
        unsigned d = h >= '0' && h <= '9' ? h - '0' : h >= 'a' && h <= 'f' ? h - 'a' + 10 : h >= 'A' && h <= 'F' ? h - 'A' + 10 : 16;
        if (d > 15) return false;
        out = out * 16 + d;
    }
    return true;
}

}  // namespace

std::string decode_key(std::string_view raw) {
    if (raw.find('\\') == std::string_view::npos) return std::string(raw);
    std::string out;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '\\' || i + 1 >= raw.size()) {
            out += raw[i];
            continue;
        }
        char e = raw[++i];
        switch (e) {
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                unsigned cp = 0, low = 0;
                if (!hex4(raw, i + 1, cp)) {  // malformed: the parser reports it
                    out += "\\u";
                    break;
                }
                // i stands on the u; this moves it to the last digit and the loop steps past it.
                i += 4;
                if (cp >= 0xD800 && cp < 0xDC00 && i + 2 < raw.size() && raw[i + 1] == '\\' && raw[i + 2] == 'u' &&
                    hex4(raw, i + 3, low) && low >= 0xDC00 && low < 0xE000) {
                    // Joins a surrogate pair: D83D and DE00 give 0x10000 + 0xF400 + 0x200 =
                    // 0x1F600. A surrogate without its partner is encoded as it stands.
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    i += 6;
                }
                put_utf8(out, cp);
                break;
            }
            default: out += e;  // \" \\ \/
        }
    }
    return out;
}

TextScan scan_text(std::string_view text) {
    TextScan out;
    struct Frame {
        bool object;
        std::unordered_set<std::string> keys;  // decoded, so an escaped spelling is the same key
    };
    std::vector<Frame> frames;  // reused across siblings at the same depth
    std::size_t depth = 0;
    bool expect_key = false;
    std::string number;
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n; ++i) {
        char c = text[i];
        switch (c) {
        case '{':
        case '[':
            // Reported even when first_issue is already set, and ends the scan at once.
            if (++depth > static_cast<std::size_t>(kMaxSceneDepth)) {
                out.too_deep = TextIssue{i, "nested more than " + std::to_string(kMaxSceneDepth) +
                                                " levels deep; expected a flatter file"};
                return out;
            }
            if (frames.size() < depth) frames.resize(depth);
            frames[depth - 1].object = c == '{';
            // The set may hold the keys of an earlier sibling; without the clear,
            // [{"a":1},{"a":2}] would count as a repeat.
            frames[depth - 1].keys.clear();
            expect_key = c == '{';
            break;
        case '}':
        case ']':
            if (depth > 0) --depth;
            expect_key = false;
            break;
        case ',':
            // After a comma a string is a key only inside an object; in a list it is a value.
            expect_key = depth > 0 && frames[depth - 1].object;
            break;
        case '"': {
            std::size_t start = i + 1, j = start;
            while (j < n && text[j] != '"') j += text[j] == '\\' ? 2 : 1;
            if (j >= n) return out;  // unterminated: the parser reports it
            if (expect_key && depth > 0 && !out.first_issue) {
                std::string key = decode_key(text.substr(start, j - start));
                if (!frames[depth - 1].keys.insert(key).second)
                    out.first_issue = TextIssue{i, "the key \"" + std::string(key).substr(0, 60) +
                                                       "\" appears twice in one object; expected each key once"};
            }
            expect_key = false;
            i = j;
            break;
        }
        default:
            if (c == '-' || (c >= '0' && c <= '9')) {
                // Takes any run of number characters, even a malformed one such as 1.2.3, whose
                // syntax is the parser's to judge.
                std::size_t j = i;
                while (j < n && (text[j] == '-' || text[j] == '+' || text[j] == '.' || text[j] == 'e' ||
                                 text[j] == 'E' || (text[j] >= '0' && text[j] <= '9')))
                    ++j;
                if (!out.first_issue) {
                    // strtod needs a terminated string, which a view is not. 1e999 becomes
                    // infinity and is recorded; 1e-999 underflows to a finite value and passes.
                    number.assign(text.substr(i, j - i));
                    double v = std::strtod(number.c_str(), nullptr);
                    if (!std::isfinite(v))
                        out.first_issue = TextIssue{i, "the number " + number.substr(0, 40) +
                                                           " is out of range; expected a finite number"};
                }
                i = j - 1;
                expect_key = false;
            } else if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != ':') {
                expect_key = false;
            }
        }
    }
    return out;
}

}  // namespace kiln::data
