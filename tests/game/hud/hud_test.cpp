/*
 * Drives a real HUD inside a test UI tree and checks what a player would see: texts, shader
 * parameters, visibility, rectangles and emitted signals. Tests usually build the HUD through the
 * fixture, feed it values or inject input, run frames or a layout pass, then read the widgets
 * back. Rectangles are only meaningful after layout(), so tests call it again after binding
 * skills, opening the menu or resizing. Settings and the clock are registered as services for the
 * fixture's lifetime, which lets a test choose the desktop or touch layout and hold time still.
 */
#include "game/hud/hud.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/service.h"
#include "engine/ui/control_test_util.h"
#include "game/settings.h"

namespace {

using engine::Color;
using engine::Vec2;
using game::HUD;
using game::SkillRecord;

// The position in this list is the skill index used throughout: 1 is the gun, which gets no slot
// on touch, and 4 is the potion, which is set apart on desktop. The tests also rely on the costs,
// since the tip must show a later cost instead of the 4 bound here, and a cost of 0 reads "no
// mana".
std::vector<SkillRecord> five_skills() {
    return {
        {"Strike", "Q", "q", "strike", 0, 0.4f, Color{1, 0.8f, 0.5f}, "A sweeping cut"},
        {"Quickshot", "E", "e", "gun", 4, 0.3f, Color{1, 1, 1}, "Fires the gun"},
        {"Nova", "R", "r", "nova", 20, 3.4f, Color{0.5f, 0.7f, 1}, "A ring of force"},
        {"Dash", "F", "f", "dash", 8, 2.0f, Color{0.7f, 1, 0.7f}, "A quick leap"},
        {"Potion", "Spc", "space", "potion", 0, 8.0f, Color{1, 0.3f, 0.3f}, "Drinks a potion"},
    };
}

class HudTest : public ui_test::UiFixture {
protected:
    // touch_ui is set before the HUD is created, so the HUD finds the wanted layout from its first
    // moment in the tree. Skills are bound once here; a test that binds again is exercising
    // replacement.
    HUD* make(bool touch) {
        settings_.touch_ui = touch;
        HUD* h = add<HUD>();
        h->bind_skills(five_skills());
        layout();
        return h;
    }
    void frames(double dt, int n) {
        for (int i = 0; i < n; ++i) tree.process_frame(dt);
    }
    // Each value is declared before the scope that registers it. Members are destroyed in reverse
    // order, so the registration ends while the object it refers to still exists.
    game::Settings settings_;
    engine::ScopedService<game::Settings> settings_scope_{settings_};
    engine::ManualClock clock_;
    engine::ScopedService<engine::Clock> clock_scope_{clock_};
};

// A missing parameter or one that is not a float gives -1. The values expected by the callers are
// zero or more, so such a parameter fails the check instead of passing as 0.
float param(const engine::ShaderParams& p, const std::string& name) {
    const auto* v = p.get(name);
    return v && std::holds_alternative<float>(*v) ? std::get<float>(*v) : -1.0f;
}

TEST_F(HudTest, LifeTextsFillsAndHeartbeatFollowTheResources) {
    HUD* h = make(false);
    // A heartbeat at its peak: sin(0.009 ms) = 1, so beat = 1.
    clock_.set_msec(175);
    struct Case {
        const char* name;
        float life, max;
        const char* value;
        float fill, low;
        bool critical;
    };
    // The low column grows from 0 at 30% life to 1 at none, as (0.3 - fill) / 0.3: 29 of 100 gives
    // 0.01 / 0.3 = 1/30, and 0.2 of 100 gives 0.298 / 0.3 = 0.9933. The critical colour needs low
    // life with some fill left, so both rows with a fill of 0 expect it off even though low is 1.
    const std::vector<Case> cases = {
        {"30 of 100", 30, 100, "30", 0.3f, 0, false},
        {"29 of 100", 29, 100, "29", 0.29f, 1.0f / 30, true},
        {"0 of 100", 0, 100, "0", 0, 1, false},
        {"alive at 0.2 reads 1", 0.2f, 100, "1", 0.002f, 0.9933f, true},
        {"29.5 rounds up", 29.5f, 100, "30", 0.295f, 0.0167f, true},
        {"max 0", 50, 0, "50", 0, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears any flash so that the vignette is compared with the low-life term alone.
        h->hurt_flash = 0;
        h->set_resources(c.life, c.max, 10, c.max);
        // A frame of zero length refreshes the widgets without letting time-based effects
        // progress.
        frames(0.0, 1);
        EXPECT_EQ(h->life_value()->text(), c.value);
        EXPECT_EQ(h->life_max()->text(), "/ " + std::to_string(static_cast<int>(c.max)));
        EXPECT_NEAR(param(h->life_params(), "fill"), c.fill, 1e-4f);
        const float beat = 0.62f + 0.38f * static_cast<float>(std::sin(0.009 * 175.0));
        EXPECT_NEAR(param(h->life_params(), "pulse"), c.low * beat, 1e-3f);
        EXPECT_NEAR(param(h->vignette_params(), "intensity"), c.low * beat * 0.85f, 1e-3f);
        EXPECT_EQ(h->life_value()->get_color("font_color") == Color(1.0f, 0.62f, 0.5f), c.critical);
    }
    // A maximum of 0 must give an empty mana globe, not a division by zero, while the text still
    // shows the amount held.
    h->set_resources(50, 0, 10, 0);
    EXPECT_EQ(h->mana_value()->text(), "10");
    EXPECT_EQ(h->mana_max()->text(), "/ 0");
    EXPECT_EQ(param(h->mana_params(), "fill"), 0.0f);
}

TEST_F(HudTest, ProgressCounterAndFlashesFollowTheFeed) {
    HUD* h = make(false);
    // With nothing required for the next level the bar stays empty; below, 300 of 200 is capped at
    // a full bar.
    h->set_progress(3, 120, 0);
    EXPECT_EQ(h->level_text()->text(), "Level 3    120 / 0");
    EXPECT_EQ(h->xp_bar()->ratio, 0.0f);
    h->set_progress(2, 300, 200);
    EXPECT_EQ(h->xp_bar()->ratio, 1.0f);
    EXPECT_FALSE(h->enemy_counter()->is_visible());
    h->set_enemies_left(3, 12);
    EXPECT_TRUE(h->enemy_counter()->is_visible());
    EXPECT_EQ(h->enemy_counter_text()->text(), "Enemies left   3 / 12");
    h->set_enemies_left(0, 12);
    EXPECT_EQ(h->enemy_counter_text()->text(), "Map cleared");
    EXPECT_EQ(h->enemy_counter_text()->get_color("font_color"), game::UI::GOOD);
    // A weaker hit must not dim a stronger flash still showing: 0.4 leaves 0.9 in place. With no
    // argument the strength is 0.8.
    h->hurt_flash = 0.9f;
    h->note_hurt(0.4f);
    EXPECT_FLOAT_EQ(h->hurt_flash, 0.9f);
    h->hurt_flash = 0;
    h->note_hurt();
    EXPECT_FLOAT_EQ(h->hurt_flash, 0.8f);
    h->set_dead(true);
    EXPECT_TRUE(h->death_band()->is_visible());
    h->set_dead(false);
    EXPECT_FALSE(h->death_band()->is_visible());
}

TEST_F(HudTest, SlotsPerLayoutAndASecondBindingReplacesTheFirst) {
    for (bool touch : {false, true}) {
        SCOPED_TRACE(touch ? "touch" : "desktop");
        HUD* h = make(touch);
        h->bind_skills(five_skills());
        layout();
        // The vector keeps one entry per skill in both layouts, with null where no slot is built,
        // so an index always means the same skill.
        ASSERT_EQ(h->slots.size(), 5u);
        int built = 0;
        for (size_t i = 0; i < 5; ++i) {
            if (!h->slots[i]) continue;
            ++built;
            EXPECT_EQ(h->slots[i]->index, static_cast<int>(i));
        }
        // Only one set of slots exists after the second binding.
        int in_tree = 0;
        std::vector<engine::Node*> stack{h};
        while (!stack.empty()) {
            engine::Node* n = stack.back();
            stack.pop_back();
            // Slots from the first binding may linger in the tree until their deferred deletion,
            // so those already queued are not counted.
            if (dynamic_cast<game::SkillSlot*>(n) && !n->is_queued_for_deletion()) ++in_tree;
            for (size_t i = 0; i < n->child_count(); ++i) stack.push_back(n->child(i));
        }
        EXPECT_EQ(in_tree, built);
        if (touch) {
            EXPECT_EQ(built, 4);
            EXPECT_EQ(h->slots[1], nullptr);
            // Strike straight left of the aim centre; the rest along the arc.
            const Vec2 strike = h->slots[0]->rect().center();
            EXPECT_NEAR(strike.x, h->aim_center().x - HUD::SKILL_RING, 1e-3f);
            EXPECT_NEAR(strike.y, h->aim_center().y, 1e-3f);
            // Skill 1 has no slot here, yet its new cost must still reach skill_defs. The confirm
            // and reject calls that follow must tolerate the null slot, and index 9 lies past the
            // end; getting through them without a crash is the check.
            h->set_skill(1, 1, 2, 7, false);
            EXPECT_EQ(h->skill_defs[1].mana, 7);
            h->confirm_skill(1);
            h->reject_skill(1);
            h->confirm_skill(9);
        } else {
            EXPECT_EQ(built, 5);
            // The potion's slot has an 8 px gap in front of it.
            const float gap = h->slots[4]->rect().position.x - h->slots[3]->rect().end().x;
            // The 8 px spacer has 5 px of separation on either side, 18 px in all.
            EXPECT_NEAR(gap, 5 + 8 + 5, 1e-3f);
            h->set_skill(2, 2.1f, 3.4f, 25, true);
            EXPECT_EQ(h->slots[2]->mana_cost, 25);
            EXPECT_TRUE(h->slots[2]->lacking_mana);
            h->confirm_skill(2);
            EXPECT_EQ(h->slots[2]->flash_color, HUD::CONFIRM_FLASH);
        }
        // Removes this HUD at once, so the next pass starts without its widgets; h must not be
        // used afterwards.
        tree.root()->free_child(h);
    }
}

TEST_F(HudTest, DesktopTipShowsTheCurrentCostAndPressesRequestSkills) {
    HUD* h = make(false);
    std::vector<int> requested;
    h->skill_requested.connect([&](int i) { requested.push_back(i); });
    // Raises the cost from the bound 4 to 6, so the tip proves that it reads the current value.
    h->set_skill(1, 0, 0.3f, 6, false);
    const Vec2 gun = h->slots[1]->global_rect().center();
    move(gun);
    EXPECT_TRUE(h->tip_panel()->is_visible());
    EXPECT_EQ(h->tip_text()->text(), "Quickshot   [E]    6 mana\nFires the gun");
    press(gun, true);
    press(gun, false);
    EXPECT_EQ(requested, std::vector<int>{1});
    // A click on a slot must not also reach the game as a mouse button event. The empty() test
    // comes first because back() on an empty vector is undefined.
    EXPECT_TRUE(unhandled.empty() || !unhandled.back().is<engine::MouseButtonEvent>());
    move({640, 300});
    EXPECT_FALSE(h->tip_panel()->is_visible());
    // A blurb with format directives is shown as it stands.
    auto defs = five_skills();
    defs[0].blurb = "%s%n%d";
    h->bind_skills(defs);
    layout();
    move(h->slots[0]->global_rect().center());
    EXPECT_EQ(h->tip_text()->text(), "Strike   [Q]    no mana\n%s%n%d");
}

TEST_F(HudTest, BannerRunsItsCourseAndFloatTextsLiveTheirSpan) {
    HUD* h = make(false);
    h->show_map_cleared();
    struct Mark {
        double at;
        bool visible;
        float min_alpha, max_alpha;
    };
    // Times run on from one mark to the next. The banner is part way through fading in at 0.2 s,
    // fully opaque from 0.4 to 4.4 s, about half faded at 4.85 s and hidden by 5.3 s, where the
    // alpha bounds are not used.
    const std::vector<Mark> marks = {{0.2, true, 0.5f, 0.65f},
                                     {0.4, true, 1, 1},
                                     {4.4, true, 1, 1},
                                     {4.85, true, 0.4f, 0.6f},
                                     {5.3, false, 0, 0}};
    double t = 0;
    for (const Mark& m : marks) {
        // The small tolerance stops rounding in the repeated 0.05 sums from adding an extra frame
        // before a mark.
        while (t < m.at - 1e-9) {
            tree.process_frame(0.05);
            t += 0.05;
        }
        SCOPED_TRACE(m.at);
        EXPECT_EQ(h->banner()->is_visible(), m.visible);
        if (m.visible) {
            EXPECT_GE(h->banner()->opacity(), m.min_alpha - 1e-3f);
            EXPECT_LE(h->banner()->opacity(), m.max_alpha + 1e-3f);
        }
    }
    h->popup_item("Bag is full", Color{1, 0.4f, 0.4f});
    h->popup_item("Gold +5", Color{1, 0.9f, 0.4f});
    layout();
    auto floats = h->float_texts();
    ASSERT_EQ(floats.size(), 2u);
    // Texts raised together share one place instead of stacking. They are still there after 0.9 s
    // and gone by 1.1 s.
    EXPECT_EQ(floats[0]->global_rect(), floats[1]->global_rect());
    frames(0.1, 9);
    EXPECT_EQ(h->float_texts().size(), 2u);
    frames(0.1, 2);
    EXPECT_TRUE(h->float_texts().empty());
}

TEST_F(HudTest, OverlayToggledTwiceRestoresTheCorner) {
    HUD* h = make(false);
    game::Minimap* m = h->minimap();
    const engine::Rect2 corner = m->global_rect();
    // The extra parentheses keep the macro from splitting its arguments at the commas inside the
    // braces.
    EXPECT_EQ(corner, (engine::Rect2{1280 - 16 - 200, 14, 200, 200}));
    h->toggle_minimap_overlay();
    layout();
    EXPECT_TRUE(m->overlay());
    EXPECT_EQ(m->global_rect(), (engine::Rect2{0, 0, 1280, 720}));
    EXPECT_FALSE(m->is_in_group("hud_corner"));
    EXPECT_LT(m->z_index(), 0);
    h->toggle_minimap_overlay();
    layout();
    EXPECT_FALSE(m->overlay());
    EXPECT_EQ(m->global_rect(), corner);
    EXPECT_TRUE(m->is_in_group("hud_corner"));
    // With equal z the tree order decides what is drawn on top, which is why the child positions
    // are compared below.
    EXPECT_EQ(m->z_index(), h->death_band()->z_index());
    // In tree order it lies above the death band and beneath the banner.
    size_t death = 0, mini = 0, banner = 0;
    for (size_t i = 0; i < h->root()->child_count(); ++i) {
        if (h->root()->child(i) == h->death_band()) death = i;
        if (h->root()->child(i) == m) mini = i;
        if (h->root()->child(i) == h->banner()) banner = i;
    }
    EXPECT_LT(death, mini);
    EXPECT_LT(mini, banner);
}

TEST_F(HudTest, OpenMenuSwallowsAPressOutsideAndEntriesCloseBeforeRequesting) {
    HUD* h = make(false);
    int inventory = 0;
    bool closed_first = false;
    h->inventory_requested.connect([&] {
        ++inventory;
        // Sampled inside the handler, because after the click the menu would be closed whichever
        // came first.
        closed_first = !h->window_menu()->is_open();
    });
    h->window_menu()->toggle();
    layout();
    EXPECT_TRUE(h->menu_catcher()->is_visible());
    // Drops earlier events so that the loop below judges only the click that closes the menu.
    unhandled.clear();
    click({700, 400});
    EXPECT_FALSE(h->window_menu()->is_open());
    EXPECT_FALSE(h->menu_catcher()->is_visible());
    for (const auto& e : unhandled) EXPECT_FALSE(e.is<engine::MouseButtonEvent>());
    h->window_menu()->toggle();
    layout();
    click(h->window_menu()->entry(0)->global_rect().center());
    EXPECT_EQ(inventory, 1);
    EXPECT_TRUE(closed_first);
}

TEST_F(HudTest, TouchLayoutSticksAndButtons) {
    HUD* h = make(true);
    int pauses = 0;
    h->pause_requested.connect([&] { ++pauses; });
    EXPECT_EQ(h->move_vector(), Vec2{});
    EXPECT_EQ(h->aim_center(), (Vec2{242, 220}));
    // The idle move stick rests at (122, height - 100) and follows a resize.
    EXPECT_EQ(h->move_stick()->center(), (Vec2{122, h->move_stick()->size().y - 100}));
    engine::set_ui_viewport_size({1600, 900});
    layout();
    EXPECT_EQ(h->move_stick()->center(), (Vec2{122, h->move_stick()->size().y - 100}));
    // The fixed aim stick: 35 px right of its centre reads half a deflection.
    const Vec2 aim = h->aim_stick()->global_rect().center();
    input.inject(engine::TouchEvent{.finger = 0, .position = aim + Vec2{35, 0}, .pressed = true});
    EXPECT_NEAR(h->aim_vector().x, 0.5f, 1e-4f);
    // Lifts finger 0 from the stick, since the same finger taps Pause next.
    input.inject(engine::TouchEvent{.finger = 0, .position = aim + Vec2{35, 0}, .pressed = false});
    // With the menu open, Pause still works.
    h->window_menu()->toggle();
    layout();
    // The cast gives null both for a missing node and for one that is not a Control, and the
    // assertion stops the test before the pointer is used.
    engine::Control* pause = dynamic_cast<engine::Control*>(h->find_descendant("Pause"));
    ASSERT_NE(pause, nullptr);
    const Vec2 p = pause->global_rect().center();
    input.inject(engine::TouchEvent{.finger = 0, .position = p, .pressed = true});
    input.inject(engine::TouchEvent{.finger = 0, .position = p, .pressed = false});
    EXPECT_EQ(pauses, 1);
}

}  // namespace
