// A label lays its lines out once per change of what they depend on, and what it then draws and
// measures is what a label given the same settings from the start draws and measures.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/label.h"
#include "tests/engine/ui/widgets_test_util.h"

namespace {

using namespace engine;
using namespace widgets_test;
using ui_test::UiFixture;

// Counts the measuring calls that laying lines out costs.
class CountingFont : public CodePointFont {
public:
    // Counts and then delegates, so widths are those of the base font and counting can't alter the
    // layout being tested.
    float string_width(std::string_view text, int size_px) const override {
        ++measures;
        return CodePointFont::string_width(text, size_px);
    }
    // Mutable because the overridden method is const.
    mutable int measures = 0;
};

// The complete input of a label in these tests. A case edits a copy of it, so the changed label
// and a new one can be given exactly the same values.
struct Settings {
    std::string text = "hello world again";
    int size = 16;
    bool second_font = false;
    bool uppercase = false;
    bool autowrap = false;
    TextOverrun overrun = TextOverrun::NONE;
    Rect2 rect{0, 0, 80, 60};
    Color color{1, 1, 1, 1};
    int outline = 0;
    HorizontalAlignment align = HorizontalAlignment::LEFT;
};

class LabelLayout : public UiFixture {
protected:
    // Both fonts measure alike, so the font case shows that a change of font object alone costs a
    // new layout.
    std::shared_ptr<CountingFont> font = std::make_shared<CountingFont>();
    std::shared_ptr<CountingFont> other_font = std::make_shared<CountingFont>();

    // Calls every setter each time, even with unchanged values. The cases that expect no measuring
    // therefore also show that setting an equal value costs nothing.
    void apply(Label& l, const Settings& s) {
        l.set_text(s.text);
        l.set_font(s.second_font ? other_font : font);
        l.set_font_size(s.size);
        l.set_uppercase(s.uppercase);
        l.set_autowrap(s.autowrap);
        l.set_text_overrun(s.overrun);
        l.set_offsets(s.rect.position.x, s.rect.position.y, s.rect.end().x, s.rect.end().y);
        l.set_font_color(s.color);
        l.set_outline(s.outline, Color{0, 0, 0, 1});
        l.set_horizontal_alignment(s.align);
        // Runs after the setters so that the new offsets have taken effect before anything is
        // drawn or measured.
        layout();
    }
    int measures() const { return font->measures + other_font->measures; }
};

// Compares line count, minimum size and each text run with its baseline and style. The ASSERT on
// the run count guards the indexing in the loop; it leaves just this helper, not the calling test.
void expect_same_drawing(Label& got, Label& want, const std::string& what) {
    EXPECT_EQ(got.visible_lines(), want.visible_lines()) << what;
    EXPECT_EQ(got.combined_minimum_size(), want.combined_minimum_size()) << what;
    const auto a = texts_of(got), b = texts_of(want);
    ASSERT_EQ(a.size(), b.size()) << what;
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].text, b[i].text) << what;
        EXPECT_EQ(a[i].baseline, b[i].baseline) << what;
        EXPECT_TRUE(a[i].style == b[i].style) << what;
    }
}

TEST_F(LabelLayout, LinesAreLaidOutOncePerChange) {
    struct Case {
        std::string name;
        std::function<void(Settings&)> change;
        bool relayout;
        // Edits the settings before the first layout, for cases whose starting point isn't the
        // default, such as a label that already wraps.
        std::function<void(Settings&)> before = nullptr;
    };
    // The same edit can appear with both results: growing from 80 to 120 wide costs nothing on a
    // plain label but a new layout on a wrapping one, whose line breaks depend on the width.
    const Case cases[] = {
        {"the same settings again", [](Settings&) {}, false},
        {"moved",
         [](Settings& s) {
             s.rect.position = {30, 40};
         },
         false},
        {"taller", [](Settings& s) { s.rect.size.y = 90; }, false},
        {"wider, not wrapping", [](Settings& s) { s.rect.size.x = 120; }, false},
        {"recoloured",
         [](Settings& s) {
             s.color = Color{1, 0, 0, 1};
         },
         false},
        {"outlined", [](Settings& s) { s.outline = 2; }, false},
        {"aligned", [](Settings& s) { s.align = HorizontalAlignment::RIGHT; }, false},
        {"new text", [](Settings& s) { s.text = "hello there"; }, true},
        {"upper case", [](Settings& s) { s.uppercase = true; }, true},
        {"another size", [](Settings& s) { s.size = 20; }, true},
        {"another font", [](Settings& s) { s.second_font = true; }, true},
        {"starts wrapping", [](Settings& s) { s.autowrap = true; }, true},
        {"wider, wrapping", [](Settings& s) { s.rect.size.x = 120; }, true,
         [](Settings& s) { s.autowrap = true; }},
        {"taller, wrapping", [](Settings& s) { s.rect.size.y = 90; }, false,
         [](Settings& s) { s.autowrap = true; }},
        {"starts cutting", [](Settings& s) { s.overrun = TextOverrun::ELLIPSIS; }, true},
        {"narrower, cutting", [](Settings& s) { s.rect.size.x = 50; }, true,
         [](Settings& s) { s.overrun = TextOverrun::CLIP; }},
    };
    for (const Case& c : cases) {
        Settings s;
        if (c.before) c.before(s);
        auto* l = tree.root()->emplace_child<Label>();
        apply(*l, s);
        // Pays for the first layout before the counter is read, so later measuring can be put down
        // to the change.
        drawn(*l);
        const int before = measures();

        c.change(s);
        apply(*l, s);
        drawn(*l);
        // The queries belong to the counted part: they too must use the kept lines instead of
        // measuring again.
        l->combined_minimum_size();
        l->visible_lines();
        // Tests whether any measuring happened, not how much; the number is only printed on
        // failure.
        EXPECT_EQ(measures() > before, c.relayout) << c.name << ": " << measures() - before << " measures";

        // Made after the count is checked, because it shares the fonts and its own first layout
        // adds to the same counters.
        auto* fresh = tree.root()->emplace_child<Label>();
        apply(*fresh, s);
        expect_same_drawing(*l, *fresh, c.name);
        // Both labels leave the shared tree so that the next case doesn't lay out or measure them
        // again.
        tree.root()->free_child(l);
        tree.root()->free_child(fresh);
    }
}

}  // namespace
