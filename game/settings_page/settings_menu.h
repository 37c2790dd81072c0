#pragma once
// The settings page: display and sound settings in two categories, driven by mouse, keyboard or
// gamepad focus. Every change goes straight to `Settings`, which applies and saves it; the page
// has no apply or cancel step and handles no Esc (its hosts do). It builds itself when it first
// enters the tree, reading the values of that moment.
//
// Focus: up and down walk a page's rows and end on "Back"; left from a row goes back to its
// category; right on a category enters its page. A disabled Resolution row is skipped.
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/signal.h"
#include "engine/math/size2i.h"
#include "engine/ui/button.h"
#include "engine/ui/containers.h"
#include "engine/ui/label.h"
#include "engine/ui/slider.h"
#include "game/settings_page/stepper.h"

namespace game {

namespace Widgets {
class PlaqueButton;
class Well;
}  // namespace Widgets

class SettingsMenu : public engine::VBoxContainer {
public:
    static constexpr std::array<std::string_view, 3> WINDOW_LABELS = {"Windowed", "Borderless", "Fullscreen"};
    static constexpr std::array<std::string_view, 3> VSYNC_LABELS = {"Off", "On", "Adaptive"};
    static constexpr std::array<engine::Size2i, 5> RESOLUTIONS = {
        engine::Size2i{1280, 720}, engine::Size2i{1600, 900}, engine::Size2i{1920, 1080},
        engine::Size2i{2560, 1440}, engine::Size2i{3840, 2160}};
    static constexpr const char* GRAPHICS = "graphics";
    static constexpr const char* SOUND = "sound";
    static constexpr const char* WEB_TOOLTIP = "The browser controls the window size.";
    static constexpr const char* RESOLUTION_TOOLTIP = "Used in windowed and fullscreen modes.";

    SettingsMenu();
    ~SettingsMenu() override;

    // "Back" was activated; the page never hides itself.
    engine::Signal<> back_requested;

    // Focus to the selected category's button.
    void grab_entry_focus();

    // "%d × %d".
    static std::string resolution_label(engine::Size2i size);

    // The parts, for hosts and tests (null until built).
    const std::string& selected() const { return _selected; }
    engine::Button* category_button(std::string_view id) const;
    engine::Control* page(std::string_view id) const;
    Widgets::PlaqueButton* back_button() const { return _back; }
    Stepper* display_stepper() const { return _display.get(); }
    Stepper* resolution_stepper() const { return _resolution.get(); }
    Stepper* vsync_stepper() const { return _vsync.get(); }
    engine::HSlider* slider(int index) const { return index >= 0 && index < 3 ? _sliders[index] : nullptr; }
    engine::Label* readout(int index) const { return index >= 0 && index < 3 ? _readouts[index] : nullptr; }
    const std::vector<engine::Size2i>& resolution_options() const { return _resolution_options; }

protected:
    void _ready() override;

private:
    struct Category {
        std::string id;
        std::string label;
        engine::Button* button = nullptr;
        Widgets::Well* well = nullptr;
        engine::VBoxContainer* page = nullptr;
    };

    void _build();
    engine::HBoxContainer* _row(engine::VBoxContainer& page, const std::string& label);
    void _add_stepper_row(engine::VBoxContainer& page, const std::string& label, Stepper& stepper);
    void _add_volume_row(engine::VBoxContainer& page, const std::string& label, int index, double volume);
    void _select(const std::string& id);
    void _enter(const std::string& id);
    void _style_categories();
    void _evaluate_resolution_lock();
    void _relink(const Category& category);
    void _link_back();
    std::vector<engine::Control*> _enabled_fields(const Category& category) const;
    const Category* _category(std::string_view id) const;

    bool _built = false;
    std::vector<Category> _categories;
    std::string _selected;
    Widgets::PlaqueButton* _back = nullptr;
    std::unique_ptr<Stepper> _display;
    std::unique_ptr<Stepper> _resolution;
    std::unique_ptr<Stepper> _vsync;
    std::array<engine::HSlider*, 3> _sliders{};
    std::array<engine::Label*, 3> _readouts{};
    std::vector<engine::Size2i> _resolution_options;
};

}  // namespace game
