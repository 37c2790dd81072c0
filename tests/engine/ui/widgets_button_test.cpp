/*
 * Checks buttons from two sides: what they draw in each state, and which signals they send for a
 * given input sequence. The drawing tests give each state its own colour, put a button into a
 * state through real input and read the colours back from its draw commands. The behaviour tests
 * collect signals into one string, so their order is compared together with their number. Size,
 * clipped text and the check box variant are checked with a test font that gives round numbers.
 */
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/input/events.h"
#include "engine/ui/button.h"
#include "engine/ui/check_box.h"
#include "engine/ui/style_box.h"
#include "tests/engine/ui/widgets_test_util.h"

namespace {

using namespace engine;
using namespace widgets_test;
using ui_test::UiFixture;
using DrawMode = BaseButton::DrawMode;

// Each state has its own value, in the red channel for backgrounds and in the green one for text,
// so a colour found in the draw list identifies both the state and its role.
const Color NORMAL_BG{0.1f, 0.0f, 0.0f};
const Color HOVER_BG{0.2f, 0.0f, 0.0f};
const Color PRESSED_BG{0.3f, 0.0f, 0.0f};
const Color HOVER_PRESSED_BG{0.4f, 0.0f, 0.0f};
const Color DISABLED_BG{0.5f, 0.0f, 0.0f};
const Color FOCUS_BG{0.6f, 0.0f, 0.0f};
const Color NORMAL_TEXT{0.0f, 0.1f, 0.0f};
const Color HOVER_TEXT{0.0f, 0.2f, 0.0f};
const Color PRESSED_TEXT{0.0f, 0.3f, 0.0f};
const Color HOVER_PRESSED_TEXT{0.0f, 0.4f, 0.0f};
const Color DISABLED_TEXT{0.0f, 0.5f, 0.0f};
const Color FOCUS_TEXT{0.0f, 0.6f, 0.0f};

// Spans 100 to 300 across and 100 to 140 down. INSIDE lies well within it and OUTSIDE is clear of
// it and of the second button used further down.
const Rect2 BUTTON_RECT{100, 100, 200, 40};
const Vec2 INSIDE{150, 120};
const Vec2 OUTSIDE{600, 500};
// Passed with motions while the button is down. A motion that reports no held button ends the
// press capture, so a drag without this mask would not be a drag.
const uint32_t LEFT_HELD = mouse_button_mask(MouseButton::LEFT);

// Overrides every style and font colour these tests look at, so nothing from the theme can show
// through. The focus style gets no margin, as it is laid over the others.
void style_every_state(Button& b) {
    b.set_font(test_font());
    b.add_style_override("normal", flat(NORMAL_BG, 4));
    b.add_style_override("hover", flat(HOVER_BG, 4));
    b.add_style_override("pressed", flat(PRESSED_BG, 4));
    b.add_style_override("hover_pressed", flat(HOVER_PRESSED_BG, 4));
    b.add_style_override("disabled", flat(DISABLED_BG, 4));
    b.add_style_override("focus", flat(FOCUS_BG));
    b.add_color_override("font_color", NORMAL_TEXT);
    b.add_color_override("font_hover_color", HOVER_TEXT);
    b.add_color_override("font_pressed_color", PRESSED_TEXT);
    b.add_color_override("font_hover_pressed_color", HOVER_PRESSED_TEXT);
    b.add_color_override("font_disabled_color", DISABLED_TEXT);
    b.add_color_override("font_focus_color", FOCUS_TEXT);
}

// ---- State precedence ----

struct StateCase {
    const char* name;  // also the test's name
    // Takes the base fixture because the derived one is declared further down. Steps that need the
    // pointer go through as_fixture().
    std::function<void(UiFixture&, Button&)> act;
    DrawMode mode;
    Color bg;
    Color text;
    // Kept apart from the mode because focus is an extra layer on top of a state, not a state of
    // its own.
    bool focus_drawn;
};

// Without it gtest shows the case as a dump of its bytes, pointers included.
void PrintTo(const StateCase& c, std::ostream* os) {
    *os << c.name;
}

// The steps are lambdas outside the class, so the input helpers are offered to them again as
// public methods.
class ButtonStates : public UiFixture, public ::testing::WithParamInterface<StateCase> {
public:
    // The fixture's input helpers, for the cases' steps.
    void pointer_to(Vec2 p, uint32_t held = 0) { move(p, held); }
    void button(Vec2 p, bool down) { press(p, down); }
};

TEST_P(ButtonStates, DrawsTheWinningStateStyleAndText) {
    const StateCase& c = GetParam();
    auto* b = place<Button>(tree.root(), BUTTON_RECT, "Go");
    style_every_state(*b);
    layout();
    // Runs after the layout pass, because the pointer steps rely on the button already having its
    // rectangle.
    c.act(*this, *b);

    EXPECT_EQ(b->draw_mode(), c.mode);
    const std::vector<Color> bgs = rect_colors(*b);
    // front() and back() need at least one rectangle, so an empty draw list ends the test here.
    ASSERT_FALSE(bgs.empty());
    EXPECT_EQ(bgs.front(), c.bg);
    // The focus style is drawn over everything else, so it comes last.
    EXPECT_EQ(bgs.back() == FOCUS_BG, c.focus_drawn);
    const std::vector<DrawnText> texts = texts_of(*b);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "Go");
    EXPECT_EQ(texts[0].style.color, c.text);
}

