/*
 * Turns polled SDL events into engine input events and injects them into `input()`.
 * `handle_sdl_event` passes each one to a single process-wide `SdlInput`, whose `handle` deals
 * with controllers coming and going and with lost focus itself, then works out the window metrics
 * for pointer events and leaves the rest to `translate`. That instance keeps the open controllers
 * and the finger numbers between events, while the cursors and start-up flags are globals here.
 * Cursor and touch-device queries run the other way, through the callbacks `init_sdl_input`
 * installs. Shutdown has to run while SDL is still up, or the handles cannot be given back.
 */
#include "engine/platform/sdl_input.h"

#include <SDL.h>

#include <algorithm>
#include <array>

#include "engine/core/log.h"
#include "engine/platform/display.h"

namespace engine {

namespace {

// Each KMOD mask used here covers the left and the right key, so a non-zero test is true when
// either is held.
Modifiers modifiers_of(uint16_t mod) {
    return Modifiers{.shift = (mod & KMOD_SHIFT) != 0,
                     .ctrl = (mod & KMOD_CTRL) != 0,
                     .alt = (mod & KMOD_ALT) != 0,
                     .meta = (mod & KMOD_GUI) != 0};
}

// SDL numbers the middle button 2 and the right one 3; ours are the other way round.
int button_of(uint8_t sdl_button) {
    switch (sdl_button) {
        case SDL_BUTTON_LEFT:
            return MouseButton::LEFT;
        case SDL_BUTTON_MIDDLE:
            return MouseButton::MIDDLE;
        case SDL_BUTTON_RIGHT:
            return MouseButton::RIGHT;
        case SDL_BUTTON_X1:
            return MouseButton::X1;
        case SDL_BUTTON_X2:
            return MouseButton::X2;
        default:
            // Numbers past X2 pass through unchanged, so a sixth button stays 6.
            return sdl_button;
    }
}

// Rebuilds the mask bit by bit instead of copying it, because the two numberings differ.
// SDL_BUTTON(b) is bit b - 1: a state of 4 is SDL's button 3, which `button_of` turns into
// MouseButton::RIGHT before its engine mask is added.
uint32_t buttons_of(uint32_t sdl_state) {
    uint32_t mask = 0;
    for (uint8_t b = 1; b <= 32; ++b)
        if (sdl_state & SDL_BUTTON(b)) mask |= mouse_button_mask(button_of(b));
    return mask;
}

// The raw range is lopsided: -32768 / 32767 comes out just below -1, hence the clamp. 16384 gives
// about 0.5. No dead zone is applied here, so a resting stick may still report small values.
float axis_of(int16_t raw) {
    return std::clamp(static_cast<float>(raw) / 32767.0f, -1.0f, 1.0f);
}

// Guards the SDL video calls that may be reached before the window exists or after SDL has ended.
bool video_up() {
    return SDL_WasInit(SDL_INIT_VIDEO) != 0;
}

SDL_SystemCursor system_cursor_of(CursorShape shape) {
    switch (shape) {
        case CursorShape::POINTING_HAND:
            return SDL_SYSTEM_CURSOR_HAND;
        case CursorShape::MOVE:
            return SDL_SYSTEM_CURSOR_SIZEALL;
        case CursorShape::IBEAM:
            return SDL_SYSTEM_CURSOR_IBEAM;
        case CursorShape::ARROW:
            // Shares the return below, so a value outside the enum also gets the arrow. Having no
            // default lets the compiler point out a new shape without a case.
            break;
    }
    return SDL_SYSTEM_CURSOR_ARROW;
}

// Made on first use, freed by shutdown_sdl_input (SDL would free them at quit anyway, but
// then these pointers would dangle into a later SDL_Init).
std::array<SDL_Cursor*, 4> g_cursors{};
bool g_hints_set = false;
// SDL counts subsystem starts. This flag keeps our share at one, matched by one quit in
// `shutdown_sdl_input`.
bool g_controllers_started = false;

SdlInput& sdl_input() {
    static SdlInput instance;
    return instance;
}

}  // namespace

// Pixels per window unit on each axis: 1280x720 units over 2560x1440 pixels gives {2, 2}. An axis
// with no size scales by 1, which avoids dividing by zero.
Vec2 WindowMetrics::scale() const {
    return {units.x > 0.0f ? pixels.x / units.x : 1.0f, units.y > 0.0f ? pixels.y / units.y : 1.0f};
}

// `translate` also drops events carrying SDL's synthetic device ids, which covers those queued
// before the hints were set.
void configure_sdl_input_hints() {
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    g_hints_set = true;
}

void init_sdl_input() {
    configure_sdl_input_hints();
    input().set_pointer_system(
        {.apply_cursor = apply_sdl_cursor, .touch_device_count = sdl_touch_device_count});
}

// May be called again: once started it returns at once, and after a failure the flag is still
// false, so the next call tries anew.
bool start_sdl_controllers() {
    if (g_controllers_started) return true;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        log::warn(strformat("Gamepads are unavailable: %s", SDL_GetError()));
        return false;
    }
    g_controllers_started = true;
    return true;
}

