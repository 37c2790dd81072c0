/*
 * Checks what the HUD widgets draw and how they answer time, input and pause. The drawing tests
 * set public fields on a widget, repaint it and search the draw list for shapes by colour, rect or
 * text, so a changed palette value or border width in a widget shows up here as a missing shape.
 * Tests of fading, flashing and pressing place the widget in the fixture's scene tree and drive it
 * with frames or injected input. The cooldown text, the life bar painter and the enemy bars need
 * no tree and are called directly.
 */
#include "game/hud/hud_widgets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/clock.h"
#include "engine/ui/control_test_util.h"
#include "game/hud/touch.h"
#include "support/draw_queries.h"

namespace {

using test_support::all_of;

using engine::Color;
using engine::DrawList;
using engine::Rect2;
using engine::Vec2;
namespace draw = engine::draw;
using game::EnemyBars;
using game::SkillSlot;
using game::TargetPlate;
using game::WindowMenu;
using game::XpBar;

// The tests write plain fields, so the redraw is asked for explicitly before the list is rebuilt.
// The reference belongs to the item: finish reading it before redrawing or freeing that item.
const DrawList& redrawn(engine::CanvasItem& item) {
    item.queue_redraw();
    item.update_draw_list();
    return item.draw_list();
}

// Alpha counts as well as the three colour channels. A caller that cares only about the hue has to
// level alpha first with with_alpha(1), as the flash test does.
bool same_color(Color a, Color b, float tol = 1e-4f) {
    return std::abs(a.r - b.r) < tol && std::abs(a.g - b.g) < tol && std::abs(a.b - b.b) < tol &&
           std::abs(a.a - b.a) < tol;
}

// A text command holds a handle into its list, so it is resolved through that list and copied into
// an owned string that survives the next redraw.
std::vector<std::string> texts_of(const DrawList& l) {
    std::vector<std::string> out;
    for (const draw::Text& t : all_of<draw::Text>(l)) out.emplace_back(l.text(t.text));
    return out;
}

// Compares whole strings, so a drawn "1.0" does not pass for "1".
bool has_text(const DrawList& l, const std::string& s) {
    for (const std::string& t : texts_of(l))
        if (t == s) return true;
    return false;
}

// The cooldown sector: the dark fan polygon.
int sectors(const DrawList& l) {
    int n = 0;
    // Only the first colour of a polygon is compared, which presumes that no polygon in the list
    // has an empty colour range.
    for (const draw::Polygon& p : all_of<draw::Polygon>(l))
        if (same_color(l.colors(p.colors)[0], Color{0, 0, 0, 0.62f})) ++n;
    return n;
}

// The rect is compared exactly and the colour with a tolerance, so pass the slot's own icon_rect()
// and not a recomputed one.
bool has_wash(const DrawList& l, const Rect2& icon) {
    for (const draw::Rect& r : all_of<draw::Rect>(l))
        if (r.rect == icon && same_color(r.color, Color{0.35f, 0, 0, 0.28f})) return true;
    return false;
}

// The 2 px border on the icon square, if any.
std::optional<Color> border_of(const DrawList& l, const Rect2& icon) {
    // A later match overwrites an earlier one, so the result is the last such outline in the list.
    // Empty means that no 2 px outline lies on the icon.
    std::optional<Color> out;
    for (const draw::RectOutline& o : all_of<draw::RectOutline>(l))
        if (o.rect == icon && o.width == 2.0f) out = o.color;
    return out;
}

class HudWidgetsTest : public ui_test::UiFixture {
protected:
    // The control's rect and slot_size get the same side. The mana cost of 12 is what the sweep
    // test expects as the sole text when no cooldown number is drawn, so change both together. The
    // tree's root owns the slot.
    SkillSlot* slot(float side = 44) {
        auto* s = place<SkillSlot>(tree.root(), Rect2{100, 100, side, side});
        s->slot_size = side;
        s->glyph = "nova";
        s->mana_cost = 12;
        layout();
        return s;
    }
    // Runs n separate frames of dt seconds, not one long one: step(0.1, 4) lets 0.4 s pass in four
    // updates.
    void step(double dt, int n = 1) {
        for (int i = 0; i < n; ++i) tree.process_frame(dt);
    }
};

// From one second up the time is rounded up to whole seconds, so 2.1 reads 3 while 2.0 stays 2.
// Below one second it is rounded to one decimal, 0.43 giving 0.4. The rows 1.0 and 0.96 pin the
// switch: both round to one, but only the second shows the decimal.
TEST(SkillSlotText, CooldownNumberTable) {
    struct Case {
        float left;
        const char* want;
    };
    for (const Case& c : {Case{2.1f, "3"}, Case{2.0f, "2"}, Case{1.0f, "1"}, Case{0.96f, "1.0"},
                          Case{0.43f, "0.4"}, Case{0.04f, "0.0"}, Case{12.01f, "13"}})
        EXPECT_EQ(SkillSlot::cooldown_text(c.left), c.want) << c.left;
}

TEST_F(HudWidgetsTest, SlotShowsSweepWashAndBorderByItsState) {
    struct Case {
        const char* name;
        float cooldown, cooldown_max;
        bool lacking;
        bool sector;
        const char* number;  // null: none
        bool wash;
        bool red_border;
    };
    // The number depends on the share left: 0.1 of 3.4 s is about 2.9 %, under the 4 % limit,
    // while 0.96 s is about 28 % and keeps its number. A full cooldown of 0 gives no share to
    // divide by, so neither sector nor number is expected. Lacking mana shows the border in both
    // rows, but the wash only once the cooldown has run out.
    const std::vector<Case> cases = {
        {"ready", 0, 3.4f, false, false, nullptr, false, false},
        {"cooling, 2.1 of 3.4 s left", 2.1f, 3.4f, false, true, "3", false, false},
        {"cooling, 0.96 s left", 0.96f, 3.4f, false, true, "1.0", false, false},
        {"cooling, under 4 % left: sector only", 0.1f, 3.4f, false, true, nullptr, false, false},
        {"no full cooldown: no sweep", 2.0f, 0.0f, false, false, nullptr, false, false},
        {"lacking mana while cooling: no wash", 1.5f, 3.4f, true, true, "2", false, true},
        {"lacking mana once ready: wash", 0.0f, 3.4f, true, false, nullptr, true, true},
    };
    SkillSlot* s = slot();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One slot serves all rows, so each row has to set all three fields or it would inherit
        // state from the row before.
        s->cooldown = c.cooldown;
        s->cooldown_max = c.cooldown_max;
        s->lacking_mana = c.lacking;
        const DrawList& l = redrawn(*s);
        EXPECT_EQ(sectors(l), c.sector ? 1 : 0);
        if (c.number) {
            EXPECT_TRUE(has_text(l, c.number));
        }
        // No cooldown number is drawn without one: the only texts left are the cost.
        if (!c.number) {
            for (const std::string& t : texts_of(l)) EXPECT_EQ(t, "12");
        }
        EXPECT_EQ(has_wash(l, s->icon_rect()), c.wash);
        const auto b = border_of(l, s->icon_rect());
        // Only the presence of the border is checked here; the flash test below pins its colour.
        EXPECT_EQ(b.has_value(), c.red_border);
    }
}

