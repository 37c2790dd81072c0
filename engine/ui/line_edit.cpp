/*
 * Implements a one-line text field and the clipboard it copies to and pastes from. Keys, typed
 * text and the mouse enter through _gui_input and end in a caret move or an edit; user edits
 * finish in _after_edit, which refreshes the derived state and emits text_changed. _chars holds
 * the content by code point and _text is its UTF-8 copy, so _sync_text must run after a change to
 * _chars and before anything measures or reads _text. Drawing and mouse hits share _column_x,
 * _text_start_x and _scroll, so a click lands on the character drawn there.
 */
#include "engine/ui/line_edit.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/text/font.h"
#include "engine/text/utf8.h"
#include "engine/ui/draw_list.h"
#include "engine/ui/style_box.h"

namespace engine {

// ---- Clipboard ----

namespace {

// Built on first use and shared by the whole process; returning a reference lets the setter write
// to it.
std::string& local_clipboard() {
    static std::string text;
    return text;
}

bool video_up() {
    return SDL_WasInit(SDL_INIT_VIDEO) != 0;
}

}  // namespace

void set_clipboard_text(const std::string& text) {
    // Stored even while video is up, so the last text set here can still be read once video has
    // shut down.
    local_clipboard() = text;
    if (video_up()) SDL_SetClipboardText(text.c_str());
}

std::string clipboard_text() {
    if (!video_up()) return local_clipboard();
    // An empty clipboard, or one without text, gives an empty string, which insert_text_at_caret
    // ignores.
    if (!SDL_HasClipboardText()) return {};
    // SDL returns a buffer the caller owns, so it is copied into a std::string before SDL_free. A
    // null result becomes an empty string.
    char* raw = SDL_GetClipboardText();
    std::string text = raw ? raw : "";
    SDL_free(raw);
    return text;
}

// ---- Text helpers ----

namespace {

bool is_line_break(char32_t c) {
    return c == U'\n' || c == U'\r' || c == 0x2028 || c == 0x2029;
}

// Tabs and line breaks fall in these ranges too, so field_text has to deal with them before it
// asks this.
bool is_control(char32_t c) {
    return c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F);
}

// One line of field text from typed or pasted text: line breaks inside the text become one
// space each run (at the ends they go, so a copied password with its newline still matches),
// tabs become spaces and other control characters are dropped.
std::u32string field_text(std::string_view text) {
    std::u32string out;
    // A break is only noted here, and its space is written when the next kept character arrives.
    // "a\r\n\nb" becomes "a b", while "\nab\n" becomes "ab" because a trailing space is never
    // flushed.
    bool pending_space = false;
    for (size_t pos = 0; pos < text.size();) {
        // The loop has no increment of its own; it relies on decode_next moving pos forward.
        char32_t c = utf8::decode_next(text, pos);
        if (is_line_break(c)) {
            // False while nothing has been kept yet, which is what removes breaks at the start.
            pending_space = !out.empty();
            continue;
        }
        if (c == U'\t') c = U' ';
        // Skipping leaves pending_space alone, so a control character between two breaks does not
        // split them into two spaces.
        if (is_control(c)) continue;
        if (pending_space) out.push_back(U' ');
        pending_space = false;
        out.push_back(c);
    }
    return out;
}

// Plain, ideographic and no-break spaces. Tabs need no case because field_text has already turned
// them into spaces.
bool is_space32(char32_t c) {
    return c == U' ' || c == 0x3000 || c == 0xA0;
}

// Keys that type a character: their presses are taken while the field has focus so the text
// typed never also reaches the game.
bool is_typing_key(const KeyEvent& k) {
    // Shift is not tested, since a shifted key still types a character.
    if (k.mods.ctrl || k.mods.alt || k.mods.meta) return false;
    const KeyCode c = k.code;
    if (c >= 32 && c < 127) return true;
    // Codes above ASCII count as characters unless they carry SCANCODE_BIT; the keypad range is
    // admitted by its own test below.
    if (c >= 128 && (c & Key::SCANCODE_BIT) == 0) return true;
    return c >= Key::KP_DIVIDE && c <= Key::KP_PERIOD;
}

}  // namespace

// ---- LineEdit ----

