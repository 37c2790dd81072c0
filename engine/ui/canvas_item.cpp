#include "engine/ui/canvas_item.h"

#include <algorithm>
#include <atomic>
#include <utility>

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

// Items may be built on a loading thread before they join the tree.
std::atomic<uint64_t> next_canvas_id{1};

}  // namespace

CanvasItem::CanvasItem(std::string name)
    : Node(std::move(name)), _canvas_id(next_canvas_id.fetch_add(1, std::memory_order_relaxed)) {}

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
    // Record into the spare list and compare: both keep their storage, so this allocates
    // nothing once warm, and the old list lets go of its resources straight after.
    std::swap(_draw_list, _previous_list);
    _draw_list.clear();
    _draw(_draw_list);
    draw.emit(_draw_list);
    if (!(_draw_list == _previous_list)) ++_draw_list_version;
    _previous_list.clear();
}

}  // namespace engine
