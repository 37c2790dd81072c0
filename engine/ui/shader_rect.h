#pragma once
// A control filled by a shader program (backdrops, vignettes): the program draws over the
// whole rectangle with uv running 0..1 across it. It lets the pointer through by default.
#include <memory>
#include <string>

#include "engine/gfx/shader_program.h"
#include "engine/ui/control.h"

namespace engine {

class ShaderRect : public Control {
public:
    explicit ShaderRect(std::shared_ptr<ShaderProgram> program = nullptr, std::string name = "");

    const std::shared_ptr<ShaderProgram>& program() const { return _program; }
    void set_program(std::shared_ptr<ShaderProgram> program);
    // Read when each frame is drawn: changing one needs no redraw.
    void set_param(const std::string& name, ParamValue value);
    const ShaderParams& params() const { return *_params; }

protected:
    void _draw(DrawList& list) override;
    const char* _theme_type() const override { return "ShaderRect"; }

private:
    std::shared_ptr<ShaderProgram> _program;
    std::shared_ptr<ShaderParams> _params = std::make_shared<ShaderParams>();
};

}  // namespace engine