LineEdit::LineEdit(std::string text, std::string name) : Control(std::move(name)) {
    set_focus_mode(FocusMode::ALL);
    set_cursor_shape(CursorShape::IBEAM);
    // Restarting the blink shows the caret at once when focus arrives.
    focus_entered.connect([this] {
        _reset_blink();
        queue_redraw();
    });
    // Ending the drag here keeps later mouse motion from changing the selection of a field that
    // lost focus.
    focus_exited.connect([this] {
        _dragging = false;
        queue_redraw();
    });
    // The scroll depends on the content width, so a new size can push the caret out of view.
    resized.connect([this] {
        _keep_caret_visible();
        queue_redraw();
    });
    // Going through set_text filters and measures the initial text like any later text.
    set_text(text);
}

// Works on read-only and disabled fields too, as those only refuse the user's edits. Because it
// emits nothing, a text_changed slot can call it without setting off another signal.
void LineEdit::set_text(std::string_view text) {
    std::u32string chars = field_text(text);
    if (_max_length > 0 && chars.size() > _max_length) chars.resize(_max_length);
    _chars = std::move(chars);
    _caret = _sel_anchor = _chars.size();
    // Must come before _keep_caret_visible, which measures _text through _column_x.
    _sync_text();
    _keep_caret_visible();
    queue_redraw();
}

void LineEdit::set_placeholder(std::string text) {
    _placeholder = std::move(text);
    queue_redraw();
}

void LineEdit::set_max_length(size_t max_length) {
    _max_length = max_length;
    // Raising or removing the limit leaves the text alone. When it cuts, caret and anchor are
    // clamped separately, so a selection of 3 to 7 under a new limit of 5 becomes 3 to 5. No
    // signal is emitted.
    if (_max_length > 0 && _chars.size() > _max_length) {
        _chars.resize(_max_length);
        _caret = std::min(_caret, _chars.size());
        _sel_anchor = std::min(_sel_anchor, _chars.size());
        _sync_text();
        _keep_caret_visible();
        queue_redraw();
    }
}

void LineEdit::set_secret(bool secret) {
    _secret = secret;
    // Secret characters have other widths than the text, so the old scroll offset no longer fits.
    _keep_caret_visible();
    queue_redraw();
}

void LineEdit::set_secret_character(std::string_view ch) {
    if (ch.empty()) {
        _secret_char = "\xE2\x80\xA2";
    } else {
        size_t pos = 0;
        // Only the first code point is used, so that one column of text always matches one
        // displayed character; pos is needed just for the call.
        _secret_char = utf8::encode(utf8::decode_next(ch, pos));
    }
    queue_redraw();
}

void LineEdit::set_editable(bool editable) {
    _editable = editable;
    queue_redraw();
}

void LineEdit::set_alignment(HorizontalAlignment align) {
    _alignment = align;
    queue_redraw();
}

void LineEdit::set_caret_column(size_t column) {
    _move_caret(std::min(column, _chars.size()), false);
}

// The anchor is the end that stays put and the caret the end that moves. Either may come first, so
// the ordered range is worked out on demand.
size_t LineEdit::selection_from() const {
    return std::min(_sel_anchor, _caret);
}

size_t LineEdit::selection_to() const {
    return std::max(_sel_anchor, _caret);
}

std::string LineEdit::selected_text() const {
    // Encodes the real characters in secret mode as well; the test that withholds them from the
    // clipboard is in _handle_key.
    return utf8::encode(
        std::u32string_view(_chars).substr(selection_from(), selection_to() - selection_from()));
}

// The order of the arguments decides where the caret ends up: select(5, 2) covers code points 2 to
// 5 with the caret at 2. The blink is not restarted here.
void LineEdit::select(size_t from, size_t to) {
    _sel_anchor = std::min(from, _chars.size());
    _caret = std::min(to, _chars.size());
    _keep_caret_visible();
    queue_redraw();
}

void LineEdit::select_all() {
    select(0, _chars.size());
}

void LineEdit::deselect() {
    _sel_anchor = _caret;
    queue_redraw();
}

void LineEdit::delete_selection() {
    if (!_editable || is_disabled() || !has_selection()) return;
    // Read before the erase and kept, because selection_from is computed from the caret and anchor
    // that change below.
    const size_t from = selection_from();
    _chars.erase(from, selection_to() - from);
    _caret = _sel_anchor = from;
    _after_edit(true);
}

