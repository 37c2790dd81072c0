// Every ornate primitive and every item icon shape in the four rarities drawn in one frame,
// written to render-out/ornate_primitives.png and checked at known pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "engine/core/node.h"
#include "engine/ui/canvas_item.h"
#include "engine/ui/canvas_layer.h"
#include "engine/ui/canvas_tessellator.h"
#include "game/generated/content.h"
#include "game/items/item_icons.h"
#include "game/items/items.h"
#include "game/ui/ornate.h"
#include "render/item_shapes.h"
#include "support/painter.h"
#include "support/pixel_probes.h"
#include "support/render_harness.h"

namespace {

using engine::CanvasLayer;
using engine::Color;
using engine::DrawList;
using engine::Image;
using engine::Node;
using engine::Rect2;
using engine::Vec2;
using engine::json::Json;
using engine::test::RenderHarness;
using test_support::Painter;
namespace Ornate = game::Ornate;

// Paints one sheet with the ornate UI primitives and the item icons, then compares chosen pixels
// with the colours they should have. draw_sheet runs as a Painter's callback during the harness's
// single frame, and the test reads the captured image afterwards. The two are tied by fixed
// coordinates and shared colour constants, so moving a shape on the sheet means moving its probe
// too. Later calls paint over earlier ones, which makes the order inside draw_sheet part of the
// result.
constexpr float PI = std::numbers::pi_v<float>;
const Color BACKGROUND{0.12f, 0.11f, 0.12f, 1};
const Color WELL_FILL{0.05f, 0.045f, 0.045f, 1};
const Color WINDOW_FILL{0.06f, 0.055f, 0.06f, 1};

// Centres by the font's ascent and descent, not by the glyphs used. In a box at y 10 of height 52,
// with ascent 20 and descent 6, the baseline is 10 + (52 + 20 - 6) / 2 = 43, so the text spans 23
// to 49 with 13 free on both sides. Text wider than the box spills over equally left and right.
// Without a font nothing is drawn.
void text_centred(DrawList& l, const std::shared_ptr<engine::Font>& font, const Rect2& box,
                  const std::string& text, int size, Color color) {
    if (!font) return;
    const float w = font->string_width(text, size);
    const float baseline = box.position.y + (box.size.y + font->ascent(size) - font->descent(size)) * 0.5f;
    engine::TextStyle style;
    style.size_px = size;
    style.color = color;
    l.text(font, {box.position.x + (box.size.x - w) * 0.5f, baseline}, text, style);
}

void draw_sheet(DrawList& l) {
    // A framed well with tracery inside.
    const Rect2 well = Ornate::frame(l, {10, 10, 200, 140});
    l.rect(well, WELL_FILL);
    Ornate::tracery(l, {well.position.x + 50, well.position.y + 8, 76, 110}, Ornate::GOLD.with_alpha(0.7f));

    // A plaque-like button: thin frame, parchment, serif caption, end caps made of rivets.
    const Rect2 plaque{230, 10, 320, 52};
    const Rect2 paper = Ornate::frame(l, plaque, 3);
    l.texture_rect(Ornate::parchment(), paper, Color{0.9f, 0.86f, 0.8f, 1});
    l.rect_outline(paper, Ornate::GOLD_DEEP, 1);
    text_centred(l, Ornate::serif(true), plaque, "Descend", 24, Color{0.24f, 0.15f, 0.07f, 1});
    // Both rivets sit 18 in from the plaque's ends (230 and 550) and on its middle line, 10 + 52 /
    // 2 = 36.
    Ornate::rivet(l, {248, 36}, 6, Ornate::GOLD);
    Ornate::rivet(l, {532, 36}, 6, Ornate::GOLD);

    // Plates at rest and hovered.
    Ornate::plate(l, {230, 80, 150, 40});
    Ornate::plate(l, {400, 80, 150, 40}, true);
    text_centred(l, Ornate::serif(false), {230, 80, 150, 40}, "Rest", 16, Ornate::GOLD_HI);
    text_centred(l, Ornate::serif(false), {400, 80, 150, 40}, "Hover", 16, Ornate::GOLD_HI);

    // A bronze window frame over the window's own background.
    const Rect2 window{570, 10, 320, 140};
    // The fill has to come first: the bronze frame leaves its opening clear and only shades a band
    // along the edge, and the probes expect that band to be this fill darkened by 0.4.
    l.rect(window, WINDOW_FILL);
    Ornate::bronze_frame(l, window);

    // Ring, torus, a spiked globe rim, rivets.
    Ornate::ring(l, {60, 235}, 28, 44, Ornate::IRON);
    Ornate::torus(l, {165, 235}, 28, 44, Ornate::BRONZE);
    // Spikes first, so that the globe and torus drawn next cover their inner ends. The angles run
    // from 22.5 to 337.5 degrees in steps of 45, so none lies along an axis.
    for (int i = 0; i < 8; ++i)
        Ornate::spike(l, {290, 235}, PI * 2 * static_cast<float>(i) / 8 + PI / 8, 40, 14, 5, Ornate::IRON);
    l.circle({290, 235}, 32, Color{0.45f, 0.05f, 0.06f, 1});
    Ornate::torus(l, {290, 235}, 30, 42, Ornate::IRON);
    float x = 350;
    for (float r : {3.0f, 5.0f, 8.0f}) {
        Ornate::rivet(l, {x, 190}, r);
        // The step uses the radius just drawn, giving centres 350, 366 and 386. The gap is 10 less
        // the growth in radius: 8, then 7.
        x += 2 * r + 10;
    }

    // A dialog-like frame with four corner brackets, diamonds and flourishes.
    const Rect2 dialog{400, 170, 220, 130};
    const Rect2 inside = Ornate::frame(l, dialog);
    l.rect(inside, WINDOW_FILL);
    // The signs point the bracket's arms inward: x is 1 on the left and -1 on the right, y is 1 at
    // the top and -1 at the bottom. Each bracket starts 2 inside the dialog's corner.
    Ornate::corner(l, {402, 172}, {1, 1}, 34, 10);
    Ornate::corner(l, {618, 172}, {-1, 1}, 34, 10);
    Ornate::corner(l, {402, 298}, {1, -1}, 34, 10);
    Ornate::corner(l, {618, 298}, {-1, -1}, 34, 10);
    text_centred(l, Ornate::serif(true), {400, 200, 220, 40}, "Ornate", 30, Color{0.96f, 0.8f, 0.46f, 1});
    // The flourishes start 60 either side of the dialog's middle, x 510, and are mirrored by the
    // sign, with the diamond between them.
    Ornate::flourish(l, {450, 260}, 1, 50);
    Ornate::flourish(l, {570, 260}, -1, 50);
    Ornate::diamond(l, {510, 260}, 6);
    Ornate::diamond(l, {510, 171}, 6);
    float dx = 650;
    for (float r : {3.0f, 6.0f, 9.0f, 14.0f}) {
        Ornate::diamond(l, {dx, 235}, r);
        dx += 2 * r + 16;
    }
    Ornate::corner(l, {650, 270}, {1, 1});
    Ornate::corner(l, {880, 270}, {-1, 1});

    // Every icon shape in the four rarities, each in a small well outlined in its rarity colour.
    for (int rarity = 0; rarity < 4; ++rarity) {
        for (size_t i = 0; i < test_support::ICON_SHAPES.size(); ++i) {
            // Cells of 48 at a pitch of 50 leave a gap of 2. The 900 wide sheet holds 17 shapes,
            // the last ending at 873; an eighteenth would run to 923 and be cut off. The icon
            // probes also count on the order of ICON_SHAPES, with the cap at index 0 and the top
            // hat at index 2.
            const Rect2 cell{25 + 50 * static_cast<float>(i), 320 + 50 * static_cast<float>(rarity), 48, 48};
            const Rect2 hole = Ornate::frame(l, cell, 2);
            l.rect(hole, WELL_FILL);
            const game::Item item{.rarity = rarity,
                                  .tint = test_support::icon_tint(test_support::ICON_SHAPES[i]),
                                  .shape = std::string(test_support::ICON_SHAPES[i])};
            l.rect_outline(hole, game::Items::rarity_color(item), 1);
            // Scaled against the whole cell, not the hole inside the frame, so ICON_CELL units
            // span 48 pixels.
            game::Items::draw_icon(l, item, cell.center(), cell.size.x / game::Items::ICON_CELL);
        }
    }
    // Half-size icons, a translucent one, the fallback square, and the degenerate scales (nothing).
    for (size_t i = 0; i < test_support::ICON_SHAPES.size(); ++i) {
        const game::Item item{.rarity = 3,
                              .tint = test_support::icon_tint(test_support::ICON_SHAPES[i]),
                              .shape = std::string(test_support::ICON_SHAPES[i])};
        game::Items::draw_icon(l, item, {37 + 26 * static_cast<float>(i), 535}, 0.5f);
    }
    game::Items::draw_icon(l, game::Item{.tint = Color{0.3f, 0.5f, 0.9f, 0.4f}, .shape = "wizard"},
                           {500, 535});
    game::Items::draw_icon(l, game::Items::make_currency("gold", 5), {540, 535});
    // Nothing else may be painted around x 580 and 620 here, since the probes expect the clear
    // colour there. NaN needs its own case because every ordered comparison with it is false, so a
    // plain "scale <= 0" check would let it pass.
    game::Items::draw_icon(l, game::Item{.shape = "cap"}, {580, 535}, 0.0f);
    game::Items::draw_icon(l, game::Item{.shape = "cap"}, {620, 535},
                           std::numeric_limits<float>::quiet_NaN());
}

TEST(OrnateRender, EveryPrimitiveAndIconInOneFrame) {
    RenderHarness h(900, 560);
    if (!h.ok()) GTEST_SKIP() << h.skip_reason();

    auto* layer = h.tree().root()->emplace_child<CanvasLayer>("canvas", 1);
    layer->emplace_child<Painter>(draw_sheet);

    h.runner().set_clear_color(BACKGROUND);
    const Image img = h.frame();
    // Checks the geometry itself as well, since a vertex with a NaN or infinite position may leave
    // no trace in the picture.
    for (const engine::CanvasVertex& v : h.runner().canvas().vertices())
        ASSERT_TRUE(std::isfinite(v.pos.x) && std::isfinite(v.pos.y));
    EXPECT_FALSE(h.save(img, "ornate_primitives").empty());

    const Color I = Ornate::IRON;
    const Color cap_tint = test_support::icon_tint("cap");
    // The frame covers x 10 to 209 and y 10 to 149, so 12 and 207, like 12 and 147, are each the
    // third pixel in from their side. Top and left are lightened and right and bottom darkened by
    // matching amounts, so a flipped bevel fails. The bronze top is probed at 650 because a
    // diamond covers its middle at 730. The points keep clear of the captions.
    const std::vector<test_support::PixelProbe> probes = {
        {"frame backing", 10, 75, Ornate::IRON_DEEP},
        {"frame's raised left bevel", 12, 75, I.lightened(0.33f)},
        {"frame's raised top bevel", 100, 12, I.lightened(0.501f)},
        {"frame's raised right bevel", 207, 75, I.darkened(0.33f)},
        {"frame's raised bottom bevel", 100, 147, I.darkened(0.501f)},
        {"frame face", 16, 75, I},
        {"frame's well", 30, 75, WELL_FILL},
        {"bronze frame outline", 570, 80, Ornate::IRON_DEEP},
        {"bronze frame's raised top", 650, 12, Ornate::BRONZE.darkened(0.15f).lightened(0.501f)},
        {"bronze frame's sunk left", 574, 80, Ornate::BRONZE.darkened(0.15f).darkened(0.275f)},
        {"bronze opening hairline", 575, 80, Ornate::IRON_DEEP},
        {"bronze opening's shadow band", 577, 80, WINDOW_FILL.darkened(0.4f)},
        {"bronze opening shows the window", 730, 80, WINDOW_FILL},
        {"top diamond's gold body", 730, 13, Ornate::GOLD},
        {"plate well at rest", 250, 100, Color{0.08f, 0.07f, 0.065f, 1}},
        {"hovered plate's face", 475, 85, I.lightened(0.08f)},
        {"corner bracket's gold arm", 425, 176, Ornate::GOLD},
        {"icon: cap crown in its tint", 49, 342, cap_tint},
        {"icon: top hat's red band", 149, 346, Color{0.6f, 0.1f, 0.12f, 1}},
        {"scale 0 draws nothing", 580, 535, BACKGROUND},
        {"NaN scale draws nothing", 620, 535, BACKGROUND},
    };
    // The tolerance, about 0.012, allows for rounding to 8 bits yet is far smaller than the bevel
    // steps of 0.33 and 0.501.
    test_support::expect_pixels(img, probes, 3.0f / 255.0f);
    // The parchment is paper-coloured and mottled.
    const Color paper = RenderHarness::pixel(img, 300, 36);
    // The mottling makes an exact value unsuitable, so only the warm order of the channels and a
    // minimum brightness are checked, at a spot left of the caption.
    EXPECT_GT(paper.r, paper.g);
    EXPECT_GT(paper.g, paper.b);
    EXPECT_GT(paper.r, 0.45f);
}

}  // namespace
