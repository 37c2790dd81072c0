/*
 * Shows items in a tooltip inside a small UI tree and checks its text, colours and screen
 * position. The fixture builds one full-screen root holding the tooltip, and tests add slots to
 * that root as anchors. Placement waits for the end of the frame, so a test lays out, shows,
 * processes a frame and lays out again before it reads a position. What happens between showing
 * and that frame, such as freeing the anchor or hiding, decides whether the tooltip moves at all.
 */
#include "game/ui/item_tooltip.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/canvas_layer.h"
#include "engine/ui/control_test_util.h"
#include "game/items/items.h"
#include "game/ui/ui.h"

namespace {

using engine::Rect2;
using engine::Vec2;
using engine::json::Json;
using game::ItemTooltip;
namespace Items = game::Items;

class Tooltip : public ui_test::UiFixture {
protected:
    Tooltip() {
        auto* layer = add<engine::CanvasLayer>("Windows", 25);
        root = layer->emplace_child<engine::Control>("Root");
        root->set_anchors_and_offsets_preset(engine::LayoutPreset::FULL_RECT);
        // The root covers the whole screen, so it ignores the mouse to stay out of hover checks.
        root->set_mouse_filter(engine::MouseFilter::IGNORE);
        tip = root->emplace_child<ItemTooltip>();
    }
    // Adds a new probe on every call; earlier slots stay under the root unless a test frees them.
    ui_test::Probe* slot_at(Rect2 r) { return place<ui_test::Probe>(root, r, "Slot"); }
    // Shows, then lets the frame end (where placement runs).
    void show(const game::Item& item, engine::Control* anchor, bool left, const std::string& action = "") {
        // A slot just added needs its rectangle settled before it can serve as an anchor. The
        // second layout settles the tooltip before its rectangle is read.
        layout();
        tip->show_item(item, anchor, left, action);
        tree.process_frame(0.016);
        layout();
    }
    // In screen coordinates, unlike position(), which is relative to the parent.
    Vec2 at() const { return tip->screen_rect().position; }

    engine::Control* root = nullptr;
    ItemTooltip* tip = nullptr;
};

// Leaves type at its default, which the tests below treat as equipment.
const game::Item CAP{.name = "Iron Cap",
                     .rarity = 2,
                     .tint = engine::Color{0.3f, 0.3f, 0.5f},
                     .slot = "hat",
                     .stats = {"+5 Armor", "+2 Speed"}};

TEST_F(Tooltip, LinesByItemType) {
    auto* slot = slot_at({100, 100, 64, 64});
    const game::Item bare_cap{.name = "Plain Cap", .slot = "hat"};
    const game::Item shard{
        .type = game::ItemType::QUEST, .name = "Red Shard", .rarity = 3, .description = "It hums."};
    const game::Item potion{.type = game::ItemType::CONSUMABLE, .name = "Potion", .description = "Heals."};
    // Gear shows its stat lines even when it somehow carries a description.
    const game::Item described_cap{
        .name = "Odd Cap", .slot = "hat", .stats = {"+1% Armour"}, .description = "x"};
    struct Case {
        std::string what;
        game::Item item;
        std::string action;
        std::string name, type, body;
    };
    // Body parts are joined by newlines with the action last. An empty action adds no line, so the
    // bare cap expects an empty body.
    const Case cases[] = {
        {"equipment: stat lines, then the action", CAP, "Click to equip", "Iron Cap", Items::type_name(CAP),
         "+5 Armor\n+2 Speed\nClick to equip"},
        {"equipment without stats or action: name and type only", bare_cap, "", "Plain Cap",
         Items::type_name(bare_cap), ""},
        {"quest item", shard, "", "Red Shard", "Quest Item", "It hums."},
        {"consumable with an action", potion, "Right-click to use", "Potion", "Consumable",
         "Heals.\nRight-click to use"},
        {"nothing but an action", game::Item{.type = game::ItemType::CONSUMABLE}, "Drop", "", "Consumable",
         "Drop"},
        {"gear with a description", described_cap, "", "Odd Cap", Items::type_name(described_cap),
         "+1% Armour"},
        {"arrived as not even an object", Items::from_server(Json(42)), "", "Item", "Common Equipment", ""},
    };
    // One tooltip serves all cases, so text left from the previous item would show up here: the
    // bare cap must clear and hide the three-line body of the case before it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        show(c.item, slot, false, c.action);
        EXPECT_TRUE(tip->is_visible());
        EXPECT_EQ(tip->name_line()->text(), c.name);
        EXPECT_EQ(tip->type_line()->text(), c.type);
        EXPECT_EQ(tip->body_line()->text(), c.body);
        EXPECT_EQ(tip->body_line()->is_visible(), !c.body.empty());
        const engine::Color rc = Items::rarity_color(c.item);
        EXPECT_EQ(tip->name_line()->get_color("font_color"), rc);
    }
    EXPECT_EQ(tip->type_line()->get_color("font_color"), game::UI::TEXT_MUTED);
    EXPECT_EQ(tip->body_line()->get_color("font_color"), ItemTooltip::STAT_COLOR);
    EXPECT_EQ(tip->name_line()->get_font_size(), 18);
    EXPECT_EQ(tip->body_line()->get_font_size(), 14);
    EXPECT_GE(tip->size().x, ItemTooltip::WIDTH);

