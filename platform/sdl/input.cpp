/*
 * Translates SDL events into calls on the inherited pointer queue, which `poll` later hands to the
 * frames. `handle` deals with mouse, touch and keyboard itself and passes the rest to
 * `controller`. Positions go through `box_` as they arrive, so `set_window_size` has to be called
 * whenever the window changes size. Controllers are opened when SDL announces them and are kept in
 * `pads_` until removed or closed.
 */
#include "platform/sdl/input.h"

#include <cctype>
#include <string>

namespace kiln::sdl {

namespace {

// Joins device and finger into one number, so that equal finger ids on two devices stay apart.
// Device 2, finger 5 gives 2 * 1000003 + 5 = 2000011, the same for that finger's down, moves and
// up.
std::int64_t finger_key(const SDL_TouchFingerEvent& f) {
    return static_cast<std::int64_t>(f.touchId) * 1000003 + static_cast<std::int64_t>(f.fingerId);
}

bool is_back(const SDL_KeyboardEvent& k) {
    return k.keysym.scancode == SDL_SCANCODE_ESCAPE || k.keysym.scancode == SDL_SCANCODE_AC_BACK ||
           k.keysym.sym == SDLK_AC_BACK;
}

// The game's key for an SDL key, by SDL's own name in lower case; the
// keypad's Enter is Return. The keys the game answers sit in the same place
// on every layout, so the key's place names it.
bool game_key(const SDL_KeyboardEvent& k, Key& key) {
    if (k.keysym.scancode == SDL_SCANCODE_KP_ENTER) {
        key = Key::Return;
        return true;
    }
    std::string name = SDL_GetScancodeName(k.keysym.scancode);
    // The cast matters because tolower is undefined for negative values, which a plain char may
    // hold.
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return key_from_name(name, key);
}

screen::PadButton pad_button(Uint8 b) {
    using B = screen::PadButton;
    switch (b) {
        case SDL_CONTROLLER_BUTTON_A: return B::A;
        case SDL_CONTROLLER_BUTTON_B: return B::B;
        case SDL_CONTROLLER_BUTTON_X: return B::X;
        case SDL_CONTROLLER_BUTTON_Y: return B::Y;
        case SDL_CONTROLLER_BUTTON_BACK: return B::Back;
        case SDL_CONTROLLER_BUTTON_GUIDE: return B::Guide;
        case SDL_CONTROLLER_BUTTON_START: return B::Start;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return B::LeftShoulder;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return B::RightShoulder;
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return B::Up;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return B::Down;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return B::Left;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return B::Right;
        default: return B::Other;
    }
}

screen::PadAxis pad_axis(Uint8 a) {
    if (a == SDL_CONTROLLER_AXIS_LEFTX) return screen::PadAxis::LeftX;
    if (a == SDL_CONTROLLER_AXIS_LEFTY) return screen::PadAxis::LeftY;
    return screen::PadAxis::Other;
}

}  // namespace

SdlInput::~SdlInput() { close_controllers(); }

void SdlInput::close_controllers() {
    for (Pad& p : pads_)
        if (p.opened) SDL_GameControllerClose(p.opened);
    // Emptying the list makes a second call harmless, as when the destructor runs after an
    // explicit close.
    pads_.clear();
}

// Finds the pad or adds one not yet opened. The reference points into `pads_` and is good only
// until the vector next grows or shrinks.
SdlInput::Pad& SdlInput::pad(SDL_JoystickID id) {
    for (Pad& p : pads_)
        if (p.id == id) return p;
    return pads_.emplace_back(Pad{id, nullptr, {}});
}

bool SdlInput::controller(const SDL_Event& e) {
    switch (e.type) {
    case SDL_CONTROLLERDEVICEADDED:
        // `which` is the device index here; the other events name the joystick instance.
        if (SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which)) {
            const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
            Pad& p = pad(id);
            // SDL counts opens of the same controller. If the pad is already open, the extra open
            // is given back, leaving one for the single close on removal. A pad known only from an
            // event takes over the handle instead.
            if (p.opened) SDL_GameControllerClose(c);
            else p.opened = c;
        }
        return true;
    case SDL_CONTROLLERDEVICEREMOVED:
        std::erase_if(pads_, [&](Pad& p) {
            if (p.id != e.cdevice.which) return false;
            if (p.opened) SDL_GameControllerClose(p.opened);
            return true;
        });
        return true;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        screen::press_pad(*this, screen::pad_key(pad_button(e.cbutton.button)), e.type == SDL_CONTROLLERBUTTONDOWN);
        return true;
    case SDL_CONTROLLERAXISMOTION: {
        // Raw values run from -32768 to 32767, so full left or up comes out a hair below -1.
        const float v = static_cast<float>(e.caxis.value) / 32767.0f;
        const std::string_view k = pad(e.caxis.which).stick.move(pad_axis(e.caxis.axis), v);
        // An empty name means this movement produced no key press.
        if (!k.empty()) screen::press_pad(*this, {k}, true);
        return true;
    }
    default:
        return false;
    }
}

void SdlInput::set_window_size(int w, int h) { box_ = letterbox_for(static_cast<float>(w), static_cast<float>(h)); }

bool SdlInput::handle(const SDL_Event& e) {
    using Change = FingerChange;
    switch (e.type) {
    case SDL_MOUSEMOTION:
        // SDL also makes mouse events out of touches; taking both would count each touch twice.
        if (e.motion.which == SDL_TOUCH_MOUSEID) return false;  // touches come as touches
        mouse_move(window_to_logical(box_, float(e.motion.x), float(e.motion.y)));
        return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return false;
        mouse_button(e.type == SDL_MOUSEBUTTONDOWN, window_to_logical(box_, float(e.button.x), float(e.button.y)));
        return true;
    // The window's size is rebuilt from the picture plus a bar on both sides. In a 1280x800 window
    // the picture is 720 high with y = 40, so 720 + 80 = 800, and a touch at 0.5 lands at 400,
    // logical 360.
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        // Touch positions are fractions of the window.
        Vec2 p = window_to_logical(box_, e.tfinger.x * (box_.w + 2 * box_.x), e.tfinger.y * (box_.h + 2 * box_.y));
        finger(e.type == SDL_FINGERDOWN ? Change::Down : e.type == SDL_FINGERUP ? Change::Up : Change::Move,
               finger_key(e.tfinger), p);
        return true;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        Key k{};
        const bool is_key = game_key(e.key, k);
        if (!is_back(e.key) && !is_key) return false;
        // Auto-repeat is claimed but queues nothing, so a held key counts as one press.
        if (e.key.repeat) return true;
        // A key is queued on its press only, while back needs both edges because the queue tracks
        // whether it is held. One event may do both.
        if (is_key && e.type == SDL_KEYDOWN) key(k, (e.key.keysym.mod & KMOD_SHIFT) != 0);
        if (is_back(e.key)) back(e.type == SDL_KEYDOWN);
        return true;
    }
    default:
        return controller(e);
    }
}

}  // namespace kiln::sdl
