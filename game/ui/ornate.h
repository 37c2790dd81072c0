#pragma once
// The drawing library of the ornate look: dark wrought iron, bronze and gold, every bevelled face
// shaded as if lit from one fixed direction, gold brackets and rivets on the corners, and a
// parchment face for the large buttons. Stateless apart from three lazily made resources (the
// parchment texture and the regular and bold serif fonts), which live until the program ends.
//
// Every drawing function records at once into the draw list `ci` of the control that is drawing
// itself, in that control's local pixels (x right, y down; angles from +x toward +y), and is meant
// to be called from the control's own draw step. Rectangles are top-left plus size; shrinking by
// d moves all four sides inward by d (a rectangle never shrinks below zero size: it collapses onto
// its centre line instead). Outlines of rectangles are centred on their edges. Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "engine/gfx/texture.h"
#include "engine/math/color.h"
#include "engine/math/vec2.h"
#include "engine/text/font.h"
#include "engine/ui/draw_list.h"

namespace game::Ornate {

using engine::Color;
using engine::DrawList;
using engine::Rect2;
using engine::Vec2;

inline constexpr Color IRON_DEEP{0.055f, 0.05f, 0.05f};
inline constexpr Color IRON{0.25f, 0.235f, 0.215f};
inline constexpr Color IRON_HI{0.52f, 0.49f, 0.44f};
inline constexpr Color BRONZE{0.4f, 0.29f, 0.16f};
inline constexpr Color GOLD_DEEP{0.3f, 0.2f, 0.07f};
inline constexpr Color GOLD{0.78f, 0.6f, 0.27f};
inline constexpr Color GOLD_HI{1.0f, 0.9f, 0.62f};
inline constexpr Color WELL{0.045f, 0.04f, 0.045f, 0.97f};
inline constexpr Color PAPER_LIGHT{0.88f, 0.8f, 0.63f};
inline constexpr Color PAPER_DARK{0.66f, 0.55f, 0.38f};

// Toward the light, in screen coordinates: from the upper left, about 57 degrees above the
// horizontal. Deliberately not unit length (0.99986), so a face facing it lightens by 0.49993.
inline constexpr Vec2 LIGHT{-0.55f, -0.835f};

// The serif families in the order they are looked for; the last is the system's generic serif.
inline const std::vector<std::string> SERIF_FAMILIES = {
    "Cinzel", "Trajan Pro", "Georgia", "Noto Serif", "Liberation Serif", "DejaVu Serif", "serif",
};
inline constexpr int SERIF_WEIGHT_REGULAR = 400;
inline constexpr int SERIF_WEIGHT_BOLD = 700;

inline constexpr int PARCHMENT_WIDTH = 256;
inline constexpr int PARCHMENT_HEIGHT = 160;

// Colour arithmetic shared by the kit.
// Each of r, g, b, alpha included, goes from c1 toward c2 by t (not clamped).
constexpr Color blend(Color c1, Color c2, float t) {
    return {c1.r + (c2.r - c1.r) * t, c1.g + (c2.g - c1.g) * t, c1.b + (c2.b - c1.b) * t,
            c1.a + (c2.a - c1.a) * t};
}
// `rect` with every side moved inward by `by` (outward for a negative `by`); a side that would
// cross the opposite one stops at the centre, so the size never turns negative.
Rect2 shrunk(const Rect2& rect, float by);

// The serif font, made on the first request per weight and kept; the default font stands in
// when none of SERIF_FAMILIES is installed (null only when no font is installed at all).
std::shared_ptr<engine::Font> serif(bool bold = false);
// `base` shaded for a face whose outward direction is `normal`: lightened by d·amount when it
// faces the light (d = unit normal · LIGHT > 0), else darkened by −d·amount.
Color lit(Color base, Vec2 normal, float amount = 0.5f);

// A four-sided bevel `width` px deep inside `rect` (top, right, bottom, left quads), raised or
// sunk; returns the inner rectangle.
Rect2 bevel(DrawList& ci, const Rect2& rect, float width, Color base, bool raised = true,
            float amount = 0.5f);
// An iron frame: dark backing, raised outer bevel, flat face of `face` px, sunk inner bevel and a
// dark hairline. Returns the opening (`rect` shrunk by face + 5), left for the caller to fill.
Rect2 frame(DrawList& ci, const Rect2& rect, float face = 6.0f, Color base = IRON);
// The 6 px bronze window frame with four gold corners and a top diamond; the opening is left
// undrawn apart from a 3 px shadow band along its edge.
void bronze_frame(DrawList& ci, const Rect2& rect);
// A gold L-shaped bracket with a rivet at the corner point `at`; `dir` has components ±1 and
// points into the framed area.
void corner(DrawList& ci, Vec2 at, Vec2 dir, float arm = 22.0f, float thick = 7.0f);
// A domed rivet over its shadow.
void rivet(DrawList& ci, Vec2 at, float radius, Color base = IRON_HI);
// A shaded annulus of 72 segments, each blended between the shades of its two edges; `inward`
// shades by the inward directions instead.
void ring(DrawList& ci, Vec2 center, float r_in, float r_out, Color base, float amount = 0.5f,
          bool inward = false);
// A ring that looks tubular: outer half shaded outward, inner half inward, dark rims.
void torus(DrawList& ci, Vec2 center, float r_in, float r_out, Color base, float amount = 0.55f);
// A two-faced spike from `r_base` out from `center` along `angle`, `length` long.
void spike(DrawList& ci, Vec2 center, float angle, float r_base, float length, float half_width, Color base);
// A hexagonal iron plate with pointed ends and a gold rim, brighter when `hover`.
void plate(DrawList& ci, const Rect2& rect, bool hover = false);
// Gothic window tracery: a pointed arch on jambs, two sub-arches, mullions and a foiled oculus.
void tracery(DrawList& ci, const Rect2& rect, Color color, float width = 1.6f);
// A gold dart with two curls from `at`, pointing right (`dir` 1) or left (`dir` −1).
void flourish(DrawList& ci, Vec2 at, float dir, float length);
// A three-tone gold diamond: a GOLD_DEEP rim 1.2 px beyond `r`, the GOLD body and a glint.
void diamond(DrawList& ci, Vec2 at, float r);

// The shared 256 by 160 parchment texture, made on the first request.
std::shared_ptr<engine::Texture> parchment();

}  // namespace game::Ornate
