#pragma once
// A control that shows a texture.
//
// Stretch modes: SCALE fills the rectangle; KEEP draws it at its own size at the top-left corner;
// KEEP_CENTERED at its own size, centred; KEEP_ASPECT scales it to fit inside keeping its
// proportions, at the top-left; KEEP_ASPECT_CENTERED the same, centred; KEEP_ASPECT_COVERED
// scales it to cover the whole rectangle keeping its proportions, cutting what lies outside.
//
// Filtering: the texture's own filter unless one is set here; a different filter draws from a
// private copy of the texture (made once, and again when the texture's pixels change), so the
// shared texture is never changed.
#include <memory>
#include <optional>
#include <string>

#include "engine/gfx/texture.h"
#include "engine/math/color.h"
#include "engine/ui/control.h"

namespace engine {

enum class StretchMode { SCALE, KEEP, KEEP_CENTERED, KEEP_ASPECT, KEEP_ASPECT_CENTERED, KEEP_ASPECT_COVERED };

class TextureRect : public Control {
public:
    explicit TextureRect(std::shared_ptr<Texture> texture = nullptr, std::string name = "");

    const std::shared_ptr<Texture>& texture() const { return _texture; }
    void set_texture(std::shared_ptr<Texture> texture);
    StretchMode stretch_mode() const { return _stretch; }
    void set_stretch_mode(StretchMode mode);
    // Unset: the texture's own filter.
    std::optional<TextureFilter> texture_filter() const { return _filter; }
    void set_texture_filter(std::optional<TextureFilter> filter);
    // By default the minimum size is the texture's size; ignoring it leaves the size to layout.
    bool ignore_texture_size() const { return _ignore_size; }
    void set_ignore_texture_size(bool ignore);
    bool flip_h() const { return _flip_h; }
    void set_flip_h(bool flip);
    bool flip_v() const { return _flip_v; }
    void set_flip_v(bool flip);

    // Where the texture is drawn and which part of it (texture pixels), for the current size;
    // nothing without a texture or with an empty one or an empty rectangle.
    struct Placement {
        Rect2 rect;
        Rect2 source;
    };
    std::optional<Placement> placement() const;

protected:
    Vec2 _minimum_size() const override;
    void _draw(DrawList& list) override;
    const char* _theme_type() const override { return "TextureRect"; }

private:
    std::shared_ptr<Texture> _drawn_texture();

    std::shared_ptr<Texture> _texture;
    StretchMode _stretch = StretchMode::SCALE;
    std::optional<TextureFilter> _filter;
    bool _ignore_size = false;
    bool _flip_h = false;
    bool _flip_v = false;
    std::shared_ptr<Texture> _filtered;  // the private copy with `_filter`
    uint64_t _filtered_source_id = 0;
    uint64_t _filtered_source_revision = 0;
};

}  // namespace engine
