#pragma once
// A 3D view drawn into a texture that the UI shows (a character preview): a world of its own
// (root, camera, environment), rendered on demand.
//
// The view is a node so that its world lives in the scene tree: the nodes under scene_root()
// step and pause like any others. The root's visible flag is the view's to manage: it is on only
// while this view draws, so no other world that walks the tree over it draws its contents.
// Hang it under UI or plain nodes: a Node3D above it would carry its world along.
//
// Rendering (main thread, GL context current): the world is drawn by its own Renderer3D at
// sqrt(samples) times the size along each side, its labels over it, and then resolved into
// texture(): each pixel the coverage-weighted mean of its samples, rows turned so that the
// texture's v = 0 is the picture's top, as for every Texture. The background stays
// transparent (Environment's TRANSPARENT background is the default here), so the UI shows
// through around the model. texture() keeps its identity across renders and resizes.
//
// On demand: a view renders on a frame where request_render() was called since its last render,
// or on every frame while `continuous` is on. The frame loop calls render_pending_views() once
// per frame before it draws the canvas. Headless, nothing renders and requests stay pending.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/node.h"
#include "engine/gfx/texture.h"
#include "engine/math/color.h"
#include "engine/math/size2i.h"
#include "engine/math/vec2.h"
#include "engine/render/renderer3d.h"
#include "engine/render/world3d.h"

namespace engine {

class Camera3D;
class Label3DRenderer;
class Node3D;
class ShaderProgram;

class OffscreenView3D : public Node {
public:
    static constexpr int MAX_SIDE = 4096;
    static constexpr int DEFAULT_SAMPLES = 4;

    explicit OffscreenView3D(std::string name = "", Size2i size = {256, 256});
    ~OffscreenView3D() override;

    // Models, lights and any other cameras go under this root.
    Node3D* scene_root() const { return _root; }
    // The camera made with the view, under the root; world().camera draws through it (point
    // world().camera at another camera to use that one).
    Camera3D* camera() const { return _camera; }
    World3D& world() { return _world; }
    const World3D& world() const { return _world; }
    Environment& environment() { return _world.environment; }

    // The picture's size in pixels (each side clamped to 1..MAX_SIDE); takes effect at the next
    // render (texture() keeps the old picture and size until then).
    Size2i size() const { return _size; }
    void set_size(Size2i size);
    // Samples per pixel: 1, 4 (the default), 9 or 16, drawn as 1, 2, 3 or 4 times the size
    // along each side; other values take the nearest of those. The GPU's size limit may lower it.
    int antialias_samples() const { return _factor * _factor; }
    void set_antialias_samples(int samples);

    bool continuous() const { return _continuous; }
    void set_continuous(bool on) { _continuous = on; }
    void request_render() { _requested = true; }
    bool render_requested() const { return _requested; }

    // Renders when asked for (or continuous); true when it drew.
    bool render_if_needed();
    // Renders now; false without a context or when the GPU refuses the targets.
    bool render_now();
    // Every live view that asks for a frame, rendered; returns how many drew.
    static int render_pending_views();

    // The rendered picture (straight alpha). Its size follows size(); until the first render
    // under the live context its contents are undefined: draw it only while has_picture().
    const std::shared_ptr<Texture>& texture() const { return _texture; }
    bool has_picture() const;

    // The last render's: the 3D renderer's counters plus the labels' and the resolve's draws.
    const RenderStats& stats() const { return _stats; }
    uint64_t render_count() const { return _render_count; }

private:
    struct Gl;
    bool _ensure_targets(Size2i& scaled);
    void _release_gl();

    Node3D* _root = nullptr;
    Camera3D* _camera = nullptr;
    World3D _world;
    Size2i _size;
    int _factor = 2;
    bool _continuous = false;
    bool _requested = false;
    std::shared_ptr<Texture> _texture;
    std::unique_ptr<Renderer3D> _renderer;
    std::unique_ptr<Label3DRenderer> _labels;
    std::shared_ptr<ShaderProgram> _resolve;
    std::unique_ptr<Gl> _gl;
    RenderStats _stats;
    uint64_t _render_count = 0;
    uint64_t _picture_generation = 0;  // the context the picture was rendered under
};

}  // namespace engine
