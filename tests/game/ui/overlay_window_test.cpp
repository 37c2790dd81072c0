/*
 * Exercises a GameOverlayWindow through simulated pointer and key input, checking how it is built,
 * closed, pinned and dragged. The fixture supplies a full-screen root, and the tests place windows
 * under it, run a layout, send input at points read from the resulting rects, and then inspect the
 * window's state and position. Input that nothing consumed collects in `unhandled`, which is how
 * the tests tell whether a press or key got past the window. The expected positions rest on a
 * 1280x720 viewport.
 */
#include "game/ui/game_overlay_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/actions.h"
#include "engine/ui/canvas_layer.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/control_test_util.h"
#include "game/ui/ui.h"
#include "game/ui/widgets.h"

namespace {

using engine::Vec2;
using game::GameOverlayWindow;
namespace UI = game::UI;

class OverlayWindow : public ui_test::UiFixture {
protected:
    // The root covers the whole screen so that anchors of 1 mean the screen's right edge. It
    // ignores the mouse, since otherwise it would take presses meant to reach `unhandled`.
    OverlayWindow() {
        auto* layer = add<engine::CanvasLayer>("Windows", 25);
        root = layer->emplace_child<engine::Control>("Root");
        root->set_anchors_and_offsets_preset(engine::LayoutPreset::FULL_RECT);
        root->set_mouse_filter(engine::MouseFilter::IGNORE);
    }

    // A window anchored to the screen's right edge, `size` big, 20 px in from it and `top` down.
    GameOverlayWindow* right_window(Vec2 size, const std::string& title = "Inventory", float top = 60) {
        auto* w = root->emplace_child<GameOverlayWindow>(title);
        w->set_anchors(1, 0, 1, 0);
        // Offsets count from the anchor at the right edge, so a 400 px wide window spans 1280 -
        // 420 = 860 to 1260.
        w->set_offsets(-20 - size.x, top, -20, top + size.y);
        return w;
    }
    GameOverlayWindow* window_at(Vec2 at, Vec2 size) {
        auto* w = root->emplace_child<GameOverlayWindow>("Window");
        w->set_offsets(at.x, at.y, at.x + size.x, at.y + size.y);
        return w;
    }
    Vec2 top_left(GameOverlayWindow* w) {
        // Layout runs first because a rect read after a move or resize could still hold the old
        // position.
        layout();
        return w->screen_rect().position;
    }
    // A point on the header's free width (the title lets presses through).
    Vec2 header_point(GameOverlayWindow* w) {
        layout();
        return w->title->screen_rect().center();
    }
    void drag(Vec2 from, Vec2 to) {
        move(from);
        press(from, true);
        // The motion must carry the left-button mask: a motion without it ends the drag instead of
        // moving the window.
        move(to, engine::mouse_button_mask(engine::MouseButton::LEFT));
        press(to, false);
    }

