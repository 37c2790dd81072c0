/*
 * Records drawing calls into a list and reads them back as a sequence of variants, one alternative
 * per kind of command. Points, colours and text sit in pools owned by the list, and a command
 * holds ranges that mean something only when resolved through that same list. On top of this the
 * tests pin how colour lists of the wrong length are reduced, what clearing resets, when two lists
 * count as equal, and which shader cache settings survive recording. Nothing is rendered: textures
 * and programs serve as handles to compare.
 */
#include "engine/ui/draw_list.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/assert.h"
#include "engine/gfx/texture.h"

namespace {

using engine::Color;
using engine::DrawList;
using engine::Rect2;
using engine::Transform2D;
using engine::Vec2;
namespace draw = engine::draw;

TEST(DrawList, RecordsEveryCommandWithItsParameters) {
    auto tex = engine::Texture::create(engine::Image(2, 2));
    auto program = engine::ShaderProgram::from_text(
        "test/flat", "#stage vertex\nvoid main(){}\n#stage fragment\nvoid main(){}\n");
    engine::ShaderParams params;
    params.set("fill", 0.25);
    const Color red{1, 0, 0, 1}, green{0, 1, 0, 1}, blue{0, 0, 1, 1};
    // Three points against three colours, so the per-point calls below keep one colour for each
    // point instead of falling back to a single one.
    const std::vector<Vec2> tri{{0, 0}, {10, 0}, {0, 10}};
    const std::vector<Color> rgb{red, green, blue};

    DrawList list;
    // The transform is recorded as a command like the others, so the twelve drawing calls that
    // follow bring the total to 13 and the first rectangle sits at index 1.
    list.set_transform(Transform2D::translation({3, 4}));
    list.rect({1, 2, 3, 4}, red);
    list.rect_outline({0, 0, 8, 8}, green, 2.5f);
    list.line({0, 0}, {5, 5}, blue, 3.0f, true);
    list.polyline(tri, red, 2.0f, true);
    list.polyline_colors(tri, rgb, 1.5f);
    list.arc({5, 5}, 10, 0.0f, 3.0f, 9, green, 2.0f, true);
    list.circle_outline({1, 1}, 4, 24, blue, 1.2f);
    list.circle({2, 2}, 6, red);
    list.polygon_colors(tri, rgb);
    // The tint goes above 1 on purpose: it must come back as given, not clamped to the usual
    // colour range.
    list.texture_rect(tex, {0, 0, 16, 16}, Color{2, 2, 2, 1}, Rect2{0, 0, 1, 1});
    engine::TextStyle style;
    style.size_px = 18;
    style.outline_px = 3;
    style.shadow_offset = {1, 1};
    style.shadow_color = {0, 0, 0, 0.5f};
    list.text(nullptr, {10, 20}, "héllo", style);
    list.shader_rect(program, {0, 0, 32, 32}, params);

    const auto& cmds = list.commands();
    // Stops the test here when a command is missing, because the lines below index up to 12. Each
    // std::get also checks the order, since it throws when the variant at that index holds another
    // kind of command.
    ASSERT_EQ(cmds.size(), 13u);
    EXPECT_EQ(std::get<draw::SetTransform>(cmds[0]).transform.origin, (Vec2{3, 4}));
    EXPECT_EQ(std::get<draw::Rect>(cmds[1]).rect, (Rect2{1, 2, 3, 4}));
    EXPECT_FLOAT_EQ(std::get<draw::RectOutline>(cmds[2]).width, 2.5f);
    const auto& line = std::get<draw::Line>(cmds[3]);
    EXPECT_EQ(line.to, (Vec2{5, 5}));
    EXPECT_TRUE(line.antialias);

    const auto& closed = std::get<draw::Polyline>(cmds[4]);
    EXPECT_TRUE(closed.closed);
    // The command stores a range and the list resolves it. The size is asserted first so that
    // indexing the result stays in bounds.
    ASSERT_EQ(list.points(closed.points).size(), 3u);
    EXPECT_EQ(list.points(closed.points)[1], (Vec2{10, 0}));
    // A polyline drawn in one colour pools that colour once, not once per point. The per-point
    // variant that follows pools three, and this length is how the two forms are told apart.
    ASSERT_EQ(list.colors(closed.colors).size(), 1u);
    const auto& shaded = std::get<draw::Polyline>(cmds[5]);
    ASSERT_EQ(list.colors(shaded.colors).size(), 3u);
    EXPECT_EQ(list.colors(shaded.colors)[2], blue);

    const auto& arc = std::get<draw::Arc>(cmds[6]);
    EXPECT_EQ(arc.point_count, 9);
    EXPECT_FLOAT_EQ(arc.end, 3.0f);
    EXPECT_EQ(std::get<draw::CircleOutline>(cmds[7]).point_count, 24);
    EXPECT_FLOAT_EQ(std::get<draw::Circle>(cmds[8]).radius, 6.0f);
    const auto& poly = std::get<draw::Polygon>(cmds[9]);
    EXPECT_EQ(list.colors(poly.colors)[1], green);

    const auto& texrect = std::get<draw::TextureRect>(cmds[10]);
    // Compares the handles, so the command must refer to this very texture and not to one that
    // looks the same.
    EXPECT_EQ(texrect.texture, tex);
    EXPECT_EQ(texrect.tint, (Color{2, 2, 2, 1}));
    ASSERT_TRUE(texrect.source.has_value());

    const auto& text = std::get<draw::Text>(cmds[11]);
    // The accented letter takes two bytes in UTF-8, so a range that counted characters instead of
    // bytes would cut the string short.
    EXPECT_EQ(list.text(text.text), "héllo");
    EXPECT_EQ(text.style.size_px, 18);
    EXPECT_EQ(text.style.outline_px, 3);
    EXPECT_EQ(text.baseline, (Vec2{10, 20}));

    const auto& shader = std::get<draw::ShaderRect>(cmds[12]);
    EXPECT_EQ(shader.program, program);
    ASSERT_NE(shader.params, nullptr);
    // A copy: later changes to the caller's set do not reach the recorded one.
    params.set("fill", 0.75);
    // The parameter was set from a double literal and is read back as a float. 0.25 has an exact
    // value in both types, so a plain equality check is enough.
    EXPECT_EQ(std::get<float>(*shader.params->get("fill")), 0.25f);
}

// A colour list is used per point only when its length matches the points. Otherwise one colour
// covers the shape: white for an empty list, else the first entry. With three points and the
// colours red and green, the whole shape is red.
TEST(DrawList, MismatchedColourListsFallBackToOneColour) {
    const std::vector<Vec2> pts{{0, 0}, {4, 0}, {4, 4}};
    struct Case {
        std::vector<Color> colors;
        Color expected;
    };
    const Case cases[] = {
        {{}, Color::white()},
        {{Color{1, 0, 0, 1}, Color{0, 1, 0, 1}}, Color{1, 0, 0, 1}},  // two colours for three points
    };
    for (const Case& c : cases) {
        DrawList list;
        list.polygon_colors(pts, c.colors);
        list.polyline_colors(pts, c.colors);
        // The list starts without a transform command, so the polygon is at index 0 and the
        // polyline at index 1. Both calls must apply the same fallback.
        const auto& poly = std::get<draw::Polygon>(list.commands()[0]);
        const auto& line = std::get<draw::Polyline>(list.commands()[1]);
        ASSERT_EQ(list.colors(poly.colors).size(), 1u);
        EXPECT_EQ(list.colors(poly.colors)[0], c.expected);
        ASSERT_EQ(list.colors(line.colors).size(), 1u);
        EXPECT_EQ(list.colors(line.colors)[0], c.expected);
    }
}

TEST(DrawList, ClearForgetsCommandsAndPools) {
    DrawList list;
    const std::vector<Vec2> pts{{0, 0}, {1, 1}};
    list.polyline(pts, Color::white());
    list.text(nullptr, {0, 0}, "abc", 12);
    list.clear();
    EXPECT_TRUE(list.empty());
    list.polyline(pts, Color::white());
    // Before the clear the pools held two points and one colour. Had they survived, the new ranges
    // would start at 2 and 1 instead of 0.
    const auto& line = std::get<draw::Polyline>(list.commands()[0]);
    EXPECT_EQ(line.points.first, 0u);  // the pools start over
    EXPECT_EQ(line.colors.first, 0u);
}

// Lists compare by what they draw: a difference anywhere (a command's field, a pooled point,
// colour or text byte, which texture or parameters object) makes them differ; the same drawing
// recorded twice is equal, pools included.
TEST(DrawList, EqualOnlyWhenTheyDrawTheSame) {
    auto tex = engine::Texture::create(engine::Image(2, 2));
    auto twin = engine::Texture::create(engine::Image(2, 2));  // same pixels, another texture
    // Two empty parameter sets with equal contents but different addresses. A list that used one
    // must differ from a list that used the other, so the comparison goes by object, not by value.
    auto params = std::make_shared<const engine::ShaderParams>();
    auto other_params = std::make_shared<const engine::ShaderParams>();
    const std::vector<Vec2> pts{{0, 0}, {10, 0}, {10, 10}};
    const Color red{1, 0, 0, 1};
    // The same recording every time, but for what `vary` changes.
    struct Knobs {
        // The same value as the last entry of pts, so a default Knobs writes back what was already
        // there and leaves the recording unchanged.
        Vec2 point{10, 10};
        Color color{1, 0, 0, 1};
        std::string text = "gold";
        int outline = 0;
        // Used only to choose between the two textures: the address of twin selects twin, and
        // anything else, null included, selects tex.
        engine::Texture* texture = nullptr;
        bool other_params = false;
        bool extra_command = false;
        Transform2D transform;
    };
    // Builds a fresh list from the knobs in a fixed order of calls, so two results can differ only
    // through the knob that was changed.
    auto record = [&](const Knobs& k) {
        DrawList l;
        l.set_transform(k.transform);
        l.rect({0, 0, 4, 4}, red);
        std::vector<Vec2> p = pts;
        p[2] = k.point;
        // Three colours for three points, so they are all pooled. With a wrong count the list
        // would collapse to one colour and the case would no longer test a per-point pool.
        l.polygon_colors(p, std::vector<Color>{k.color, red, red});
        engine::TextStyle st;
        st.outline_px = k.outline;
        l.text(nullptr, {0, 20}, k.text, st);
        l.texture_rect(k.texture == twin.get() ? twin : tex, {0, 0, 2, 2});
        l.shader_rect(nullptr, {0, 0, 1, 1}, k.other_params ? other_params : params);
        if (k.extra_command) l.rect({0, 0, 1, 1}, red);
        return l;
    };
    const DrawList base = record({});
    // The two lists were recorded separately and own separate pools, so equality has to come from
    // the contents and not from shared storage.
    EXPECT_TRUE(base == record({}));

    struct Case {
        std::string name;
        std::function<void(Knobs&)> vary;
    };
    // Each case turns one knob and leaves the rest at their defaults, so a wrong match names the
    // part that the comparison overlooked. The changed text keeps its length, which leaves the
    // command's range the same and only the pooled bytes different.
    const Case cases[] = {
        {"a pooled point",
         [](Knobs& k) {
             k.point = {10, 11};
         }},
        {"a pooled colour",
         [](Knobs& k) {
             k.color = Color{1, 0, 0, 0.5f};
         }},
        {"a text byte, same length", [](Knobs& k) { k.text = "gole"; }},
        {"a style field", [](Knobs& k) { k.outline = 2; }},
        {"another texture with the same pixels", [&](Knobs& k) { k.texture = twin.get(); }},
        {"another parameters object", [](Knobs& k) { k.other_params = true; }},
        {"one more command", [](Knobs& k) { k.extra_command = true; }},
        {"the draw transform",
         [](Knobs& k) {
             k.transform.origin = {0, 1};
         }},
    };
    for (const Case& c : cases) {
        Knobs k;
        c.vary(k);
        EXPECT_FALSE(base == record(k)) << c.name;
    }
}

TEST(DrawList, AShaderRectKeepsAValidCacheAndDropsAnInvalidOne) {
    const engine::checks::Scope lenient(false);  // a release build's path behind the check
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        engine::ShaderCache cache;
        // The expected answer of valid() and also whether the recorded command keeps the cache, so
        // the two cannot drift apart.
        bool kept;
    };
    // The cases sit on both sides of each limit. For the scale, MIN_SCALE and 1 are accepted while
    // 0 and 2 are refused; for the rate, 0 is accepted while a negative, infinite value is
    // refused. A scale that is not a number has to fail too, although it compares false with
    // everything.
    const Case cases[] = {
        {"none", {}, true},
        {"a quarter, 15 a second", {0.25f, 15.0f}, true},
        {"the smallest scale", {engine::ShaderCache::MIN_SCALE, 0.0f}, true},
        {"full size, refreshed", {1.0f, 20.0f}, true},
        {"no size", {0.0f, 15.0f}, false},
        {"larger than the rectangle", {2.0f, 15.0f}, false},
        {"a negative rate", {0.5f, -1.0f}, false},
        {"not a number", {nan, 15.0f}, false},
        {"an endless rate", {0.5f, std::numeric_limits<float>::infinity()}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.cache.valid(), c.kept) << c.name;
        DrawList list;
        list.shader_rect(nullptr, {0, 0, 4, 4}, nullptr, Color::white(), c.cache);
        // at() throws on an empty list, so a refused cache must not take the rectangle itself
        // away.
        const auto& cmd = std::get<draw::ShaderRect>(list.commands().at(0));
        if (c.kept) {
            // The case holding a NaN goes to the other branch, which compares with a default
            // cache. A NaN never equals itself, so it could not be checked here.
            EXPECT_EQ(cmd.cache, c.cache) << c.name;
        } else {
            EXPECT_EQ(cmd.cache, engine::ShaderCache{}) << c.name << ": drawn directly instead";
        }
    }
}

}  // namespace
