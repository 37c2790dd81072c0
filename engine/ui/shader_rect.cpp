/*
 * Records one draw command that fills the control with a shader program; the command gets the
 * parameter object by shared pointer, which is why set_param asks for no redraw while a new
 * program or cache setting does.
 */
#include "engine/ui/shader_rect.h"

#include <utility>

#include "engine/core/assert.h"
#include "engine/ui/draw_list.h"

namespace engine {

ShaderRect::ShaderRect(std::shared_ptr<ShaderProgram> program, std::string name)
    : Control(std::move(name)), _program(std::move(program)) {
    set_mouse_filter(MouseFilter::IGNORE);
}

void ShaderRect::set_program(std::shared_ptr<ShaderProgram> program) {
    _program = std::move(program);
    queue_redraw();
}

void ShaderRect::set_param(const std::string& name, ParamValue value) {
    _params->set(name, std::move(value));
}

void ShaderRect::set_cache(ShaderCache cache) {
    ENGINE_ASSERT(cache.valid(),
                  "a shader rectangle's cache needs a scale in 1/16..1 and a rate of 0 or more");
    // Where the assertion does not stop the program, an invalid setting is dropped and the old one
    // stays.
    if (!cache.valid() || cache == _cache) return;
    _cache = cache;
    queue_redraw();
}

void ShaderRect::_draw(DrawList& list) {
    if (!_program) return;
    list.shader_rect(_program, draw_rect(), _params, self_modulate(), _cache);
}

}  // namespace engine
