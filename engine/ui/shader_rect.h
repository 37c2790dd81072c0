#pragma once
// A control filled by a shader program (backdrops, vignettes): the program draws over the
// whole rectangle with uv running 0..1 across it. It lets the pointer through by default.
#include <memory>
#include <string>

#include "engine/gfx/shader_program.h"
#include "engine/ui/control.h"
#include "engine/ui/draw_list.h"

namespace engine {

class ShaderRect : public Control {
public:
    explicit ShaderRect(std::shared_ptr<ShaderProgram> program = nullptr, std::string name = "");

    const std::shared_ptr<ShaderProgram>& program() const { return _program; }
    void set_program(std::shared_ptr<ShaderProgram> program);
    // Read when each frame is drawn: changing one needs no redraw.
    void set_param(const std::string& name, ParamValue value);
    const ShaderParams& params() const { return *_params; }
    // Draws the program from a picture the canvas renderer keeps (draw_list.h, ShaderCache):
    // for smooth fills that change slowly, such as a backdrop.
    void set_cache(ShaderCache cache);
    ShaderCache cache() const { return _cache; }

protected:
    void _draw(DrawList& list) override;
    const char* _theme_type() const override { return "ShaderRect"; }

private:
    std::shared_ptr<ShaderProgram> _program;
    std::shared_ptr<ShaderParams> _params = std::make_shared<ShaderParams>();
    ShaderCache _cache;
};

}  // namespace engine
