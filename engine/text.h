// Small text helpers shared by the engine and its backends.
#pragma once

#include <cctype>
#include <string_view>

namespace kiln {

// Equal when letter case is ignored (ASCII), as scene names are compared.
inline bool iequals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace kiln
