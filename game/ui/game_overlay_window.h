#pragma once
// The framed, draggable in-game window: a bronze-framed panel with a header (title, optional
// header controls, a close mark) over a divider and a content column that its owner fills.
//
// The window never shows, hides or frees itself: its owner places it, decides when it is
// visible and connects `closed` (the close mark) to its own close operation; an owner that
// closes its window on Esc can call `take_escape` from its key handling.
//
// Dragging: a left press on the window's surface or header (or on anything in them that lets
// the press through) starts a drag and consumes the press. The first press ever pins the window:
// its anchors move to the parent's top-left corner at its current rectangle, so it no longer
// follows the screen side it was anchored to. While dragging the window sees input before any
// control does; the left button's release ends the drag, and so does a motion without it held.
// Moves are clamped so a window smaller than the screen stays on it and a larger one keeps
// covering it on that axis.
#include <memory>
#include <string>

#include "engine/core/signal.h"
#include "engine/input/events.h"
#include "engine/ui/containers.h"
#include "engine/ui/label.h"

namespace game {

namespace Widgets {
class CloseButton;
}

class GameOverlayWindow : public engine::PanelContainer {
public:
    explicit GameOverlayWindow(const std::string& title_text, int separation = 10);
    ~GameOverlayWindow() override;

    // The header's title; owners may rewrite its text at any time.
    engine::Label* title = nullptr;
    // The header row: the title, then the `add_header` controls, then the close mark.
    engine::HBoxContainer* header = nullptr;
    // The content column; its first two children are the header and the divider.
    engine::VBoxContainer* column = nullptr;

    // Puts `control` into the header after the title and the earlier ones, before the close mark.
    engine::Control* add_header(std::unique_ptr<engine::Control> control);
    template <class T>
    T* add_header(std::unique_ptr<T> control) {
        T* raw = control.get();
        add_header(std::unique_ptr<engine::Control>(std::move(control)));
        return raw;
    }

    Widgets::CloseButton* close_button() const { return _close; }
    bool is_dragging() const { return _dragging; }
    bool is_pinned() const { return _pinned; }

    // For owners that close the window on Esc: true (and the event taken) when `event` is a press
    // (not a repeat) of the cancel action while the window is visible and able to process (not
    // paused with the game world), after emitting `closed`.
    bool take_escape(const engine::InputEvent& event);

    engine::Signal<> closed;

protected:
    void _draw(engine::DrawList& list) override;
    void _gui_input(engine::InputEvent& event) override;
    void _enter_tree() override;
    void _exit_tree() override;

private:
    void _pin();
    // Sees every event first while a drag is on.
    void _drag_hook(engine::InputEvent& event);
    // Moves the top-left corner to `screen_point`, clamped to the screen.
    void _move_to(engine::Vec2 screen_point);

    Widgets::CloseButton* _close = nullptr;
    bool _dragging = false;
    bool _pinned = false;
    engine::Vec2 _drag_offset;
    engine::Connection _hook;
};

}  // namespace game