// The downcast is valid only because the test body passes itself to the step. It must not be used
// with a fixture of another type.
auto& as_fixture(UiFixture& f) {
    return static_cast<ButtonStates&>(f);
}

INSTANTIATE_TEST_SUITE_P(
    Ui, ButtonStates,
    ::testing::Values(StateCase{"at_rest", [](UiFixture&, Button&) {}, DrawMode::NORMAL, NORMAL_BG,
                                NORMAL_TEXT, false},
                      StateCase{"focused", [](UiFixture&, Button& b) { b.grab_focus(); }, DrawMode::NORMAL,
                                NORMAL_BG, FOCUS_TEXT, true},
                      StateCase{"hovered", [](UiFixture& f, Button&) { as_fixture(f).pointer_to(INSIDE); },
                                DrawMode::HOVER, HOVER_BG, HOVER_TEXT, false},
                      StateCase{"hovered_focused",
                                [](UiFixture& f, Button& b) {
                                    // Focus alone changes the text colour and adds the overlay.
                                    // Together with hover the overlay stays, but the hover text
                                    // colour wins.
                                    b.grab_focus();
                                    as_fixture(f).pointer_to(INSIDE);
                                },
                                DrawMode::HOVER, HOVER_BG, HOVER_TEXT, true},
                      StateCase{"held_over",
                                [](UiFixture& f, Button&) {
                                    as_fixture(f).pointer_to(INSIDE);
                                    // No step grabs the focus here, yet the case expects the
                                    // overlay: pressing the button focuses it.
                                    as_fixture(f).button(INSIDE, true);
                                },
                                DrawMode::HOVER_PRESSED, HOVER_PRESSED_BG, HOVER_PRESSED_TEXT, true},
                      StateCase{"held_dragged_off",
                                [](UiFixture& f, Button&) {
                                    as_fixture(f).pointer_to(INSIDE);
                                    as_fixture(f).button(INSIDE, true);
                                    // Off the button the held press no longer shows, so it returns
                                    // to the normal background. The focus from the press remains,
                                    // which is why the text has the focus colour.
                                    as_fixture(f).pointer_to(OUTSIDE, LEFT_HELD);
                                },
                                DrawMode::NORMAL, NORMAL_BG, FOCUS_TEXT, true},
                      StateCase{"held_off_kept_pressed",
                                [](UiFixture& f, Button& b) {
                                    // The same drag as in the case before, but the button keeps
                                    // its pressed look. The mode is PRESSED and not HOVER_PRESSED
                                    // because the pointer has left.
                                    b.set_keep_pressed_outside(true);
                                    as_fixture(f).pointer_to(INSIDE);
                                    as_fixture(f).button(INSIDE, true);
                                    as_fixture(f).pointer_to(OUTSIDE, LEFT_HELD);
                                },
                                DrawMode::PRESSED, PRESSED_BG, PRESSED_TEXT, true},
                      StateCase{"toggled_on",
                                [](UiFixture&, Button& b) {
                                    // Has to come first, because setting the pressed state has no
                                    // effect outside toggle mode.
                                    b.set_toggle_mode(true);
                                    b.set_button_pressed(true);
                                },
                                DrawMode::PRESSED, PRESSED_BG, PRESSED_TEXT, false},
                      StateCase{"toggled_on_hovered",
                                [](UiFixture& f, Button& b) {
                                    b.set_toggle_mode(true);
                                    b.set_button_pressed(true);
                                    as_fixture(f).pointer_to(INSIDE);
                                },
                                DrawMode::HOVER_PRESSED, HOVER_PRESSED_BG, HOVER_PRESSED_TEXT, false},
                      StateCase{"disabled_beats_all",
                                [](UiFixture& f, Button& b) {
                                    b.set_toggle_mode(true);
                                    b.set_button_pressed(true);
                                    // Focus is taken before the button is disabled. The case still
                                    // expects no overlay, so disabling hides it, and the toggled,
                                    // hovered and held looks lose as well.
                                    b.grab_focus();
                                    b.set_disabled(true);
                                    as_fixture(f).pointer_to(INSIDE);
                                    as_fixture(f).button(INSIDE, true);
                                },
                                DrawMode::DISABLED, DISABLED_BG, DISABLED_TEXT, false}),
    [](const ::testing::TestParamInfo<StateCase>& info) { return std::string(info.param.name); });