void LineEdit::insert_text_at_caret(std::string_view text) {
    if (!_editable || is_disabled()) return;
    std::u32string add = field_text(text);
    const size_t from = selection_from(), to = selection_to();
    // What remains once the selection is gone decides the room. With a limit of 10, 9 characters
    // and 4 of them selected, 5 are kept, so a paste of 8 is cut to 5.
    const size_t kept = _chars.size() - (to - from);
    if (_max_length > 0) {
        // The comparison keeps the unsigned subtraction from wrapping around.
        const size_t room = _max_length > kept ? _max_length - kept : 0;
        if (add.size() > room) add.resize(room);
    }
    // Nothing to insert (a full field, or only control characters): the selection stays too.
    if (add.empty()) return;
    // With no selection the replaced length is 0, so this one call covers both insertion and
    // replacement.
    _chars.replace(from, to - from, add);
    _caret = _sel_anchor = from + add.size();
    _after_edit(true);
}

// Yields one displayed character per code point in both modes, so a column means the same in
// _chars and in this string, though byte offsets differ.
std::string LineEdit::display_text() const {
    if (!_secret) return _text;
    std::string out;
    out.reserve(_secret_char.size() * _chars.size());
    for (size_t i = 0; i < _chars.size(); ++i) out += _secret_char;
    return out;
}

void LineEdit::_sync_text() {
    _text = utf8::encode(_chars);
}

void LineEdit::_reset_blink() {
    _caret_on = true;
    _blink_time = 0.0;
}

// Takes over once _chars and the caret are final. The order matters: the scroll is measured from
// the new _text, and the signal goes last because a slot may edit or even free the field, so
// callers must not touch members afterwards.
void LineEdit::_after_edit(bool changed) {
    _sync_text();
    _keep_caret_visible();
    _reset_blink();
    queue_redraw();
    if (changed) {
        const std::string copy = _text;  // a slot may change the text while it runs
        text_changed.emit(copy);
    }
}

void LineEdit::_move_caret(size_t column, bool extend) {
    _caret = std::min(column, _chars.size());
    // Leaving the anchor in place is what makes a selection grow or shrink; moving it along drops
    // the selection.
    if (!extend) _sel_anchor = _caret;
    _keep_caret_visible();
    _reset_blink();
    queue_redraw();
}

// Skips spaces first and then the word before them: from the end of "foo bar  " (9) it passes 7
// and stops at 4.
size_t LineEdit::_word_left(size_t from) const {
    // Secret text counts as one word, so word jumps do not reveal where its spaces are.
    if (_secret) return 0;
    size_t i = std::min(from, _chars.size());
    while (i > 0 && is_space32(_chars[i - 1])) --i;
    while (i > 0 && !is_space32(_chars[i - 1])) --i;
    return i;
}

// Skips the rest of the word and then the spaces after it, so from 0 in "foo bar" it stops at 4,
// the start of the next word.
size_t LineEdit::_word_right(size_t from) const {
    if (_secret) return _chars.size();
    size_t i = std::min(from, _chars.size());
    while (i < _chars.size() && !is_space32(_chars[i])) ++i;
    while (i < _chars.size() && is_space32(_chars[i])) ++i;
    return i;
}

std::shared_ptr<StyleBox> LineEdit::_current_style() const {
    // Tested before focus, so a focused read-only field keeps its read_only style.
    if (!_editable || is_disabled()) return get_stylebox("read_only");
    if (has_focus()) return get_stylebox("focus");
    return get_stylebox("normal");
}

Rect2 LineEdit::_content_rect() const {
    // Styles may have different margins, so this rectangle can change with focus, editability and
    // the disabled state.
    return _current_style()->content_rect(draw_rect());
}

// Measures everything left of the column as one string. Columns past the end are clamped, and
// without a font every column is at 0.
float LineEdit::_column_x(size_t column) const {
    const std::shared_ptr<Font> font = get_font();
    if (!font || column == 0) return 0.0f;
    column = std::min(column, _chars.size());
    const int size = get_font_size();
    if (_secret) {
        std::string prefix;
        for (size_t i = 0; i < column; ++i) prefix += _secret_char;
        return font->string_width(prefix, size);
    }
    // Columns count code points while _text is indexed in bytes, so the column is converted before
    // the cut.
    return font->string_width(std::string_view(_text).substr(0, utf8::byte_offset(_text, column)), size);
}