void handle_sdl_event(const SDL_Event& event) {
    if (!g_hints_set) configure_sdl_input_hints();
    sdl_input().handle(event, input());
}

void shutdown_sdl_input() {
    // Cleared first, so that the input module no longer holds `apply_sdl_cursor`, which would make
    // cursors again after they are freed below.
    input().set_pointer_system({});
    sdl_input().close_controllers();
    for (auto& c : g_cursors) {
        // Once video has ended SDL has already freed its cursors, so the pointer is just cleared.
        if (c && video_up()) SDL_FreeCursor(c);
        c = nullptr;
    }
    if (g_controllers_started) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    g_controllers_started = false;
}

void apply_sdl_cursor(CursorShape shape) {
    if (!video_up()) return;
    // The enum value is the slot in `g_cursors`. A new shape with value 4 or more is ignored until
    // the array grows.
    const auto index = static_cast<size_t>(shape);
    if (index >= g_cursors.size()) return;
    if (!g_cursors[index]) {
        g_cursors[index] = SDL_CreateSystemCursor(system_cursor_of(shape));
        // The slot stays null after a failure, so the next request for this shape tries again and
        // the cursor on screen is left as it was.
        if (!g_cursors[index]) {
            log::warn(strformat("Could not make the %s cursor: %s", to_string(shape), SDL_GetError()));
            return;
        }
    }
    SDL_SetCursor(g_cursors[index]);
}

int sdl_touch_device_count() {
    return video_up() ? SDL_GetNumTouchDevices() : 0;
}

SdlInput::~SdlInput() {
    // The process-wide instance dies after main returns, when SDL may be gone.
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER)) close_controllers();
}

// Clearing the map makes a second call do nothing, which matters because both shutdown and the
// destructor call this. `Input` is not told of any disconnection here.
void SdlInput::close_controllers() {
    for (auto& [id, controller] : _controllers)
        if (controller) SDL_GameControllerClose(controller);
    _controllers.clear();
}

WindowMetrics SdlInput::metrics_for(uint32_t window_id) {
    SDL_Window* window = video_up() ? SDL_GetWindowFromID(window_id) : nullptr;
    if (!window) {
        // With no such window the display's size serves as both units and pixels, so the scale is
        // 1.
        const Size2i size = display().window_size();
        const Vec2 v{static_cast<float>(size.w), static_cast<float>(size.h)};
        return {v, v};
    }
    int w = 0, h = 0, pw = 0, ph = 0;
    SDL_GetWindowSize(window, &w, &h);
#if SDL_VERSION_ATLEAST(2, 26, 0)
    SDL_GetWindowSizeInPixels(window, &pw, &ph);
#else
    SDL_GL_GetDrawableSize(window, &pw, &ph);
#endif
    // A window that reports no pixel size is taken to have one pixel per unit.
    if (pw <= 0 || ph <= 0) pw = w, ph = h;
    return {{static_cast<float>(w), static_cast<float>(h)}, {static_cast<float>(pw), static_cast<float>(ph)}};
}

