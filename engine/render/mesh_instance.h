#pragma once
// Visual 3D nodes: the drawing switches they share, and the mesh instance.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/render/material_fwd.h"
#include "engine/render/mesh.h"
#include "engine/render/node3d.h"

namespace engine {

// What every drawn 3D node carries: a material for all its surfaces, an overlay drawn on top,
// a shadow switch, a transparency and the render layers it belongs to.
class GeometryInstance3D : public Node3D {
public:
    explicit GeometryInstance3D(std::string name = "") : Node3D(std::move(name)) {}

    // Replaces every surface's material when set.
    const MaterialPtr& material_override() const { return _material_override; }
    void set_material_override(MaterialPtr m) { _material_override = std::move(m); }
    // Drawn again over every surface (outlines, hit flashes); null for none.
    const MaterialPtr& material_overlay() const { return _material_overlay; }
    void set_material_overlay(MaterialPtr m) { _material_overlay = std::move(m); }

    bool cast_shadow() const { return _cast_shadow; }
    void set_cast_shadow(bool on) { _cast_shadow = on; }

    // 0 opaque .. 1 invisible; clamped, NaN counts as 0.
    float transparency() const { return _transparency; }
    void set_transparency(float t);

    // Render layers (bit mask); a camera or light draws what shares a bit with its own mask.
    uint32_t layers() const { return _layers; }
    void set_layers(uint32_t mask) { _layers = mask; }
    void set_layer(int bit, bool on);
    bool in_layer(int bit) const { return bit >= 0 && bit < 32 && (_layers >> bit) & 1u; }

private:
    MaterialPtr _material_override;
    MaterialPtr _material_overlay;
    bool _cast_shadow = true;
    float _transparency = 0.0f;
    uint32_t _layers = 1;
};

class MeshInstance3D : public GeometryInstance3D {
public:
    explicit MeshInstance3D(std::string name = "") : GeometryInstance3D(std::move(name)) {}
    MeshInstance3D(std::string name, MeshPtr mesh, MaterialPtr material_override = nullptr);

    const MeshPtr& mesh() const { return _mesh; }
    void set_mesh(MeshPtr mesh) { _mesh = std::move(mesh); }

    size_t surface_count() const { return _mesh ? _mesh->surface_count() : 0; }
    // Per-surface overrides, by surface index (out-of-range reads give null, writes grow the
    // list; they outlive a mesh change and apply to the new mesh's surfaces by index).
    MaterialPtr surface_override_material(size_t surface) const;
    void set_surface_override_material(size_t surface, MaterialPtr m);
    // The mesh surface's own material, or null.
    MaterialPtr surface_material(size_t surface) const;
    // What the renderer draws surface i with: the instance override, else the surface
    // override, else the mesh surface's material (null means the renderer's default).
    MaterialPtr active_material(size_t surface) const;
    // The surface's name in the mesh, or "" out of range.
    std::string surface_name(size_t surface) const;

    std::optional<AABB> local_aabb() const override;

private:
    MeshPtr _mesh;
    std::vector<MaterialPtr> _surface_overrides;
};

}  // namespace engine
