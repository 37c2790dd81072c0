/*
 * Checks the palette's builders and stylers by comparing the settings they leave on boxes, labels,
 * rules, buttons and text fields with values written out per case. The expected look of a flat box
 * travels as one value to a shared helper, which compares it side by side and corner by corner.
 * Plain tests read the built objects directly. The fixture tests put real controls in a tree, lay
 * them out, then move and press the pointer, so the box that is read comes from the control's own
 * state. Layout has to come before positions are read, and the pointer must be released and moved
 * away before the next button is tried.
 */
#include "game/ui/ui.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/control_test_util.h"
#include "support/color_checks.h"

namespace {

using engine::Color;
using engine::Side;
using engine::StyleBoxFlat;
namespace UI = game::UI;
using test_support::expect_color;

// Border width, radius and expand margin are single numbers because expect_box demands the same
// value on each side or corner. Only the content margins differ by side, and their order has to
// match engine::side_index, which picks the entry.
struct BoxWant {
    Color bg;
    Color border;
    float border_width;
    float radius;
    float margins[4];  // left, top, right, bottom
    Color shadow;
    float shadow_size;
    float expand;
};

void expect_box(const std::shared_ptr<engine::StyleBox>& style, const BoxWant& want,
                const std::string& what) {
    // A null style casts to null as well, so a missing box and a box of another type end in the
    // same failure. The assertion below leaves only this helper; the calling test carries on with
    // its next case.
    const auto* box = dynamic_cast<const StyleBoxFlat*>(style.get());
    ASSERT_NE(box, nullptr) << what;
    expect_color(box->bg_color(), want.bg, what + " background");
    expect_color(box->border_color(), want.border, what + " border");
    for (Side s : {Side::LEFT, Side::TOP, Side::RIGHT, Side::BOTTOM}) {
        const auto i = engine::side_index(s);
        EXPECT_FLOAT_EQ(box->border_width(s), want.border_width) << what << " border side " << i;
        EXPECT_FLOAT_EQ(box->content_margin(s), want.margins[i]) << what << " margin side " << i;
        EXPECT_FLOAT_EQ(box->expand_margin(s), want.expand) << what << " expand side " << i;
    }
    for (auto c : {engine::Corner::TOP_LEFT, engine::Corner::TOP_RIGHT, engine::Corner::BOTTOM_RIGHT,
                   engine::Corner::BOTTOM_LEFT})
        EXPECT_FLOAT_EQ(box->corner_radius(c), want.radius) << what;
    EXPECT_FLOAT_EQ(box->shadow_size(), want.shadow_size) << what;
    // The colour is compared only where a shadow is expected, so cases with shadow size 0 can pass
    // any colour. The size itself is still checked to be 0.
    if (want.shadow_size > 0) expect_color(box->shadow_color(), want.shadow, what + " shadow");
}

TEST(UiBuilders, BoxesCarryExactlyTheSettingsTheyName) {
    const Color none{0, 0, 0, 0};
    struct Case {
        std::string what;
        std::shared_ptr<StyleBoxFlat> box;
        BoxWant want;
    };
    // The numbers show how arguments map to sides. box(…, 1, 3, 5, 7) means border 1, radius 3,
    // then horizontal 5 and vertical 7, giving margins {5, 7, 5, 7}. A panel takes top and bottom
    // separately, so 28, 26, 22 becomes {28, 26, 28, 22}.
    const std::vector<Case> cases = {
        {"box defaults",
         UI::box(UI::SURFACE, UI::BORDER),
         {UI::SURFACE, UI::BORDER, 2, 6, {16, 8, 16, 8}, none, 0, 0}},
        {"box(…, 1, 3, 5, 7)",
         UI::box(UI::GOOD, UI::DANGER, 1, 3, 5, 7),
         {UI::GOOD, UI::DANGER, 1, 3, {5, 7, 5, 7}, none, 0, 0}},
        {"panel()", UI::panel(), {UI::PANEL, UI::BORDER, 2, 8, {28, 26, 28, 22}, UI::SHADOW, 12, 0}},
        // Borderless and square, yet it still casts the shadow.
        {"panel(0, 0, 24, 22, 22)",
         UI::panel(0, 0, 24, 22, 22),
         {UI::PANEL, UI::BORDER, 0, 0, {24, 22, 24, 22}, UI::SHADOW, 12, 0}},
        {"panel with another background",
         UI::panel(2, 8, 28, 26, 22, UI::ACCENT_SURFACE),
         {UI::ACCENT_SURFACE, UI::BORDER, 2, 8, {28, 26, 28, 22}, UI::SHADOW, 12, 0}},
        {"focus_ring()",
         UI::focus_ring(),
         {none, UI::ACCENT.with_alpha(0.95f), 2, 6, {0, 0, 0, 0}, none, 0, 4}},
    };
    for (const Case& c : cases) expect_box(c.box, c.want, c.what);

    // Each call builds a new box: changing one leaves the next untouched.
    auto a = UI::box(UI::SURFACE, UI::BORDER);
    a->set_bg_color(UI::DANGER);
    // Compares pointers. The first box is still held by a, so a new one cannot reuse its address
    // and the inequality is meaningful.
    EXPECT_NE(a, UI::box(UI::SURFACE, UI::BORDER));
    expect_color(UI::box(UI::SURFACE, UI::BORDER)->bg_color(), UI::SURFACE, "a fresh box");
}

TEST(UiBuilders, LabelsSetAnOutlineOnlyWhenAskedAndLetTheMouseThrough) {
    struct Case {
        int outline;
        bool has_outline;
    };
    // A negative outline counts as none, just like 0, and must leave neither the colour nor the
    // size override behind.
    for (const Case c : {Case{0, false}, Case{-3, false}, Case{4, true}}) {
        auto l = UI::label("Gold", 17, UI::WARNING, c.outline);
        SCOPED_TRACE(c.outline);
        EXPECT_EQ(l->text(), "Gold");
        EXPECT_EQ(l->get_font_size(), 17);
        expect_color(l->get_color("font_color"), UI::WARNING, "font colour");
        EXPECT_EQ(l->mouse_filter(), engine::MouseFilter::IGNORE);
        EXPECT_EQ(l->has_color_override("font_outline_color"), c.has_outline);
        EXPECT_EQ(l->has_constant_override("outline_size"), c.has_outline);
        if (c.has_outline) {
            expect_color(l->get_color("font_outline_color"), UI::OUTLINE, "outline colour");
            EXPECT_EQ(l->get_constant("outline_size"), c.outline);
        }
        // No builder of the palette sets a font.
        EXPECT_FALSE(l->has_font_override("font"));
    }

    auto h = UI::hint("Press E");
    EXPECT_EQ(h->get_font_size(), 15);
    expect_color(h->get_color("font_color"), UI::TEXT_FAINT, "hint colour");
    EXPECT_EQ(h->get_constant("outline_size"), 4);
    EXPECT_EQ(h->horizontal_alignment(), engine::HorizontalAlignment::LEFT);
}

TEST(UiBuilders, RuleKeepsItsWidthCentredAndZeroMeansFillOnly) {
    auto r = UI::rule();
    EXPECT_EQ(r->custom_minimum_size(), (engine::Vec2{220, 2}));
    EXPECT_EQ(r->h_size_flags(), engine::SizeFlags::SHRINK_CENTER);
    EXPECT_EQ(r->mouse_filter(), engine::MouseFilter::IGNORE);
    expect_color(r->color(), UI::ACCENT_DIM.with_alpha(0.8f), "rule colour");
    EXPECT_EQ(UI::rule(0)->custom_minimum_size(), (engine::Vec2{0, 2}));
}

class UiStyledButton : public ui_test::UiFixture {};

// Drives real buttons through their states and reads what they would draw.
TEST_F(UiStyledButton, EveryStateDrawsItsBoxAndTextColour) {
    auto* button = place<engine::Button>(tree.root(), {100, 100, 200, 40}, "Buy");
    auto* primary = place<engine::Button>(tree.root(), {100, 200, 200, 40}, "Sell");
    UI::style_button(*button);
    UI::style_button(*primary, true, 24);
    layout();

    const Color none{0, 0, 0, 0};
    // Only the two colours and the horizontal margin vary between states and buttons; border 2,
    // radius 6 and vertical margin 8 stay fixed. The margin is 16 by default and 24 for the
    // primary button, from the last argument of style_button.
    auto state_box = [&](Color bg, Color border, float mx) {
        return BoxWant{bg, border, 2, 6, {mx, 8, mx, 8}, none, 0, 0};
    };
    enum class State { REST, HOVER, PRESSED, DISABLED };
    struct Case {
        State state;
        std::string what;
        Color bg;
        Color border;
        // Differs from the ordinary border only at rest. Backgrounds and text colours are shared
        // by both kinds of button.
        Color primary_border;
        Color text;
    };
    const Case cases[] = {
        {State::REST, "at rest", UI::SURFACE, UI::BORDER_STRONG, UI::ACCENT_DIM, UI::TEXT},
        {State::HOVER, "hovered", UI::SURFACE_HOVER, UI::ACCENT_DIM, UI::ACCENT_DIM, UI::TEXT_BRIGHT},
        {State::PRESSED, "pressed", UI::SURFACE_PRESSED, UI::ACCENT, UI::ACCENT, UI::ACCENT},
        {State::DISABLED, "disabled", UI::SURFACE.with_alpha(0.7f), UI::BORDER_DISABLED, UI::BORDER_DISABLED,
         UI::TEXT_DISABLED},
    };
    // The disabled case has to stay last: nothing in the loop enables the buttons again, so a case
    // after it would read the disabled look.
    for (const Case& c : cases) {
        for (engine::Button* b : {button, primary}) {
            const bool is_primary = b == primary;
            const engine::Vec2 mid = b->screen_rect().center();
            // A press needs the pointer over the button first, so the pressed case starts with the
            // same move as the hovered one.
            if (c.state == State::HOVER || c.state == State::PRESSED) move(mid);
            if (c.state == State::PRESSED) press(mid, true);
            if (c.state == State::DISABLED) b->set_disabled(true);
            expect_box(b->state_style(),
                       state_box(c.bg, is_primary ? c.primary_border : c.border, is_primary ? 24.0f : 16.0f),
                       c.what + (is_primary ? " (primary)" : ""));
            expect_color(b->state_font_color(), c.text, c.what + " text");
            // Released only after the box and text were read. The point {5, 5} lies outside both
            // buttons, so the next one starts without hover.
            if (c.state == State::PRESSED) press(mid, false);
            move({5, 5});
        }
    }
    // Focus draws the ring on top and brightens the text at rest.
    button->set_disabled(false);
    // The focus mode is set first so that grab_focus works whatever mode the button had before.
    button->set_focus_mode(engine::FocusMode::ALL);
    button->grab_focus();
    expect_box(button->get_stylebox("focus"),
               {none, UI::ACCENT.with_alpha(0.95f), 2, 6, {0, 0, 0, 0}, none, 0, 4}, "focus ring");
    expect_color(button->state_font_color(), UI::TEXT_BRIGHT, "focused text");
    // Overrides stay on the control; the shared theme is untouched.
    engine::Button plain("Plain");
    EXPECT_FALSE(plain.has_style_override("normal"));
    EXPECT_NE(plain.state_style(), button->get_stylebox("normal"));
}

TEST_F(UiStyledButton, LineEditIsSunkenAndTurnsAccentWhileFocused) {
    auto* field = place<engine::LineEdit>(tree.root(), {10, 10, 300, 40});
    // The numbers are border 1, radius 4, horizontal margin 10 and vertical margin 6, chosen to
    // differ from each of the defaults checked after the second call.
    UI::style_line_edit(*field, 1, 4, 10, 6);
    const Color none{0, 0, 0, 0};
    expect_box(field->get_stylebox("normal"),
               {UI::SURFACE_SUNKEN, UI::BORDER, 1, 4, {10, 6, 10, 6}, none, 0, 0}, "at rest");
    expect_box(field->get_stylebox("focus"),
               {UI::SURFACE_SUNKEN, UI::ACCENT, 1, 4, {10, 6, 10, 6}, none, 0, 0}, "focused");
    expect_color(field->get_color("font_color"), UI::TEXT, "text");
    expect_color(field->get_color("font_placeholder_color"), UI::TEXT_FAINT, "placeholder");
    expect_color(field->get_color("caret_color"), UI::ACCENT, "caret");
    // Calling again replaces the earlier overrides.
    UI::style_line_edit(*field);
    // The defaults are border 2, radius 6 and margins 14 and 8, so anything left over from the
    // first call would show.
    expect_box(field->get_stylebox("normal"),
               {UI::SURFACE_SUNKEN, UI::BORDER, 2, 6, {14, 8, 14, 8}, none, 0, 0}, "restyled");
}

}  // namespace
