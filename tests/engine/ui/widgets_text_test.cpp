// Labels, the rich-text log and the plain colour and texture rectangles.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/events.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/containers.h"
#include "engine/ui/label.h"
#include "engine/ui/rich_text_log.h"
#include "engine/ui/style_box.h"
#include "engine/ui/texture_rect.h"
#include "tests/engine/ui/widgets_test_util.h"

namespace {

using namespace engine;
using namespace widgets_test;
using ui_test::UiFixture;
using Lines = std::vector<std::string>;

// 16 px: 8 px per code point, so a width of 80 holds ten.
constexpr int SIZE = 16;

// Rows are measured in code points, so 80 px takes ten. "hello world" is eleven and breaks at its
// space, while "a bb ccc" is eight and stays whole because " dddd" would make it thirteen.
TEST(TextWrap, BreaksBetweenWordsElseBetweenCodePoints) {
    struct Case {
        const char* what;
        const char* text;
        float width;
        Lines want;
    };
    // Twelve two-byte letters give a row of ten and a rest of two, which then shares its row with
    // "ok". At 32 px the ten CJK characters split 4, 4, 2. Width 3 is less than one 8 px
    // character, yet a row still takes one, since otherwise wrapping could not advance. Width 0
    // turns wrapping off but keeps the line breaks, and empty text still yields one empty row.
    const Case cases[] = {
        {"fits", "hello", 80, {"hello"}},
        {"between words, the spaces dropped", "hello world again", 80, {"hello", "world", "again"}},
        {"words share a row while they fit", "a bb ccc dddd", 80, {"a bb ccc", "dddd"}},
        {"inner runs of spaces stay", "a   b", 80, {"a   b"}},
        {"a long word is cut on code points",
         "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9 "
         "ok",
         80,
         {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9",
          "\xC3\xA9\xC3\xA9 ok"}},
        {"no spaces at all (CJK)",
         "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE6\x97\xA5\xE6\x9C\xAC"
         "\xE8\xAA"
         "\x9E\xE6\x97\xA5",
         32,
         {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE6\x97\xA5",
          "\xE6\x9C\xAC\xE8\xAA\x9E\xE6\x97\xA5\xE6\x9C\xAC", "\xE8\xAA\x9E\xE6\x97\xA5"}},
        {"narrower than one character: one per row", "abc", 3, {"a", "b", "c"}},
        {"line breaks, CRLF too", "one\r\ntwo\n\nthree", 80, {"one", "two", "", "three"}},
        {"empty", "", 80, {""}},
        {"not laid out yet: only line breaks", "hello world\nagain", 0, {"hello world", "again"}},
        {"trailing spaces go", "hello      ", 48, {"hello"}},
    };
    const CodePointFont font;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(text::wrap_lines(font, c.text, SIZE, c.width), c.want);
    }
}

TEST(TextWrap, UpperCaseCoversLatinGreekAndCyrillic) {
    // The literals are split after some escapes because a hex escape takes in all hex digits that
    // follow it, so an "a" or "b" written straight after the last byte would become part of that
    // byte.
    EXPECT_EQ(text::to_upper("\xC3\xA7"
                             "a va, \xC5\x93uvre, \xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82, "
                             "\xCE\xB1\xCE\xB2\xCE\xB3 9!"),
              "\xC3\x87"
              "A VA, \xC5\x92UVRE, \xD0\x9F\xD0\xA0\xD0\x98\xD0\x92\xD0\x95\xD0\xA2, "
              "\xCE\x91\xCE\x92\xCE\x93 9!");
    // Bad bytes are kept as they stood rather than replaced.
    EXPECT_EQ(text::to_upper("a\xFF"
                             "b"),
              "A\xFF"
              "B");
}

class LabelWidget : public UiFixture {
protected:
    // Runs a layout before handing the label back, so a test can read its lines straight away.
    Label* make(const char* text, Rect2 r) {
        auto* l = place<Label>(tree.root(), r, text);
        l->set_font(test_font());
        layout();
        return l;
    }
};