TEST_F(HudWidgetsTest, FlashWhileLackingManaKeepsAStrongBorderThenReturnsToRed) {
    SkillSlot* s = slot();
    s->lacking_mana = true;
    const Color gold{1.0f, 0.9f, 0.55f};
    s->flash(gold);
    bool saw_flash = false;
    // The loop normally ends when hot runs out. The cap of 40 frames at 0.02 s, 0.8 s in all,
    // keeps a flash that never decays from hanging the test.
    for (int i = 0; i < 40 && s->hot > 0; ++i) {
        const auto b = border_of(redrawn(*s), s->icon_rect());
        ASSERT_TRUE(b.has_value());
        // Alpha is levelled to 1 because it may change during the flash; the hue has to stay gold
        // until the end, without blending into red.
        EXPECT_TRUE(same_color(b->with_alpha(1), gold)) << "frame " << i;
        // 0.9 is the alpha of the red border checked at the end, so the flash is never fainter
        // than the border it stands in for.
        EXPECT_GE(b->a, 0.9f - 1e-4f) << "frame " << i;
        saw_flash = true;
        step(0.02);
    }
    EXPECT_TRUE(saw_flash);
    // A negative value would end the loop too, so the exact comparison shows that the decay stops
    // at 0.
    EXPECT_EQ(s->hot, 0.0f);
    const auto b = border_of(redrawn(*s), s->icon_rect());
    ASSERT_TRUE(b.has_value());
    EXPECT_TRUE(same_color(*b, Color{0.7f, 0.24f, 0.18f, 0.9f}));
}

