// What a designer's live reload (kiln --watch) shows in the window: the last
// reload's line ("reloaded Scene2.json in 143 ms") in the bottom-left corner
// and in the window's title, and a failed reload's message on a panel over
// the last good scene, which keeps running under it, until the next good
// save. The pictures of rebuilt sprites are dropped, so that the renderer
// reads the new PNGs. `live` must not outlive the window.
#pragma once

#include <memory>
#include <string>

#include "platform/sdl/overlay.h"
#include "platform/sdl/window.h"
#include "platform/watch/live_reload.h"

namespace kiln::sdl {

std::unique_ptr<Overlay> make_watch_overlay(watch::LiveReload& live, Window& window, const std::string& font_file);

}  // namespace kiln::sdl