    engine::Control* root = nullptr;
};

TEST_F(OverlayWindow, BuildsHeaderDividerAndColumnInOrder) {
    auto* w = right_window({400, 300});
    auto* count = w->add_header(UI::label("3/20", 16, UI::TEXT));
    auto* extra = w->add_header(UI::label("x", 16, UI::TEXT));
    layout();

    // Fatal on mismatch, because the lines below index the header's children up to 3.
    ASSERT_EQ(w->header->child_count(), 4u);
    EXPECT_EQ(w->header->child(0), w->title);
    EXPECT_EQ(w->header->child(1), count);
    EXPECT_EQ(w->header->child(2), extra);
    EXPECT_EQ(w->header->child(3), w->close_button()) << "the close mark stays last";
    EXPECT_EQ(w->column->child(0), w->header);
    auto* divider = dynamic_cast<engine::ColorRect*>(w->column->child(1));
    ASSERT_NE(divider, nullptr);
    EXPECT_FLOAT_EQ(divider->size().x, w->column->size().x) << "the divider spans the column";
    EXPECT_EQ(w->header->cursor_shape(), engine::CursorShape::MOVE);

    EXPECT_EQ(w->title->text(), "Inventory");
    EXPECT_EQ(w->title->get_font_size(), 26);
    EXPECT_EQ(w->title->get_constant("outline_size"), 6);
    EXPECT_EQ(w->title->text_overrun(), engine::TextOverrun::ELLIPSIS);
    // Taking the free width pushes the added widgets and the close mark to the far end, and gives
    // a wide area to drag by.
    EXPECT_EQ(w->title->h_size_flags(), engine::SizeFlags::EXPAND_FILL);
    // Content margins of the borderless panel: 24 at the sides, 22 top and bottom.
    EXPECT_FLOAT_EQ(w->column->position().x, 24);
    EXPECT_FLOAT_EQ(w->column->position().y, 22);
    EXPECT_EQ(GameOverlayWindow("Gear", 8).column->separation(), 8);
}

TEST_F(OverlayWindow, CloseMarkEmitsClosedAndTheWindowLeavesItsVisibilityToTheOwner) {
    auto* w = right_window({400, 300});
    int closed = 0;
    w->closed.connect([&] { ++closed; });
    layout();
    click(w->close_button()->screen_rect().center());
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(w->is_visible());
    EXPECT_TRUE(unhandled.empty()) << "presses on the window never reach the game";

    // An owner that closes on Esc takes the key before anything behind it sees it.
    input.dispatcher().add_hook(w->life(), [&](engine::InputEvent& e) {
        // take_escape emits `closed` and reports whether it took the key; hiding is left to this
        // hook, just as the click above left the window visible.
        if (w->take_escape(e)) w->hide();
    });
    // Paused with the game world (a pausable window), it takes no Esc.
    tree.set_paused(true);
    key(engine::Key::ESCAPE);
    EXPECT_EQ(closed, 1);
    tree.set_paused(false);
    // Drops what the paused Esc left behind, so the check below sees only the next key press.
    unhandled.clear();
    key(engine::Key::ESCAPE);
    EXPECT_EQ(closed, 2);
    EXPECT_FALSE(w->is_visible());
    for (const engine::InputEvent& e : unhandled)
        EXPECT_FALSE(engine::is_action_pressed_event(e, engine::Action::CANCEL)) << e.describe();
    // Closed, the window lets Esc go on (to the pause overlay).
    key(engine::Key::ESCAPE);
    EXPECT_EQ(closed, 2);
    bool esc_reached_game = false;
    for (const engine::InputEvent& e : unhandled)
        esc_reached_game |= engine::is_action_pressed_event(e, engine::Action::CANCEL);
    EXPECT_TRUE(esc_reached_game);
}

TEST_F(OverlayWindow, FirstPressPinsTheWindowWhereItStands) {
    auto* pinned = right_window({400, 300});
    auto* follower = right_window({400, 300}, "Other", 380);
    EXPECT_EQ(top_left(pinned), (Vec2{860, 60}));

    const Vec2 p = header_point(pinned);
    move(p);
    press(p, true);
    // Released at the same point with no motion between, so the press alone has to do the pinning.
    press(p, false);
    EXPECT_TRUE(pinned->is_pinned());
    EXPECT_FALSE(pinned->is_dragging());
    EXPECT_EQ(top_left(pinned), (Vec2{860, 60})) << "pinning alone does not move it";
    EXPECT_TRUE(unhandled.empty()) << "the press was consumed";

    engine::set_ui_viewport_size({1600, 900});
    EXPECT_EQ(top_left(pinned), (Vec2{860, 60})) << "a pinned window keeps its pixel position";
    // The right edge moved from 1280 to 1600, so the left side is now 1600 - 20 - 400 = 1180; the
    // top is anchored to the upper edge and stays at 380.
    EXPECT_EQ(top_left(follower), (Vec2{1180, 380})) << "an unpinned one follows its screen side";
}

TEST_F(OverlayWindow, DragIsClampedToTheScreen) {
    struct Case {
        std::string what;
        Vec2 at, size, delta, want;
    };
    // On each axis the position stays between 0 and screen minus size, whichever is lower first. A
    // 400x300 window may go as far as 1280 - 400 = 880 and 720 - 300 = 420. A 1600x900 one ranges
    // from -320 to 0 and from -180 to 0, so no gap opens beside it.
    const Case cases[] = {
        {"inside the screen", {100, 100}, {400, 300}, {50, -20}, {150, 80}},
        {"stops at the left and top edges", {100, 100}, {400, 300}, {-500, -500}, {0, 0}},
        {"stops at the right and bottom edges", {100, 100}, {400, 300}, {2000, 2000}, {880, 420}},
        {"wider than the screen: shows at most its left edge", {-100, -50}, {1600, 900}, {300, 300}, {0, 0}},
        {"wider than the screen: shows at most its right edge",
         {-100, -50},
         {1600, 900},
         {-900, -900},
         {-320, -180}},
        {"wider than the screen: free between", {-100, -50}, {1600, 900}, {-50, -20}, {-150, -70}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* w = window_at(c.at, c.size);
        layout();
        // A press on the window's own surface (the empty column) starts the drag too.
        const Vec2 from = w->screen_rect().intersection({0, 0, 1280, 720}).center();
        ASSERT_TRUE(gui.control_at(from) == w || w->is_ancestor_of(gui.control_at(from)));
        drag(from, from + c.delta);
        EXPECT_EQ(top_left(w), c.want);
        // Removed so that the next case's press cannot land on this window.
        root->free_child(w);
    }
}

TEST_F(OverlayWindow, DragEndsOnReleaseAnywhereOrOnAMotionWithTheButtonUp) {
    // A control under the window (added first, so the window draws over it).
    auto* behind = place<ui_test::Probe>(root, {700, 100, 300, 300}, "Behind", engine::MouseFilter::STOP);
    auto* w = window_at({100, 100}, {400, 300});
    const uint32_t held = engine::mouse_button_mask(engine::MouseButton::LEFT);
    const Vec2 p = header_point(w);

    // While dragging, nothing behind the window sees the motion; other buttons pass.
    move(p);
    press(p, true);
    ASSERT_TRUE(w->is_dragging());
    // The pointer is now within the area of `behind`, so its empty event list shows that the drag
    // took the motion.
    move(p + Vec2{700, 0}, held);
    EXPECT_TRUE(behind->events.empty());
    EXPECT_TRUE(unhandled.empty());
    press(p + Vec2{700, 0}, true, engine::MouseButton::RIGHT);
    EXPECT_TRUE(w->is_dragging()) << "another button changes nothing";
    press(p + Vec2{700, 0}, false, engine::MouseButton::RIGHT);
    // Releasing outside the window ends the drag and is consumed.
    const size_t before = unhandled.size();
    press(Vec2{1200, 700}, false);
    EXPECT_FALSE(w->is_dragging());
    EXPECT_EQ(unhandled.size(), before);
    const Vec2 stopped = top_left(w);
    // The mask still claims the button is held, so the window staying put proves that the release
    // ended the drag.
    move(p + Vec2{-300, 0}, held);
    EXPECT_EQ(top_left(w), stopped) << "no longer dragging";

    // A motion that arrives with the button already up ends it too, and passes on.
    move(header_point(w));
    // The header point is worked out afresh because the first drag moved the window.
    press(header_point(w), true);
    ASSERT_TRUE(w->is_dragging());
    const size_t motions_before = unhandled.size();
    // No release event comes first; the zero mask alone must end the drag, and the window must not
    // jump to this point.
    move({1200, 10}, 0);
    EXPECT_FALSE(w->is_dragging());
    EXPECT_GT(unhandled.size(), motions_before) << "the motion reached the game";
    EXPECT_EQ(top_left(w), stopped);
}

TEST_F(OverlayWindow, ButtonsInsideTakeTheirPressesAndStartNoDrag) {
    auto* w = window_at({100, 100}, {400, 300});
    auto* b = w->column->emplace_child<engine::Button>("Sort");
    int sorts = 0;
    b->pressed.connect([&] { ++sorts; });
    layout();
    click(b->screen_rect().center());
    EXPECT_EQ(sorts, 1);
    EXPECT_FALSE(w->is_dragging());
    // A press that reached the window would have pinned it even without motion, so this shows that
    // the button kept the press to itself.
    EXPECT_FALSE(w->is_pinned());
}

}  // namespace