float LineEdit::_text_start_x(float text_width, const Rect2& content) const {
    // Text that overflows starts at the left whatever the alignment, because _scroll is measured
    // from there. When it fits, a 40 pixel text in a 100 pixel field starts at 30 for CENTER and
    // at 60 for RIGHT.
    if (text_width > content.size.x) return content.position.x;
    switch (_alignment) {
        case HorizontalAlignment::LEFT:
            return content.position.x;
        case HorizontalAlignment::CENTER:
            return content.position.x + std::floor((content.size.x - text_width) * 0.5f);
        case HorizontalAlignment::RIGHT:
            return content.position.x + content.size.x - text_width;
    }
    return content.position.x;
}

size_t LineEdit::_column_at(float local_x) const {
    const Rect2 content = _content_rect();
    // The same start as in _draw, scroll included; the two must stay in step or clicks miss the
    // drawn characters.
    const float start = _text_start_x(_column_x(_chars.size()), content) - _scroll;
    const float x = local_x - start;
    if (x <= 0.0f) return 0;
    float prev = 0.0f;
    // Walks the right edge of each character. With edges at 0, 10 and 18, x = 12 gives column 1
    // and x = 15 gives column 2; an exact middle goes to the right.
    for (size_t col = 1; col <= _chars.size(); ++col) {
        const float cx = _column_x(col);
        // The nearer edge of the clicked character.
        if (x < cx) return (x - prev) < (cx - x) ? col - 1 : col;
        prev = cx;
    }
    return _chars.size();
}

// Changes _scroll by the least that brings the caret inside. With width 100, text 250 and a caret
// 2 wide, the caret at the end gives 250 - 100 + 2 = 152; moving it back to x = 100 then gives
// 100.
void LineEdit::_keep_caret_visible() {
    const Rect2 content = _content_rect();
    const float width = content.size.x;
    const float total = _column_x(_chars.size());
    const float caret_w = static_cast<float>(std::max(1, get_constant("caret_width")));
    // The caret's own width is counted so that it still fits after the last character. A width of
    // zero or less, as before layout, also resets the scroll.
    if (total + caret_w <= width || width <= 0.0f) {
        _scroll = 0.0f;
        return;
    }
    const float cx = _column_x(_caret);
    if (cx - _scroll < 0.0f) _scroll = cx;
    if (cx - _scroll > width - caret_w) _scroll = cx - width + caret_w;
    // After a deletion this pulls the text back so no gap stays at the right. The early return
    // above ensures the upper bound is positive, as std::clamp needs.
    _scroll = std::clamp(_scroll, 0.0f, total + caret_w - width);
}

Vec2 LineEdit::_minimum_size() const {
    Vec2 m;
    // Taking the largest of the three styles keeps the minimum size steady when focus or
    // editability changes.
    for (const char* name : {"normal", "focus", "read_only"}) {
        const Vec2 s = get_stylebox(name)->minimum_size();
        m = {std::max(m.x, s.x), std::max(m.y, s.y)};
    }
    const std::shared_ptr<Font> font = get_font();
    if (!font) return m;
    const int size = get_font_size();
    const int chars = std::max(0, get_constant("minimum_character_width"));
    // Width is a count of "M"s and not the text's own, so typing never resizes the field.
    return m + Vec2{std::ceil(font->string_width("M", size) * static_cast<float>(chars)),
                    font->line_height(size)};
}

void LineEdit::_process(double delta) {
    Control::_process(delta);
    if (!has_focus()) {
        // Leaves the caret in its visible phase for the next focus; the test limits this to one
        // redraw.
        if (!_caret_on) {
            _caret_on = true;
            queue_redraw();
        }
        return;
    }
    _blink_time += delta;
    if (_blink_time >= CARET_BLINK_SECONDS) {
        // Keeps the remainder so the rhythm does not drift. A long frame still flips the caret
        // just once: 1.5 s leaves 0.2 s.
        _blink_time = std::fmod(_blink_time, CARET_BLINK_SECONDS);
        _caret_on = !_caret_on;
        queue_redraw();
    }
}

