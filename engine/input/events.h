#pragma once
// Input events. One value type, `InputEvent`, holds one payload of a closed set (a std::variant)
// plus the `handled` flag the dispatch phases share. Consumers ask `as<KeyEvent>()` and friends,
// or std::visit the payload. Positions are window pixels, x to the right and y downward.
//
// Key codes are the SDL key code values (a letter's code is its lower-case ASCII character;
// keys without a character carry their scancode with bit 30 set); physical keys are scancodes,
// the key's position on a US layout whatever the active layout prints on it.
#include <cstdint>
#include <string>
#include <type_traits>
#include <variant>

#include "engine/math/vec2.h"

namespace engine {

using KeyCode = int32_t;
using Scancode = int32_t;

namespace Key {
constexpr KeyCode SCANCODE_BIT = 1 << 30;
constexpr KeyCode from_scancode(Scancode s) {
    return s | SCANCODE_BIT;
}

constexpr KeyCode NONE = 0;
constexpr KeyCode BACKSPACE = 8;
constexpr KeyCode TAB = 9;
constexpr KeyCode ENTER = 13;
constexpr KeyCode ESCAPE = 27;
constexpr KeyCode SPACE = 32;
constexpr KeyCode QUOTE = '\'';
constexpr KeyCode COMMA = ',';
constexpr KeyCode MINUS = '-';
constexpr KeyCode PERIOD = '.';
constexpr KeyCode SLASH = '/';
constexpr KeyCode NUM_0 = '0';
constexpr KeyCode NUM_1 = '1';
constexpr KeyCode NUM_2 = '2';
constexpr KeyCode NUM_3 = '3';
constexpr KeyCode NUM_4 = '4';
constexpr KeyCode NUM_5 = '5';
constexpr KeyCode NUM_6 = '6';
constexpr KeyCode NUM_7 = '7';
constexpr KeyCode NUM_8 = '8';
constexpr KeyCode NUM_9 = '9';
constexpr KeyCode SEMICOLON = ';';
constexpr KeyCode EQUALS = '=';
constexpr KeyCode LEFT_BRACKET = '[';
constexpr KeyCode BACKSLASH = '\\';
constexpr KeyCode RIGHT_BRACKET = ']';
constexpr KeyCode BACKQUOTE = '`';
constexpr KeyCode A = 'a';
constexpr KeyCode B = 'b';
constexpr KeyCode C = 'c';
constexpr KeyCode D = 'd';
constexpr KeyCode E = 'e';
constexpr KeyCode F = 'f';
constexpr KeyCode G = 'g';
constexpr KeyCode H = 'h';
constexpr KeyCode I = 'i';
constexpr KeyCode J = 'j';
constexpr KeyCode K = 'k';
constexpr KeyCode L = 'l';
constexpr KeyCode M = 'm';
constexpr KeyCode N = 'n';
constexpr KeyCode O = 'o';
constexpr KeyCode P = 'p';
constexpr KeyCode Q = 'q';
constexpr KeyCode R = 'r';
constexpr KeyCode S = 's';
constexpr KeyCode T = 't';
constexpr KeyCode U = 'u';
constexpr KeyCode V = 'v';
constexpr KeyCode W = 'w';
constexpr KeyCode X = 'x';
constexpr KeyCode Y = 'y';
constexpr KeyCode Z = 'z';
constexpr KeyCode DELETE = 127;
constexpr KeyCode CAPS_LOCK = from_scancode(57);
constexpr KeyCode F1 = from_scancode(58);
constexpr KeyCode F2 = from_scancode(59);
constexpr KeyCode F3 = from_scancode(60);
constexpr KeyCode F4 = from_scancode(61);
constexpr KeyCode F5 = from_scancode(62);
constexpr KeyCode F6 = from_scancode(63);
constexpr KeyCode F7 = from_scancode(64);
constexpr KeyCode F8 = from_scancode(65);
constexpr KeyCode F9 = from_scancode(66);
constexpr KeyCode F10 = from_scancode(67);
constexpr KeyCode F11 = from_scancode(68);
constexpr KeyCode F12 = from_scancode(69);
constexpr KeyCode PRINT_SCREEN = from_scancode(70);
constexpr KeyCode SCROLL_LOCK = from_scancode(71);
constexpr KeyCode PAUSE = from_scancode(72);
constexpr KeyCode INSERT = from_scancode(73);
constexpr KeyCode HOME = from_scancode(74);
constexpr KeyCode PAGE_UP = from_scancode(75);
constexpr KeyCode END = from_scancode(77);
constexpr KeyCode PAGE_DOWN = from_scancode(78);
constexpr KeyCode RIGHT = from_scancode(79);
constexpr KeyCode LEFT = from_scancode(80);
constexpr KeyCode DOWN = from_scancode(81);
constexpr KeyCode UP = from_scancode(82);
constexpr KeyCode NUM_LOCK = from_scancode(83);
constexpr KeyCode KP_DIVIDE = from_scancode(84);
constexpr KeyCode KP_MULTIPLY = from_scancode(85);
constexpr KeyCode KP_MINUS = from_scancode(86);
constexpr KeyCode KP_PLUS = from_scancode(87);
constexpr KeyCode KP_ENTER = from_scancode(88);
constexpr KeyCode KP_1 = from_scancode(89);
constexpr KeyCode KP_2 = from_scancode(90);
constexpr KeyCode KP_3 = from_scancode(91);
constexpr KeyCode KP_4 = from_scancode(92);
constexpr KeyCode KP_5 = from_scancode(93);
constexpr KeyCode KP_6 = from_scancode(94);
constexpr KeyCode KP_7 = from_scancode(95);
constexpr KeyCode KP_8 = from_scancode(96);
constexpr KeyCode KP_9 = from_scancode(97);
constexpr KeyCode KP_0 = from_scancode(98);
constexpr KeyCode KP_PERIOD = from_scancode(99);
constexpr KeyCode LEFT_CTRL = from_scancode(224);
constexpr KeyCode LEFT_SHIFT = from_scancode(225);
constexpr KeyCode LEFT_ALT = from_scancode(226);
constexpr KeyCode LEFT_META = from_scancode(227);
constexpr KeyCode RIGHT_CTRL = from_scancode(228);
constexpr KeyCode RIGHT_SHIFT = from_scancode(229);
constexpr KeyCode RIGHT_ALT = from_scancode(230);
constexpr KeyCode RIGHT_META = from_scancode(231);
}  // namespace Key

// Scancodes of the keys the game reads by position (the rest: `physical_for_key`).
namespace Scan {
constexpr Scancode NONE = 0;
constexpr Scancode A = 4;
constexpr Scancode D = 7;
constexpr Scancode S = 22;
constexpr Scancode W = 26;
constexpr Scancode ENTER = 40;
constexpr Scancode ESCAPE = 41;
constexpr Scancode TAB = 43;
constexpr Scancode SPACE = 44;
constexpr Scancode RIGHT = 79;
constexpr Scancode LEFT = 80;
constexpr Scancode DOWN = 81;
constexpr Scancode UP = 82;
constexpr Scancode LEFT_SHIFT = 225;
constexpr Scancode RIGHT_SHIFT = 229;
}  // namespace Scan

// The scancode of the key that prints `code` on a US layout; NONE when no key does.
Scancode physical_for_key(KeyCode code);
// A short printable name for prompts: "G", "Space", "Esc", "Enter", "F3", "Up", "Kp 5", "/".
// Empty for NONE and codes nobody names.
std::string key_name(KeyCode code);

namespace MouseButton {
constexpr int LEFT = 1;
constexpr int RIGHT = 2;
constexpr int MIDDLE = 3;
constexpr int X1 = 8;
constexpr int X2 = 9;
}  // namespace MouseButton

// Bit of a mouse button in a held-buttons mask; 0 for an index outside 1..32.
constexpr uint32_t mouse_button_mask(int button) {
    return button >= 1 && button <= 32 ? (1u << (button - 1)) : 0u;
}

// The values of SDL's game controller buttons and axes.
namespace GamepadButton {
constexpr int A = 0;
constexpr int B = 1;
constexpr int X = 2;
constexpr int Y = 3;
constexpr int BACK = 4;
constexpr int GUIDE = 5;
constexpr int START = 6;
constexpr int LEFT_STICK = 7;
constexpr int RIGHT_STICK = 8;
constexpr int LEFT_SHOULDER = 9;
constexpr int RIGHT_SHOULDER = 10;
constexpr int DPAD_UP = 11;
constexpr int DPAD_DOWN = 12;
constexpr int DPAD_LEFT = 13;
constexpr int DPAD_RIGHT = 14;
constexpr int COUNT = 21;
}  // namespace GamepadButton

namespace GamepadAxis {
constexpr int LEFT_X = 0;
constexpr int LEFT_Y = 1;  // positive downward
constexpr int RIGHT_X = 2;
constexpr int RIGHT_Y = 3;
constexpr int TRIGGER_LEFT = 4;  // 0..1
constexpr int TRIGGER_RIGHT = 5;
constexpr int COUNT = 6;
}  // namespace GamepadAxis

struct Modifiers {
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
    bool meta = false;
    constexpr bool any() const { return shift || ctrl || alt || meta; }
    constexpr bool operator==(const Modifiers&) const = default;
};

struct KeyEvent {
    KeyCode code = Key::NONE;
    Scancode physical = Scan::NONE;
    bool pressed = false;
    bool echo = false;  // an auto-repeat of a held key
    Modifiers mods{};
};

struct MouseButtonEvent {
    int button = MouseButton::LEFT;
    Vec2 position{};
    bool pressed = false;
    bool double_click = false;
    // Made from a touch (every touch press and release also arrives as a left press and
    // release); consumers that read the touch itself ignore these.
    bool from_touch = false;
    Modifiers mods{};
};

struct MouseMotionEvent {
    Vec2 position{};
    Vec2 relative{};
    uint32_t buttons = 0;  // held buttons, `mouse_button_mask` bits
    Modifiers mods{};
    constexpr bool is_held(int button) const { return (buttons & mouse_button_mask(button)) != 0; }
};

struct MouseWheelEvent {
    Vec2 position{};  // the pointer's
    Vec2 delta{};     // y > 0 scrolls away from the user, x > 0 to the right
    Modifiers mods{};
};

struct GamepadButtonEvent {
    int device = 0;
    int button = 0;
    bool pressed = false;
};

struct GamepadAxisEvent {
    int device = 0;
    int axis = 0;
    float value = 0.0f;  // sticks -1..1, triggers 0..1
};

// Fingers are small indices: the lowest index not held by another finger when it lands.
struct TouchEvent {
    int finger = 0;
    Vec2 position{};
    bool pressed = false;
    bool from_mouse = false;  // emulated from the left mouse button
};

struct DragEvent {
    int finger = 0;
    Vec2 position{};
    Vec2 relative{};
    bool from_mouse = false;
};

// Entered text (UTF-8), for text fields; separate from the key that produced it.
struct TextEvent {
    std::string text;
};

class InputEvent {
public:
    using Payload = std::variant<KeyEvent, MouseButtonEvent, MouseMotionEvent, MouseWheelEvent,
                                 GamepadButtonEvent, GamepadAxisEvent, TouchEvent, DragEvent, TextEvent>;