// The text is eleven code points in fourteen bytes, and the 48 px label holds six code points.
// Cutting by bytes would shorten the line too much or split a letter.
TEST_F(LabelWidget, OverrunCutsOnCodePoints) {
    struct Case {
        TextOverrun overrun;
        Lines want;
    };
    // CLIP keeps six code points, the space after the fifth included. ELLIPSIS has to fit its own
    // mark into the same width, so it keeps five and adds one. NONE runs past the edge.
    const Case cases[] = {
        {TextOverrun::NONE, {"\xC3\xA9t\xC3\xA9 \xC3\xA0 Paris"}},
        {TextOverrun::CLIP, {"\xC3\xA9t\xC3\xA9 \xC3\xA0 "}},
        {TextOverrun::ELLIPSIS, {"\xC3\xA9t\xC3\xA9 \xC3\xA0\xE2\x80\xA6"}},
    };
    auto* l = make("\xC3\xA9t\xC3\xA9 \xC3\xA0 Paris", {0, 0, 48, 20});
    for (const Case& c : cases) {
        l->set_text_overrun(c.overrun);
        layout();
        EXPECT_EQ(l->visible_lines(), c.want);
        // This local hides the drawn() helper inside the loop body. joined_text records the
        // control afresh, so the painted text is checked as well as the lines the label reports.
        std::string drawn;
        for (const std::string& line : c.want) drawn += line;
        EXPECT_EQ(joined_text(*l), drawn);
    }
    // With an overrun the width is left to the layout.
    EXPECT_EQ(l->combined_minimum_size(), Vec2(0, 20));
    // Without an overrun the label asks for room for the whole text: eleven code points of 8 px,
    // and one line of 1.25 * 16 = 20 px.
    l->set_text_overrun(TextOverrun::NONE);
    EXPECT_EQ(l->combined_minimum_size(), Vec2(11 * 8, 20));
}

TEST_F(LabelWidget, WrappedHeightFollowsTheWidthItIsGiven) {
    auto* box = place<VBoxContainer>(tree.root(), {0, 0, 80, 10});
    auto* l = box->emplace_child<Label>("hello world again");
    l->set_font(test_font());
    // With no spacing the height is a plain multiple of the 20 px line: three lines make 60.
    l->add_constant_override("line_spacing", 0);
    l->set_autowrap(true);
    // The wrapped height depends on a width that the container hands out during layout, so a
    // second pass lets the new height reach the label's size.
    layout();
    layout();
    EXPECT_EQ(l->visible_lines(), (Lines{"hello", "world", "again"}));
    EXPECT_EQ(l->size(), Vec2(80, 60));
    // Wider: fewer lines, and the height shrinks with them.
    box->set_size({128, 10});
    // 128 px holds sixteen code points. The full text has seventeen, so "again" still moves to a
    // second row.
    layout();
    layout();
    EXPECT_EQ(l->visible_lines(), (Lines{"hello world", "again"}));
    EXPECT_EQ(l->combined_minimum_size().y, 40);
    // Upper case is measured as drawn.
    l->set_uppercase(true);
    // No layout runs after the switch to upper case, so the lines must be up to date on reading.
    // The stored text keeps its own case.
    EXPECT_EQ(l->visible_lines(), (Lines{"HELLO WORLD", "AGAIN"}));
    EXPECT_EQ(l->text(), "hello world again");
}