class ButtonWidget : public UiFixture {
protected:
    // Connects the four signals to the shared log, each word ending in a space, so a test can
    // compare a whole sequence with one string. The log is not cleared here, and tests that build
    // several buttons have to do that themselves.
    Button* make(const char* text = "Go") {
        auto* b = place<Button>(tree.root(), BUTTON_RECT, text);
        b->set_font(test_font());
        b->pressed.connect([this] { log += "pressed "; });
        b->button_down.connect([this] { log += "down "; });
        b->button_up.connect([this] { log += "up "; });
        b->toggled.connect([this](bool on) { log += on ? "on " : "off "; });
        layout();
        return b;
    }
    std::string log;
};

TEST_F(ButtonWidget, HoveredWhilePressedFallsBackToTheOverriddenPressedLook) {
    // A restyle that names only the ordinary states must not show the theme's own look while
    // the player holds the button down.
    auto* b = make();
    b->add_style_override("normal", flat(NORMAL_BG));
    b->add_style_override("hover", flat(HOVER_BG));
    b->add_style_override("pressed", flat(PRESSED_BG));
    b->add_color_override("font_pressed_color", PRESSED_TEXT);
    move(INSIDE);
    press(INSIDE, true);
    // Asserted first, because the fallback under test applies only in this combined state. In any
    // other one the checks below would prove nothing.
    ASSERT_EQ(b->draw_mode(), DrawMode::HOVER_PRESSED);
    EXPECT_EQ(rect_colors(*b).front(), PRESSED_BG);
    EXPECT_EQ(b->state_font_color(), PRESSED_TEXT);
    // Its own hover_pressed style wins once it has one.
    b->add_style_override("hover_pressed", flat(HOVER_PRESSED_BG));
    // The override is added while the button is still held, so the new look has to show without
    // any further input.
    EXPECT_EQ(rect_colors(*b).front(), HOVER_PRESSED_BG);
}

