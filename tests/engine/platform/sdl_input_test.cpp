/*
 * Checks how SDL events become the engine's input events and how these reach the Input service.
 * Small builders fill in raw SDL events, so no window or device is needed. One path calls
 * translate on an SdlInput and compares the text description of the result; the other passes
 * events to handle_sdl_event and then asks the installed Input which keys are held. Key names and
 * the key positions of a US keyboard are checked separately from a table.
 */
#include "engine/platform/sdl_input.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/core/service.h"
#include "engine/input/events.h"
#include "engine/input/input.h"

namespace {

namespace Key = engine::Key;
namespace Scan = engine::Scan;

TEST(KeyNames, PrintableNamesAndUsPositions) {
    const struct {
        engine::KeyCode code;
        const char* name;
        engine::Scancode physical;
    } cases[] = {
        {Key::G, "G", 10},
        {Key::W, "W", Scan::W},
        {Key::SPACE, "Space", Scan::SPACE},
        {Key::ESCAPE, "Esc", Scan::ESCAPE},
        {Key::ENTER, "Enter", Scan::ENTER},
        {Key::KP_ENTER, "Kp Enter", SDL_SCANCODE_KP_ENTER},
        {Key::TAB, "Tab", Scan::TAB},
        {Key::BACKSPACE, "Backspace", SDL_SCANCODE_BACKSPACE},
        {Key::DELETE, "Delete", SDL_SCANCODE_DELETE},
        {Key::NUM_0, "0", SDL_SCANCODE_0},
        {Key::NUM_1, "1", SDL_SCANCODE_1},
        {Key::NUM_9, "9", SDL_SCANCODE_9},
        {Key::KP_5, "Kp 5", SDL_SCANCODE_KP_5},
        {Key::F1, "F1", SDL_SCANCODE_F1},
        {Key::F12, "F12", SDL_SCANCODE_F12},
        {Key::UP, "Up", Scan::UP},
        {Key::LEFT, "Left", Scan::LEFT},
        {Key::PAGE_DOWN, "PageDown", SDL_SCANCODE_PAGEDOWN},
        {Key::LEFT_SHIFT, "Shift", Scan::LEFT_SHIFT},
        {Key::RIGHT_CTRL, "Ctrl", SDL_SCANCODE_RCTRL},
        {Key::SLASH, "/", SDL_SCANCODE_SLASH},
        {Key::QUOTE, "'", SDL_SCANCODE_APOSTROPHE},
        {Key::NONE, "", Scan::NONE},
    };
    // Names leave out the side, so left Shift is "Shift" and right Ctrl is "Ctrl", but they keep
    // the keypad apart: "Kp 5" is not "5", and its position differs too.
    for (const auto& c : cases) {
        EXPECT_EQ(engine::key_name(c.code), c.name) << c.code;
        EXPECT_EQ(engine::physical_for_key(c.code), c.physical) << c.name;
    }
    // The code is the Unicode value of é, and the name comes back as its two UTF-8 bytes.
    EXPECT_EQ(engine::key_name(0xe9), "\xc3\xa9");  // another layout's letter: SDL's name
}

SDL_Event sdl_event(uint32_t type) {
    SDL_Event e;
    // SDL_Event is a union, so the whole of it is zeroed before a builder fills one member. Fields
    // a builder leaves alone, such as the mouse's which, are then 0 and not stray memory.
    SDL_memset(&e, 0, sizeof(e));
    e.type = type;
    return e;
}

SDL_Event sdl_button(uint32_t type, uint8_t button, int x, int y, uint8_t clicks = 1) {
    SDL_Event e = sdl_event(type);
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    e.button.clicks = clicks;
    return e;
}

// SDL gives finger positions and movements as fractions of the window, from 0 to 1, unlike the
// mouse, which uses window units.
SDL_Event sdl_finger(uint32_t type, int64_t finger, float x, float y, float dx = 0, float dy = 0) {
    SDL_Event e = sdl_event(type);
    // Any id will do except SDL_MOUSE_TOUCHID, which marks touches that SDL made from the mouse.
    e.tfinger.touchId = 7;
    e.tfinger.fingerId = finger;
    e.tfinger.x = x;
    e.tfinger.y = y;
    e.tfinger.dx = dx;
    e.tfinger.dy = dy;
    return e;
}

SDL_Event sdl_axis(int which, uint8_t axis, int16_t value) {
    SDL_Event e = sdl_event(SDL_CONTROLLERAXISMOTION);
    e.caxis.which = which;
    e.caxis.axis = axis;
    e.caxis.value = value;
    return e;
}

SDL_Event sdl_key(uint32_t type, SDL_Keycode sym, SDL_Scancode scan, uint16_t mod, uint8_t repeat) {
    SDL_Event e = sdl_event(type);
    e.key.keysym.sym = sym;
    e.key.keysym.scancode = scan;
    e.key.keysym.mod = mod;
    e.key.repeat = repeat;
    return e;
}

TEST(SdlInput, TranslatesIntoWindowPixels) {
    // One translator serves the whole table, because it remembers which finger holds which touch
    // index.
    engine::SdlInput sdl;
    // A window of 640 x 360 units drawn at 1280 x 720 pixels.
    const engine::WindowMetrics metrics{{640, 360}, {1280, 720}};
    const auto describe = [&](const SDL_Event& e) {
        const std::optional<engine::InputEvent> out = sdl.translate(e, metrics, {5, 6});
        return out ? out->describe() : std::string("none");
    };
    // These two carry the ids SDL gives to events it made up from the other device. They must
    // yield nothing, or one press would arrive twice, as mouse and as touch.
    SDL_Event touch_mouse = sdl_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, 1);
    touch_mouse.button.which = SDL_TOUCH_MOUSEID;
    SDL_Event mouse_touch = sdl_finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f);
    mouse_touch.tfinger.touchId = SDL_MOUSE_TOUCHID;
    SDL_Event moved = sdl_event(SDL_MOUSEMOTION);
    moved.motion.x = 100;
    moved.motion.y = 50;
    moved.motion.xrel = -3;
    moved.motion.state = SDL_BUTTON_RMASK;
    SDL_Event text = sdl_event(SDL_TEXTINPUT);
    SDL_strlcpy(text.text.text, "\xc3\xa9t\xc3\xa9", sizeof(text.text.text));

    // The finger rows depend on their order. Finger 100 takes index 0 and 200 takes 1; once 100
    // lifts, 300 gets the free 0 while 200 keeps 1. Mouse positions double, so (10,20) becomes
    // (20,40), and fingers scale by the pixel size: 0.5 of 1280 is 640 and 0.25 of 720 is 180. For
    // the stick, 16384 / 32767 is 0.500015, while -32768 must give -1 and not slightly less.
    const struct {
        const char* what;
        SDL_Event event;
        std::string expected;
    } cases[] = {
        {"left", sdl_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 20), "mouse 1 (20,40) pressed"},
        {"right is our 2", sdl_button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 10, 20),
         "mouse 2 (20,40) released"},
        {"middle is our 3", sdl_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 0, 0),
         "mouse 3 (0,0) pressed"},
        {"double", sdl_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, 2, 2), "mouse 1 (2,4) pressed double"},
        {"SDL's own mouse from touch", touch_mouse, "none"},
        {"SDL's own touch from mouse", mouse_touch, "none"},
        {"motion", moved, "motion (200,100) by (-6,0)"},
        {"finger lands", sdl_finger(SDL_FINGERDOWN, 100, 0.5f, 0.25f), "touch 0 (640,180) pressed"},
        {"second finger", sdl_finger(SDL_FINGERDOWN, 200, 0.25f, 0.5f), "touch 1 (320,360) pressed"},
        {"first drags", sdl_finger(SDL_FINGERMOTION, 100, 0.75f, 0.25f, 0.25f, 0.0f),
         "drag 0 (960,180) by (320,0)"},
        {"first lifts", sdl_finger(SDL_FINGERUP, 100, 0.75f, 0.25f), "touch 0 (960,180) released"},
        {"third takes the free 0", sdl_finger(SDL_FINGERDOWN, 300, 0, 0), "touch 0 (0,0) pressed"},
        {"second still 1", sdl_finger(SDL_FINGERUP, 200, 0, 1), "touch 1 (0,720) released"},
        {"unknown finger", sdl_finger(SDL_FINGERMOTION, 999, 0, 0), "none"},
        {"stick full left", sdl_axis(2, SDL_CONTROLLER_AXIS_LEFTX, -32768), "pad 2 axis 0 -1"},
        {"stick half down", sdl_axis(2, SDL_CONTROLLER_AXIS_LEFTY, 16384), "pad 2 axis 1 0.500015"},
        {"Shift+Tab repeat", sdl_key(SDL_KEYDOWN, SDLK_TAB, SDL_SCANCODE_TAB, KMOD_LSHIFT, 1),
         "key Shift+Tab pressed echo"},
        {"text", text, "text \"\xc3\xa9t\xc3\xa9\""},
        {"quit is no input", sdl_event(SDL_QUIT), "none"},
    };
    for (const auto& c : cases) EXPECT_EQ(describe(c.event), c.expected) << c.what;

    // The key in the US W position that types z, as on a French keyboard: code follows the letter
    // and physical follows the place, so the two must not be derived from each other.
    const auto key = sdl.translate(sdl_key(SDL_KEYUP, SDLK_z, SDL_SCANCODE_W, KMOD_NONE, 0), metrics, {});
    ASSERT_TRUE(key && key->is<engine::KeyEvent>());
    EXPECT_EQ(key->as<engine::KeyEvent>()->code, Key::Z);
    EXPECT_EQ(key->as<engine::KeyEvent>()->physical, Scan::W);
}

TEST(SdlInput, HandleFeedsInputAndFocusLossReleases) {
    engine::Input in;
    // handle_sdl_event is given only the event, so this Input must be the installed service for
    // the key states below to change.
    engine::ScopedService<engine::Input> scope(in);
    engine::handle_sdl_event(sdl_key(SDL_KEYDOWN, SDLK_a, SDL_SCANCODE_Q, KMOD_NONE, 0));
    EXPECT_TRUE(in.is_key_pressed(Key::A));
    EXPECT_TRUE(in.is_physical_key_pressed(SDL_SCANCODE_Q));
    // With both hints at 0, SDL makes no mouse events from touches and no touches from the mouse.
    EXPECT_STREQ(SDL_GetHint(SDL_HINT_TOUCH_MOUSE_EVENTS), "0");
    EXPECT_STREQ(SDL_GetHint(SDL_HINT_MOUSE_TOUCH_EVENTS), "0");
    SDL_Event focus = sdl_event(SDL_WINDOWEVENT);
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    engine::handle_sdl_event(focus);
    // No key-up was sent. The loss of focus alone must release the key, since a release that
    // happens in another window would not arrive and the key would stay held.
    EXPECT_FALSE(in.is_key_pressed(Key::A));
}

}  // namespace