    tip->hide_item();
    EXPECT_FALSE(tip->is_visible());
    EXPECT_EQ(tip->anchor(), nullptr);
}

TEST_F(Tooltip, PlacedBesideItsSlotFlippedAndClamped) {
    show(CAP, slot_at({0, 0, 10, 10}), false);
    // The height depends on the text, so it is measured once and used for the bottom case; this
    // holds because the cases all show the same item.
    const Vec2 sz = tip->size();
    ASSERT_FLOAT_EQ(sz.x, ItemTooltip::WIDTH) << "short lines keep the minimum width";
    struct Case {
        std::string what;
        Rect2 slot;
        bool left;
        Vec2 want;
    };
    // The gap to the slot and the screen margin are both 10, and the width is 260. Right: 100 + 64
    // + 10 = 174. Left: 600 - 10 - 260 = 330. From the slot at 1100 the right side would end at
    // 1434, so it flips to 1100 - 10 - 260 = 830. On the left of the slot at 20 it would start at
    // -250, so it is clamped to 10.
    const Case cases[] = {
        {"right of the slot", {100, 100, 64, 64}, false, {174, 100}},
        {"left of the slot", {600, 100, 64, 64}, true, {330, 100}},
        {"right near the right edge flips to the left", {1100, 100, 64, 64}, false, {830, 100}},
        {"left near the left edge is pushed right and may cover its slot",
         {20, 100, 64, 64},
         true,
         {10, 100}},
        {"near the bottom it moves up", {100, 700, 64, 64}, false, {174, 720 - sz.y - 10}},
        {"above the screen it moves down", {100, -40, 64, 64}, false, {174, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        show(CAP, slot_at(c.slot), c.left);
        EXPECT_EQ(at(), c.want);
    }

    // Larger than the screen: the top-left corner at (10, 10).
    engine::set_ui_viewport_size({200, 100});
    // Neither side has room for 260 on a screen 200 wide, so the top-left margin wins. The resize
    // comes last because the table above relies on a height of 720.
    show(CAP, slot_at({150, 50, 20, 20}), false);
    EXPECT_EQ(at(), (Vec2{10, 10}));
}

TEST_F(Tooltip, PositionIsRelativeToAControlParent) {
    auto* panel = place<engine::Control>(root, {50, 40, 800, 600}, "Panel");
    panel->set_mouse_filter(engine::MouseFilter::IGNORE);
    auto* nested = panel->emplace_child<ItemTooltip>();
    auto* slot = slot_at({100, 100, 64, 64});
    layout();
    // The steps of show() are repeated by hand, since that helper drives the fixture's own
    // tooltip.
    nested->show_item(CAP, slot, false);
    tree.process_frame(0.016);
    layout();
    // The screen target (174, 100) less the panel's origin (50, 40).
    EXPECT_EQ(nested->position(), (Vec2{124, 60}));
    EXPECT_EQ(nested->screen_rect().position, (Vec2{174, 100}));
}

TEST_F(Tooltip, NotMovedWhenItsAnchorIsGoneOrItWasHidden) {
    auto* slot = slot_at({100, 100, 64, 64});
    show(CAP, slot, false);
    const Vec2 placed = at();

    auto* doomed = slot_at({600, 300, 64, 64});
    layout();
    tip->show_item(CAP, doomed, false);
    // Freed after showing but before the frame ends, while placement is still pending. Had it run
    // for this slot, the tooltip would have gone to (674, 300).
    root->free_child(doomed);
    tree.process_frame(0.016);
    layout();
    EXPECT_EQ(at(), placed);

    auto* other = slot_at({600, 300, 64, 64});
    layout();
    tip->show_item(CAP, other, false);
    // Here the anchor survives, and hiding alone must cancel the pending move.
    tip->hide_item();
    tree.process_frame(0.016);
    layout();
    EXPECT_EQ(at(), placed);
}

TEST_F(Tooltip, NeverTakesThePointerFromTheSlotUnderIt) {
    auto* slot = slot_at({100, 100, 64, 64});
    auto* under = slot_at({180, 110, 64, 64});
    show(CAP, slot, false);
    // Guards the hover check: without this overlap it would pass wherever the tooltip stood. The
    // slot's centre is (212, 142), and the tooltip starts at (174, 100).
    ASSERT_TRUE(tip->screen_rect().has_point(under->screen_rect().center()));
    move(under->screen_rect().center());
    EXPECT_EQ(gui.hovered(), under);
}

}  // namespace
