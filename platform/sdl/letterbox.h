// The window's letterbox is the shared one (platform/screen/letterbox.h).
#pragma once

#include "platform/screen/letterbox.h"

namespace kiln::sdl {

using screen::Letterbox;
using screen::letterbox_for;
using screen::window_to_logical;

}  // namespace kiln::sdl