TEST_F(ButtonWidget, PressedFiresOnlyForAReleaseOverTheButton) {
    struct Case {
        const char* what;
        std::vector<std::pair<Vec2, int>> steps;  // point and action: 0 move, 1 press, 2 release
        bool press_mode;
        bool disabled;
        const char* want;
    };
    // What counts is where the release happens. Dragging off and back still gives pressed, since
    // the release is inside, while a press that began elsewhere gives nothing at all. In press
    // mode the signal comes with the press, so a release outside cannot cancel it. In each full
    // sequence pressed comes before up.
    const Case cases[] = {
        {"click", {{INSIDE, 0}, {INSIDE, 1}, {INSIDE, 2}}, false, false, "down pressed up "},
        {"released off the button",
         {{INSIDE, 0}, {INSIDE, 1}, {OUTSIDE, 0}, {OUTSIDE, 2}},
         false,
         false,
         "down up "},
        {"dragged off and back",
         {{INSIDE, 0}, {INSIDE, 1}, {OUTSIDE, 0}, {INSIDE, 0}, {INSIDE, 2}},
         false,
         false,
         "down pressed up "},
        {"pressed elsewhere, released on it",
         {{OUTSIDE, 0}, {OUTSIDE, 1}, {INSIDE, 0}, {INSIDE, 2}},
         false,
         false,
         ""},
        {"press mode fires on the press",
         {{INSIDE, 0}, {INSIDE, 1}, {OUTSIDE, 0}, {OUTSIDE, 2}},
         true,
         false,
         "down pressed up "},
        {"disabled", {{INSIDE, 0}, {INSIDE, 1}, {INSIDE, 2}}, false, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        // A fresh button for each case, freed at the end of the round, so neither its mode nor its
        // connections carry over to the next.
        auto* b = make();
        b->set_disabled(c.disabled);
        if (c.press_mode) b->set_action_mode(BaseButton::ActionMode::BUTTON_PRESS);
        bool held = false;
        for (const auto& [p, action] : c.steps) {
            // The motion carries the held mask only between a press and a release, as a real mouse
            // would report it.
            if (action == 0) move(p, held ? LEFT_HELD : 0);
            // The assignment updates held and passes the new value on in the same step.
            if (action == 1) press(p, held = true);
            if (action == 2) press(p, held = false);
        }
        EXPECT_EQ(log, c.want);
        // Whatever the sequence, no press may be left pending once the mouse button is up.
        EXPECT_FALSE(b->is_pressing());
        tree.root()->free_child(b);
    }
}

TEST_F(ButtonWidget, ToggleModeFlipsAndSignalsBeforePressed) {
    auto* b = make();
    b->set_toggle_mode(true);
    click(INSIDE);
    EXPECT_TRUE(b->button_pressed());
    click(INSIDE);
    EXPECT_FALSE(b->button_pressed());
    // The new state is announced before pressed, so a slot on pressed can already rely on it. Each
    // click gives down, the toggle, pressed and up, first with on and then with off.
    EXPECT_EQ(log, "down on pressed up down off pressed up ");

    log.clear();
    b->set_button_pressed(true);
    b->set_button_pressed(true);  // no change, no signal
    // Changes the state silently: the log keeps its single entry although the button is off
    // afterwards.
    b->set_button_pressed_no_signal(false);
    EXPECT_EQ(log, "on ");
    EXPECT_FALSE(b->button_pressed());

    // Outside toggle mode the state never turns on.
    b->set_toggle_mode(false);
    b->set_button_pressed(true);
    click(INSIDE);
    EXPECT_FALSE(b->button_pressed());
}

TEST_F(ButtonWidget, AcceptPressesTheFocusedButtonOnly) {
    struct Case {
        const char* what;
        bool focused;
        bool disabled;
        InputEvent event;
        bool want_pressed;
    };
    const Case cases[] = {
        {"Enter on the focused button", true, false, key_event(Key::ENTER, true), true},
        {"gamepad A on the focused button", true, false, GamepadButtonEvent{0, GamepadButton::A, true}, true},
        {"a held Enter's repeats", true, false, key_event(Key::ENTER, true, {}, true), false},
        {"Enter without focus", false, false, key_event(Key::ENTER, true), false},
        {"Enter on a disabled button", true, true, key_event(Key::ENTER, true), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        unhandled.clear();
        // Holds the focus in the case where the tested button must not have it. Its signals are
        // not connected to the log, so a key it accepts leaves no trace there.
        auto* other = place<Button>(tree.root(), {400, 100, 100, 40}, "Other");
        auto* b = make();
        (c.focused ? static_cast<Control*>(b) : other)->grab_focus();
        // Disabled after the focus was taken, so the case covers a button that becomes disabled
        // while it may still be the owner.
        b->set_disabled(c.disabled);
        input.inject(c.event);
        // Accepting by key or gamepad gives pressed alone, without the down and up that a mouse
        // click adds around it.
        EXPECT_EQ(log, c.want_pressed ? "pressed " : "");
        // A press the button took never reaches the game.
        if (c.want_pressed) {
            EXPECT_TRUE(unhandled.empty());
        }
        tree.root()->free_child(b);
        tree.root()->free_child(other);
    }
}

TEST_F(ButtonWidget, AButtonFreedByItsOwnSlotStopsCleanly) {
    auto* b = make();
    // Connected after the logging slot, so the word is written before the button goes away. The up
    // signal that would normally follow must not be sent from a freed button, and so the log ends
    // there.
    b->pressed.connect([this, b] { tree.root()->free_child(b); });
    click(INSIDE);
    EXPECT_EQ(log, "down pressed ");
    EXPECT_EQ(tree.root()->child_count(), 0u);
    click(INSIDE);  // nothing there any more
    EXPECT_EQ(log, "down pressed ");
}

TEST_F(ButtonWidget, MinimumSizeHoldsTextIconAndTheWidestStateMargins) {
    auto* b = make("Play");  // 4 code points at 16 px: 32 by 20
    b->add_style_override("normal", flat(NORMAL_BG, 4));
    // The widest margin, 10 on each side, belongs to a state that is not active. The minimum size
    // has to allow for it anyway, or the button would change size when hovered.
    b->add_style_override("hover", flat(HOVER_BG, 10));
    b->add_style_override("pressed", flat(PRESSED_BG, 4));
    b->add_style_override("hover_pressed", flat(PRESSED_BG, 4));
    b->add_style_override("disabled", flat(DISABLED_BG, 4));
    // Text of 32 by 20 plus 10 on each side gives 52 by 40.
    EXPECT_EQ(b->combined_minimum_size(), Vec2(32 + 20, 20 + 20));
    b->set_icon(Texture::create(Image(12, 30)));
    b->add_constant_override("h_separation", 6);
    // Widths add up while heights take the larger part: 32 + 6 + 12 + 20 = 70 across, and the
    // icon's 30 instead of the text's 20 plus margins, so 50 down.
    EXPECT_EQ(b->combined_minimum_size(), Vec2(32 + 6 + 12 + 20, 30 + 20));
    b->set_clip_text(true);
    // Clipped text asks for no width, which leaves 6 + 12 + 20 = 38. The separation still counts,
    // and the height is unchanged.
    EXPECT_EQ(b->combined_minimum_size(), Vec2(6 + 12 + 20, 30 + 20));
}

TEST_F(ButtonWidget, ClippedTextEndsInAnEllipsisOnACodePoint) {
    // The accented letters take two bytes each, so cutting by bytes instead of code points could
    // split one. The margin of 4 on each side leaves 40 of the 48 pixels for text.
    auto* b = place<Button>(tree.root(), {0, 0, 48, 30}, "\xC3\xA9t\xC3\xA9 \xC3\xA0 Paris");
    b->set_font(test_font());
    b->add_style_override("normal", flat(NORMAL_BG, 4));
    b->set_clip_text(true);
    layout();
    // 40 px of content holds five 8 px code points: four and the ellipsis.
    EXPECT_EQ(joined_text(*b), "\xC3\xA9t\xC3\xA9 \xE2\x80\xA6");
}

TEST_F(ButtonWidget, CheckBoxTogglesAndShowsTheIconOfItsState) {
    auto* box = place<CheckBox>(tree.root(), BUTTON_RECT, "Music");
    box->set_font(test_font());
    box->set_flat(true);  // no state style: only the box's own drawing
    bool last = false;
    box->toggled.connect([&](bool on) { last = on; });
    layout();

    // Drawn box: an outline, and a filled square once checked.
    EXPECT_TRUE(commands_of<draw::Rect>(*box).empty());
    click(INSIDE);
    EXPECT_TRUE(box->button_pressed());
    EXPECT_TRUE(last);
    // Only filled rectangles are counted here, so the outline of the box does not interfere: none
    // before the click, one mark after it.
    EXPECT_EQ(commands_of<draw::Rect>(*box).size(), 1u);

    // The three textures have the same size and are told apart only by their handles.
    auto off = Texture::create(Image(22, 22));
    auto on = Texture::create(Image(22, 22));
    auto on_hover = Texture::create(Image(22, 22));
    box->set_check_icon(false, off);
    box->set_check_icon(true, on);
    // The last argument marks the hovered variant. Only the checked state gets one, and it must
    // win over the resting icon while the pointer is on the box.
    box->set_check_icon(true, on_hover, true);
    move(INSIDE);
    EXPECT_EQ(box->current_check_icon(), on_hover);
    move(OUTSIDE);
    EXPECT_EQ(box->current_check_icon(), on);
    click(INSIDE);
    // The pointer leaves after the click, so the icon checked next is the resting one for the
    // unchecked state.
    move(OUTSIDE);
    EXPECT_FALSE(box->button_pressed());
    EXPECT_EQ(box->current_check_icon(), off);  // no hovered icon for unchecked: the resting one
    const auto icons = commands_of<draw::TextureRect>(*box);
    // One icon in total: the texture of the current state is drawn and the other two are not. It
    // also keeps its own 22 by 22 size instead of filling the button.
    ASSERT_EQ(icons.size(), 1u);
    EXPECT_EQ(icons[0].texture, off);
    EXPECT_EQ(icons[0].rect.size, Vec2(22, 22));
    // The text starts after the box.
    const auto texts = texts_of(*box);
    ASSERT_EQ(texts.size(), 1u);
    // The distance is not fixed, only the order: the text may start at the right edge of the box
    // or after it, but not over it.
    EXPECT_GE(texts[0].baseline.x, box->box_rect().end().x);
}

}  // namespace
