/*
 * Builds the panel's controls, draws its frame and moves it by mouse. The constructor makes the
 * child tree and hands each control to its parent, so the pointer members only refer to children.
 * A drag runs over two paths joined by `_dragging`: `_gui_input` starts it and notes the grab
 * point, then the dispatcher hook follows motion and release through `_move_to`. The hook lives
 * only between `_enter_tree` and `_exit_tree`. Closing is just a signal: the close mark and
 * `take_escape` both emit `closed` and change nothing else.
 */
#include "game/ui/game_overlay_window.h"

#include <algorithm>
#include <utility>

#include "engine/input/actions.h"
#include "engine/input/input.h"
#include "game/ui/ornate.h"
#include "game/ui/ui.h"
#include "game/ui/widgets.h"

namespace game {

using engine::InputEvent;
namespace MouseButton = engine::MouseButton;
using engine::MouseButtonEvent;
using engine::MouseMotionEvent;
using engine::Vec2;

GameOverlayWindow::GameOverlayWindow(const std::string& title_text, int separation)
    : engine::PanelContainer("GameOverlayWindow") {
    // A press on the window never reaches the controls or the game behind it.
    set_mouse_filter(engine::MouseFilter::STOP);
    set_panel_style(UI::panel(0, 0, 24, 22, 22));

    column = emplace_child<engine::VBoxContainer>("Column");
    column->set_separation(separation);

    header = column->emplace_child<engine::HBoxContainer>("Header");
    header->set_separation(10);
    header->set_cursor_shape(engine::CursorShape::MOVE);

    title = header->add_child(UI::label(title_text, 26, UI::ACCENT, 6));
    title->set_name("Title");
    // The title takes the row's spare width, which pushes whatever follows it to the right end.
    title->set_h_size_flags(engine::SizeFlags::EXPAND_FILL);
    title->set_text_overrun(engine::TextOverrun::ELLIPSIS);
    title->set_vertical_alignment(engine::VerticalAlignment::CENTER);

    _close = header->emplace_child<Widgets::CloseButton>();
    _close->set_name("Close");
    _close->pressed.connect([this] { closed.emit(); });

    auto divider = UI::rule();
    divider->set_name("Divider");
    divider->set_h_size_flags(engine::SizeFlags::FILL);
    column->add_child(std::move(divider));
}

GameOverlayWindow::~GameOverlayWindow() {
    _hook.disconnect();
}

// A null control returns null and leaves the header untouched.
engine::Control* GameOverlayWindow::add_header(std::unique_ptr<engine::Control> control) {
    if (!control) return nullptr;
    // The close mark always stays last: take it out, append, put it back.
    std::unique_ptr<engine::Node> close = header->remove_child(_close);
    engine::Control* raw = header->add_child(std::move(control));
    if (close) header->add_child(std::move(close));
    return raw;
}

bool GameOverlayWindow::take_escape(const InputEvent& event) {
    // A window that is hidden, or paused with the game world, leaves Esc to others.
    if (!is_visible_in_tree() || !can_process() || event.is_echo()) return false;
    if (!engine::is_action_pressed_event(event, engine::Action::CANCEL, false)) return false;
    event.set_handled();
    closed.emit();
    return true;
}

// The frame comes after the base panel's drawing, so it lies over the panel's background.
void GameOverlayWindow::_draw(engine::DrawList& list) {
    engine::PanelContainer::_draw(list);
    Ornate::bronze_frame(list, {Vec2{}, size()});
}

void GameOverlayWindow::_gui_input(InputEvent& event) {
    const MouseButtonEvent* mb = event.as<MouseButtonEvent>();
    if (!mb || mb->button != MouseButton::LEFT || !mb->pressed) return;
    // `mb` is in our local coordinates: the press point minus our top-left corner.
    _pin();
    _dragging = true;
    _drag_offset = mb->position;
    event.set_handled();
}

void GameOverlayWindow::_enter_tree() {
    engine::PanelContainer::_enter_tree();
    // Dropping the old connection first keeps one hook per window, however often it enters a tree.
    _hook.disconnect();
    _hook = engine::input().dispatcher().add_hook(life(), [this](InputEvent& e) { _drag_hook(e); });
}

void GameOverlayWindow::_exit_tree() {
    _hook.disconnect();
    // Once unhooked, the window can't see the button's release, so the drag has to end here.
    _dragging = false;
    engine::PanelContainer::_exit_tree();
}

void GameOverlayWindow::_pin() {
    if (_pinned) return;
    _pinned = true;
    // The rectangle is read before the anchors change. With all anchors at 0 the offsets are plain
    // edges: position (100, 50) and size 300x200 give 100, 50, 400, 250.
    const engine::Rect2 r = rect();
    set_anchors(0, 0, 0, 0);
    set_offsets(r.position.x, r.position.y, r.end().x, r.end().y);
    set_h_grow_direction(engine::GrowDirection::END);
    set_v_grow_direction(engine::GrowDirection::END);
}

void GameOverlayWindow::_drag_hook(InputEvent& event) {
    if (!_dragging) return;
    if (const MouseButtonEvent* mb = event.as<MouseButtonEvent>()) {
        if (mb->button == MouseButton::LEFT && !mb->pressed) {
            _dragging = false;
            event.set_handled();
        }
        // Other button events during a drag pass on unhandled.
        return;
    }
    if (const MouseMotionEvent* mm = event.as<MouseMotionEvent>()) {
        if (!mm->is_held(MouseButton::LEFT)) {
            _dragging = false;
            return;
        }
        // Subtracting the grab point keeps the same spot under the pointer: pointer (500, 300)
        // with offset (40, 10) puts the corner at (460, 290).
        _move_to(mm->position - _drag_offset);
        event.set_handled();
    }
}

void GameOverlayWindow::_move_to(Vec2 screen_point) {
    // On a 1280 wide screen a 400 wide window has limit 880 and range 0..880; a 1500 wide one has
    // limit -220 and range -220..0. The min and max with 0 keep the clamp bounds in order in both
    // cases.
    const Vec2 limit = engine::ui_viewport_size() - size();
    const Vec2 at{std::clamp(screen_point.x, std::min(0.0f, limit.x), std::max(0.0f, limit.x)),
                  std::clamp(screen_point.y, std::min(0.0f, limit.y), std::max(0.0f, limit.y))};
    // Screen pixels to the parent's coordinates: our screen corner minus our own position.
    const Vec2 parent_origin = screen_rect().position - position();
    set_position(at - parent_origin);
}

}  // namespace game