TEST_F(HudWidgetsTest, SlotActivatesOnItsOwnKindOfPressOnly) {
    struct Case {
        bool touch;
        int from_mouse, from_touch;
    };
    for (const Case& c : {Case{false, 1, 0}, Case{true, 0, 1}}) {
        SCOPED_TRACE(c.touch ? "touch slot" : "desktop slot");
        SkillSlot* s = slot();
        s->index = 3;
        s->touch = c.touch;
        std::vector<int> got;
        s->activated.connect([&](int i) { got.push_back(i); });
        // The slot covers (100, 100) to (144, 144), so this point is inside it. press() sends
        // mouse input, which a touch slot must ignore.
        press({110, 110}, true);
        press({110, 110}, false);
        EXPECT_EQ(static_cast<int>(got.size()), c.from_mouse);
        got.clear();
        input.inject(engine::TouchEvent{.finger = 2, .position = {110, 110}, .pressed = true});
        input.inject(engine::TouchEvent{.finger = 2, .position = {110, 110}, .pressed = false});
        // A touch also arrives as a mouse press: a desktop slot takes that one.
        EXPECT_EQ(got.size(), 1u);
        for (int i : got) EXPECT_EQ(i, 3);
        // The slot goes before got leaves scope, because its signal holds a reference to got. It
        // also clears the spot for the next row's slot, which is placed over the same rect.
        tree.root()->free_child(s);
    }
}

TEST_F(HudWidgetsTest, XpBarFillsOnlyAboveHalfAPixelAndNeverOverflows) {
    struct Case {
        float ratio;
        bool fill;
    };
    // At 400 px wide, a ratio of 0.001 comes to 0.4 px and draws no fill, while 0.5 gives 200 px.
    // The ratio 1.7 is cut to the full 400 px, and NaN counts as empty.
    auto* bar = place<XpBar>(tree.root(), Rect2{0, 0, 400, 9});
    layout();
    for (const Case& c :
         {Case{0, false}, Case{0.001f, false}, Case{0.5f, true}, Case{1.7f, true}, Case{NAN, false}}) {
        SCOPED_TRACE(c.ratio);
        bar->ratio = c.ratio;
        const DrawList& l = redrawn(*bar);
        bool fill = false;
        for (const draw::Rect& r : all_of<draw::Rect>(l)) {
            if (same_color(r.color, Color{0.55f, 0.32f, 0.06f})) {
                fill = true;
                EXPECT_LE(r.rect.end().x, 400.0f + 1e-3f);
                if (c.ratio > 1) {
                    EXPECT_FLOAT_EQ(r.rect.size.x, 400.0f);
                }
            }
        }
        EXPECT_EQ(fill, c.fill);
        // The shimmer never spills beyond the fill.
        for (const draw::Rect& r : all_of<draw::Rect>(l))
            if (same_color(r.color, Color{1, 0.95f, 0.75f, 0.22f})) {
                // An empty bar must have no shimmer at all, not just one of zero width.
                EXPECT_TRUE(c.fill);
                EXPECT_LE(r.rect.end().x, bar->fill_width() + 1e-3f);
            }
    }
}

