/*
 * Opens a PopupMenu above a button that fills the window and checks how pointer, keys and focus
 * act on it. The menu's signals and the button's write words into one shared log, so a single
 * comparison shows what fired, how often and in what order. Item positions are read from the open,
 * laid-out menu and turned into window pixels for the pointer events.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/events.h"
#include "engine/ui/button.h"
#include "engine/ui/popup_menu.h"
#include "engine/ui/style_box.h"
#include "tests/engine/ui/widgets_test_util.h"

namespace {

using namespace engine;
using namespace widgets_test;
using ui_test::UiFixture;

// Ids differ from indexes so that a mix-up shows. The separator takes up index 2 as well, so Sell
// has id 30 and index 3.
enum { USE = 10, DROP = 20, SELL = 30 };

class PopupMenuWidget : public UiFixture {
protected:
    PopupMenuWidget() {
        // A button behind the menu, to show that presses meant for the menu never reach it.
        behind = place<Button>(tree.root(), {0, 0, 1280, 720}, "behind");
        behind->pressed.connect([this] { log += "behind "; });
        menu = add<PopupMenu>("Menu");
        PopupMenuPanel& panel = menu->panel();
        panel.add_font_override("font", test_font());
        panel.add_style_override("panel", flat({0.1f, 0.1f, 0.1f}, 4));
        panel.add_style_override("hover", flat(HOVER));
        panel.add_constant_override("v_separation", 4);
        panel.add_constant_override("item_h_padding", 8);
        menu->add_item("Use", USE);
        menu->add_item("Drop", DROP, true);
        menu->add_separator();
        menu->add_item("Sell", SELL);
        menu->id_pressed.connect([this](int id) { log += "id " + std::to_string(id) + " "; });
        menu->index_pressed.connect([this](int i) { log += "index " + std::to_string(i) + " "; });
        menu->popup_hide.connect([this] { log += "hide "; });
        layout();
    }
    // The layout pass must follow popup(), because the tests read panel and item rectangles
    // straight afterwards to aim the pointer.
    void open(Vec2 at = {100, 100}) {
        menu->popup(at);
        layout();
    }
    // The middle of an item's row in window pixels.
    Vec2 item_point(int index) const {
        // item_rect() is relative to the panel, so the panel's window position is added.
        return menu->panel().global_rect().position + menu->item_rect(index).center();
    }

    static constexpr Color HOVER{0.7f, 0.6f, 0.2f};
    Button* behind = nullptr;
    PopupMenu* menu = nullptr;
    std::string log;
};

TEST_F(PopupMenuWidget, ChoosingAnItemClosesThenEmitsItsIdAndIndex) {
    open();
    ASSERT_TRUE(menu->is_open());
    // 16 px text: rows of 20 + 4 px, a separator half that, inside 4 px margins.
    EXPECT_EQ(menu->item_rect(0), Rect2(4, 4, menu->item_rect(0).size.x, 24));
    EXPECT_EQ(menu->item_rect(3).position.y, 4 + 24 + 24 + 12);
    EXPECT_EQ(menu->panel().global_rect().position, Vec2(100, 100));

    click(item_point(3));
    // The string fixes the order too: popup_hide comes before id_pressed, and id_pressed before
    // index_pressed.
    EXPECT_EQ(log, "hide id 30 index 3 ");
    EXPECT_FALSE(menu->is_open());
    EXPECT_FALSE(menu->is_visible());
}

TEST_F(PopupMenuWidget, DisabledEntriesAndSeparatorsNeverEmit) {
    open();
    for (int index : {1, 2}) {
        SCOPED_TRACE(index);
        move(item_point(index));
        EXPECT_EQ(menu->highlighted(), -1);  // nothing to highlight there
        // A click on such a row still counts as inside the menu: it neither closes the menu nor
        // reaches the button behind, which would add to the log.
        click(item_point(index));
        EXPECT_EQ(log, "");
        EXPECT_TRUE(menu->is_open());
    }
    // Enabling the entry makes it choosable.
    menu->set_item_disabled(1, false);
    click(item_point(1));
    EXPECT_EQ(log, "hide id 20 index 1 ");
    // And disabling one blocks the keyboard as well.
    log.clear();
    menu->set_item_disabled(0, true);
    menu->set_item_disabled(1, true);
    open();
    // With entries 0 and 1 disabled and 2 a separator, the first Down goes straight to 3, and the
    // next one wraps round to it again.
    key(Key::DOWN);
    EXPECT_EQ(menu->highlighted(), 3);
    key(Key::DOWN);
    EXPECT_EQ(menu->highlighted(), 3);  // the only choosable entry
    // Pointing at the disabled entry from code does not make it choosable: Enter neither emits nor
    // closes the menu.
    menu->set_highlighted(0);
    key(Key::ENTER);
    EXPECT_EQ(log, "");
    EXPECT_TRUE(menu->is_open());
}

TEST_F(PopupMenuWidget, KeysMoveOverChoosableItemsAndCancelRestoresFocus) {
    auto* field_owner = place<Button>(tree.root(), {900, 600, 100, 40}, "owner");
    // The panel takes the focus when it opens. Giving it to another widget first shows that both
    // choosing and cancelling hand it back.
    field_owner->grab_focus();
    open();
    EXPECT_TRUE(menu->panel().has_focus());
    struct Step {
        KeyCode key;
        int want;
    };
    // From no highlight, Down goes to 0, then skips the disabled entry and the separator to 3,
    // then wraps to 0. Up wraps the other way, back to 3.
    const Step steps[] = {{Key::DOWN, 0}, {Key::DOWN, 3}, {Key::DOWN, 0}, {Key::UP, 3}};
    for (const Step& s : steps) {
        key(s.key);
        EXPECT_EQ(menu->highlighted(), s.want);
    }
    // The hovered row is drawn in the hover style.
    EXPECT_TRUE(drew_color(menu->panel(), HOVER));
    key(Key::ENTER);
    EXPECT_EQ(log, "hide id 30 index 3 ");
    EXPECT_TRUE(field_owner->has_focus());

    log.clear();
    open();
    key(Key::ESCAPE);
    EXPECT_EQ(log, "hide ");
    EXPECT_FALSE(menu->is_open());
    EXPECT_TRUE(field_owner->has_focus());
}

TEST_F(PopupMenuWidget, APressOutsideClosesItAndReachesNothingBehind) {
    open();
    click({900, 500});
    EXPECT_EQ(log, "hide ");
    EXPECT_FALSE(menu->is_open());
    // Closed, the menu no longer stands in the way.
    click({900, 500});
    EXPECT_EQ(log, "hide behind ");
}

TEST_F(PopupMenuWidget, TheReleaseOfThePressThatOpenedItChoosesNothing) {
    auto* opener = place<Button>(tree.root(), {180, 180, 40, 40}, "opener");
    // button_down fires on the press, so the menu is already open when the matching release
    // arrives.
    opener->button_down.connect([this] { open({200, 200}); });
    layout();
    move({200, 200});
    press({200, 200}, true);
    ASSERT_TRUE(menu->is_open());
    // The press opened the menu under the pointer; letting go over an item must not choose it.
    move(item_point(0), mouse_button_mask(MouseButton::LEFT));
    press(item_point(0), false);
    EXPECT_TRUE(menu->is_open());
    EXPECT_EQ(log, "");
    // A fresh click does.
    click(item_point(0));
    EXPECT_EQ(log, "hide id 10 index 0 ");
}

TEST_F(PopupMenuWidget, OpensInsideTheViewport) {
    const Vec2 size = menu->panel().combined_minimum_size();
    struct Case {
        Vec2 at;
        Vec2 want;
    };
    // The panel is moved, never shrunk: near the bottom right it shifts until its edges meet 1280
    // and 720, and negative positions become 0.
    const Case cases[] = {
        {{100, 100}, {100, 100}},
        {{1270, 700}, {1280 - size.x, 720 - size.y}},
        {{-50, -20}, {0, 0}},
    };
    for (const Case& c : cases) {
        open(c.at);
        EXPECT_EQ(menu->panel().global_rect(), Rect2(c.want, size));
        // Closing between cases makes each popup() a fresh opening with its own placement.
        menu->close();
    }
}

}  // namespace