// Each line is aligned by its own width (16 and 32 px), but the vertical placement uses the height
// of the whole block, 20 + 2 + 20 = 42 px.
TEST_F(LabelWidget, AlignsLinesAndDrawsOutlineAndShadow) {
    auto* l = make("ab\nabcd", {0, 0, 100, 100});
    l->add_constant_override("line_spacing", 2);
    l->set_font_color({1, 0, 0});
    l->set_outline(4, {0, 0, 0, 0.88f});
    l->set_shadow({0, 0, 0, 0.6f}, {0, 3});
    struct Case {
        HorizontalAlignment h;
        VerticalAlignment v;
        float x0, x1;  // the two lines' pen x
        float top;     // the first line's top
    };
    // Centred in 100 px, the pens start at (100 - 16) / 2 = 42 and (100 - 32) / 2 = 34, and the
    // block at (100 - 42) / 2 = 29. Right and bottom use the full remainders: 84, 68 and 58.
    const Case cases[] = {
        {HorizontalAlignment::LEFT, VerticalAlignment::TOP, 0, 0, 0},
        {HorizontalAlignment::CENTER, VerticalAlignment::CENTER, 42, 34, 29},
        {HorizontalAlignment::RIGHT, VerticalAlignment::BOTTOM, 84, 68, 58},
    };
    for (const Case& c : cases) {
        l->set_horizontal_alignment(c.h);
        l->set_vertical_alignment(c.v);
        const auto texts = texts_of(*l);
        // Two lines give two text commands, because outline and shadow travel in the style and are
        // not drawn as extra text. The count is asserted since both entries are indexed below.
        ASSERT_EQ(texts.size(), 2u);
        // Baselines sit an ascent (16) below each line's top; lines are 20 + 2 px apart.
        EXPECT_EQ(texts[0].baseline, Vec2(c.x0, c.top + 16));
        EXPECT_EQ(texts[1].baseline, Vec2(c.x1, c.top + 16 + 22));
        EXPECT_EQ(texts[0].style.color, Color(1, 0, 0));
        EXPECT_EQ(texts[0].style.outline_px, 4);
        EXPECT_EQ(texts[0].style.outline_color, Color(0, 0, 0, 0.88f));
        EXPECT_EQ(texts[0].style.shadow_color, Color(0, 0, 0, 0.6f));
        EXPECT_EQ(texts[0].style.shadow_offset, Vec2(0, 3));
    }
    // No outline: the overrides go, and nothing of an outline is drawn.
    l->set_outline(0, {});
    EXPECT_EQ(texts_of(*l)[0].style.outline_px, 0);
    // The width is that of the longer line, 4 * 8. The shadow is still set here and adds nothing
    // to the size.
    EXPECT_EQ(l->combined_minimum_size(), Vec2(32, 20 + 2 + 20));
}

class RichTextLogWidget : public UiFixture {
protected:
    RichTextLogWidget() {
        log = place<RichTextLog>(tree.root(), {0, 0, 80, 100});  // ten characters by four rows
        log->add_font_override("font", test_font());
        // The empty style leaves no margins, so the full 80 by 100 px serves the text and the
        // expected positions need no offset. With the separation of 5, rows are 25 px apart.
        log->add_style_override("normal", std::make_shared<StyleBoxEmpty>());
        log->add_constant_override("line_separation", 5);
        log->add_color_override("default_color", GREY);
        layout();
    }
    static constexpr Color GREY{0.5f, 0.5f, 0.5f};
    static constexpr Color RED{1, 0, 0};
    static constexpr Color GOLD{1, 0.8f, 0.2f};
    RichTextLog* log = nullptr;
};

TEST_F(RichTextLogWidget, SpanTextIsAlwaysLiteral) {
    const std::string markup = "[color=red]x[/color] [b]y[/b] [url=http://a]z[/url]";
    // Prefix and markup come to 56 characters, or 448 px. At the fixture's 80 px they would wrap
    // and no longer arrive as two runs.
    log->set_size({1000, 100});
    layout();
    log->add_line({{"Eve: ", GOLD}, {markup, std::nullopt}});
    const auto texts = texts_of(*log);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].text, "Eve: ");
    EXPECT_EQ(texts[0].style.color, GOLD);
    EXPECT_EQ(texts[1].text, markup);  // every bracket drawn as typed
    // A span without a colour takes the log's default colour, not that of the span before it.
    EXPECT_EQ(texts[1].style.color, GREY);
    EXPECT_EQ(texts[1].baseline.x, 5 * 8);
    EXPECT_EQ(log->line_text(0), "Eve: " + markup);
}

