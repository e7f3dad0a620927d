// Which links may leave the game: web and store addresses only, with nothing
// in them that could break out of the address.
#pragma once

#include <string_view>

namespace kiln::screen {

inline bool link_may_open(std::string_view u) {
    bool allowed = u.starts_with("https://") || u.starts_with("http://") || u.starts_with("market://");
    return allowed && u.find_first_of(" \t\r\n\"'") == std::string_view::npos;
}

}  // namespace kiln::screen
