#include "engine/ui/canvas_item.h"

#include <algorithm>

#include "engine/ui/canvas_layer.h"

namespace engine {

namespace {

// The nearest canvas-item ancestor, passing through plain nodes; stops at a layer.
CanvasItem* parent_item(const Node* node) {
    for (Node* p = node->parent(); p; p = p->parent()) {
        if (dynamic_cast<CanvasLayer*>(p)) return nullptr;
        if (auto* item = dynamic_cast<CanvasItem*>(p)) return item;
    }
    return nullptr;
}

}  // namespace

CanvasItem::CanvasItem(std::string name) : Node(std::move(name)) {}

CanvasItem::~CanvasItem() = default;

Transform2D CanvasItem::local_transform() const {
    return Transform2D::make(_position, _rotation, _scale) * _extra;
}

Transform2D CanvasItem::global_transform() const {
    Transform2D t = local_transform();
    for (const CanvasItem* p = parent_item(this); p; p = parent_item(p)) t = p->local_transform() * t;
    return t;
}

Transform2D CanvasItem::screen_transform() const {
    const CanvasLayer* layer = canvas_layer();
    return layer ? layer->transform() * global_transform() : global_transform();
}

CanvasLayer* CanvasItem::canvas_layer() const {
    for (Node* p = parent(); p; p = p->parent())
        if (auto* layer = dynamic_cast<CanvasLayer*>(p)) return layer;
    return nullptr;
}

void CanvasItem::set_visible(bool visible) {
    if (visible == _visible) return;
    _visible = visible;
    visibility_changed.emit();
}

bool CanvasItem::is_visible_in_tree() const {
    // Every ancestor counts, layers and items above a layer included, as in drawing.
    for (const Node* n = this; n; n = n->parent()) {
        if (auto* item = dynamic_cast<const CanvasItem*>(n); item && !item->_visible) return false;
        if (auto* layer = dynamic_cast<const CanvasLayer*>(n); layer && !layer->is_visible()) return false;
    }
    return true;
}

Color CanvasItem::global_modulate() const {
    Color c = _modulate;
    for (const CanvasItem* p = parent_item(this); p; p = parent_item(p)) c = modulate_color(p->_modulate, c);
    return c;
}

void CanvasItem::set_z_index(int z) {
    _z_index = std::clamp(z, Z_MIN, Z_MAX);
}

int CanvasItem::effective_z_index() const {
    int z = _z_index;
    if (_z_relative)
        if (const CanvasItem* p = parent_item(this)) z += p->effective_z_index();
    return std::clamp(z, Z_MIN, Z_MAX);
}

void CanvasItem::update_draw_list() {
    if (!_redraw) return;
    _redraw = false;
    _draw_list.clear();
    _draw(_draw_list);
    draw.emit(_draw_list);
}

}  // namespace engine