void LineEdit::_draw(DrawList& list) {
    const Rect2 r = draw_rect();
    const std::shared_ptr<StyleBox> style = _current_style();
    style->draw(list, r);
    const std::shared_ptr<Font> font = get_font();
    if (!font) return;
    const Rect2 content = style->content_rect(r);
    const int size = get_font_size();
    const float lh = font->line_height(size);
    const float ascent = font->ascent(size), descent = font->descent(size);
    // Centres the span from ascent to descent. With height 30, ascent 12 and descent 4 the
    // baseline is at 19, leaving 7 pixels above and below.
    const float baseline = std::round(content.position.y + (content.size.y + ascent - descent) * 0.5f);
    const float line_top = std::round(content.position.y + (content.size.y - lh) * 0.5f);

    TextStyle ts;
    ts.size_px = size;
    if (_chars.empty()) {
        if (!_placeholder.empty()) {
            ts.color = get_color("font_placeholder_color");
            // The placeholder does not scroll, so it is shortened to the content width instead.
            const std::string shown = utf8::truncate_to_width(*font, _placeholder, size, content.size.x);
            const float w = font->string_width(shown, size);
            list.text(font, {_text_start_x(w, content), baseline}, shown, ts);
        }
    } else {
        const float total = _column_x(_chars.size());
        const float start = _text_start_x(total, content) - _scroll;
        const float left = content.position.x, right = content.position.x + content.size.x;
        if (has_selection()) {
            // Both ends are clipped to the content; a selection scrolled out of view leaves x1 at
            // or below x0 and draws nothing.
            const float x0 = std::max(left, start + _column_x(selection_from()));
            const float x1 = std::min(right, start + _column_x(selection_to()));
            if (x1 > x0) list.rect(Rect2{x0, line_top, x1 - x0, lh}, get_color("selection_color"));
        }
        // Only whole characters inside the content rectangle are drawn, so scrolled text never
        // spills over the field's border.
        size_t first = 0;
        while (first < _chars.size() && start + _column_x(first) < left - 0.5f) ++first;
        // Half a pixel of slack on either side keeps a character whose edge misses the border only
        // by rounding.
        size_t last = first;
        while (last < _chars.size() && start + _column_x(last + 1) <= right + 0.5f) ++last;
        if (last > first) {
            const std::string shown = display_text();
            const std::string_view all(shown);
            // Offsets come from the displayed string, since secret characters may take a different
            // number of bytes than the real ones.
            const size_t b0 = utf8::byte_offset(all, first), b1 = utf8::byte_offset(all, last);
            ts.color =
                _editable && !is_disabled() ? get_color("font_color") : get_color("font_uneditable_color");
            list.text(font, {std::round(start + _column_x(first)), baseline}, all.substr(b0, b1 - b0), ts);
        }
    }
    if (has_focus() && _editable && !is_disabled() && _caret_on) {
        // Worked out again because this also runs for an empty field, where the total is 0 and the
        // caret stands at the aligned start.
        const float total = _column_x(_chars.size());
        const float x = _text_start_x(total, content) - _scroll + _column_x(_caret);
        const float caret_w = static_cast<float>(std::max(1, get_constant("caret_width")));
        list.rect(Rect2{std::round(x), line_top, caret_w, lh}, get_color("caret_color"));
    }
}

