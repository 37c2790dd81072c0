#pragma once
// A single-line text field.
//
// Text is kept as code points: the caret, the selection and `max_length` count code points, and
// every edit (typing, backspace, delete, paste) works on whole code points, so a multibyte
// character is never split. Typed text arrives as TextEvents while the field has focus; control
// characters in typed or pasted text are dropped (line breaks and tabs become spaces), so the
// field always holds one line. Text beyond `max_length` is cut off, also from `set_text`.
//
// Keys while focused: Left/Right move the caret (Shift extends the selection, Ctrl moves by word),
// Home/End, Backspace/Delete (Ctrl: by word), Ctrl+A selects all, Ctrl+C/X/V copy, cut and paste,
// Enter and keypad Enter emit `text_submitted`. Printable keys are taken while focused, so typing
// never reaches the game; Up/Down, Tab and Esc are left for focus navigation and windows.
// Pointer: a press puts the caret at the clicked code point (Shift+press extends the selection),
// a drag selects, a double click selects all.
//
// `secret` draws `secret_character` once per code point and disables copy and cut. A field that
// is not `editable` refuses every edit (caret moves, selection and copy still work) and draws
// its "read_only" style and font_uneditable_color; a disabled one looks the same and takes no
// input at all.
//
// Signals: `text_changed` after each edit by the user (not after `set_text`), `text_submitted`
// on Enter.
//
// Theme items (type "LineEdit"): styles normal, focus (drawn instead of normal while focused),
// read_only; colours font_color, font_placeholder_color, font_uneditable_color, caret_color,
// selection_color; constants minimum_character_width, caret_width; font, font_size.
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/signal.h"
#include "engine/ui/control.h"
#include "engine/ui/label.h"

namespace engine {

// The system clipboard while video is up; an in-process one otherwise (headless runs, tests).
void set_clipboard_text(const std::string& text);
std::string clipboard_text();

class LineEdit : public Control {
public:
    static constexpr double CARET_BLINK_SECONDS = 0.65;

    explicit LineEdit(std::string text = "", std::string name = "");

    const std::string& text() const { return _text; }
    // Replaces the text (cut to `max_length`); the caret goes to the end and the selection is
    // dropped. Emits nothing.
    void set_text(std::string_view text);
    size_t length() const { return _chars.size(); }

    const std::string& placeholder() const { return _placeholder; }
    void set_placeholder(std::string text);
    // In code points; 0 means no limit. Lowering it cuts the current text.
    size_t max_length() const { return _max_length; }
    void set_max_length(size_t max_length);
    bool secret() const { return _secret; }
    void set_secret(bool secret);
    const std::string& secret_character() const { return _secret_char; }
    // The first code point of `ch` (a bullet when empty).
    void set_secret_character(std::string_view ch);
    bool editable() const { return _editable; }
    void set_editable(bool editable);
    HorizontalAlignment alignment() const { return _alignment; }
    void set_alignment(HorizontalAlignment align);

    // Caret position in code points, 0..length().
    size_t caret_column() const { return _caret; }
    void set_caret_column(size_t column);
    bool has_selection() const { return _sel_anchor != _caret; }
    size_t selection_from() const;
    size_t selection_to() const;
    std::string selected_text() const;
    // Selects code points [from, to) (clamped).
    void select(size_t from, size_t to);
    void select_all();
    void deselect();

    // As if typed: replaces the selection, cut to `max_length`; refused when not editable.
    void insert_text_at_caret(std::string_view text);
    void delete_selection();

    // What is drawn: the text, or one secret character per code point.
    std::string display_text() const;
    // Whether the caret is in its visible half of the blink (true right after each change).
    bool caret_visible() const { return _caret_on; }
    // Horizontal scroll of the text in pixels (0 while the text fits).
    float scroll_offset() const { return _scroll; }

    // Overrides of this control's theme items.
    void set_font(std::shared_ptr<Font> font) { add_font_override("font", std::move(font)); }
    void set_font_size(int size) { add_font_size_override("font_size", size); }

    Signal<const std::string&> text_changed;
    Signal<const std::string&> text_submitted;

protected:
    Vec2 _minimum_size() const override;
    void _draw(DrawList& list) override;
    void _gui_input(InputEvent& event) override;
    void _process(double delta) override;
    const char* _theme_type() const override { return "LineEdit"; }

private:
    std::shared_ptr<StyleBox> _current_style() const;
    Rect2 _content_rect() const;
    // The x of the left edge of code point `column` in the displayed text, before scrolling.
    float _column_x(size_t column) const;
    size_t _column_at(float local_x) const;
    float _text_start_x(float text_width, const Rect2& content) const;
    void _keep_caret_visible();
    void _sync_text();
    void _after_edit(bool changed);
    void _move_caret(size_t column, bool extend);
    size_t _word_left(size_t from) const;
    size_t _word_right(size_t from) const;
    bool _handle_key(const KeyEvent& key);
    void _reset_blink();

    std::u32string _chars;
    std::string _text;
    std::string _placeholder;
    size_t _max_length = 0;
    bool _secret = false;
    std::string _secret_char = "\xE2\x80\xA2";
    bool _editable = true;
    HorizontalAlignment _alignment = HorizontalAlignment::LEFT;
    size_t _caret = 0;
    size_t _sel_anchor = 0;
    bool _dragging = false;
    float _scroll = 0.0f;
    bool _caret_on = true;
    double _blink_time = 0.0;
};

}  // namespace engine