// Maps SDL's finger id, paired with its touch device, to a small stable index. With 0, 1 and 2
// down, lifting finger 1 frees its number and the next finger to land gets 1 again. A known finger
// keeps its index even if `create` is set; an unknown one gives -1 unless it is.
int SdlInput::_finger_index(int64_t touch, int64_t finger, bool create) {
    const auto key = std::make_pair(touch, finger);
    auto it = _fingers.find(key);
    if (it != _fingers.end()) return it->second;
    if (!create) return -1;
    // The lowest index no other finger holds.
    int index = 0;
    for (bool taken = true; taken;) {
        taken = false;
        for (const auto& [k, i] : _fingers)
            if (i == index) taken = true;
        if (taken) ++index;
    }
    _fingers.emplace(key, index);
    return index;
}

// `mouse_position` is in engine pixels and serves wheel events alone, for SDL versions that do not
// report where the wheel turned.
std::optional<InputEvent> SdlInput::translate(const SDL_Event& e, const WindowMetrics& metrics,
                                              Vec2 mouse_position) {
    const Vec2 scale = metrics.scale();
    const auto point = [&](float x, float y) { return Vec2{x * scale.x, y * scale.y}; };
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // The keycode follows the keyboard layout, while the scancode names the key's place on
            // the board. Repeats of a held key arrive as further presses with `echo` set.
            return InputEvent(KeyEvent{.code = e.key.keysym.sym,
                                       .physical = static_cast<Scancode>(e.key.keysym.scancode),
                                       .pressed = e.type == SDL_KEYDOWN,
                                       .echo = e.key.repeat != 0,
                                       .mods = modifiers_of(e.key.keysym.mod)});
        case SDL_TEXTINPUT: {
            // The length is bounded by SDL's fixed buffer, so the read ends there even without a
            // terminator.
            std::string text(e.text.text, strnlen(e.text.text, sizeof(e.text.text)));
            if (text.empty()) return std::nullopt;
            return InputEvent(TextEvent{std::move(text)});
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID) return std::nullopt;
            // Mouse events carry no modifiers, so the keyboard state at the time of translation is
            // used. A click count of exactly 2 marks a double click; a third quick press does not.
            return InputEvent(MouseButtonEvent{
                .button = button_of(e.button.button),
                .position = point(static_cast<float>(e.button.x), static_cast<float>(e.button.y)),
                .pressed = e.type == SDL_MOUSEBUTTONDOWN,
                .double_click = e.type == SDL_MOUSEBUTTONDOWN && e.button.clicks == 2,
                .from_touch = false,
                .mods = modifiers_of(static_cast<uint16_t>(SDL_GetModState()))});
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) return std::nullopt;
            return InputEvent(MouseMotionEvent{
                .position = point(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)),
                .relative = point(static_cast<float>(e.motion.xrel), static_cast<float>(e.motion.yrel)),
                .buttons = buttons_of(e.motion.state),
                .mods = modifiers_of(static_cast<uint16_t>(SDL_GetModState()))});
        case SDL_MOUSEWHEEL: {
            if (e.wheel.which == SDL_TOUCH_MOUSEID) return std::nullopt;
            // Flipped means SDL reports the values with the opposite sign, as with natural
            // scrolling; multiplying by -1 turns them back.
            const float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
#if SDL_VERSION_ATLEAST(2, 26, 0)
            mouse_position = point(static_cast<float>(e.wheel.mouseX), static_cast<float>(e.wheel.mouseY));
#endif
#if SDL_VERSION_ATLEAST(2, 0, 18)
            // The precise values keep fractions of a notch, which the integer fields used by older
            // SDL lose.
            const Vec2 delta{e.wheel.preciseX * flip, e.wheel.preciseY * flip};
#else
            const Vec2 delta{static_cast<float>(e.wheel.x) * flip, static_cast<float>(e.wheel.y) * flip};
#endif
            return InputEvent(
                MouseWheelEvent{.position = mouse_position,
                                .delta = delta,
                                .mods = modifiers_of(static_cast<uint16_t>(SDL_GetModState()))});
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            return InputEvent(GamepadButtonEvent{.device = e.cbutton.which,
                                                 .button = e.cbutton.button,
                                                 .pressed = e.type == SDL_CONTROLLERBUTTONDOWN});
        case SDL_CONTROLLERAXISMOTION:
            return InputEvent(GamepadAxisEvent{
                .device = e.caxis.which, .axis = e.caxis.axis, .value = axis_of(e.caxis.value)});
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION: {
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) return std::nullopt;
            // A press alone may add a finger; motion and release must find one already in the
            // table.
            const int index = _finger_index(e.tfinger.touchId, e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
            if (index < 0) return std::nullopt;  // a finger we never saw land
            // Already in pixels, so `point` must not be applied: x = 0.5 on a 2560-pixel-wide
            // window is 1280.
            const Vec2 at{e.tfinger.x * metrics.pixels.x, e.tfinger.y * metrics.pixels.y};
            if (e.type == SDL_FINGERMOTION) {
                const Vec2 by{e.tfinger.dx * metrics.pixels.x, e.tfinger.dy * metrics.pixels.y};
                return InputEvent(DragEvent{.finger = index, .position = at, .relative = by});
            }
            // The index was read above, so the release still carries it while the number becomes
            // free for the next finger.
            if (e.type == SDL_FINGERUP) _fingers.erase({e.tfinger.touchId, e.tfinger.fingerId});
            return InputEvent(
                TouchEvent{.finger = index, .position = at, .pressed = e.type == SDL_FINGERDOWN});
        }
        default:
            return std::nullopt;
    }
}

