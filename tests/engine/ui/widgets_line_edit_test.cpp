/*
 * Drives a LineEdit with injected text, key and pointer events, then checks its text, caret,
 * selection, clipboard use, signals and draw commands. The fixture builds one focused field with
 * fixed-width text, so pixel positions follow from code point counts. The signals fill two vectors
 * that the tests compare whole, which also catches an emission too many. Steps within a test build
 * on one another: the caret, selection and clipboard left by one step are the start of the next.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/events.h"
#include "engine/input/input.h"
#include "engine/ui/line_edit.h"
#include "engine/ui/style_box.h"
#include "tests/engine/ui/widgets_test_util.h"

namespace {

using namespace engine;
using namespace widgets_test;
using ui_test::UiFixture;

// 16 px text: every code point is 8 px wide. The field's content starts 10 px in.
const Rect2 FIELD_RECT{100, 100, 210, 40};
// Window x: the field's left edge at 100 plus the 10 px margin of its style boxes. Draw commands
// are relative to the field, so the drawing tests subtract FIELD_RECT.position.x and expect 10.
constexpr float CONTENT_X = 110.0f;
constexpr float CHAR_W = 8.0f;

// Each colour is unique, backgrounds in red and text in green, so one comparison tells which style
// or font colour was drawn.
const Color NORMAL_BG{0.1f, 0.0f, 0.0f};
const Color FOCUS_BG{0.2f, 0.0f, 0.0f};
const Color READ_ONLY_BG{0.3f, 0.0f, 0.0f};
const Color TEXT{0.0f, 0.1f, 0.0f};
const Color PLACEHOLDER{0.0f, 0.2f, 0.0f};
const Color UNEDITABLE{0.0f, 0.3f, 0.0f};

constexpr Modifiers SHIFT{.shift = true};
constexpr Modifiers CTRL{.ctrl = true};

class LineEditWidget : public UiFixture {
protected:
    // Focus is taken last, once the field is styled and laid out. Tests rely on starting with it,
    // since typed text reaches the field only while it has focus.
    LineEditWidget() {
        field = place<LineEdit>(tree.root(), FIELD_RECT);
        field->set_font(test_font());
        field->add_style_override("normal", flat(NORMAL_BG, 10));
        field->add_style_override("focus", flat(FOCUS_BG, 10));
        field->add_style_override("read_only", flat(READ_ONLY_BG, 10));
        field->add_color_override("font_color", TEXT);
        field->add_color_override("font_placeholder_color", PLACEHOLDER);
        field->add_color_override("font_uneditable_color", UNEDITABLE);
        field->text_changed.connect([this](const std::string& t) { changes.push_back(t); });
        field->text_submitted.connect([this](const std::string& t) { submitted.push_back(t); });
        layout();
        field->grab_focus();
    }
    // Sends the whole string as one TextEvent with no key events, so a call gives at most one
    // text_changed: typing "llo" adds one entry to changes, not three.
    void type(const std::string& text) { input.inject(TextEvent{text}); }

    LineEdit* field = nullptr;
    std::vector<std::string> changes;
    std::vector<std::string> submitted;
};

TEST_F(LineEditWidget, TypingGoesInAtTheCaretAndKeepsKeysFromTheGame) {
    type("h\xC3\xA9");
    type("llo");
    EXPECT_EQ(field->text(), "h\xC3\xA9llo");
    // Columns count code points, not bytes: the text is 6 bytes long but the caret stands at 5.
    EXPECT_EQ(field->caret_column(), 5u);
    EXPECT_EQ(changes, (std::vector<std::string>{"h\xC3\xA9", "h\xC3\xA9llo"}));

    key(Key::LEFT);
    key(Key::LEFT);
    // Two steps back from column 5 put the caret at 3, between the two l's.
    type("-");
    EXPECT_EQ(field->text(), "h\xC3\xA9l-lo");

    // A typed letter's key never reaches the game while the field has focus; navigation and
    // window keys still do.
    unhandled.clear();
    key(Key::W);
    key(Key::KP_5);
    EXPECT_TRUE(unhandled.empty());
    for (KeyCode code : {Key::ESCAPE, Key::UP}) {
        unhandled.clear();
        // The press goes in without a release, so exactly one unhandled event is expected.
        input.inject(key_event(code, true));
        ASSERT_EQ(unhandled.size(), 1u) << key_name(code);
    }

    // Typed control characters never enter the single line.
    type(
        "a\x01\x7F"
        "b\tc");
    // \x01 and \x7F are dropped and the tab becomes a space, so "ab c" goes in at column 4, right
    // after the dash. The literal above is split because a hex escape would otherwise take the
    // following b as one more digit.
    EXPECT_EQ(field->text(), "h\xC3\xA9l-ab clo");

    // Without focus nothing is typed.
    field->release_focus();
    type("zzz");
    EXPECT_EQ(field->text(), "h\xC3\xA9l-ab clo");
}

TEST_F(LineEditWidget, MaxLengthCountsCodePoints) {
    struct Case {
        const char* what;
        size_t max_length;
        const char* initial;
        // Columns in code points; equal values only place the caret, with nothing selected.
        size_t select_from, select_to;  // before inserting
        const char* inserted;
        const char* want;
        size_t want_caret;
    };
    // Room is the limit minus what stays after the selection is removed. For "abc" with limit 3
    // and 1 to 2 selected, "ac" stays, so one of the two inserted characters fits and the caret
    // ends at 2. For "ad" with limit 4, two of "bcxyz" fit and the caret ends at 3.
    const Case cases[] = {
        {"three-byte characters fill by count", 5, "\xE6\x97\xA5\xE6\x9C\xAC", 2, 2,
         "\xE8\xAA\x9E\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88",
         "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x83\x86\xE3\x82\xB9", 5},
        {"emoji are one each", 3, "", 0, 0,
         "\xF0\x9F\x98\x80\xF0\x9F\x98\x81\xF0\x9F\x98\x82\xF0\x9F\x98\x83",
         "\xF0\x9F\x98\x80\xF0\x9F\x98\x81\xF0\x9F\x98\x82", 3},
        {"a full field refuses more", 3, "abc", 3, 3, "d", "abc", 3},
        {"a selection makes room", 3, "abc", 1, 2, "\xC3\xA9\xC3\xA9",
         "a\xC3\xA9"
         "c",
         2},
        {"inserting in the middle", 4, "ad", 1, 1, "bcxyz", "abcd", 3},
        {"no limit", 0, "ab", 2, 2, "cdefgh", "abcdefgh", 8},
        {"line breaks of a paste become one space, none at the ends", 0, "", 0, 0, "\r\nname\r\n\nhere\n",
         "name here", 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // 0 means no limit. Lifting it first keeps the previous case's limit from cutting the new
        // initial text.
        field->set_max_length(0);
        field->set_text(c.initial);
        field->set_max_length(c.max_length);
        field->select(c.select_from, c.select_to);
        field->insert_text_at_caret(c.inserted);
        EXPECT_EQ(field->text(), c.want);
        EXPECT_EQ(field->caret_column(), c.want_caret);
    }

    // set_text and lowering the limit cut on code points too.
    field->set_max_length(2);
    field->set_text("\xC3\xA9t\xC3\xA9");
    EXPECT_EQ(field->text(), "\xC3\xA9t");
    field->set_max_length(1);
    EXPECT_EQ(field->text(), "\xC3\xA9");
    // set_text had left the caret at the end, column 2, so lowering the limit must also pull it
    // back to the new end.
    EXPECT_EQ(field->caret_column(), 1u);

    // Typed text obeys the limit as well.
    field->set_max_length(3);
    field->set_text("");
    // Six two-byte characters arrive in one event. The first three are kept; the event is not
    // refused as a whole.
    type("\xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82");
    EXPECT_EQ(field->text(), "\xD0\xBF\xD1\x80\xD0\xB8");
}

TEST_F(LineEditWidget, BackspaceAndDeleteRemoveWholeCodePoints) {
    // set_text leaves the caret at the end, so the first Backspace meets the four-byte emoji and
    // must take all of it.
    field->set_text("a\xC3\xA9\xF0\x9F\x98\x80");
    key(Key::BACKSPACE);
    EXPECT_EQ(field->text(), "a\xC3\xA9");
    key(Key::BACKSPACE);
    EXPECT_EQ(field->text(), "a");
    key(Key::HOME);
    key(Key::BACKSPACE);  // nothing before the caret
    EXPECT_EQ(field->text(), "a");
    key(Key::DELETE);
    EXPECT_EQ(field->text(), "");
    // Neither set_text nor the Backspace at column 0 emits text_changed, so only the three real
    // removals are listed.
    EXPECT_EQ(changes, (std::vector<std::string>{"a\xC3\xA9", "a", ""}));

    field->set_text("one two three");
    // Ctrl widens the removal to a word. Backwards it takes "three" and leaves the space before
    // it; forwards, below, it takes "one" together with the space after it.
    key(Key::BACKSPACE, CTRL);
    EXPECT_EQ(field->text(), "one two ");
    key(Key::HOME);
    key(Key::DELETE, CTRL);
    EXPECT_EQ(field->text(), "two ");
}

TEST_F(LineEditWidget, SelectionIsReplacedByWhatComesNext) {
    field->set_text("h\xC3\xA9llo");
    key(Key::LEFT, SHIFT);
    key(Key::LEFT, SHIFT);
    EXPECT_EQ(field->selected_text(), "lo");
    type("p!");
    EXPECT_EQ(field->text(), "h\xC3\xA9lp!");
    EXPECT_FALSE(field->has_selection());

    key(Key::A, CTRL);
    EXPECT_EQ(field->selected_text(), "h\xC3\xA9lp!");
    key(Key::C, CTRL);
    EXPECT_EQ(clipboard_text(), "h\xC3\xA9lp!");
    key(Key::BACKSPACE);
    EXPECT_EQ(field->text(), "");
    // Backspace removed the whole selection but left the clipboard alone. Each paste leaves the
    // caret after its text, so the second copy follows the first.
    key(Key::V, CTRL);
    key(Key::V, CTRL);
    EXPECT_EQ(field->text(), "h\xC3\xA9lp!h\xC3\xA9lp!");

    // Left without Shift collapses a selection to its start.
    field->select(2, 5);
    key(Key::LEFT);
    EXPECT_FALSE(field->has_selection());
    EXPECT_EQ(field->caret_column(), 2u);
}

TEST_F(LineEditWidget, PointerPlacesTheCaretAtTheNearestCodePointEdge) {
    field->set_text("\xC3\xA9t\xC3\xA9 ok");  // 6 code points, 48 px
    struct Case {
        float x;
        size_t column;
    };
    // The column is (x - CONTENT_X) / 8 rounded to the nearest edge and held within 0 to 6. An
    // offset of 19.9 px is 2.49 characters and gives 2, while 20.1 px is 2.51 and gives 3.
    const Case cases[] = {{CONTENT_X - 5, 0},
                          {CONTENT_X + 3, 0},
                          {CONTENT_X + 5, 1},
                          {CONTENT_X + 2 * CHAR_W + 3.9f, 2},
                          {CONTENT_X + 2 * CHAR_W + 4.1f, 3},
                          {CONTENT_X + 100, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        click({c.x, 120});
        EXPECT_EQ(field->caret_column(), c.column);
    }
    // A drag selects; a double click selects everything.
    move({CONTENT_X + 1, 120});
    press({CONTENT_X + 1, 120}, true);
    // The mask marks the left button as held, which makes this move a drag. It runs from 1 px to
    // 25 px into the content, so from column 0 to column 3.
    move({CONTENT_X + 3 * CHAR_W + 1, 120}, mouse_button_mask(MouseButton::LEFT));
    press({CONTENT_X + 3 * CHAR_W + 1, 120}, false);
    EXPECT_EQ(field->selected_text(), "\xC3\xA9t\xC3\xA9");
    // The double_click flag is set on the event itself, so the test does not depend on the time
    // between clicks.
    input.inject(MouseButtonEvent{.position = {CONTENT_X + 1, 120}, .pressed = true, .double_click = true});
    press({CONTENT_X + 1, 120}, false);
    EXPECT_EQ(field->selected_text(), field->text());
}

TEST_F(LineEditWidget, SecretEntryDrawsOneBulletPerCodePointAndNeverCopies) {
    field->set_secret(true);
    type("p\xC3\xA4ss\xF0\x9F\x94\x91");
    EXPECT_EQ(field->text(), "p\xC3\xA4ss\xF0\x9F\x94\x91");
    // Five bullets for five code points, although the text takes nine bytes.
    const std::string bullets = "\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2";
    EXPECT_EQ(field->display_text(), bullets);
    EXPECT_EQ(joined_text(*field), bullets);
    EXPECT_EQ(joined_text(*field).find("p"), std::string::npos);

    // A known text is put in first, so that a refused copy can be told from one that empties or
    // overwrites the clipboard.
    set_clipboard_text("before");
    key(Key::A, CTRL);
    key(Key::C, CTRL);
    key(Key::X, CTRL);
    EXPECT_EQ(clipboard_text(), "before");
    EXPECT_EQ(field->text(), "p\xC3\xA4ss\xF0\x9F\x94\x91");  // cut refused: nothing lost either

    // Only the first character of the string is used, still one for each code point.
    field->set_secret_character("*x");
    EXPECT_EQ(field->display_text(), "*****");
}

TEST_F(LineEditWidget, EnterSubmitsTheText) {
    type("hello");
    key(Key::ENTER);
    key(Key::KP_ENTER);
    input.inject(key_event(Key::ENTER, true, {}, true));  // a held Enter does not submit again
    // Each of the two Enter keys submits once. Submitting does not clear the field, so a caller
    // that wants it empty must do that itself.
    EXPECT_EQ(submitted, (std::vector<std::string>{"hello", "hello"}));
    EXPECT_EQ(field->text(), "hello");
}

TEST_F(LineEditWidget, ReadOnlyRefusesEveryEditButStillMovesAndCopies) {
    field->set_text("fixed");
    field->set_editable(false);
    // With text on the clipboard, the Ctrl+V below would change the field if it were let through.
    set_clipboard_text("pasted");
    type("x");
    key(Key::BACKSPACE);
    key(Key::DELETE);
    key(Key::V, CTRL);
    key(Key::X, CTRL);
    // Read-only also holds for calls from code: this insert is refused just as typing is.
    field->insert_text_at_caret("y");
    EXPECT_EQ(field->text(), "fixed");
    EXPECT_TRUE(changes.empty());

    key(Key::HOME);
    key(Key::RIGHT, SHIFT);
    key(Key::RIGHT, SHIFT);
    key(Key::C, CTRL);
    EXPECT_EQ(clipboard_text(), "fi");

    // Drawn with the read-only style and colour, without a caret.
    EXPECT_EQ(rect_colors(*field).front(), READ_ONLY_BG);
    const auto texts = texts_of(*field);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].style.color, UNEDITABLE);

    // Disabled while focused: no edits, no caret moves, and its keys still stay from the game.
    field->set_editable(true);
    field->set_disabled(true);
    // Code may still place the caret of a disabled field. Starting at 5, a Home that got through
    // would show as column 0.
    field->set_caret_column(5);
    unhandled.clear();
    type("x");
    key(Key::BACKSPACE);
    key(Key::HOME);
    key(Key::W);
    EXPECT_EQ(field->text(), "fixed");
    EXPECT_EQ(field->caret_column(), 5u);
    EXPECT_EQ(rect_colors(*field).front(), READ_ONLY_BG);
    for (const InputEvent& e : unhandled) EXPECT_NE(e.as<KeyEvent>()->code, Key::W);
}

TEST_F(LineEditWidget, DrawsPlaceholderCaretAndTheFocusStyle) {
    field->set_placeholder("Name");
    // The placeholder shows even with focus, as long as the text is empty, and gives way to the
    // text once something is typed.
    auto texts = texts_of(*field);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "Name");
    EXPECT_EQ(texts[0].style.color, PLACEHOLDER);
    // Focused: the focus style instead of the normal one, and the caret.
    std::vector<Color> colors = rect_colors(*field);
    EXPECT_EQ(colors.front(), FOCUS_BG);
    // The caret is the last rectangle drawn, so back() finds it. Here it sits at 10 px, and after
    // "ab" at 10 + 2 * 8 = 26 px.
    const auto rects = commands_of<draw::Rect>(*field);
    ASSERT_FALSE(rects.empty());
    EXPECT_EQ(rects.back().rect.position.x, CONTENT_X - FIELD_RECT.position.x);

    type("ab");
    texts = texts_of(*field);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "ab");
    EXPECT_EQ(texts[0].style.color, TEXT);
    EXPECT_EQ(commands_of<draw::Rect>(*field).back().rect.position.x,
              CONTENT_X - FIELD_RECT.position.x + 2 * CHAR_W);

    // The caret blinks while focused and is back on after each change.
    tree.process_frame(LineEdit::CARET_BLINK_SECONDS + 0.01);
    EXPECT_FALSE(field->caret_visible());
    type("c");
    EXPECT_TRUE(field->caret_visible());

    field->release_focus();
    EXPECT_EQ(rect_colors(*field).front(), NORMAL_BG);
}

TEST_F(LineEditWidget, LongTextScrollsToKeepTheCaretInView) {
    // Content 190 px: 23 characters of 8 px fit beside the caret.
    const std::string long_text(40, 'x');
    // 43 characters take 344 px against 190 px of content. 23 of them take 184 px and leave 6 px
    // for the caret; a 24th would need 192 px.
    field->set_text(long_text + "END");
    EXPECT_GT(field->scroll_offset(), 0.0f);
    const auto texts = texts_of(*field);
    ASSERT_EQ(texts.size(), 1u);
    // Only whole characters inside the content are drawn, ending at the caret.
    EXPECT_LE(texts[0].text.size(), 23u);
    EXPECT_EQ(texts[0].text.substr(texts[0].text.size() - 3), "END");
    EXPECT_GE(texts[0].baseline.x, CONTENT_X - FIELD_RECT.position.x);

    key(Key::HOME);
    EXPECT_EQ(field->scroll_offset(), 0.0f);
    EXPECT_EQ(texts_of(*field)[0].text.substr(0, 3), "xxx");
}

TEST_F(LineEditWidget, ShowsTheTextCursorUnderThePointer) {
    // x = 105 lies in the margin, before the content starts at 110, so the cursor shape belongs to
    // the whole field and not just to its text.
    move({FIELD_RECT.position.x + 5, 120});
    EXPECT_EQ(input.cursor_shape(), CursorShape::IBEAM);
    move({600, 600});
    EXPECT_EQ(input.cursor_shape(), CursorShape::ARROW);
}

}  // namespace
