/*
 * Keeps each parameter twice, as given for reading back and with colours in linear light for
 * upload, so setting and erasing touch both sets.
 */
#include "engine/render/shader_material.h"

#include "engine/render/color_space.h"

namespace engine {

ShaderMaterial::ShaderMaterial(std::shared_ptr<ShaderProgram> program) : _program(std::move(program)) {}

std::shared_ptr<ShaderMaterial> ShaderMaterial::create(const std::string& program_path) {
    return std::make_shared<ShaderMaterial>(ShaderProgram::load(program_path));
}

void ShaderMaterial::set_shader_parameter(const std::string& name, ParamValue value) {
    if (const Color* c = std::get_if<Color>(&value)) {
        _gpu_params.set(name, to_linear(*c));
    } else {
        _gpu_params.set(name, value);
    }
    // Must come last: the move may empty `value`, which the upload set is copied from above.
    _params.set(name, std::move(value));
}

std::optional<ParamValue> ShaderMaterial::get_shader_parameter(const std::string& name) const {
    if (const ParamValue* v = _params.get(name)) return *v;
    return std::nullopt;
}

void ShaderMaterial::erase_shader_parameter(const std::string& name) {
    _params.erase(name);
    _gpu_params.erase(name);
}

RenderState ShaderMaterial::render_state() const {
    // A state set on the material wins over the program's; with neither, the defaults apply.
    if (_render_state) return *_render_state;
    return _program ? _program->render_state() : RenderState{};
}

MaterialPtr ShaderMaterial::duplicate() const {
    // The copy constructor is private, so make_shared cannot reach it. The copy shares the program
    // but owns its parameters.
    return std::shared_ptr<ShaderMaterial>(new ShaderMaterial(*this));
}

}  // namespace engine