TEST(LifeBarPaint, LostSpanAndFillFollowRatioAndTrail) {
    struct Case {
        float ratio, trail;
        bool lost, fill;
    };
    const Rect2 rect{10, 10, 100, 10};
    // The lost span shows only where the trail is above the ratio: 0.5 with trail 0.8 has one, 0.5
    // with trail 0.3 does not. The last row is out of range at both ends and has to behave like
    // ratio 0 with trail 1, with nothing painted past the right edge at x 110.
    for (const Case& c :
         {Case{0.5f, 0.5f, false, true}, Case{0.5f, 0.3f, false, true}, Case{0.5f, 0.8f, true, true},
          Case{0, 0.4f, true, false}, Case{-1, 2, true, false}}) {
        SCOPED_TRACE(testing::Message() << c.ratio << "/" << c.trail);
        DrawList l;
        game::LifeBar::paint(l, rect, c.ratio, c.trail);
        bool lost = false, fill = false;
        for (const draw::Rect& r : all_of<draw::Rect>(l)) {
            EXPECT_LE(r.rect.end().x, rect.end().x + 1e-3f);
            if (r.color == game::LifeBar::LIFE_LOST) lost = true;
            if (r.color == game::LifeBar::LIFE_FILL) fill = true;
        }
        EXPECT_EQ(lost, c.lost);
        EXPECT_EQ(fill, c.fill);
    }
}

TEST(EnemyBarsDraw, ARecordsPointIsTheBarsBottomCentre) {
    EnemyBars bars;
    bars.bars = {{{200, 0}, 0.5f, 0.7f}, {{40, 300}, 1, 1}};
    const DrawList& l = redrawn(bars);
    std::vector<Rect2> empties;
    // The empty background is found whatever the life ratio, so its rect gives the outer frame of
    // a bar. The checks below also rely on the rects coming in the order of the records.
    for (const draw::Rect& r : all_of<draw::Rect>(l))
        if (r.color == game::LifeBar::LIFE_EMPTY) empties.push_back(r.rect);
    ASSERT_EQ(empties.size(), 2u);
    // A bar is 66 by 7 px: x is 200 - 33 = 167 and y is 0 - 7 = -7. The bar is not pushed back
    // onto the screen.
    EXPECT_EQ(empties[0], (Rect2{167, -7, 66, 7}));  // at the top edge: above the screen
    EXPECT_EQ(empties[1], (Rect2{7, 293, 66, 7}));
}

