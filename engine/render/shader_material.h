#pragma once
// A material that draws with a shader program asset and named parameters.
//
// Beside its own parameters the program gets the engine's uniforms whenever it declares them
// (matrices, time, lights, fog; see assets/shaders/engine/scene_vertex.glsl and
// scene_lighting.glsl). A Color parameter is a display colour: it reaches the shader in
// linear light (converted once, when it is set). Vectors, numbers and textures go as they are.
#include <memory>
#include <optional>
#include <string>

#include "engine/gfx/shader_program.h"
#include "engine/render/material.h"

namespace engine {

class ShaderMaterial : public Material {
public:
    explicit ShaderMaterial(std::shared_ptr<ShaderProgram> program = nullptr);
    // A material of the cached program at a resource path (ShaderProgram::load). A program that
    // fails to load still gives a material; it draws nothing.
    static std::shared_ptr<ShaderMaterial> create(const std::string& program_path);

    const std::shared_ptr<ShaderProgram>& program() const { return _program; }
    void set_program(std::shared_ptr<ShaderProgram> program) { _program = std::move(program); }

    void set_shader_parameter(const std::string& name, ParamValue value);
    template <class T>
    requires std::same_as<T, double>
    void set_shader_parameter(const std::string& name, T value) {
        set_shader_parameter(name, ParamValue(static_cast<float>(value)));
    }
    // The value as it was set (a colour as given, not converted); nullopt when unset.
    std::optional<ParamValue> get_shader_parameter(const std::string& name) const;
    void erase_shader_parameter(const std::string& name);
    // As set, and as uploaded (colours linear).
    const ShaderParams& params() const { return _params; }
    const ShaderParams& gpu_params() const { return _gpu_params; }

    // The program's declared render state unless one is set here.
    RenderState render_state() const override;
    void set_render_state(const RenderState& state) { _render_state = state; }
    void clear_render_state() { _render_state.reset(); }
    MaterialPtr duplicate() const override;

private:
    ShaderMaterial(const ShaderMaterial&) = default;

    std::shared_ptr<ShaderProgram> _program;
    ShaderParams _params;
    ShaderParams _gpu_params;
    std::optional<RenderState> _render_state;
};

using ShaderMaterialPtr = std::shared_ptr<ShaderMaterial>;

}  // namespace engine
