/*
 * Checks the package name character by character, then either logs one error or hands the joined
 * address to the engine. Only the package is checked; the prefix is passed on as given.
 */
#include "game/common/store_link.h"

namespace kiln::game {

namespace {
// An empty name passes, while "a.b&c" is refused at the '&'.
bool plain_package(std::string_view p) {
    for (char ch : p) {
        bool ok = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '.' ||
                  ch == '_';
        if (!ok) return false;
    }
    return true;
}
}  // namespace

bool open_store_link(Engine& engine, std::string_view prefix, std::string_view package, std::string_view owner,
                     std::string_view field) {
    if (!plain_package(package)) {
        engine.log().error(LogItem::Game, std::string(owner) + " field " + std::string(field) + ": \"" +
                                              std::string(package) +
                                              "\" is not a package name (letters, digits, '.' and '_' only); "
                                              "no link opened");
        return false;
    }
    // True means the address went to the engine, not that a page appeared.
    engine.open_link(std::string(prefix) + std::string(package));
    return true;
}

}  // namespace kiln::game
