#pragma once
// A canvas layer: a group of canvas items drawn together, with its own transform. Layers are
// drawn in ascending `layer` order, ties in tree order; canvas items that sit under no layer
// belong to the default canvas, which counts as layer 0 and comes before every layer 0.
#include <string>
#include <utility>

#include "engine/core/node.h"
#include "engine/math/vec2.h"

namespace engine {

class CanvasLayer : public Node {
public:
    explicit CanvasLayer(std::string name = "", int layer = 1) : Node(std::move(name)), _layer(layer) {}

    int layer() const { return _layer; }
    void set_layer(int layer) { _layer = layer; }

    // A hidden layer draws none of its items.
    bool is_visible() const { return _visible; }
    void set_visible(bool visible) { _visible = visible; }
    void show() { set_visible(true); }
    void hide() { set_visible(false); }

    // Maps the layer's items into window pixels (typically a plain offset).
    const Transform2D& transform() const { return _transform; }
    void set_transform(const Transform2D& transform) { _transform = transform; }
    Vec2 offset() const { return _transform.origin; }
    void set_offset(Vec2 offset) { _transform.origin = offset; }

private:
    int _layer;
    bool _visible = true;
    Transform2D _transform;
};

}  // namespace engine