    InputEvent() = default;
    template <class T>
    requires(!std::is_same_v<std::remove_cvref_t<T>, InputEvent> && std::is_constructible_v<Payload, T>)
        InputEvent(T&& payload)  // NOLINT: implicit from a payload is the point
        : data(std::forward<T>(payload)) {}

    template <class T>
    bool is() const {
        return std::holds_alternative<T>(data);
    }
    template <class T>
    const T* as() const {
        return std::get_if<T>(&data);
    }
    template <class T>
    T* as() {
        return std::get_if<T>(&data);
    }

    // Any phase may mark the event; later phases then never see it. Mutable so a consumer
    // holding a const view can still take the event.
    void set_handled() const { handled = true; }

    // A key, mouse button, gamepad button or touch going down (echoes included).
    bool is_pressed() const;
    bool is_echo() const;
    // Mouse buttons, motion and wheel (from_touch ones too), touches and drags.
    bool is_pointer() const;
    // One line for logs and test failures, e.g. "key G pressed", "touch 1 (10,20) released".
    std::string describe() const;

    Payload data;
    mutable bool handled = false;
};

// Shorthands for building events (tests, headless runs). The physical key is the US position
// of `code`.
KeyEvent key_event(KeyCode code, bool pressed, Modifiers mods = {}, bool echo = false);

}  // namespace engine
