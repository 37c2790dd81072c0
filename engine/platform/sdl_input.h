#pragma once
// SDL events into engine input events. The main loop calls `handle_sdl_event` for every event
// it polls; keyboard, mouse, wheel, text, game controller and finger events become engine
// events injected into `input()`, controllers are opened as they are plugged in, and losing
// the window's focus releases everything held.
//
// SDL's own touch-to-mouse and mouse-to-touch synthesis is switched off: `Input` makes the
// twins itself, the same on every platform.
#include <cstdint>
#include <map>
#include <optional>
#include <utility>

#include "engine/input/events.h"
#include "engine/input/input.h"
#include "engine/math/vec2.h"

union SDL_Event;
struct _SDL_GameController;

namespace engine {

// Sets the hints below (any time before the first pointer event; handle_sdl_event makes sure
// of it too).
void configure_sdl_input_hints();
// With the window up: the hints and the pointer system (cursor shapes, touch device count).
void init_sdl_input();
// SDL's game controller subsystem (already plugged-in controllers then arrive as device-added
// events). Starting it takes a while, so the App starts it once the first frame is on screen.
// False, with a warning, when controllers are unavailable; keyboard, mouse and touch work all
// the same.
bool start_sdl_controllers();
void handle_sdl_event(const SDL_Event& event);
// Before SDL_Quit: closes the opened controllers, frees the cursors made for set_cursor_shape
// and ends what init_sdl_input and start_sdl_controllers started.
void shutdown_sdl_input();
// Shows a system cursor; does nothing unless SDL video is up.
void apply_sdl_cursor(CursorShape shape);
// SDL's touch device count, 0 unless SDL video is up.
int sdl_touch_device_count();

// The size of the window the event belongs to, in SDL's window units and in drawable pixels.
// Engine positions are pixels: mouse coordinates are scaled by pixels / units, and touch
// coordinates (SDL gives 0..1) by the pixel size.
struct WindowMetrics {
    Vec2 units;
    Vec2 pixels;
    Vec2 scale() const;
};

class SdlInput {
public:
    SdlInput() = default;
    ~SdlInput();
    SdlInput(const SdlInput&) = delete;
    SdlInput& operator=(const SdlInput&) = delete;

    void handle(const SDL_Event& event, Input& input);
    // The engine event for one SDL event, none for those that carry no input (or that SDL
    // synthesised from the other pointer kind). Keeps the finger-index table.
    std::optional<InputEvent> translate(const SDL_Event& event, const WindowMetrics& metrics,
                                        Vec2 mouse_position);
    // Of the window with this id; falls back to the display server's window size.
    static WindowMetrics metrics_for(uint32_t window_id);
    void close_controllers();

private:
    int _finger_index(int64_t touch, int64_t finger, bool create);

    std::map<std::pair<int64_t, int64_t>, int> _fingers;
    std::map<int, _SDL_GameController*> _controllers;
};

}  // namespace engine
