/*
 * Checks where container controls put their children and what minimum size they report, using
 * small trees of Probe controls whose minimum sizes are set by hand. A test sets sizes and flags
 * first, calls layout(), and then reads rectangles to compare with worked-out numbers. The scroll
 * tests share a fixture with a long list in a small view, and drive it by focus changes and by
 * mouse and key events injected through the fixture's Input. rect() is relative to the parent,
 * while global_rect() and event positions are in viewport coordinates.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/ui/containers.h"
#include "tests/engine/ui/control_test_util.h"

namespace {

using namespace engine;
using ui_test::Probe;
using ui_test::UiFixture;

class Containers : public UiFixture {};

TEST_F(Containers, BoxSharesRoomBySeparationExpandAndAlignment) {
    struct Kid {
        float min;
        int flags;
        float ratio;
    };
    struct Case {
        const char* what;
        int separation;
        BoxAlignment alignment;
        std::vector<Kid> kids;
        std::vector<float> want_x;
        std::vector<float> want_w;
    };
    const int F = SizeFlags::FILL, E = SizeFlags::EXPAND_FILL;
    // All rows are 300 wide. In the centred case the children need 50 + 10 + 60 = 120, so 180 is
    // left over and half of it, 90, goes in front; the second child starts at 90 + 50 + 10 = 150.
    // An expander leaves nothing to align: 300 - 10 - 50 = 240 goes to it and the group starts at
    // 0. When equal shares would be 150 each but one child needs 200, that child keeps 200 and the
    // other gets the remaining 100.
    const Case cases[] = {
        {"packed at the begin", 10, BoxAlignment::BEGIN, {{50, F, 1}, {60, F, 1}}, {0, 60}, {50, 60}},
        {"centred group", 10, BoxAlignment::CENTER, {{50, F, 1}, {60, F, 1}}, {90, 150}, {50, 60}},
        {"group at the end", 10, BoxAlignment::END, {{50, F, 1}, {60, F, 1}}, {180, 240}, {50, 60}},
        {"one expander takes the rest",
         10,
         BoxAlignment::CENTER,
         {{50, F, 1}, {60, E, 1}},
         {0, 60},
         {50, 240}},
        {"stretch ratios 1:2", 0, BoxAlignment::BEGIN, {{0, E, 1}, {0, E, 2}}, {0, 100}, {100, 200}},
        {"a share below the minimum keeps the minimum",
         0,
         BoxAlignment::BEGIN,
         {{200, E, 1}, {10, E, 1}},
         {0, 200},
         {200, 100}},
        {"too little room: children overflow, never shrink",
         10,
         BoxAlignment::CENTER,
         {{200, E, 1}, {200, F, 1}},
         {0, 210},
         {200, 200}},
        {"thirds round to whole pixels",
         0,
         BoxAlignment::BEGIN,
         {{0, E, 1}, {0, E, 1}, {0, E, 1}},
         {0, 100, 200},
         {100, 100, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* box = place<HBoxContainer>(tree.root(), {0, 0, 300, 40}, "box");
        box->set_separation(c.separation);
        box->set_alignment(c.alignment);
        std::vector<Probe*> kids;
        for (const Kid& k : c.kids) {
            auto* p = box->emplace_child<Probe>("kid");
            p->min_size = {k.min, 10};
            p->set_h_size_flags(k.flags);
            p->set_stretch_ratio(k.ratio);
            kids.push_back(p);
        }
        layout();
        for (size_t i = 0; i < kids.size(); ++i) {
            EXPECT_FLOAT_EQ(kids[i]->position().x, c.want_x[i]) << i;
            EXPECT_FLOAT_EQ(kids[i]->size().x, c.want_w[i]) << i;
            // The children ask for a height of only 10 and set no vertical flags, so the 40 comes
            // from the default flags.
            EXPECT_FLOAT_EQ(kids[i]->size().y, 40) << "fills the cross axis";
        }
        // Removes the row and its children, so the next case starts without them.
        tree.root()->free_child(box);
    }
}

TEST_F(Containers, BoxCrossAxisFlagsAndMinimumSize) {
    // No offsets are given, so the box ends up at its minimum size: the widest child, 80, by 10 +
    // 6 + 20 + 6 + 5 = 47. The narrower children are aligned within that 80: the centred one
    // starts at (80 - 30) / 2 = 25, the one shrunk to the end at 80 - 20 = 60.
    auto* box = add<VBoxContainer>("box");
    box->set_separation(6);
    auto* a = box->emplace_child<Probe>("a");
    auto* b = box->emplace_child<Probe>("b");
    auto* c = box->emplace_child<Probe>("c");
    a->min_size = {30, 10};
    b->min_size = {80, 20};
    c->min_size = {20, 5};
    a->set_h_size_flags(SizeFlags::SHRINK_CENTER);
    c->set_h_size_flags(SizeFlags::SHRINK_END);
    layout();
    EXPECT_EQ(box->combined_minimum_size(), (Vec2{80, 47}));
    EXPECT_EQ(a->rect(), (Rect2{25, 0, 30, 10}));
    EXPECT_EQ(b->rect(), (Rect2{0, 16, 80, 20}));
    EXPECT_EQ(c->rect(), (Rect2{60, 42, 20, 5}));

    // A spacer pushes what follows to the end.
    auto* row = place<HBoxContainer>(tree.root(), {0, 100, 200, 30}, "row");
    auto* left = row->emplace_child<Probe>("left");
    // The spacer absorbs whatever the two children and the separations leave over, so the last
    // child ends at 200 and starts at 160 whatever the default separation is.
    row->add_spacer();
    auto* right = row->emplace_child<Probe>("right");
    left->min_size = right->min_size = {40, 10};
    layout();
    EXPECT_FLOAT_EQ(left->position().x, 0);
    EXPECT_FLOAT_EQ(right->position().x, 160);
}

// Five children in three columns fill one row and part of a second. A column is as wide as its
// widest cell and a row as high as its highest, so the first column is max(10, 15) = 15 and the
// second row max(20, 5) = 20. The third column starts at 15 + 4 + 30 + 4 = 53.
TEST_F(Containers, GridColumnsSeparationAndExpandingColumns) {
    auto* grid = add<GridContainer>("grid", 3);
    grid->set_h_separation(4);
    grid->set_v_separation(6);
    const Vec2 mins[] = {{10, 10}, {30, 12}, {20, 8}, {15, 20}, {5, 5}};
    std::vector<Probe*> cells;
    for (Vec2 m : mins) {
        cells.push_back(grid->emplace_child<Probe>("cell"));
        cells.back()->min_size = m;
    }
    layout();
    // Columns 15, 30, 20 wide; rows 12 and 20 high.
    EXPECT_EQ(grid->combined_minimum_size(), (Vec2{15 + 4 + 30 + 4 + 20, 12 + 6 + 20}));
    EXPECT_EQ(cells[0]->rect(), (Rect2{0, 0, 15, 12}));
    EXPECT_EQ(cells[1]->rect(), (Rect2{19, 0, 30, 12}));
    EXPECT_EQ(cells[2]->rect(), (Rect2{53, 0, 20, 12}));
    EXPECT_EQ(cells[3]->rect(), (Rect2{0, 18, 15, 20}));
    EXPECT_EQ(cells[4]->rect(), (Rect2{19, 18, 30, 20}));

    // Wider than its minimum: the expanding column takes the extra width.
    grid->set_offsets(0, 0, 100, 38);
    // One expanding cell widens its whole column, including the cell above it that has no such
    // flag. The minimum width is 73, so the 27 extra pixels make that column 30 + 27 = 57, and the
    // next one starts at 15 + 4 + 57 + 4 = 80. The height stays at its minimum of 38, so the rows
    // do not change.
    cells[4]->set_h_size_flags(SizeFlags::EXPAND_FILL);
    layout();
    EXPECT_EQ(cells[1]->rect(), (Rect2{19, 0, 57, 12}));
    EXPECT_EQ(cells[2]->rect(), (Rect2{80, 0, 20, 12}));
}

TEST_F(Containers, MarginPanelAndCentrePlaceTheirChild) {
    auto* margin = place<MarginContainer>(tree.root(), {0, 0, 100, 80}, "margin");
    margin->set_margin(Side::LEFT, 5);
    margin->set_margin(Side::TOP, 6);
    margin->set_margin(Side::RIGHT, 7);
    margin->set_margin(Side::BOTTOM, 8);
    auto* m_child = margin->emplace_child<Probe>("child");
    m_child->min_size = {10, 10};

    // Placed with zero size, so the panel must grow to its content plus the style's margins: 28 +
    // 100 + 28 = 156 wide and 26 + 50 + 22 = 98 high. The margin container is larger than its
    // minimum instead, so its child gets what the margins leave: 100 - 5 - 7 = 88 by 80 - 6 - 8 =
    // 66.
    auto* panel = place<PanelContainer>(tree.root(), {200, 0, 0, 0}, "panel");
    auto style = std::make_shared<StyleBoxFlat>();
    style->set_content_margin(Side::LEFT, 28);
    style->set_content_margin(Side::RIGHT, 28);
    style->set_content_margin(Side::TOP, 26);
    style->set_content_margin(Side::BOTTOM, 22);
    panel->set_panel_style(style);
    auto* p_child = panel->emplace_child<Probe>("child");
    p_child->min_size = {100, 50};

    auto* centre = place<CenterContainer>(tree.root(), {0, 200, 100, 50}, "centre");
    auto* c_child = centre->emplace_child<Probe>("child");
    c_child->min_size = {20, 10};
    c_child->set_h_size_flags(SizeFlags::FILL);  // centring ignores flags: minimum size, centred

    layout();
    EXPECT_EQ(margin->combined_minimum_size(), (Vec2{22, 24}));
    EXPECT_EQ(m_child->rect(), (Rect2{5, 6, 88, 66}));
    EXPECT_EQ(panel->size(), (Vec2{156, 98}));
    EXPECT_EQ(p_child->rect(), (Rect2{28, 26, 100, 50}));
    EXPECT_EQ(c_child->rect(), (Rect2{40, 20, 20, 10}));
    // The panel draws its style over its own rectangle.
    panel->update_draw_list();
    EXPECT_FALSE(panel->draw_list().empty());
}

// Twenty items of height 40 without separation make 800 of content in a view 200 high, so item i
// starts at 40 i and the scroll runs from 0 to 600. The nodes belong to the tree; the pointers
// kept here are valid only while a test does not free them.
class ScrollFixture : public UiFixture {
protected:
    ScrollFixture() {
        scroll = place<ScrollContainer>(tree.root(), {100, 100, 200, 200}, "scroll");
        scroll->set_follow_focus(true);
        list = scroll->emplace_child<VBoxContainer>("list");
        list->set_separation(0);
        for (int i = 0; i < 20; ++i) {
            // Probe stops the mouse by default. PASS lets wheel and drag events over an item go on
            // to the scroll container.
            auto* item = list->emplace_child<Probe>("item", MouseFilter::PASS);
            item->min_size = {50, 40};
            item->set_focus_mode(FocusMode::ALL);
            items.push_back(item);
        }
        layout();
    }
    ScrollContainer* scroll;
    VBoxContainer* list;
    std::vector<Probe*> items;
};

TEST_F(ScrollFixture, FocusScrollsTheFocusedChildIntoView) {
    EXPECT_FLOAT_EQ(scroll->max_v_scroll(), 800 - 200);
    EXPECT_FLOAT_EQ(list->size().x, 192) << "the bar takes its width from the content";
    struct Step {
        int item;
        float want_scroll;
    };
    // Item i spans 40 i .. 40 i + 40: below the view it scrolls to show its bottom edge, above
    // the view its top edge, and inside the view nothing moves.
    for (const Step& s : {Step{10, 240}, Step{8, 240}, Step{2, 80}, Step{19, 600}, Step{0, 0}}) {
        // The scroll value is read before layout(), so taking focus must update it at once, while
        // the item's rectangle is read after layout(). Item 10 ends at 440, giving 440 - 200 =
        // 240; item 8 spans 320..360, already inside 240..440; item 2 starts at 80, above the
        // view, giving 80.
        items[static_cast<size_t>(s.item)]->grab_focus();
        EXPECT_FLOAT_EQ(scroll->v_scroll(), s.want_scroll) << "item " << s.item;
        layout();
        const Rect2 r = items[static_cast<size_t>(s.item)]->global_rect();
        EXPECT_GE(r.position.y, 100);
        EXPECT_LE(r.end().y, 300);
    }
    // Keyboard navigation follows too.
    items[4]->grab_focus();
    for (int i = 0; i < 6; ++i) key(Key::DOWN);
    EXPECT_TRUE(items[10]->has_focus());
    EXPECT_FLOAT_EQ(scroll->v_scroll(), 240);
}

TEST_F(ScrollFixture, WheelAndDragScrollAndStayInRange) {
    input.inject(MouseWheelEvent{.position = {150, 150}, .delta = {0, -1}});
    EXPECT_FLOAT_EQ(scroll->v_scroll(), ScrollContainer::WHEEL_STEP);
    input.inject(MouseWheelEvent{.position = {150, 150}, .delta = {0, 5}});
    EXPECT_FLOAT_EQ(scroll->v_scroll(), 0) << "clamped at the top";
    EXPECT_TRUE(unhandled.empty());

    // Over a child that stops the mouse, the wheel still scrolls.
    items[1]->set_mouse_filter(MouseFilter::STOP);
    input.inject(MouseWheelEvent{.position = {150, 150}, .delta = {0, -100}});
    EXPECT_FLOAT_EQ(scroll->v_scroll(), 600) << "clamped at the bottom";

    // Dragging the content with the left button.
    scroll->set_v_scroll(100);
    move({150, 250});
    press({150, 250}, true);
    // The motion carries the held button in its mask, as a real drag does. Moving up by 60 pulls
    // the content up with the pointer: 100 + 60 = 160.
    move({150, 190}, mouse_button_mask(MouseButton::LEFT));
    press({150, 190}, false);
    EXPECT_FLOAT_EQ(scroll->v_scroll(), 160);
    // Picking follows the scrolled content: (150, 110) is now inside item 4 (y 160..200 - 160 + 100).
    layout();
    EXPECT_EQ(gui.control_at({150, 110}), items[4]);
    EXPECT_EQ(gui.control_at({150, 90}), nullptr) << "content scrolled out is clipped away";
}

TEST_F(ScrollFixture, TallControlShowsItsTopAndShrinkingContentClampsTheScroll) {
    items[3]->min_size = {50, 500};
    // min_size is a plain field of Probe, so changing it notifies nobody; this call announces the
    // new minimum.
    items[3]->update_minimum_size();
    // The item is 500 high in a view of 200, so both edges cannot be shown and the top one wins:
    // three items of 40 put it at 120.
    scroll->ensure_control_visible(items[3]);
    EXPECT_FLOAT_EQ(scroll->v_scroll(), 120) << "top edge at the top of the view";

    scroll->set_v_scroll(10000);
    EXPECT_FLOAT_EQ(scroll->v_scroll(), scroll->max_v_scroll());
    // Only items 0 to 4 remain, 120 + 500 + 40 = 660 high, so the limit drops to 460. The scroll
    // is not set again: layout itself must pull it back to the new limit.
    for (size_t i = 5; i < items.size(); ++i) items[i]->hide();
    layout();
    EXPECT_FLOAT_EQ(scroll->max_v_scroll(), 120 + 500 + 40 - 200);
    EXPECT_FLOAT_EQ(scroll->v_scroll(), scroll->max_v_scroll());
}

}  // namespace
