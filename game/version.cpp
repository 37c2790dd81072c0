/*
 * Chooses the version string and builds the corner label that shows it. `text` tries the packaged
 * file first and falls back to git; the revision sits in one function-local static, which
 * `git_revision` fills and `forget_revision` clears. `add_corner` calls `text` for each label, so
 * the file is read each time, while git runs once until the cache is cleared.
 */
#include "game/version.h"

#include <optional>

#include "engine/core/platform.h"
#include "engine/io/resources.h"
#include "engine/platform/process.h"
#include "engine/ui/label.h"
#include "game/ui/ornate.h"

namespace game::Version {

namespace {

constexpr engine::Color CORNER_COLOUR{0.72f, 0.66f, 0.54f, 0.85f};
constexpr engine::Color CORNER_OUTLINE{0.0f, 0.0f, 0.0f, 0.85f};

// Text of whitespace alone gives "". "a1b2c3d\n" has begin 0 and end 6, so 7 characters are kept.
std::string trimmed(const std::string& text) {
    const auto begin = text.find_first_not_of(" \t\r\n\f\v");
    if (begin == std::string::npos) return "";
    const auto end = text.find_last_not_of(" \t\r\n\f\v");
    return text.substr(begin, end - begin + 1);
}

std::optional<std::string>& cached_revision() {
    static std::optional<std::string> revision;
    return revision;
}

std::string git_revision() {
    std::optional<std::string>& cached = cached_revision();
    if (!cached) {
        const auto out = engine::run_command("git", {"rev-parse", "--short", "HEAD"}, 2.0, 256);
        // A failed run is cached as an empty string, not left unset, so later calls do not start
        // the process again.
        cached = out && out->exit_status == 0 ? trimmed(out->output) : std::string();
    }
    return *cached;
}

}  // namespace

std::string text() {
    std::string packaged = engine::resources::read_text_trimmed(FILE_PATH).value_or("");
    if (!packaged.empty()) return packaged;
    // Only a development checkout has a revision worth showing; a shipped build never runs git.
    if (!engine::is_debug_build()) return "";
    return git_revision();
}

void forget_revision() {
    cached_revision().reset();
}

void add_corner(engine::Node& parent) {
    const std::string version = text();
    if (version.empty()) return;
    auto label = std::make_unique<engine::Label>(version, CORNER_NAME);
    label->set_font(Ornate::serif());
    label->set_font_size(14);
    label->set_font_color(CORNER_COLOUR);
    label->set_outline(4, CORNER_OUTLINE);
    label->set_mouse_filter(engine::MouseFilter::IGNORE);
    label->set_horizontal_alignment(engine::HorizontalAlignment::RIGHT);
    label->set_vertical_alignment(engine::VerticalAlignment::CENTER);
    label->set_anchors(1, 1, 1, 1);
    // The anchors all sit on the parent's bottom-right corner, so offsets are negative: x runs
    // from -220 to -18, y from -36 to -12.
    label->set_offsets(-18 - 202, -12 - 24, -18, -12);
    label->set_h_grow_direction(engine::GrowDirection::BEGIN);
    label->set_v_grow_direction(engine::GrowDirection::BEGIN);
    parent.add_child(std::move(label));
}

}  // namespace game::Version
