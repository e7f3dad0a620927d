#include "game/common/grown_up.h"

#include <string>

namespace kiln::game {

namespace {
// Steps run on the main thread only, one at a time; a depth, not a flag, so
// that a gated step that itself runs one still holds the pass afterwards.
int depth = 0;
}  // namespace

void with_grown_up(const std::function<void()>& fn) {
    ++depth;
    struct Drop {
        ~Drop() { --depth; }
    } drop;
    fn();
}

bool grown_up_present() { return depth > 0; }

bool require_grown_up(Engine& engine, std::string_view what) {
    if (grown_up_present()) return true;
    engine.log().error(LogItem::ButtonConfig, std::string(what) +
                                                  " needs a grown-up: it runs only through the parental gate "
                                                  "(a ParentButton); nothing opened");
    return false;
}

}  // namespace kiln::game