// Wrapping works on the joined text of the spans: "Bob: hi" is seven characters, and " there"
// would make thirteen. The space at a break is dropped, and each run's x starts from its own row's
// left edge.
TEST_F(RichTextLogWidget, WrapsSpansAcrossRowsKeepingTheirColours) {
    log->add_line({{"Bob: ", GOLD}, {"hi there friend", RED}});
    const auto& rows = log->rows_of(0);
    ASSERT_EQ(rows.size(), 3u);  // "Bob: hi" / "there" / "friend"
    ASSERT_EQ(rows[0].runs.size(), 2u);
    EXPECT_EQ(rows[0].runs[0].text, "Bob: ");
    EXPECT_EQ(rows[0].runs[0].color, GOLD);
    EXPECT_EQ(rows[0].runs[1].text, "hi");
    EXPECT_EQ(rows[0].runs[1].color, RED);
    EXPECT_EQ(rows[0].runs[1].x, 40);
    ASSERT_EQ(rows[1].runs.size(), 1u);
    EXPECT_EQ(rows[1].runs[0].text, "there");
    EXPECT_EQ(rows[1].runs[0].x, 0);
    EXPECT_EQ(rows[2].runs[0].text, "friend");
    // Rows are 20 + 5 px apart.
    const auto texts = texts_of(*log);
    // The rows hold 2 + 1 + 1 runs, so index 0 is on the first row and index 2 on the second.
    // Their baselines differ by one row step.
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[2].baseline.y - texts[0].baseline.y, 25);
}

TEST_F(RichTextLogWidget, FollowsTheNewestLineUntilTheReaderScrollsUp) {
    for (int i = 0; i < 10; ++i) log->add_text("line " + std::to_string(i));
    // Ten rows of 25 px (the last without its gap) in a 100 px view.
    EXPECT_EQ(log->max_scroll(), 10 * 25 - 5 - 100);
    EXPECT_EQ(log->scroll(), log->max_scroll());
    EXPECT_EQ(texts_of(*log).back().text, "line 9");

    // One wheel notch up: three rows back, and the view stays put as lines arrive.
    input.inject(MouseWheelEvent{.position = {40, 50}, .delta = {0, 1}});
    EXPECT_FALSE(log->following());
    const float held = log->scroll();
    // The scroll goes from 145 to 70.
    EXPECT_EQ(held, log->max_scroll() - 75);
    log->add_text("line 10");
    // Eleven rows raise the maximum to 170, but the offset stays at 70 since the log is no longer
    // following.
    EXPECT_EQ(log->scroll(), held);

    // Dropping the oldest lines keeps the reader's lines where they are on screen.
    const std::string first_visible = texts_of(*log).front().text;
    log->set_max_lines(8);
    EXPECT_EQ(log->line_count(), 8u);
    EXPECT_EQ(log->line_text(0), "line 3");
    EXPECT_EQ(texts_of(*log).front().text, first_visible);

    // Back at the bottom it follows again.
    input.inject(MouseWheelEvent{.position = {40, 50}, .delta = {0, -10}});
    // Ten notches down are far more than the distance left, so the offset stops at the maximum,
    // and arriving there turns following back on.
    EXPECT_TRUE(log->following());
    log->add_text("line 11");
    EXPECT_EQ(log->scroll(), log->max_scroll());
    EXPECT_EQ(texts_of(*log).back().text, "line 11");

    log->clear();
    EXPECT_EQ(log->line_count(), 0u);
    EXPECT_EQ(log->scroll(), 0);
    EXPECT_TRUE(texts_of(*log).empty());
}

TEST_F(RichTextLogWidget, AFloodLineIsCutAndStillWraps) {
    log->add_line({{std::string(RichTextLog::MAX_LINE_BYTES * 4, 'x'), RED}, {"tail", GOLD}});
    const std::string text = log->line_text(0);
    // The cap counts bytes of text, and the three-byte ellipsis comes on top of it. The second
    // span lies wholly beyond the cut and is dropped, which leaves one span.
    EXPECT_EQ(text, std::string(RichTextLog::MAX_LINE_BYTES, 'x') + "\xE2\x80\xA6");
    EXPECT_EQ(log->line_spans(0).size(), 1u);
    // The ellipsis counts as one character of width. Adding 9 before dividing by ten rounds up to
    // include a partly filled last row.
    EXPECT_EQ(log->rows_of(0).size(), (RichTextLog::MAX_LINE_BYTES + 1 + 9) / 10);
}

class RectWidgets : public UiFixture {};

