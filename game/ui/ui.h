#pragma once
// The flat half of the UI kit: the palette of named colours and the builders of labels, thin
// dividers and flat bordered style boxes, plus restylers for ordinary buttons and text fields.
// Stateless: every builder returns a new object that the caller owns (and may change afterwards);
// the restylers set per-control overrides on the control given and never touch a shared theme.
// Nothing here sets a font, so all of it uses the toolkit's default font.
#include <memory>
#include <string>

#include "engine/math/color.h"
#include "engine/ui/button.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/label.h"
#include "engine/ui/line_edit.h"
#include "engine/ui/style_box.h"

namespace game::UI {

using engine::Color;

// Text.
inline constexpr Color TEXT{0.92f, 0.91f, 0.89f};
inline constexpr Color TEXT_BRIGHT{1.0f, 0.99f, 0.97f};
inline constexpr Color TEXT_MUTED{0.64f, 0.63f, 0.67f};
inline constexpr Color TEXT_FAINT{0.46f, 0.45f, 0.5f};
inline constexpr Color TEXT_DISABLED{0.42f, 0.41f, 0.45f, 0.6f};
inline constexpr Color OUTLINE{0.0f, 0.0f, 0.0f, 0.88f};
// Surfaces.
inline constexpr Color BACKDROP{0.05f, 0.045f, 0.06f};
inline constexpr Color PANEL{0.045f, 0.042f, 0.055f, 0.92f};
inline constexpr Color SURFACE{0.07f, 0.066f, 0.08f, 0.94f};
inline constexpr Color SURFACE_HOVER{0.11f, 0.105f, 0.125f, 0.96f};
inline constexpr Color SURFACE_PRESSED{0.04f, 0.038f, 0.045f, 0.98f};
inline constexpr Color SURFACE_SUNKEN{0.025f, 0.023f, 0.03f, 0.95f};
inline constexpr Color SHADOW{0.0f, 0.0f, 0.0f, 0.5f};
// Borders.
inline constexpr Color BORDER{0.27f, 0.26f, 0.3f};
inline constexpr Color BORDER_STRONG{0.42f, 0.41f, 0.46f};
inline constexpr Color BORDER_DISABLED{0.2f, 0.19f, 0.22f, 0.6f};
// Accent.
inline constexpr Color ACCENT{0.98f, 0.86f, 0.5f};
inline constexpr Color ACCENT_DIM{0.72f, 0.56f, 0.27f};
inline constexpr Color ACCENT_SURFACE{0.16f, 0.12f, 0.07f, 0.98f};
// Feedback.
inline constexpr Color DANGER{0.95f, 0.42f, 0.36f};
inline constexpr Color WARNING{0.96f, 0.7f, 0.32f};
inline constexpr Color GOOD{0.55f, 0.88f, 0.48f};

// A label that lets the mouse through. `outline` above 0 adds an OUTLINE-coloured outline of
// that size; otherwise no outline setting is made at all.
std::unique_ptr<engine::Label> label(const std::string& text, int font_size, Color color, int outline = 0);
// A faint, left-aligned hint line: `label` in TEXT_FAINT with outline 4.
std::unique_ptr<engine::Label> hint(const std::string& text, int font_size = 15);
// A 2 px divider in ACCENT_DIM at alpha 0.8, `width` wide at least and centred in its row.
std::unique_ptr<engine::ColorRect> rule(float width = 220.0f);

// A flat box with one border width on every side, one radius on every corner and symmetric
// content margins.
std::shared_ptr<engine::StyleBoxFlat> box(Color bg, Color border, float border_width = 2, float radius = 6,
                                          float margin_x = 16, float margin_y = 8);
// The panel look: BORDER-coloured box with a 12 px SHADOW.
std::shared_ptr<engine::StyleBoxFlat> panel(float border_width = 2, float radius = 8, float margin_x = 28,
                                            float margin_top = 26, float margin_bottom = 22,
                                            Color bg = PANEL);
// A 2 px accent ring drawn 4 px outside the control, over nothing.
std::shared_ptr<engine::StyleBoxFlat> focus_ring();

// Restyles an ordinary button per state (overrides on that button only). `primary` changes only
// the border at rest.
void style_button(engine::Button& button, bool primary = false, float margin_x = 16);
// Restyles a single-line text field: sunken box with a BORDER edge, ACCENT while focused.
void style_line_edit(engine::LineEdit& field, float border_width = 2, float radius = 6, float margin_x = 14,
                     float margin_y = 8);

}  // namespace game::UI
