/*
 * Ties the engine's key, scancode and gamepad constants to SDL's at compile time, then derives key
 * positions, display names and log text from them. key_event fills in a complete KeyEvent from a
 * key code through physical_for_key, and describe builds its line from key_name and the small text
 * helpers. The is_ queries look at whichever event type is held. Nothing is remembered between
 * calls.
 */
#include "engine/input/events.h"

#include <SDL.h>

#include <cctype>

#include "engine/core/log.h"

namespace engine {

// Our constants are SDL's values, so SDL events translate without a table.
static_assert(Key::BACKSPACE == SDLK_BACKSPACE && Key::TAB == SDLK_TAB && Key::ENTER == SDLK_RETURN);
static_assert(Key::ESCAPE == SDLK_ESCAPE && Key::SPACE == SDLK_SPACE && Key::DELETE == SDLK_DELETE);
// The letter and digit ranges are pinned at their ends only; physical_for_key counts offsets from
// the first code of each range.
static_assert(Key::A == SDLK_a && Key::Z == SDLK_z && Key::NUM_0 == SDLK_0 && Key::NUM_9 == SDLK_9);
static_assert(Key::F1 == SDLK_F1 && Key::F12 == SDLK_F12 && Key::PAUSE == SDLK_PAUSE);
static_assert(Key::INSERT == SDLK_INSERT && Key::HOME == SDLK_HOME && Key::END == SDLK_END);
static_assert(Key::PAGE_UP == SDLK_PAGEUP && Key::PAGE_DOWN == SDLK_PAGEDOWN);
static_assert(Key::LEFT == SDLK_LEFT && Key::RIGHT == SDLK_RIGHT && Key::UP == SDLK_UP &&
              Key::DOWN == SDLK_DOWN);
static_assert(Key::KP_ENTER == SDLK_KP_ENTER && Key::KP_0 == SDLK_KP_0 && Key::KP_9 == SDLK_KP_9);
static_assert(Key::KP_PERIOD == SDLK_KP_PERIOD && Key::KP_PLUS == SDLK_KP_PLUS);
static_assert(Key::LEFT_SHIFT == SDLK_LSHIFT && Key::RIGHT_META == SDLK_RGUI &&
              Key::CAPS_LOCK == SDLK_CAPSLOCK);
static_assert(Scan::A == SDL_SCANCODE_A && Scan::W == SDL_SCANCODE_W && Scan::S == SDL_SCANCODE_S);
static_assert(Scan::D == SDL_SCANCODE_D && Scan::ENTER == SDL_SCANCODE_RETURN &&
              Scan::TAB == SDL_SCANCODE_TAB);
static_assert(Scan::ESCAPE == SDL_SCANCODE_ESCAPE && Scan::SPACE == SDL_SCANCODE_SPACE);
static_assert(Scan::UP == SDL_SCANCODE_UP && Scan::LEFT == SDL_SCANCODE_LEFT);
static_assert(Scan::LEFT_SHIFT == SDL_SCANCODE_LSHIFT && Scan::RIGHT_SHIFT == SDL_SCANCODE_RSHIFT);
// physical_for_key strips this bit to get a scancode back, so it has to be the very bit SDL sets.
static_assert(Key::SCANCODE_BIT == SDLK_SCANCODE_MASK);
static_assert(GamepadButton::A == SDL_CONTROLLER_BUTTON_A &&
              GamepadButton::BACK == SDL_CONTROLLER_BUTTON_BACK);
static_assert(GamepadButton::LEFT_SHOULDER == SDL_CONTROLLER_BUTTON_LEFTSHOULDER);
static_assert(GamepadButton::RIGHT_SHOULDER == SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);
static_assert(GamepadButton::DPAD_UP == SDL_CONTROLLER_BUTTON_DPAD_UP);
static_assert(GamepadButton::DPAD_RIGHT == SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
// SDL headers with a different number of buttons stop the build here.
static_assert(GamepadButton::COUNT == SDL_CONTROLLER_BUTTON_MAX);
static_assert(GamepadAxis::LEFT_X == SDL_CONTROLLER_AXIS_LEFTX &&
              GamepadAxis::RIGHT_Y == SDL_CONTROLLER_AXIS_RIGHTY);
static_assert(GamepadAxis::TRIGGER_RIGHT == SDL_CONTROLLER_AXIS_TRIGGERRIGHT);
static_assert(GamepadAxis::COUNT == SDL_CONTROLLER_AXIS_MAX);

namespace {

// Left and right modifiers share one text in the table below, so a name cannot be turned back into
// a single code.
struct Named {
    KeyCode code;
    const char* name;
};

// Keys whose name is not simply their printed character.
constexpr Named NAMES[] = {
    {Key::BACKSPACE, "Backspace"},
    {Key::TAB, "Tab"},
    {Key::ENTER, "Enter"},
    {Key::ESCAPE, "Esc"},
    {Key::SPACE, "Space"},
    {Key::DELETE, "Delete"},
    {Key::CAPS_LOCK, "CapsLock"},
    {Key::PRINT_SCREEN, "Print"},
    {Key::SCROLL_LOCK, "ScrollLock"},
    {Key::PAUSE, "Pause"},
    {Key::INSERT, "Insert"},
    {Key::HOME, "Home"},
    {Key::PAGE_UP, "PageUp"},
    {Key::END, "End"},
    {Key::PAGE_DOWN, "PageDown"},
    {Key::RIGHT, "Right"},
    {Key::LEFT, "Left"},
    {Key::DOWN, "Down"},
    {Key::UP, "Up"},
    {Key::NUM_LOCK, "NumLock"},
    {Key::KP_DIVIDE, "Kp /"},
    {Key::KP_MULTIPLY, "Kp *"},
    {Key::KP_MINUS, "Kp -"},
    {Key::KP_PLUS, "Kp +"},
    {Key::KP_ENTER, "Kp Enter"},
    {Key::KP_PERIOD, "Kp ."},
    {Key::LEFT_CTRL, "Ctrl"},
    {Key::RIGHT_CTRL, "Ctrl"},
    {Key::LEFT_SHIFT, "Shift"},
    {Key::RIGHT_SHIFT, "Shift"},
    {Key::LEFT_ALT, "Alt"},
    {Key::RIGHT_ALT, "Alt"},
    {Key::LEFT_META, "Meta"},
    {Key::RIGHT_META, "Meta"},
};

// US positions of the character keys that are not letters or digits.
constexpr struct {
    // Compared directly with the key code, since SDL gives these keys their unshifted ASCII
    // character as code.
    char c;
    Scancode scan;
} PUNCTUATION[] = {
    {' ', 44}, {'-', 45},  {'=', 46}, {'[', 47}, {']', 48}, {'\\', 49},
    {';', 51}, {'\'', 52}, {'`', 53}, {',', 54}, {'.', 55}, {'/', 56},
};

// Ends in a plus sign so the key name can follow directly: ctrl and shift give "Ctrl+Shift+", no
// modifiers give an empty string. The order is fixed whatever order the keys went down in.
std::string mods_text(const Modifiers& m) {
    std::string s;
    if (m.ctrl) s += "Ctrl+";
    if (m.alt) s += "Alt+";
    if (m.meta) s += "Meta+";
    if (m.shift) s += "Shift+";
    return s;
}

std::string point_text(Vec2 p) {
    return strformat("(%g,%g)", static_cast<double>(p.x), static_cast<double>(p.y));
}

}  // namespace

// Finds where a key sits on a US keyboard, from the code alone; the layout in use is not
// consulted. Codes with no known position give Scan::NONE.
Scancode physical_for_key(KeyCode code) {
    if (code >= Key::A && code <= Key::Z) return Scan::A + (code - Key::A);
    // NUM_3 gives 30 + 2 = 32. Zero is handled apart because its character code comes before 1
    // while its position comes after 9.
    if (code >= Key::NUM_1 && code <= Key::NUM_9) return 30 + (code - Key::NUM_1);
    if (code == Key::NUM_0) return 39;
    // These keys have ASCII control codes without the marker bit, so their positions cannot be
    // computed and are listed.
    switch (code) {
        case Key::ENTER:
            return Scan::ENTER;
        case Key::ESCAPE:
            return Scan::ESCAPE;
        case Key::BACKSPACE:
            return 42;
        case Key::TAB:
            return Scan::TAB;
        case Key::DELETE:
            return 76;
        default:
            break;
    }
    for (const auto& p : PUNCTUATION)
        if (code == p.c) return p.scan;
    // Keys without a character are their scancode with the marker bit.
    if ((code & Key::SCANCODE_BIT) != 0) {
        const Scancode s = code & ~Key::SCANCODE_BIT;
        // The range check keeps a code with stray high bits from passing as a scancode.
        if (s > 0 && s < SDL_NUM_SCANCODES) return s;
    }
    return Scan::NONE;
}

// Tries the table first, then the computed ranges, then SDL. The table must come first, or Kp
// Enter and the modifiers would get SDL's wording instead.
std::string key_name(KeyCode code) {
    // The empty result matters to describe, which prints the code number in its place.
    if (code == Key::NONE) return "";
    for (const auto& n : NAMES)
        if (n.code == code) return n.name;
    if (code >= Key::F1 && code <= Key::F12) return strformat("F%d", code - Key::F1 + 1);
    // Keypad 0 needs its own line because SDL numbers it after keypad 9, outside this run.
    if (code >= Key::KP_1 && code <= Key::KP_9) return strformat("Kp %d", code - Key::KP_1 + 1);
    if (code == Key::KP_0) return "Kp 0";
    // Space (32) and Delete (127) lie just outside the bounds and are named by the table. Letter
    // codes are lower case, so 'q' is shown as "Q".
    if (code > 32 && code < 127) return std::string(1, static_cast<char>(std::toupper(code)));
    // Anything else (other layouts' characters, media keys): SDL's own name when it has one.
    const char* sdl = SDL_GetKeyName(static_cast<SDL_Keycode>(code));
    // SDL owns the returned text and may reuse its buffer on a later call, hence the copy.
    return sdl ? std::string(sdl) : std::string();
}

// The scancode is the US position of the code, so on another layout it can differ from that of the
// key a user would really press.
KeyEvent key_event(KeyCode code, bool pressed, Modifiers mods, bool echo) {
    return KeyEvent{code, physical_for_key(code), pressed, echo, mods};
}

bool InputEvent::is_pressed() const {
    if (auto* k = as<KeyEvent>()) return k->pressed;
    if (auto* m = as<MouseButtonEvent>()) return m->pressed;
    if (auto* g = as<GamepadButtonEvent>()) return g->pressed;
    if (auto* t = as<TouchEvent>()) return t->pressed;
    // Motion, wheel, axis, drag and text events end here, so false alone does not mean that
    // something was released.
    return false;
}

bool InputEvent::is_echo() const {
    auto* k = as<KeyEvent>();
    return k && k->echo;
}

bool InputEvent::is_pointer() const {
    return is<MouseButtonEvent>() || is<MouseMotionEvent>() || is<MouseWheelEvent>() || is<TouchEvent>() ||
           is<DragEvent>();
}

std::string InputEvent::describe() const {
    // Computed for every event, but printed only for the types that have a press and a release.
    const char* state = is_pressed() ? "pressed" : "released";
    if (auto* k = as<KeyEvent>()) {
        const std::string name = key_name(k->code);
        // A held Ctrl+S gives "key Ctrl+S pressed echo", and a key without a name shows as "#" and
        // its code. The temporary strings behind c_str() last until the whole return expression is
        // done.
        return strformat("key %s%s %s%s", mods_text(k->mods).c_str(),
                         name.empty() ? strformat("#%d", k->code).c_str() : name.c_str(), state,
                         k->echo ? " echo" : "");
    }
    if (auto* m = as<MouseButtonEvent>())
        return strformat("mouse %d %s %s%s%s", m->button, point_text(m->position).c_str(), state,
                         m->double_click ? " double" : "", m->from_touch ? " from touch" : "");
    if (auto* m = as<MouseMotionEvent>())
        return strformat("motion %s by %s", point_text(m->position).c_str(), point_text(m->relative).c_str());
    if (auto* w = as<MouseWheelEvent>())
        return strformat("wheel %s by %s", point_text(w->position).c_str(), point_text(w->delta).c_str());
    if (auto* g = as<GamepadButtonEvent>())
        return strformat("pad %d button %d %s", g->device, g->button, state);
    if (auto* g = as<GamepadAxisEvent>())
        return strformat("pad %d axis %d %g", g->device, g->axis, static_cast<double>(g->value));
    if (auto* t = as<TouchEvent>())
        return strformat("touch %d %s %s%s", t->finger, point_text(t->position).c_str(), state,
                         t->from_mouse ? " from mouse" : "");
    if (auto* d = as<DragEvent>())
        return strformat("drag %d %s by %s%s", d->finger, point_text(d->position).c_str(),
                         point_text(d->relative).c_str(), d->from_mouse ? " from mouse" : "");
    if (auto* t = as<TextEvent>()) return strformat("text \"%s\"", t->text.c_str());
    // An event type without a branch above ends up here, so a newly added one is logged as plain
    // "event" until it gets its own.
    return "event";
}

}  // namespace engine
