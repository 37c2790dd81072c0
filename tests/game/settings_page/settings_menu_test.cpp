/*
 * Drives a real SettingsMenu with clicks, keys and pad events and checks that the widgets, the
 * shared settings object and the settings file on disk agree. A test writes its starting settings
 * or platform first and then calls build(), because the page takes its opening state from them.
 * From there input goes through the focused or clicked control to a stepper or slider, which
 * writes the new value into the settings. Other checks follow the focus links between categories,
 * rows and Back, which change with the window mode and the selected category.
 */
#include "game/settings_page/settings_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/io/files.h"
#include "engine/ui/containers.h"
#include "game/settings.h"
#include "game/ui/widgets.h"
#include "support/front_end_fixture.h"

namespace {

namespace Key = engine::Key;
using game::Settings;
using game::SettingsMenu;
using WindowMode = Settings::WindowMode;

// The button helpers go through `page`, so they may be called only after build(), and after a
// second build() they refer to the newer page.
class SettingsPage : public test_support::FrontEndFixture {
protected:
    // The page in a centred host, as the menus hold it.
    SettingsMenu* build() {
        // Another host is added under the root on every call and earlier ones stay, so a test that
        // wants a single page has to free the old host itself.
        auto* host = tree.root()->emplace_child<engine::CenterContainer>("Host");
        host->set_anchors_and_offsets_preset(engine::LayoutPreset::FULL_RECT);
        page = host->emplace_child<SettingsMenu>();
        gui.update_layout();
        return page;
    }
    // Tests only that the file exists, not what it holds, so after one save it cannot reveal
    // another.
    bool saved() const { return engine::files::exists(engine::files::user_path(Settings::FILE_NAME)); }
    engine::Control* display_button() const { return page->display_stepper()->button(); }
    engine::Control* resolution_button() const { return page->resolution_stepper()->button(); }
    engine::Control* vsync_button() const { return page->vsync_stepper()->button(); }

