/*
 * Shows a texture inside a control's rectangle. `placement` works out from the current size, the
 * stretch mode and the flips where to draw and which part of the texture to take, and `_draw`
 * passes that on with the texture from `_drawn_texture`. Nothing of the placement is stored, so
 * whatever affects it has to queue a redraw.
 */
#include "engine/ui/texture_rect.h"

#include <algorithm>

#include "engine/ui/draw_list.h"

namespace engine {

TextureRect::TextureRect(std::shared_ptr<Texture> texture, std::string name)
    : Control(std::move(name)), _texture(std::move(texture)) {
    set_mouse_filter(MouseFilter::PASS);
    // The placement depends on the control's size, so a new size needs a new drawing.
    resized.connect([this] { queue_redraw(); });
}

void TextureRect::set_texture(std::shared_ptr<Texture> texture) {
    if (texture == _texture) return;
    _texture = std::move(texture);
    _filtered.reset();
    update_minimum_size();
    queue_redraw();
}

void TextureRect::set_stretch_mode(StretchMode mode) {
    _stretch = mode;
    queue_redraw();
}

void TextureRect::set_texture_filter(std::optional<TextureFilter> filter) {
    _filter = filter;
    // The copy is checked only against the source's id and revision, not its filter, so a copy
    // made with the former filter has to be dropped here.
    _filtered.reset();
    queue_redraw();
}

void TextureRect::set_ignore_texture_size(bool ignore) {
    if (ignore == _ignore_size) return;
    _ignore_size = ignore;
    update_minimum_size();
}

void TextureRect::set_flip_h(bool flip) {
    _flip_h = flip;
    queue_redraw();
}

void TextureRect::set_flip_v(bool flip) {
    _flip_v = flip;
    queue_redraw();
}

Vec2 TextureRect::_minimum_size() const {
    if (_ignore_size || !_texture) return {};
    return {static_cast<float>(_texture->width()), static_cast<float>(_texture->height())};
}

std::optional<TextureRect::Placement> TextureRect::placement() const {
    // Also keeps the divisions by the texture's size below from dividing by zero.
    if (!_texture || _texture->width() <= 0 || _texture->height() <= 0) return std::nullopt;
    const Vec2 size = this->size();
    if (size.x <= 0.0f || size.y <= 0.0f) return std::nullopt;
    const Vec2 tex{static_cast<float>(_texture->width()), static_cast<float>(_texture->height())};
    Placement p{Rect2{Vec2{}, size}, Rect2{Vec2{}, tex}};
    switch (_stretch) {
        case StretchMode::SCALE:
            break;
        case StretchMode::KEEP:
            p.rect = {Vec2{}, tex};
            break;
        case StretchMode::KEEP_CENTERED:
            // A texture larger than the control gets a negative position and sticks out equally on
            // both sides: 80 px in 50 starts at -15.
            p.rect = {(size - tex) * 0.5f, tex};
            break;
        case StretchMode::KEEP_ASPECT:
        case StretchMode::KEEP_ASPECT_CENTERED: {
            // The smaller ratio fits both axes: a 100 x 100 texture in 200 x 100 gives k = 1 and,
            // centred, starts at x = 50.
            const float k = std::min(size.x / tex.x, size.y / tex.y);
            const Vec2 drawn = tex * k;
            const Vec2 at = _stretch == StretchMode::KEEP_ASPECT_CENTERED ? (size - drawn) * 0.5f : Vec2{};
            p.rect = {at, drawn};
            break;
        }
        case StretchMode::KEEP_ASPECT_COVERED: {
            // Scale to cover, then show the middle part of the texture that fits.
            const float k = std::max(size.x / tex.x, size.y / tex.y);
            // The control's size in texture pixels: 200 x 100 over a 100 x 100 texture gives k = 2
            // and shows 100 x 50, starting at y = 25.
            const Vec2 shown = size / k;
            p.source = {(tex - shown) * 0.5f, shown};
            break;
        }
    }
    if (_flip_h) {
        // A flip is a negative source size counted from the opposite edge: x 10 with width 20
        // becomes x 30 with width -20. Coming after the switch, it keeps the cropped part.
        p.source.position.x += p.source.size.x;
        p.source.size.x = -p.source.size.x;
    }
    if (_flip_v) {
        p.source.position.y += p.source.size.y;
        p.source.size.y = -p.source.size.y;
    }
    return p;
}

std::shared_ptr<Texture> TextureRect::_drawn_texture() {
    if (!_texture || !_filter || *_filter == _texture->filter()) return _texture;
    if (!_filtered || _filtered_source_id != _texture->id() ||
        _filtered_source_revision != _texture->revision()) {
        _filtered = Texture::create(_texture->image(), *_filter, _texture->repeat());
        _filtered_source_id = _texture->id();
        _filtered_source_revision = _texture->revision();
    }
    return _filtered;
}

void TextureRect::_draw(DrawList& list) {
    const std::optional<Placement> p = placement();
    if (!p) return;
    const Vec2 tex{static_cast<float>(_texture->width()), static_cast<float>(_texture->height())};
    // Flipped or cropped sources differ from the full rectangle and are passed along.
    const bool whole = p->source == Rect2{Vec2{}, tex};
    list.texture_rect(_drawn_texture(), p->rect, Color::white(),
                      whole ? std::nullopt : std::optional<Rect2>(p->source));
}

}  // namespace engine
