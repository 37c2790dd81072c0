/*
 * Builds the settings page once, then keeps three things in step with the player's choices: which
 * category page shows, whether the resolution stepper is locked, and the focus links between the
 * controls. Moving a stepper or slider runs a callback that writes straight to the shared settings
 * object. Selecting a category or changing the display mode re-evaluates the resolution lock,
 * which in turn rebuilds the focus links, because a locked row drops out of the chain. The
 * category list is filled early in the build and then stays as it is, so the raw pointers in it
 * can be used by the styling and linking code.
 */
#include "game/settings_page/settings_menu.h"

#include <cmath>
#include <utility>

#include "engine/core/log.h"
#include "engine/core/platform.h"
#include "engine/input/actions.h"
#include "engine/ui/color_rect.h"
#include "game/settings.h"
#include "game/ui/ornate.h"
#include "game/ui/ui.h"
#include "game/ui/widgets.h"

namespace game {

namespace {

using engine::Side;

constexpr engine::Color CATEGORY_MUTED{0.7f, 0.66f, 0.58f};
constexpr engine::Color CATEGORY_LIT{1.0f, 0.96f, 0.86f};
// Colour overrides are set per button state, so each state has to be covered for the selected
// category to stay gold while hovered, focused or pressed.
constexpr const char* COLOUR_STATES[] = {
    "font_color",         "font_hover_color",         "font_focus_color",
    "font_pressed_color", "font_hover_pressed_color", "font_disabled_color"};

std::unique_ptr<engine::Control> gap(float height) {
    auto c = std::make_unique<engine::Control>("Gap");
    c->set_custom_minimum_size({0, height});
    c->set_mouse_filter(engine::MouseFilter::IGNORE);
    return c;
}

// Copies the labels into strings the stepper can own; the generic parameter accepts label arrays
// of different lengths.
std::vector<std::string> labels_of(const auto& list) {
    std::vector<std::string> out;
    for (std::string_view s : list) out.emplace_back(s);
    return out;
}

// Expects a value already on the 0 to 100 scale. Rounding matters because a fraction times 100 can
// land just below a whole number: 0.29 * 100 gives 28.999..., which a plain cast would show as
// 28%.
std::string percent(double value) {
    return engine::strformat("%d%%", static_cast<int>(std::lround(value)));
}

}  // namespace

SettingsMenu::SettingsMenu() : engine::VBoxContainer("SettingsMenu") {
    set_separation(14);
    set_mouse_filter(engine::MouseFilter::IGNORE);
}

SettingsMenu::~SettingsMenu() = default;

std::string SettingsMenu::resolution_label(engine::Size2i size) {
    // The two hex escapes are the UTF-8 bytes of the multiplication sign, so 1920 by 1080 reads
    // "1920 × 1080". The space after the second escape also ends it, since a hex escape takes in
    // all hex digits that follow.
    return engine::strformat("%d \xC3\x97 %d", size.w, size.h);
}

void SettingsMenu::_ready() {
    // The page may already be built, because grab_entry_focus() builds it on demand.
    if (!_built) _build();
}

// Starts a row with its caption and returns it, so the caller can append the field to the right.
// The caption's minimum width lines up the fields of different rows.
engine::HBoxContainer* SettingsMenu::_row(engine::VBoxContainer& page, const std::string& label) {
    auto* row = page.emplace_child<engine::HBoxContainer>(label);
    row->set_separation(16);
    row->set_mouse_filter(engine::MouseFilter::IGNORE);
    auto* text = row->add_child(Widgets::text_label(label, 18));
    text->set_custom_minimum_size({132, 0});
    text->set_vertical_alignment(engine::VerticalAlignment::CENTER);
    return row;
}

// The stepper must not have made its well yet: make_well() returns null the second time, and the
// result is used here unchecked.
void SettingsMenu::_add_stepper_row(engine::VBoxContainer& page, const std::string& label, Stepper& stepper) {
    engine::HBoxContainer* row = _row(page, label);
    std::unique_ptr<Widgets::Well> well = stepper.make_well();
    well->set_h_size_flags(engine::SizeFlags::EXPAND_FILL);
    row->add_child(std::move(well));
}

// The index picks both the array slot and the setting: 0 is master, 1 music, 2 effects. It must
// stay within 0 to 2, as the slots are accessed without a check. The volume comes in as a
// fraction, while the slider works in whole percent, so 0.35 becomes 35.
void SettingsMenu::_add_volume_row(engine::VBoxContainer& page, const std::string& label, int index,
                                   double volume) {
    engine::HBoxContainer* row = _row(page, label);
    auto slider = std::make_unique<engine::HSlider>("Slider");
    slider->set_min(0);
    slider->set_max(100);
    slider->set_step(1);
    slider->set_custom_minimum_size({200, 30});
    slider->set_focus_mode(engine::FocusMode::ALL);
    slider->set_h_size_flags(engine::SizeFlags::EXPAND_FILL);
    Widgets::style_slider(*slider);
    // Not a change: nothing is saved until the player moves it.
    slider->set_value_no_signal(volume * 100.0);
    // Taken before the well receives ownership; the unique_ptr is empty after the move.
    engine::HSlider* raw = slider.get();
    auto* well = row->emplace_child<Widgets::Well>(std::move(slider), 12, 3);
    well->set_h_size_flags(engine::SizeFlags::EXPAND_FILL);

    // The text comes from the slider, not from the argument, so it shows the value the slider
    // actually holds.
    auto* readout = row->emplace_child<engine::Label>(percent(raw->value()), "Readout");
    readout->set_font(Ornate::serif());
    readout->set_font_size(18);
    readout->set_font_color(UI::TEXT_MUTED);
    readout->set_horizontal_alignment(engine::HorizontalAlignment::RIGHT);
    readout->set_vertical_alignment(engine::VerticalAlignment::CENTER);
    // Reserves room for the longer texts, so the slider beside it keeps its width as the number
    // gains digits.
    readout->set_custom_minimum_size({56, 0});

    _sliders[static_cast<size_t>(index)] = raw;
    _readouts[static_cast<size_t>(index)] = readout;
    // The readout is updated first, then the percent goes back to a fraction: 35 shows "35%" and
    // stores 0.35. The index is captured by value because the handler outlives this call.
    raw->value_changed.connect([readout, index](double value) {
        readout->set_text(percent(value));
        Settings& s = settings();
        if (index == 0) s.set_master_volume(value / 100.0);
        if (index == 1) s.set_music_volume(value / 100.0);
        if (index == 2) s.set_sfx_volume(value / 100.0);
    });
}

void SettingsMenu::_build() {
    // Set before any child is added, so a call that arrives through _ready() or grab_entry_focus()
    // during the build can't start a second one.
    _built = true;
    Settings& s = settings();

    auto* heading = add_child(Widgets::heading("Settings", 46));
    heading->set_name("Heading");
    emplace_child<Widgets::Rule>(260.0f)->set_h_size_flags(engine::SizeFlags::SHRINK_CENTER);
    add_child(gap(8));

    auto* body = emplace_child<engine::HBoxContainer>("Body");
    body->set_separation(20);
    body->set_mouse_filter(engine::MouseFilter::IGNORE);
    auto* column = body->emplace_child<engine::VBoxContainer>("Categories");
    column->set_separation(8);
    column->set_custom_minimum_size({188, 0});
    column->set_mouse_filter(engine::MouseFilter::IGNORE);
    auto* divider = body->emplace_child<engine::ColorRect>(Ornate::GOLD.with_alpha(0.35f), "Divider");
    divider->set_custom_minimum_size({1, 0});
    divider->set_mouse_filter(engine::MouseFilter::IGNORE);
    auto* stack = body->emplace_child<engine::VBoxContainer>("Pages");
    stack->set_h_size_flags(engine::SizeFlags::EXPAND_FILL);
    stack->set_mouse_filter(engine::MouseFilter::IGNORE);

    // The order counts: it is the order of the buttons from top to bottom, and the page code below
    // takes Graphics as element 0 and Sound as element 1.
    _categories = {{GRAPHICS, "Graphics"}, {SOUND, "Sound"}};
    for (Category& c : _categories) {
        auto button = std::make_unique<engine::Button>(c.label, c.label);
        Widgets::flat_button(*button, 20);
        button->set_custom_minimum_size({172, 38});
        button->set_focus_mode(engine::FocusMode::ALL);
        // The entry keeps a plain pointer, read before ownership of the button passes to its well.
        c.button = button.get();
        c.well = column->emplace_child<Widgets::Well>(std::move(button));
        c.page = stack->emplace_child<engine::VBoxContainer>(c.label + "Page");
        c.page->set_separation(12);
        // Both pages get the same minimum size, which keeps the layout steady when one replaces
        // the other.
        c.page->set_custom_minimum_size({480, 180});
        c.page->set_mouse_filter(engine::MouseFilter::IGNORE);
        // The handlers capture their own copy of the id, so they don't depend on the loop's
        // reference.
        const std::string id = c.id;
        c.button->pressed.connect([this, id] { _select(id); });
        // Pressing the button only selects its category; the right action also moves focus into
        // the page. Marking the event handled keeps the same input from being used again for
        // ordinary focus movement.
        c.button->gui_input.connect([this, id](engine::InputEvent& event) {
            if (engine::is_action_pressed_event(event, engine::Action::RIGHT)) {
                event.set_handled();
                _enter(id);
            }
        });
    }

    // Graphics.
    engine::VBoxContainer& graphics = *_categories[0].page;
    // The stepper's index is stored directly as the window mode, so the order of WINDOW_LABELS
    // must match the values of Settings::WindowMode. The lock is checked after the new mode is
    // stored, because it reads the mode back from the settings.
    _display =
        std::make_unique<Stepper>(labels_of(WINDOW_LABELS), static_cast<int>(s.window_mode), [this](int i) {
            settings().set_window_mode(static_cast<int64_t>(i));
            _evaluate_resolution_lock();
        });
    _add_stepper_row(graphics, "Display", *_display);

    _resolution_options.assign(RESOLUTIONS.begin(), RESOLUTIONS.end());
    int current = -1;
    for (size_t i = 0; i < _resolution_options.size(); ++i)
        if (_resolution_options[i] == s.resolution) current = static_cast<int>(i);
    // A saved size outside the presets is added as an extra choice, so the stepper can show it
    // without changing it. With 1366 by 768 saved, the five presets take indices 0 to 4 and the
    // saved size becomes index 5.
    if (current < 0) {
        _resolution_options.push_back(s.resolution);
        current = static_cast<int>(_resolution_options.size()) - 1;
    }
    std::vector<std::string> sizes;
    for (engine::Size2i size : _resolution_options) sizes.push_back(resolution_label(size));
    // The captions and _resolution_options share one order, and the callback uses the stepper's
    // index to look up the size. The list must therefore not be reordered once the stepper exists.
    _resolution = std::make_unique<Stepper>(std::move(sizes), current, [this](int i) {
        settings().set_resolution(_resolution_options[static_cast<size_t>(i)]);
    });
    _add_stepper_row(graphics, "Resolution", *_resolution);

    // As with the display mode, the label's position is the stored value.
    _vsync = std::make_unique<Stepper>(labels_of(VSYNC_LABELS), static_cast<int>(s.vsync),
                                       [](int i) { settings().set_vsync(static_cast<int64_t>(i)); });
    _add_stepper_row(graphics, "VSync", *_vsync);

    // Sound.
    engine::VBoxContainer& sound = *_categories[1].page;
    _add_volume_row(sound, "Master", 0, s.master_volume);
    _add_volume_row(sound, "Music", 1, s.music_volume);
    _add_volume_row(sound, "Effects", 2, s.sfx_volume);

    add_child(gap(6));
    _back = emplace_child<Widgets::PlaqueButton>("Back");
    _back->set_name("Back");
    _back->set_h_size_flags(engine::SizeFlags::SHRINK_CENTER);
    _back->pressed.connect([this] { back_requested.emit(); });

    // Has to come last: selecting a page links its fields, the category buttons and Back, and the
    // linking steps return early while the resolution stepper or Back is missing.
    _select(GRAPHICS);
}

// Returns a pointer into _categories, valid only while that vector is unchanged, or null for an
// unknown id. Before the build the list is empty, so the result is null for any id.
const SettingsMenu::Category* SettingsMenu::_category(std::string_view id) const {
    for (const Category& c : _categories)
        if (c.id == id) return &c;
    return nullptr;
}

engine::Button* SettingsMenu::category_button(std::string_view id) const {
    const Category* c = _category(id);
    return c ? c->button : nullptr;
}

engine::Control* SettingsMenu::page(std::string_view id) const {
    const Category* c = _category(id);
    return c ? c->page : nullptr;
}

// Works before the page has entered the tree as well: the build selects Graphics, so there is a
// button to find.
void SettingsMenu::grab_entry_focus() {
    if (!_built) _build();
    if (engine::Button* b = category_button(_selected)) b->grab_focus();
}

// _selected is updated first, because both the styling and the link from Back to the page above it
// read it.
void SettingsMenu::_select(const std::string& id) {
    _selected = id;
    for (Category& c : _categories) c.page->set_visible(c.id == id);
    _style_categories();
    _evaluate_resolution_lock();
    _link_back();
}

void SettingsMenu::_enter(const std::string& id) {
    _select(id);
    const Category* c = _category(id);
    if (!c) return;
    // Selecting comes first, so the page is already visible and its lock up to date when the first
    // usable field takes focus.
    const std::vector<engine::Control*> fields = _enabled_fields(*c);
    if (!fields.empty()) fields.front()->grab_focus();
}

void SettingsMenu::_style_categories() {
    for (Category& c : _categories) {
        const bool selected = c.id == _selected;
        for (const char* state : COLOUR_STATES) {
            // For a category that isn't selected, only the normal and disabled states are muted;
            // hover, focus and pressed states use the brighter colour. A selected one is gold in
            // all six.
            const bool lit =
                std::string_view(state) != "font_color" && std::string_view(state) != "font_disabled_color";
            c.button->add_color_override(
                state, selected ? Widgets::TITLE_GOLD : (lit ? CATEGORY_LIT : CATEGORY_MUTED));
        }
        c.well->set_selected(selected);
    }
}

// Lists the fields that can take focus, in row order from top to bottom; _relink() depends on that
// order. In borderless mode Graphics yields Display and VSync only. Any id other than Graphics
// yields the sliders.
std::vector<engine::Control*> SettingsMenu::_enabled_fields(const Category& category) const {
    std::vector<engine::Control*> out;
    if (category.id == GRAPHICS) {
        for (const Stepper* st : {_display.get(), _resolution.get(), _vsync.get()})
            if (st && st->button() && !st->button()->is_disabled()) out.push_back(st->button());
    } else {
        for (engine::HSlider* slider : _sliders)
            if (slider) out.push_back(slider);
    }
    return out;
}

void SettingsMenu::_evaluate_resolution_lock() {
    // Nothing to lock until the build has created the stepper.
    if (!_resolution) return;
    const bool web = engine::platform().web;
    // The size can be chosen in windowed and fullscreen modes. On the web it is locked whatever
    // the mode.
    _resolution->set_disabled(web || settings().window_mode == Settings::WindowMode::BORDERLESS);
    if (engine::Button* b = _resolution->button())
        b->set_tooltip_text(web ? WEB_TOOLTIP : RESOLUTION_TOOLTIP);
    // The set of usable rows may just have changed, so the links around the resolution row are
    // rebuilt at once.
    if (const Category* graphics = _category(GRAPHICS)) _relink(*graphics);
    _link_back();
}

// Chains the usable fields vertically between the category button and Back. With Resolution
// locked, down from Display leads to VSync and up from VSync leads to Display. The locked row
// isn't in the list, so no link set here points to it.
void SettingsMenu::_relink(const Category& category) {
    const std::vector<engine::Control*> fields = _enabled_fields(category);
    engine::Button* button = category.button;
    // With no usable field the button points to itself, so the right side still has a defined
    // target.
    button->set_focus_neighbor(Side::RIGHT,
                               fields.empty() ? static_cast<engine::Control*>(button) : fields.front());
    for (size_t i = 0; i < fields.size(); ++i) {
        engine::Control* f = fields[i];
        f->set_focus_neighbor(Side::TOP, i == 0 ? static_cast<engine::Control*>(button) : fields[i - 1]);
        f->set_focus_neighbor(Side::BOTTOM,
                              i + 1 < fields.size() ? fields[i + 1] : static_cast<engine::Control*>(_back));
        f->set_focus_neighbor(Side::LEFT, button);
    }
}

// Links the category buttons in a column that ends on Back, refreshes each page's fields, then
// ties Back to the page now showing. It must run again whenever the selection or the set of usable
// fields changes.
void SettingsMenu::_link_back() {
    if (!_back) return;
    for (size_t i = 0; i < _categories.size(); ++i) {
        engine::Button* b = _categories[i].button;
        // The first button's top link and each button's left link point to the button itself,
        // since there is nothing further that way.
        b->set_focus_neighbor(Side::TOP, i == 0 ? b : _categories[i - 1].button);
        b->set_focus_neighbor(Side::BOTTOM, i + 1 < _categories.size()
                                                ? static_cast<engine::Control*>(_categories[i + 1].button)
                                                : static_cast<engine::Control*>(_back));
        b->set_focus_neighbor(Side::LEFT, b);
        _relink(_categories[i]);
    }
    const Category* selected = _category(_selected);
    // Up from Back goes to the last usable field of the selected page: VSync for Graphics, the
    // Effects slider for Sound. A page without usable fields falls back to its category button,
    // and with no selection Back points to itself.
    engine::Control* up = _back;
    if (selected) {
        const std::vector<engine::Control*> fields = _enabled_fields(*selected);
        up = fields.empty() ? static_cast<engine::Control*>(selected->button) : fields.back();
    }
    _back->set_focus_neighbor(Side::TOP, up);
    for (Side side : {Side::BOTTOM, Side::LEFT, Side::RIGHT}) _back->set_focus_neighbor(side, _back);
}

}  // namespace game