// Returns whether the key is consumed. Printable keys are only swallowed here, as their characters
// arrive separately as TextEvents.
bool LineEdit::_handle_key(const KeyEvent& k) {
    const bool taken = is_typing_key(k);
    // Meta counts as Ctrl, so the Command key works for shortcuts on macOS.
    const bool ctrl = k.mods.ctrl || k.mods.meta;
    const bool shift = k.mods.shift;
    const KeyCode code = k.code;
    const bool editing_key = code == Key::LEFT || code == Key::RIGHT || code == Key::HOME ||
                             code == Key::END || code == Key::BACKSPACE || code == Key::DELETE ||
                             code == Key::ENTER || code == Key::KP_ENTER ||
                             (ctrl && (code == Key::A || code == Key::C || code == Key::X || code == Key::V));
    // A release is consumed under the same test as its press but does nothing.
    if (!k.pressed) return taken || editing_key;

    switch (code) {
        case Key::LEFT: {
            size_t col = _caret;
            if (ctrl)
                col = _word_left(_caret);
            else if (has_selection() && !shift)
                col = selection_from();
            else if (col > 0)
                --col;
            _move_caret(col, shift);
            return true;
        }
        case Key::RIGHT: {
            size_t col = _caret;
            if (ctrl)
                col = _word_right(_caret);
            else if (has_selection() && !shift)
                col = selection_to();
            else if (col < _chars.size())
                ++col;
            _move_caret(col, shift);
            return true;
        }
        case Key::HOME:
            _move_caret(0, shift);
            return true;
        case Key::END:
            _move_caret(_chars.size(), shift);
            return true;
        case Key::BACKSPACE:
            // A read-only field still consumes the key, so it does not act elsewhere.
            if (!_editable) return true;
            if (has_selection()) {
                delete_selection();
            } else if (_caret > 0) {
                // Ctrl matters only without a selection; an existing selection is removed as it
                // is.
                const size_t from = ctrl ? _word_left(_caret) : _caret - 1;
                _chars.erase(from, _caret - from);
                _caret = _sel_anchor = from;
                _after_edit(true);
            }
            return true;
        case Key::DELETE:
            if (!_editable) return true;
            if (has_selection()) {
                delete_selection();
            } else if (_caret < _chars.size()) {
                const size_t to = ctrl ? _word_right(_caret) : _caret + 1;
                _chars.erase(_caret, to - _caret);
                _sel_anchor = _caret;
                _after_edit(true);
            }
            return true;
        case Key::ENTER:
        case Key::KP_ENTER: {
            // Holding Enter submits once; the repeats are consumed.
            if (k.echo) return true;
            const std::string copy = _text;
            text_submitted.emit(copy);
            return true;
        }
        default:
            break;
    }
    if (ctrl) {
        switch (code) {
            case Key::A:
                select_all();
                return true;
            case Key::C:
                // In secret mode the shortcut is consumed but the clipboard stays as it was.
                if (!_secret && has_selection()) set_clipboard_text(selected_text());
                return true;
            case Key::X:
                if (!_secret && _editable && has_selection()) {
                    set_clipboard_text(selected_text());
                    delete_selection();
                }
                return true;
            case Key::V:
                // Pasting shares the path of typed text, so the same filter and length limit
                // apply.
                if (_editable) insert_text_at_caret(clipboard_text());
                return true;
            default:
                break;
        }
    }
    return taken;
}

void LineEdit::_gui_input(InputEvent& event) {
    if (is_disabled()) {
        // Still keep typed keys from the game while focused; edit nothing.
        if (const auto* k = event.as<KeyEvent>(); k && has_focus() && is_typing_key(*k)) event.set_handled();
        if (event.is<TextEvent>() && has_focus()) event.set_handled();
        return;
    }
    if (auto* te = event.as<TextEvent>()) {
        if (!has_focus()) return;
        event.set_handled();
        insert_text_at_caret(te->text);
        return;
    }
    if (auto* k = event.as<KeyEvent>()) {
        if (!has_focus()) return;
        // `event` is the Gui's copy, so marking it is safe even if a slot freed this field.
        if (_handle_key(*k)) event.set_handled();
        return;
    }
    if (auto* mb = event.as<MouseButtonEvent>()) {
        if (mb->button != MouseButton::LEFT) return;
        event.set_handled();
        // A release also ends a drag that began in the field.
        if (!mb->pressed) {
            _dragging = false;
            return;
        }
        if (mb->double_click) {
            // Otherwise a small movement before the release would replace the full selection with
            // a dragged one.
            _dragging = false;
            select_all();
            _reset_blink();
            return;
        }
        // A plain press also sets the anchor from which the following drag extends.
        _move_caret(_column_at(mb->position.x), mb->mods.shift);
        _dragging = true;
        return;
    }
    if (auto* mm = event.as<MouseMotionEvent>()) {
        // Checking the held button stops the selection even if the release never reached this
        // field.
        if (_dragging && mm->is_held(MouseButton::LEFT)) _move_caret(_column_at(mm->position.x), true);
    }
}

}  // namespace engine
