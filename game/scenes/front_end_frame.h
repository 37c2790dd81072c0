#pragma once
// The frame the sign-in, offline, update and menu screens share: the backdrop over the whole
// window and a centred column that starts with the title plaque over a gold rule. Also the
// red status line those screens show errors in.
#include <memory>
#include <string>

#include "engine/math/color.h"
#include "engine/ui/containers.h"
#include "engine/ui/label.h"
#include "engine/ui/shader_rect.h"

namespace game::FrontEnd {

inline constexpr const char* TITLE = "hollowquince";
inline constexpr const char* BACKDROP_PROGRAM = "scenes/menu/backdrop";
// The backdrop is drawn from a picture of this share of the window's size, this often a second.
inline constexpr float BACKDROP_SCALE = 0.25f;
inline constexpr float BACKDROP_REFRESH_HZ = 15.0f;
inline constexpr float TITLE_RULE_WIDTH = 340.0f;
inline constexpr engine::Color STATUS_RED{0.98f, 0.5f, 0.4f};
inline constexpr int STATUS_SIZE = 17;
inline constexpr engine::Vec2 STATUS_MIN_SIZE{320.0f, 28.0f};

// The full-window backdrop (the shader program with no parameters set, over white), drawn
// from a reduced picture (BACKDROP_SCALE, BACKDROP_REFRESH_HZ).
engine::ShaderRect* add_backdrop(engine::Control& screen);
// A column centred in `screen`, holding the title plaque and the gold rule.
engine::VBoxContainer* add_title_column(engine::Control& screen, int separation = 14);
// A centred serif error or status line that keeps its size while empty.
std::unique_ptr<engine::Label> status_line(const std::string& name);

}  // namespace game::FrontEnd
