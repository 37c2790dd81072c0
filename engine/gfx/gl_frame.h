#pragma once
// Frame-level GL helpers (main thread, context current).
#include "engine/gfx/image.h"
#include "engine/gfx/shader_program.h"
#include "engine/math/color.h"

namespace engine::gl {

// Clears colour, depth and stencil of the bound framebuffer, all of it: the write masks are
// opened and the scissor test is turned off first (and stay so).
void clear(Color color);
// The pixel rectangle drawn into, from the framebuffer's bottom-left corner as GL counts.
void viewport(int x, int y, int width, int height);
// Reads `width` x `height` pixels from the bound framebuffer's bottom-left corner into an
// image whose top row is the framebuffer's top (GL reads bottom-up; the rows are flipped).
// Empty without a context or for a size below 1.
Image read_framebuffer(int width, int height);
// Waits for the GPU to finish every command (offscreen loops, captures).
void finish();
// Sets face culling, blending and depth writes as a program declared them.
void apply_render_state(const RenderState& state);
// Sets blending for one of the engine's blend modes (the 2D canvas and the 3D passes agree on them).
void apply_blend_mode(BlendMode blend);

}  // namespace engine::gl