TEST_F(HudWidgetsTest, TargetPlateFadesInFastAndOutSlowlyKeepingTheLastTarget) {
    auto* plate = place<TargetPlate>(tree.root(), Rect2{460, 14, 360, 48});
    layout();
    EXPECT_FALSE(plate->is_visible());
    plate->show_target(game::TargetInfo{"Skeleton", 0.4f, 0.6f});
    step(0.05);
    // Alpha rises by 10 per second, so 0.05 s gives 0.5. Two more such frames would make 1.5,
    // which is cut to 1.
    EXPECT_NEAR(plate->alpha, 0.5f, 1e-4f);
    step(0.05, 2);
    EXPECT_FLOAT_EQ(plate->alpha, 1.0f);
    plate->show_target(std::nullopt);
    step(0.2);
    // Fading out takes 2.5 per second, a quarter of the fade-in rate: 0.2 s brings 1 down to 0.5.
    EXPECT_NEAR(plate->alpha, 0.5f, 1e-4f);
    EXPECT_TRUE(plate->is_visible());
    // Showing no target only starts the fade. The last name has to stay, or the plate would go
    // blank while still visible.
    EXPECT_EQ(plate->name_text, "Skeleton");
    EXPECT_TRUE(has_text(redrawn(*plate), "Skeleton"));
    // A live record during the fade turns it back at once, at the fast rate.
    plate->show_target(game::TargetInfo{"Boss", 1, 1});
    step(0.02);
    // The rise goes on from the current alpha: 0.5 + 0.02 * 10 = 0.7.
    EXPECT_NEAR(plate->alpha, 0.7f, 1e-4f);
    plate->show_target(std::nullopt);
    // 0.4 s at 2.5 per second could take away 1.0, more than the 0.7 left, so alpha has to stop at
    // 0, where the plate also hides.
    step(0.1, 4);
    EXPECT_FLOAT_EQ(plate->alpha, 0.0f);
    EXPECT_FALSE(plate->is_visible());
    EXPECT_EQ(plate->name_text, "Boss");
    // Paused, the fade stands still.
    plate->show_target(game::TargetInfo{"Zombie", 1, 1});
    tree.set_paused(true);
    // Unpaused, the first of these frames alone would bring alpha to 1.
    step(0.1, 3);
    EXPECT_FLOAT_EQ(plate->alpha, 0.0f);
    tree.set_paused(false);
}

TEST_F(HudWidgetsTest, WindowMenuTogglesClosesOnPauseAndCloseIsQuietWhenClosed) {
    for (bool for_touch : {false, true}) {
        SCOPED_TRACE(for_touch ? "touch" : "desktop");
        auto owned = std::make_unique<WindowMenu>();
        // The mode is set while the menu is still outside the tree, so it already holds when the
        // menu enters.
        owned->for_touch = for_touch;
        WindowMenu* menu = tree.root()->add_child(std::move(owned));
        menu->set_offsets(16, 14, 164, 50);
        layout();
        std::vector<bool> toggles;
        menu->toggled.connect([&](bool open) { toggles.push_back(open); });
        menu->close();
        EXPECT_TRUE(toggles.empty());
        // The trigger pressed twice: open, then closed.
        const Vec2 trigger = menu->trigger()->global_rect().center();
        for (int i = 0; i < 2; ++i) {
            if (for_touch) {
                input.inject(engine::TouchEvent{.finger = 0, .position = trigger, .pressed = true});
                input.inject(engine::TouchEvent{.finger = 0, .position = trigger, .pressed = false});
            } else {
                click(trigger);
            }
            // The list has just been shown or hidden, so the layout is brought up to date before
            // its rect is read.
            layout();
            if (i == 0) {
                EXPECT_TRUE(menu->list()->is_visible());
                // The list hangs 6 px below the menu's bottom-left corner.
                EXPECT_FLOAT_EQ(menu->list()->global_rect().position.x, 16);
                EXPECT_FLOAT_EQ(menu->list()->global_rect().position.y, menu->global_rect().end().y + 6);
            }
        }
        EXPECT_EQ(toggles, (std::vector<bool>{true, false}));
        EXPECT_FALSE(menu->list()->is_visible());
        // An entry only emits its own signal.
        int inventory = 0;
        menu->inventory_pressed.connect([&] { ++inventory; });
        menu->toggle();
        layout();
        click(menu->entry(0)->global_rect().center());
        EXPECT_EQ(inventory, 1);
        EXPECT_TRUE(menu->is_open());
        // A pause closes it.
        tree.process_frame(0.016);
        tree.set_paused(true);
        tree.process_frame(0.016);
        EXPECT_FALSE(menu->is_open());
        EXPECT_EQ(toggles.back(), false);
        // Both rounds share the tree, so the pause is lifted and the menu freed before the touch
        // round. Freeing it here also ends the signals that refer to this round's local variables.
        tree.set_paused(false);
        tree.process_frame(0.016);
        tree.root()->free_child(menu);
    }
}

}  // namespace
