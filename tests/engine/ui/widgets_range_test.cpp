/*
 * Checks an HSlider and a ProgressBar: how values snap and clamp, how pointer, keys and gamepad
 * change the slider, and what both draw. The slider's size makes its ratio map to pixels by a
 * simple sum, which serves both to aim the pointer and to work out expected rectangles. The
 * setters clamp the value to the range at once, so the table tests open the range wide before they
 * apply a case's own bounds.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/input/events.h"
#include "engine/ui/progress_bar.h"
#include "engine/ui/slider.h"
#include "engine/ui/style_box.h"
#include "tests/engine/ui/widgets_test_util.h"

namespace {

using namespace engine;
using namespace widgets_test;
using ui_test::UiFixture;

const Color TRACK{0.1f, 0.0f, 0.0f};
const Color AREA{0.2f, 0.0f, 0.0f};
const Color AREA_LIT{0.3f, 0.0f, 0.0f};

// 220 px wide with a 20 px grabber: the grabber's centre travels 200 px, from x = 10 to 210.
const Rect2 SLIDER_RECT{100, 100, 220, 20};

class SliderWidget : public UiFixture {
protected:
    SliderWidget() {
        slider = place<HSlider>(tree.root(), SLIDER_RECT);
        slider->add_constant_override("grabber_size", 20);
        auto track = flat(TRACK);
        track->set_content_margin(Side::TOP, 4);
        // The two margins give the track its height of 8 px; centred in the 20 px slider it starts
        // at y = 6.
        track->set_content_margin(Side::BOTTOM, 4);
        slider->add_style_override("slider", track);
        slider->add_style_override("grabber_area", flat(AREA));
        slider->add_style_override("grabber_area_highlight", flat(AREA_LIT));
        // An empty focus style draws nothing, so a focused slider gives the same two rectangles as
        // one at rest and the drawing test can count them.
        slider->add_style_override("focus", std::make_shared<StyleBoxEmpty>());
        slider->value_changed.connect([this](double v) { values.push_back(v); });
        layout();
    }
    // The window x where the grabber's centre sits for a ratio.
    static float x_at(double ratio) {
        return SLIDER_RECT.position.x + 10.0f + static_cast<float>(ratio) * 200.0f;
    }

    HSlider* slider = nullptr;
    std::vector<double> values;
};

TEST_F(SliderWidget, ValuesSnapToTheStepGridWithinTheRange) {
    struct Case {
        const char* what;
        double min, max, step, set, want;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The grid is min plus whole steps. From 3 in steps of 5 it is 3, 8, 13, so 10, at 1.4 steps,
    // becomes 8. From 0 in steps of 4 the last point within a max of 10 is 8, so 9.9 ends there
    // and not at 10.
    const Case cases[] = {
        {"rounds to the nearest step", 0, 100, 5, 12.4, 10},
        {"rounds up past the half", 0, 100, 5, 12.6, 15},
        {"grid counts from min", 3, 23, 5, 10, 8},
        {"clamped below", 0, 10, 1, -4, 0},
        {"clamped above", 0, 10, 1, 99, 10},
        {"max off the grid: the last point below it", 0, 10, 4, 9.9, 8},
        {"step 0 keeps any value", 0, 1, 0, 0.3337, 0.3337},
        {"fractional steps", 0, 1, 0.1, 0.26, 0.3},
        {"not a number is ignored", 0, 100, 1, nan, 50},
        {"infinity clamps", 0, 100, 1, std::numeric_limits<double>::infinity(), 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Step off and a wide range first, so nothing of the previous case can clamp or snap this
        // one. The step goes in last, once the min that its grid counts from is set.
        slider->set_step(0);
        slider->set_min(-1000);
        slider->set_max(1000);
        slider->set_value(50);
        slider->set_min(c.min);
        slider->set_max(c.max);
        slider->set_step(c.step);
        // Gives each case the same start within its new bounds. The NaN case expects to find this
        // 50 untouched.
        slider->set_value(50);
        slider->set_value(c.set);
        EXPECT_NEAR(slider->value(), c.want, 1e-9);
    }
    // A max below min is raised to it.
    slider->set_min(5);
    slider->set_max(2);
    EXPECT_EQ(slider->max_value(), 5);
    EXPECT_EQ(slider->value(), 5);
}

TEST_F(SliderWidget, PointerJumpsAndDragsAlongTheTrack) {
    slider->set_step(1);
    slider->set_value(0);
    // Drops what the setup emitted, so that values holds only what the pointer causes.
    values.clear();
    int started = 0;
    std::vector<bool> ended;
    slider->drag_started.connect([&] { ++started; });
    slider->drag_ended.connect([&](bool changed) { ended.push_back(changed); });

    // A press on the track jumps there.
    move({x_at(0.75), 110});
    press({x_at(0.75), 110}, true);
    EXPECT_DOUBLE_EQ(slider->value(), 75);
    // Dragging follows, even past the ends (clamped), and rounds to the step.
    const uint32_t held = mouse_button_mask(MouseButton::LEFT);
    // y = 300 is far below the slider: once pressed, the drag goes on outside it and only x
    // counts. The ratio 0.401 gives 40.1, which rounds to 40.
    move({x_at(0.401), 300}, held);
    EXPECT_DOUBLE_EQ(slider->value(), 40);
    move({SLIDER_RECT.position.x - 50, 110}, held);
    EXPECT_DOUBLE_EQ(slider->value(), 0);
    press({SLIDER_RECT.position.x - 50, 110}, false);
    EXPECT_EQ(values, (std::vector<double>{75, 40, 0}));
    EXPECT_EQ(started, 1);
    // drag_ended compares the value at the release with the one before the press. It went 0, 75,
    // 40, 0, so it reports no change despite three emissions.
    EXPECT_EQ(ended, (std::vector<bool>{false}));  // back where it started

    // Grabbing the grabber off its centre does not make the value jump.
    slider->set_value(50);
    values.clear();
    // 6 px off the centre is still on the grabber, whose radius is 10. The offset is kept for the
    // whole drag; without that, 6 of 200 px would add 3 and the move below would give 63.
    move({x_at(0.5) + 6, 110});
    press({x_at(0.5) + 6, 110}, true);
    EXPECT_TRUE(values.empty());
    move({x_at(0.6) + 6, 110}, held);
    EXPECT_DOUBLE_EQ(slider->value(), 60);
    press({x_at(0.6) + 6, 110}, false);
    EXPECT_EQ(ended.back(), true);

    // Disabled: the pointer does nothing.
    slider->set_disabled(true);
    click({x_at(0.1), 110});
    EXPECT_DOUBLE_EQ(slider->value(), 60);
}

TEST_F(SliderWidget, LeftAndRightStepTheFocusedSliderAndAreTaken) {
    slider->set_step(10);
    slider->set_value(50);
    slider->grab_focus();
    unhandled.clear();
    key(Key::RIGHT);
    key(Key::RIGHT);
    EXPECT_DOUBLE_EQ(slider->value(), 70);
    key(Key::LEFT);
    EXPECT_DOUBLE_EQ(slider->value(), 60);
    // At the end the key is still taken: the focus must not jump to a neighbour.
    slider->set_value(100);
    key(Key::RIGHT);
    EXPECT_DOUBLE_EQ(slider->value(), 100);
    // Only presses are checked; releases of the keys may pass through unhandled.
    for (const InputEvent& e : unhandled) EXPECT_FALSE(e.is_pressed()) << e.describe();
    EXPECT_TRUE(slider->has_focus());
    // Step 0 moves by a hundredth of the range; the gamepad's d-pad works the same.
    slider->set_step(0);
    slider->set_value(50);
    // A hundredth of the range 0 to 100 is 1, so 50 becomes 49.
    input.inject(GamepadButtonEvent{0, GamepadButton::DPAD_LEFT, true});
    EXPECT_DOUBLE_EQ(slider->value(), 49);
    // Without focus the keys are not the slider's.
    slider->release_focus();
    key(Key::LEFT);
    EXPECT_DOUBLE_EQ(slider->value(), 49);
}

TEST_F(SliderWidget, DrawsTrackFilledPartAndGrabberOfItsState) {
    slider->set_value(25);
    // The three images have the same size and are told apart by their texture pointers alone.
    auto normal = Texture::create(Image(20, 20));
    auto lit = Texture::create(Image(20, 20));
    auto disabled = Texture::create(Image(20, 20));
    slider->set_grabber_icon(HSlider::GrabberState::NORMAL, normal);
    slider->set_grabber_icon(HSlider::GrabberState::HIGHLIGHT, lit);
    slider->set_grabber_icon(HSlider::GrabberState::DISABLED, disabled);

    struct Case {
        const char* what;
        bool hover, focus, disable;
        Color area;
        std::shared_ptr<Texture> grabber;
    };
    // Hover and focus each light the slider up. The last case sets both along with disabled, which
    // must win over them.
    const Case cases[] = {
        {"at rest", false, false, false, AREA, normal},
        {"hovered", true, false, false, AREA_LIT, lit},
        {"focused", false, true, false, AREA_LIT, lit},
        {"disabled", true, true, true, AREA, disabled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        slider->set_disabled(c.disable);
        // Ratio 0.9 is on the track but far from the grabber at 0.25, so hovering anywhere on the
        // slider is enough to light it up.
        move(c.hover ? Vec2{x_at(0.9), 110} : Vec2{600, 600});
        if (c.focus)
            slider->grab_focus();
        else
            slider->release_focus();

        const auto rects = commands_of<draw::Rect>(*slider);
        ASSERT_EQ(rects.size(), 2u);
        // The track: full width, 8 px tall (its margins), centred.
        EXPECT_EQ(rects[0].color, TRACK);
        EXPECT_EQ(rects[0].rect, Rect2(0, 6, 220, 8));
        // The filled part runs to the grabber's centre.
        EXPECT_EQ(rects[1].color, c.area);
        EXPECT_EQ(rects[1].rect, Rect2(0, 6, 10 + 0.25f * 200, 8));
        const auto icons = commands_of<draw::TextureRect>(*slider);
        ASSERT_EQ(icons.size(), 1u);
        EXPECT_EQ(icons[0].texture, c.grabber);
        // The grabber's centre is at 10 + 0.25 * 200 = 60, so its 20 px icon starts at 50.
        EXPECT_EQ(icons[0].rect, Rect2(50, 0, 20, 20));
    }

    // Without icons the grabber is a drawn circle.
    slider->set_disabled(false);
    for (auto state :
         {HSlider::GrabberState::NORMAL, HSlider::GrabberState::HIGHLIGHT, HSlider::GrabberState::DISABLED})
        slider->set_grabber_icon(state, nullptr);
    const auto circles = commands_of<draw::Circle>(*slider);
    ASSERT_EQ(circles.size(), 1u);
    // The radius is half of grabber_size, and the circle has the same centre as the icon had, x =
    // 60.
    EXPECT_EQ(circles[0].radius, 10.0f);
    EXPECT_EQ(circles[0].center, Vec2(60, 10));
}

class ProgressBarWidget : public UiFixture {};

TEST_F(ProgressBarWidget, FillsFromItsSideAndShowsThePercentage) {
    auto* bar = place<ProgressBar>(tree.root(), {0, 0, 200, 20});
    bar->add_font_override("font", test_font());
    const Color bg{0.1f, 0, 0}, fill{0.2f, 0, 0};
    bar->add_style_override("background", flat(bg));
    bar->add_style_override("fill", flat(fill));
    layout();

    struct Case {
        ProgressBar::FillMode mode;
        double min, max, value;
        Rect2 fill;
        const char* percent;
    };
    // The fill is the ratio of the value within min and max times the bar's length. 12.345 in 10
    // to 20 is 0.2345, so 46.9 of 200 px and "23%". 250 is clamped to the max and fills the bar.
    // With min equal to max the ratio counts as 0, not as a division by zero.
    const Case cases[] = {
        {ProgressBar::FillMode::BEGIN_TO_END, 0, 100, 25, {0, 0, 50, 20}, "25%"},
        {ProgressBar::FillMode::END_TO_BEGIN, 0, 100, 25, {150, 0, 50, 20}, "25%"},
        {ProgressBar::FillMode::TOP_TO_BOTTOM, 0, 10, 5, {0, 0, 200, 10}, "50%"},
        {ProgressBar::FillMode::BOTTOM_TO_TOP, 0, 10, 5, {0, 10, 200, 10}, "50%"},
        {ProgressBar::FillMode::BEGIN_TO_END, 10, 20, 12.345, {0, 0, 46.9f, 20}, "23%"},
        {ProgressBar::FillMode::BEGIN_TO_END, 0, 100, 250, {0, 0, 200, 20}, "100%"},
        {ProgressBar::FillMode::BEGIN_TO_END, 5, 5, 5, {0, 0, 0, 20}, "0%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.percent);
        // The wide range lets the value in before the bounds close around it, whatever the
        // previous case left behind.
        bar->set_min(0);
        bar->set_max(1e9);
        bar->set_value(c.value);
        bar->set_min(c.min);
        bar->set_max(c.max);
        bar->set_value(c.value);
        bar->set_fill_mode(c.mode);
        const Rect2 got = bar->fill_rect();
        EXPECT_NEAR(got.position.x, c.fill.position.x, 0.01);
        EXPECT_NEAR(got.position.y, c.fill.position.y, 0.01);
        EXPECT_NEAR(got.size.x, c.fill.size.x, 0.01);
        EXPECT_NEAR(got.size.y, c.fill.size.y, 0.01);
        EXPECT_EQ(bar->percentage_text(), c.percent);
        // A fill without area is not drawn at all, as in the last case, where its width is 0.
        EXPECT_EQ(drew_color(*bar, fill), got.has_area());
        EXPECT_EQ(joined_text(*bar), c.percent);
    }
    bar->set_value(std::numeric_limits<double>::quiet_NaN());
    // The NaN is ignored, so the 5 of the last case stays.
    EXPECT_EQ(bar->value(), 5);
    bar->set_show_percentage(false);
    EXPECT_EQ(joined_text(*bar), "");
}

}  // namespace
