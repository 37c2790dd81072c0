/*
 * Builds the pieces the front-end screens have in common. The backdrop and the title column are
 * created straight inside the screen passed in, and the returned pointers let the caller add to
 * them or tune them. The status line belongs to no screen yet: it comes back as an owning pointer
 * for the caller to place.
 */
#include "game/scenes/front_end_frame.h"

#include "engine/gfx/shader_program.h"
#include "game/ui/ornate.h"
#include "game/ui/widgets.h"

namespace game::FrontEnd {

engine::ShaderRect* add_backdrop(engine::Control& screen) {
    auto* backdrop =
        screen.emplace_child<engine::ShaderRect>(engine::ShaderProgram::load(BACKDROP_PROGRAM), "Backdrop");
    backdrop->set_anchors_and_offsets_preset(engine::LayoutPreset::FULL_RECT);
    // Its glow and haze are smooth and drift slowly: a small picture refreshed a few times a
    // second looks the same and saves filling the window with the program on every frame.
    backdrop->set_cache({BACKDROP_SCALE, BACKDROP_REFRESH_HZ});
    return backdrop;
}

engine::VBoxContainer* add_title_column(engine::Control& screen, int separation) {
    auto* center = screen.emplace_child<engine::CenterContainer>("Center");
    center->set_anchors_and_offsets_preset(engine::LayoutPreset::FULL_RECT);
    // The container spans the whole window, so it and the column ignore the mouse and leave clicks
    // to the controls around and inside them.
    center->set_mouse_filter(engine::MouseFilter::IGNORE);
    auto* column = center->emplace_child<engine::VBoxContainer>("Column");
    column->set_separation(separation);
    column->set_mouse_filter(engine::MouseFilter::IGNORE);
    auto* title = column->emplace_child<Widgets::TitlePlaque>(TITLE);
    title->set_name("Title");
    title->set_h_size_flags(engine::SizeFlags::SHRINK_CENTER);
    auto* rule = column->emplace_child<Widgets::Rule>(TITLE_RULE_WIDTH);
    rule->set_name("TitleRule");
    rule->set_h_size_flags(engine::SizeFlags::SHRINK_CENTER);
    return column;
}

std::unique_ptr<engine::Label> status_line(const std::string& name) {
    auto line = std::make_unique<engine::Label>("", name);
    line->set_font(Ornate::serif());
    line->set_font_size(STATUS_SIZE);
    line->set_font_color(STATUS_RED);
    line->set_horizontal_alignment(engine::HorizontalAlignment::CENTER);
    line->set_vertical_alignment(engine::VerticalAlignment::CENTER);
    // The fixed minimum reserves the row while the text is empty, so showing an error doesn't push
    // the controls below it down.
    line->set_custom_minimum_size(STATUS_MIN_SIZE);
    line->set_mouse_filter(engine::MouseFilter::IGNORE);
    return line;
}

}  // namespace game::FrontEnd