    SettingsMenu* page = nullptr;
};

// The five presets take indices 0 to 4 and a saved size outside them is appended as index 5. One
// step forward from 5 gives 0, and one step back from 0 gives 5, so the unusual size can still be
// chosen after a preset has replaced it in the settings.
TEST_F(SettingsPage, ASavedSizeThatIsNoPresetIsTheSixthOptionForThePagesLifetime) {
    settings.resolution = {2560, 1080};
    build();
    const std::vector<engine::Size2i> expected = {{1280, 720},  {1600, 900},  {1920, 1080},
                                                  {2560, 1440}, {3840, 2160}, {2560, 1080}};
    EXPECT_EQ(page->resolution_options(), expected);
    game::Stepper* res = page->resolution_stepper();
    EXPECT_EQ(res->index(), 5);
    // The two escaped bytes are the UTF-8 multiplication sign. The space after them also ends the
    // hex escape, which would otherwise take in the digits that follow.
    EXPECT_EQ(res->caption(), "<  2560 \xC3\x97 1080  >");
    EXPECT_EQ(page->resolution_stepper()->button()->text(), res->caption());
    res->step(1);
    EXPECT_EQ(res->index(), 0) << "forward from the last option wraps to the first";
    EXPECT_EQ(settings.resolution, (engine::Size2i{1280, 720}));
    EXPECT_TRUE(saved());
    EXPECT_EQ(page->resolution_options().size(), 6u) << "the sixth option stays";
    res->step(-1);
    EXPECT_EQ(settings.resolution, (engine::Size2i{2560, 1080}));

    // A preset is not listed twice.
    settings.resolution = {1920, 1080};
    // A page keeps the option list it was built with, so the changed setting needs a new page.
    // 1920 by 1080 matches the preset at index 2, and the list stays at five.
    SettingsMenu* second = build();
    EXPECT_EQ(second->resolution_options().size(), 5u);
    EXPECT_EQ(second->resolution_stepper()->index(), 2);
}

// The numbers in a case serve as stepper index, WindowMode value and position in WINDOW_LABELS at
// once, so these three orders must stay the same. With three modes, a step back from 0 gives 2 and
// a step forward from 2 gives 0.
TEST_F(SettingsPage, SteppersTakeTheirInputsOnTheirButtonAndWrap) {
    struct Case {
        std::string name;
        std::function<void(engine::Control*)> act;
        int from;
        int to;  // -1: unchanged
    };
    const std::vector<Case> cases = {
        {"left click steps forward", [this](engine::Control* b) { click(b); }, 0, 1},
        {"right click steps back", [this](engine::Control* b) { click(b, engine::MouseButton::RIGHT); }, 0,
         2},
        {"Enter steps forward", [this](engine::Control*) { key(Key::ENTER); }, 2, 0},
        {"the right key steps forward from the last", [this](engine::Control*) { key(Key::RIGHT); }, 2, 0},
        {"the left key steps back from the first", [this](engine::Control*) { key(Key::LEFT); }, 0, 2},
        {"the pad's accept button",
         [this](engine::Control*) {
             // Press and release are both sent, so the button is not still held down when the next
             // case runs.
             input.inject(engine::GamepadButtonEvent{
                 .device = 0, .button = engine::GamepadButton::A, .pressed = true});
             input.inject(engine::GamepadButtonEvent{
                 .device = 0, .button = engine::GamepadButton::A, .pressed = false});
         },
         1, 2},
        {"a held key's repeat does nothing", [this](engine::Control*) { key(Key::RIGHT, true); }, 1, -1},
        {"a middle click does nothing", [this](engine::Control* b) { click(b, engine::MouseButton::MIDDLE); },
         1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings.window_mode = static_cast<WindowMode>(c.from);
        // Built after the mode is written, so the stepper starts at `from`.
        build();
        display_button()->grab_focus();
        c.act(display_button());
        // For an input that must do nothing, the expected index is the starting one: from 1 with
        // -1 means 1 again.
        const int want = c.to < 0 ? c.from : c.to;
        EXPECT_EQ(page->display_stepper()->index(), want);
        EXPECT_EQ(static_cast<int>(settings.window_mode), want);
        EXPECT_EQ(page->display_stepper()->button()->text(),
                  "<  " + std::string(SettingsMenu::WINDOW_LABELS[static_cast<size_t>(want)]) + "  >");
        EXPECT_EQ(focused(), display_button()) << "stepping never moves the focus";
        // Removes this round's page so the next round finds only its own host. `page` must not be
        // used again until build() has replaced it.
        tree.root()->free_child(tree.root()->find_child("Host"));
    }
}

// Locking has two sides: the row refuses input, and its neighbours' focus links are rewired around
// it. Both have to be undone when the mode changes again.
TEST_F(SettingsPage, BorderlessLocksTheResolutionRowAndFocusSkipsIt) {
    build();
    display_button()->grab_focus();
    key(Key::DOWN);
    EXPECT_EQ(focused(), resolution_button());
    key(Key::UP);
    EXPECT_EQ(focused(), display_button());

    key(Key::RIGHT);  // Windowed -> Borderless
    // The lock checks below make sense only in this mode, so the test stops here if the step led
    // elsewhere.
    ASSERT_EQ(settings.window_mode, WindowMode::BORDERLESS);
    EXPECT_TRUE(page->resolution_stepper()->disabled());
    EXPECT_TRUE(resolution_button()->is_disabled());
    EXPECT_EQ(resolution_button()->tooltip_text(), SettingsMenu::RESOLUTION_TOOLTIP);
    // The link is checked from both ends, since changing only one would still let Up from the
    // vsync row land on the locked one.
    EXPECT_EQ(display_button()->focus_neighbor(engine::Side::BOTTOM), vsync_button());
    EXPECT_EQ(vsync_button()->focus_neighbor(engine::Side::TOP), display_button());
    key(Key::DOWN);
    EXPECT_EQ(focused(), vsync_button()) << "down from Display skips the locked row";
    key(Key::UP);
    EXPECT_EQ(focused(), display_button());
    // The locked row ignores clicks.
    const int before = page->resolution_stepper()->index();
    click(resolution_button());
    EXPECT_EQ(page->resolution_stepper()->index(), before);

    key(Key::RIGHT);  // Borderless -> Fullscreen
    EXPECT_FALSE(resolution_button()->is_disabled());
    EXPECT_EQ(display_button()->focus_neighbor(engine::Side::BOTTOM), resolution_button());
    EXPECT_EQ(vsync_button()->focus_neighbor(engine::Side::TOP), resolution_button());
    key(Key::DOWN);
    EXPECT_EQ(focused(), resolution_button());
}

// The platform is set before build() so that the page is created as a web page. The tooltip
// differs from the Borderless one because here no mode change can unlock the row.
TEST_F(SettingsPage, OnTheWebTheResolutionRowIsAlwaysLocked) {
    set_platform([](engine::PlatformInfo& p) { p.web = true; });
    build();
    EXPECT_TRUE(resolution_button()->is_disabled());
    EXPECT_EQ(resolution_button()->tooltip_text(), SettingsMenu::WEB_TOOLTIP);
    page->display_stepper()->step(1);
    // Starting from Windowed, the second step leaves Borderless for Fullscreen, the change that
    // unlocks the row elsewhere.
    page->display_stepper()->step(1);
    EXPECT_TRUE(resolution_button()->is_disabled());
}

// A stored 0.333 is shown as 33, but the setting keeps its exact value until the slider moves.
// Writing the rounded number back on display would alter the settings just by opening the page.
TEST_F(SettingsPage, VolumesShowWholePercentsAndSaveOnlyWhenMoved) {
    settings.master_volume = 0.333;
    settings.music_volume = 1.0;
    settings.sfx_volume = 0.0;
    build();
    EXPECT_EQ(page->slider(0)->value(), 33);
    EXPECT_EQ(page->readout(0)->text(), "33%");
    EXPECT_EQ(page->readout(1)->text(), "100%");
    EXPECT_EQ(page->readout(2)->text(), "0%");
    EXPECT_FALSE(saved()) << "showing the page saves nothing";
    EXPECT_DOUBLE_EQ(settings.master_volume, 0.333);

    page->category_button(SettingsMenu::SOUND)->grab_focus();
    key(Key::RIGHT);  // into the Sound page, on Master
    ASSERT_EQ(focused(), page->slider(0));
    key(Key::RIGHT);
    // Sliders accept key repeats, unlike steppers: 33 becomes 34 with the press and 35 with this
    // repeat, stored as 0.35.
    input.inject(engine::key_event(Key::RIGHT, true, {}, /*echo=*/true));
    input.inject(engine::key_event(Key::RIGHT, false));
    EXPECT_EQ(page->slider(0)->value(), 35) << "one step per press, repeats included";
    EXPECT_EQ(page->readout(0)->text(), "35%");
    EXPECT_DOUBLE_EQ(settings.master_volume, 0.35);
    EXPECT_TRUE(saved());

    // A value set from code takes the same path as a key press, reaching both the setting and the
    // audio bus, which is muted at zero.
    page->slider(1)->set_value(0);
    EXPECT_DOUBLE_EQ(settings.music_volume, 0.0);
    const int music = audio.bus_index("Music");
    // Stops before a negative index, meaning no such bus, could be passed on.
    ASSERT_GE(music, 0);
    EXPECT_TRUE(audio.bus_mute(music));
}

// Right from a category selects it and enters its first row; Up from that row returns to the
// category. Down from the last row reaches Back.
TEST_F(SettingsPage, FocusWalksCategoriesRowsAndBack) {
    build();
    engine::Control* graphics = page->category_button(SettingsMenu::GRAPHICS);
    engine::Control* sound = page->category_button(SettingsMenu::SOUND);
    engine::Control* back = page->back_button();
    page->grab_entry_focus();
    EXPECT_EQ(focused(), graphics);
    key(Key::UP);
    EXPECT_EQ(focused(), graphics) << "the first category goes nowhere up";
    key(Key::DOWN);
    EXPECT_EQ(focused(), sound);
    EXPECT_EQ(page->selected(), SettingsMenu::GRAPHICS) << "moving focus selects nothing";
    key(Key::RIGHT);
    EXPECT_EQ(page->selected(), SettingsMenu::SOUND);
    EXPECT_TRUE(page->page(SettingsMenu::SOUND)->is_visible());
    EXPECT_FALSE(page->page(SettingsMenu::GRAPHICS)->is_visible());
    EXPECT_EQ(focused(), page->slider(0));
    key(Key::UP);
    EXPECT_EQ(focused(), sound);
    key(Key::RIGHT);
    key(Key::DOWN);
    key(Key::DOWN);
    EXPECT_EQ(focused(), page->slider(2));
    key(Key::DOWN);
    EXPECT_EQ(focused(), back);
    key(Key::UP);
    EXPECT_EQ(focused(), page->slider(2));
    key(Key::DOWN);
    // Back is the end of the walk, so these directions must leave the focus where it is.
    for (engine::KeyCode k : {Key::DOWN, Key::LEFT, Key::RIGHT}) {
        key(k);
        EXPECT_EQ(focused(), back);
    }
    int backs = 0;
    page->back_requested.connect([&] { ++backs; });
    key(Key::ENTER);
    EXPECT_EQ(backs, 1);
    EXPECT_TRUE(page->is_visible()) << "the page never hides itself";

    // Shown again later: focus lands on the category chosen last.
    page->grab_entry_focus();
    EXPECT_EQ(focused(), sound);
    // Selecting with the pointer keeps the focus on the category.
    click(graphics);
    EXPECT_EQ(page->selected(), SettingsMenu::GRAPHICS);
    EXPECT_EQ(focused(), graphics);
    // Down passes the Sound category first and reaches Back on the second press, without entering
    // a row.
    key(Key::DOWN);
    key(Key::DOWN);
    EXPECT_EQ(focused(), back);
    key(Key::UP);
    EXPECT_EQ(focused(), vsync_button()) << "Back's up link follows the selected page";
}

}  // namespace
