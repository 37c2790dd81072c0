#pragma once
// Helpers for the widget tests: a font whose every code point is a fixed-width box (so widths
// count code points, never bytes), and readers for what a control drew.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/gfx/texture.h"
#include "engine/text/font.h"
#include "engine/text/utf8.h"
#include "engine/ui/control.h"
#include "engine/ui/draw_list.h"
#include "tests/engine/ui/control_test_util.h"

namespace widgets_test {

using namespace engine;

// Each code point is `size / 2` wide; ascent = size, descent = size / 4, line height = 1.25 size.
class CodePointFont : public Font {
public:
    CodePointFont() : atlas(Texture::create(Image(4, 4, Color::white()))) {}

    float ascent(int size_px) const override { return static_cast<float>(size_px); }
    float descent(int size_px) const override { return static_cast<float>(size_px) * 0.25f; }
    float line_height(int size_px) const override { return static_cast<float>(size_px) * 1.25f; }
    float string_width(std::string_view text, int size_px) const override {
        return static_cast<float>(utf8::count(text)) * static_cast<float>(size_px) * 0.5f;
    }
    float layout_line(std::string_view text, int size_px, int /*outline_px*/,
                      std::vector<GlyphQuad>& out) override {
        const float s = static_cast<float>(size_px);
        float pen = 0.0f;
        for (size_t i = 0, n = utf8::count(text); i < n; ++i) {
            out.push_back({Rect2{pen, -s, s * 0.5f, s}, Rect2{0, 0, 1, 1}, atlas.get()});
            pen += s * 0.5f;
        }
        return pen;
    }
    std::string family() const override { return "CodePoint"; }

    std::shared_ptr<Texture> atlas;
};

inline std::shared_ptr<Font> test_font() {
    static std::shared_ptr<Font> font = std::make_shared<CodePointFont>();
    return font;
}

// A control's drawing, recorded now.
inline const DrawList& drawn(Control& c) {
    c.queue_redraw();
    c.update_draw_list();
    return c.draw_list();
}

struct DrawnText {
    std::string text;
    Vec2 baseline;
    TextStyle style;
};

inline std::vector<DrawnText> texts_of(Control& c) {
    std::vector<DrawnText> out;
    const DrawList& list = drawn(c);
    for (const DrawCommand& cmd : list.commands())
        if (const auto* t = std::get_if<draw::Text>(&cmd))
            out.push_back({std::string(list.text(t->text)), t->baseline, t->style});
    return out;
}

// Every text run joined, in drawing order.
inline std::string joined_text(Control& c) {
    std::string s;
    for (const DrawnText& t : texts_of(c)) s += t.text;
    return s;
}

template <class Cmd>
std::vector<Cmd> commands_of(Control& c) {
    std::vector<Cmd> out;
    for (const DrawCommand& cmd : drawn(c).commands())
        if (const auto* x = std::get_if<Cmd>(&cmd)) out.push_back(*x);
    return out;
}

// A flat box in one colour, so a test can tell which style a control drew.
inline std::shared_ptr<StyleBoxFlat> flat(Color c, float margin = 0.0f) {
    auto s = std::make_shared<StyleBoxFlat>(c);
    s->set_content_margin_all(margin);
    return s;
}

// The background colours of the flat boxes a control drew, in order.
inline std::vector<Color> rect_colors(Control& c) {
    std::vector<Color> out;
    for (const DrawCommand& cmd : drawn(c).commands()) {
        if (const auto* r = std::get_if<draw::Rect>(&cmd)) out.push_back(r->color);
        if (const auto* p = std::get_if<draw::Polygon>(&cmd)) {
            const auto colors = c.draw_list().colors(p->colors);
            if (!colors.empty()) out.push_back(colors[0]);
        }
    }
    return out;
}

inline bool drew_color(Control& c, Color want) {
    for (const Color& got : rect_colors(c))
        if (got == want) return true;
    return false;
}

}  // namespace widgets_test