void SdlInput::handle(const SDL_Event& e, Input& in) {
    switch (e.type) {
        case SDL_CONTROLLERDEVICEADDED: {
            // Here `which` is a device index, valid for opening. In the removal, button and axis
            // events it is the instance id, which is why the map is keyed by that.
            SDL_GameController* controller = SDL_GameControllerOpen(e.cdevice.which);
            if (!controller) {
                log::warn(strformat("Could not open gamepad %d: %s", e.cdevice.which, SDL_GetError()));
                return;
            }
            const int id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
            if (_controllers.count(id)) {
                // SDL counts opens of one device, so this close gives back the extra one and the
                // handle in the map stays usable.
                SDL_GameControllerClose(controller);  // a second notice for one device
                return;
            }
            _controllers[id] = controller;
            const char* name = SDL_GameControllerName(controller);
            in.connect_gamepad(id, name && *name ? name : "Gamepad");
            return;
        }
        case SDL_CONTROLLERDEVICEREMOVED: {
            auto it = _controllers.find(e.cdevice.which);
            if (it != _controllers.end()) {
                SDL_GameControllerClose(it->second);
                _controllers.erase(it);
            }
            in.disconnect_gamepad(e.cdevice.which);
            return;
        }
        case SDL_WINDOWEVENT:
            // Releases made after this go to another window, so without it keys and buttons would
            // stay held.
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) in.release_all();
            return;
        default:
            break;
    }
    // SDL_Event is a union, so the window id has to be read from the member that matches the type.
    uint32_t window_id = 0;
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            window_id = e.button.windowID;
            break;
        case SDL_MOUSEMOTION:
            window_id = e.motion.windowID;
            break;
        case SDL_MOUSEWHEEL:
            window_id = e.wheel.windowID;
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION:
            window_id = e.tfinger.windowID;
            break;
        default:
            break;
    }
    const bool pointer = e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP ||
                         e.type == SDL_MOUSEMOTION || e.type == SDL_MOUSEWHEEL || e.type == SDL_FINGERDOWN ||
                         e.type == SDL_FINGERUP || e.type == SDL_FINGERMOTION;
    // Finger events may come without a window id; the focused window then answers.
    if (pointer && window_id == 0 && video_up()) {
        // If neither focus gives a window, the id stays 0 and `metrics_for` falls back to the
        // display's size.
        SDL_Window* w = SDL_GetMouseFocus();
        if (!w) w = SDL_GetKeyboardFocus();
        if (w) window_id = SDL_GetWindowID(w);
    }
    // Keyboard, text and gamepad events hold no positions, so they skip the window lookup.
    const WindowMetrics metrics = pointer ? metrics_for(window_id) : WindowMetrics{};
    if (auto event = translate(e, metrics, in.mouse_position())) in.inject(std::move(*event));
}

}  // namespace engine
