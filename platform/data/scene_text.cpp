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

TextScan scan_text(std::string_view text) {
    TextScan out;
    struct Frame {
        bool object;
        std::unordered_set<std::string_view> keys;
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
            if (++depth > static_cast<std::size_t>(kMaxSceneDepth)) {
                out.too_deep = TextIssue{i, "nested more than " + std::to_string(kMaxSceneDepth) +
                                                " levels deep; expected a flatter file"};
                return out;
            }
            if (frames.size() < depth) frames.resize(depth);
            frames[depth - 1].object = c == '{';
            frames[depth - 1].keys.clear();
            expect_key = c == '{';
            break;
        case '}':
        case ']':
            if (depth > 0) --depth;
            expect_key = false;
            break;
        case ',':
            expect_key = depth > 0 && frames[depth - 1].object;
            break;
        case '"': {
            std::size_t start = i + 1, j = start;
            while (j < n && text[j] != '"') j += text[j] == '\\' ? 2 : 1;
            if (j >= n) return out;  // unterminated: the parser reports it
            if (expect_key && depth > 0 && !out.first_issue) {
                std::string_view key = text.substr(start, j - start);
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
                std::size_t j = i;
                while (j < n && (text[j] == '-' || text[j] == '+' || text[j] == '.' || text[j] == 'e' ||
                                 text[j] == 'E' || (text[j] >= '0' && text[j] <= '9')))
                    ++j;
                if (!out.first_issue) {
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