TEST_F(RectWidgets, TexturePlacementPerStretchMode) {
    auto tex = Texture::create(Image(40, 20), TextureFilter::LINEAR);
    auto* r = place<TextureRect>(tree.root(), {0, 0, 100, 100}, tex);
    layout();
    struct Case {
        StretchMode mode;
        Rect2 rect;
        Rect2 source;
    };
    // KEEP_ASPECT scales by the smaller ratio, 100 / 40 = 2.5, giving 100 by 50, and centring it
    // leaves 25 above. KEEP_ASPECT_COVERED scales by the larger, 100 / 20 = 5, so 100 / 5 = 20 of
    // the 40 source pixels show, starting at 10.
    const Case cases[] = {
        {StretchMode::SCALE, {0, 0, 100, 100}, {0, 0, 40, 20}},
        {StretchMode::KEEP, {0, 0, 40, 20}, {0, 0, 40, 20}},
        {StretchMode::KEEP_CENTERED, {30, 40, 40, 20}, {0, 0, 40, 20}},
        {StretchMode::KEEP_ASPECT, {0, 0, 100, 50}, {0, 0, 40, 20}},
        {StretchMode::KEEP_ASPECT_CENTERED, {0, 25, 100, 50}, {0, 0, 40, 20}},
        {StretchMode::KEEP_ASPECT_COVERED, {0, 0, 100, 100}, {10, 0, 20, 20}},
    };
    for (const Case& c : cases) {
        r->set_stretch_mode(c.mode);
        const auto p = r->placement();
        ASSERT_TRUE(p.has_value());
        EXPECT_EQ(p->rect, c.rect);
        EXPECT_EQ(p->source, c.source);
    }
    r->set_flip_h(true);
    r->set_stretch_mode(StretchMode::SCALE);
    // A horizontal flip is expressed in the source: it starts at the right edge and has a negative
    // width, while the target rectangle is left alone.
    EXPECT_EQ(r->placement()->source, Rect2(40, 0, -40, 20));

    // Minimum size: the texture's, unless ignored.
    EXPECT_EQ(r->combined_minimum_size(), Vec2(40, 20));
    r->set_ignore_texture_size(true);
    EXPECT_EQ(r->combined_minimum_size(), Vec2(0, 0));
}

// One texture may serve several controls, so a differing filter must lead to a separate texture
// with the same pixels, leaving the original's filter as it was.
TEST_F(RectWidgets, AFilterOfItsOwnNeverChangesTheSharedTexture) {
    Image img(2, 2);
    img.set_pixel(1, 1, Color(1, 0, 0));
    auto tex = Texture::create(img, TextureFilter::LINEAR);
    auto* r = place<TextureRect>(tree.root(), {0, 0, 64, 64}, tex);
    layout();
    EXPECT_EQ(commands_of<draw::TextureRect>(*r).at(0).texture, tex);

    r->set_texture_filter(TextureFilter::NEAREST);
    const auto drawn_tex = commands_of<draw::TextureRect>(*r).at(0).texture;
    EXPECT_NE(drawn_tex, tex);
    EXPECT_EQ(drawn_tex->filter(), TextureFilter::NEAREST);
    EXPECT_EQ(drawn_tex->image().get_pixel(1, 1), Color(1, 0, 0));
    EXPECT_EQ(tex->filter(), TextureFilter::LINEAR);
    // The copy follows the texture's pixels.
    tex->edit_image().set_pixel(0, 0, Color(0, 1, 0));
    // The control holds a derived texture by now, so an edit to the original has to be noticed
    // when drawing or stale pixels would stay on screen.
    EXPECT_EQ(commands_of<draw::TextureRect>(*r).at(0).texture->image().get_pixel(0, 0), Color(0, 1, 0));
    // No texture: nothing drawn.
    r->set_texture(nullptr);
    EXPECT_TRUE(drawn(*r).empty());
}

TEST_F(RectWidgets, ColorRectFillsItsRectangle) {
    auto* c = place<ColorRect>(tree.root(), {10, 10, 30, 20}, Color(0.2f, 0.4f, 0.6f));
    layout();
    const auto rects = commands_of<draw::Rect>(*c);
    ASSERT_EQ(rects.size(), 1u);
    // Drawing uses the control's own coordinates, so its position of (10, 10) does not appear.
    EXPECT_EQ(rects[0].rect, Rect2(0, 0, 30, 20));
    EXPECT_EQ(rects[0].color, Color(0.2f, 0.4f, 0.6f));
    // A fully transparent colour records no command at all.
    c->set_color(Color(0, 0, 0, 0));
    EXPECT_TRUE(drawn(*c).empty());
}

}  // namespace
