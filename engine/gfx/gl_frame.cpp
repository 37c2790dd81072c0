/*
 * Wraps the GL calls made around a frame: clearing, viewport, blend, cull and depth state, and
 * reading pixels back. Each function first asks context_current() and does nothing without a
 * context, so headless callers may use them freely. GL's state is shared between them:
 * apply_render_state() can leave depth writes off for later draws, and clear() turns them on
 * again. read_framebuffer() returns an empty Image where the others simply return.
 */
#include "engine/gfx/gl_frame.h"

#include <epoxy/gl.h>

#include <cstring>

#include "engine/gfx/gl_resources.h"

namespace engine::gl {

void clear(Color color) {
    if (!context_current()) return;
    glClearColor(color.r, color.g, color.b, color.a);
    glClearDepth(1.0);
    glClearStencil(0);
    // Clearing obeys the write masks: open them so the whole buffer is cleared.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    glDisable(GL_SCISSOR_TEST);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

void viewport(int x, int y, int width, int height) {
    if (!context_current()) return;
    glViewport(x, y, width, height);
}

Image read_framebuffer(int width, int height) {
    if (!context_current() || width < 1 || height < 1) return Image{};
    Image image(width, height);
    if (image.empty()) return image;
    std::vector<uint8_t>& data = image.data();
    // Rows must be packed without gaps for the flip below. Under an alignment of 8, for example, a
    // 3 pixel row of 12 bytes would be padded to 16.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, data.data());
    // GL's first row is the bottom one.
    const size_t stride = static_cast<size_t>(width) * 4;
    std::vector<uint8_t> row(stride);
    // Swaps rows from the outside in. With height 5, rows 0 and 4 then 1 and 3 trade places, and
    // row 2 stays.
    for (int y = 0; y < height / 2; ++y) {
        uint8_t* a = data.data() + static_cast<size_t>(y) * stride;
        uint8_t* b = data.data() + static_cast<size_t>(height - 1 - y) * stride;
        std::memcpy(row.data(), a, stride);
        std::memcpy(a, b, stride);
        std::memcpy(b, row.data(), stride);
    }
    return image;
}

void finish() {
    if (!context_current()) return;
    glFinish();
}

void apply_render_state(const RenderState& state) {
    if (!context_current()) return;
    if (state.cull == CullMode::BACK) {
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
    } else {
        glDisable(GL_CULL_FACE);
    }
    apply_blend_mode(state.blend);
    glDepthMask(state.depth_write ? GL_TRUE : GL_FALSE);
}

void apply_blend_mode(BlendMode blend) {
    if (!context_current()) return;
    switch (blend) {
        case BlendMode::NONE:
            glDisable(GL_BLEND);
            break;
        case BlendMode::ALPHA:
            glEnable(GL_BLEND);
            glBlendEquation(GL_FUNC_ADD);
            // Alpha accumulates like coverage, so a capture of the frame keeps sensible alpha.
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            break;
        case BlendMode::ADDITIVE:
            glEnable(GL_BLEND);
            glBlendEquation(GL_FUNC_ADD);
            // The zero and one factors leave the destination's alpha as it was; only colour is
            // added, scaled by source alpha.
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
            break;
    }
}

}  // namespace engine::gl
