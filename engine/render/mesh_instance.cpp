/*
 * Keeps the drawing settings of 3D nodes in range and picks the material for each mesh surface.
 * Lookups fall through from the node-wide override to the per-surface list and then to the shared
 * mesh, and a missing mesh or surface gives an empty result.
 */
#include "engine/render/mesh_instance.h"

#include <algorithm>
#include <cmath>

namespace engine {

void GeometryInstance3D::set_transparency(float t) {
    // NaN needs its own test because std::clamp would pass it through.
    _transparency = std::isnan(t) ? 0.0f : std::clamp(t, 0.0f, 1.0f);
}

void GeometryInstance3D::set_layer(int bit, bool on) {
    // Shifting a 32-bit value by a negative amount or by 32 and more is undefined.
    if (bit < 0 || bit >= 32) return;
    if (on) {
        _layers |= 1u << bit;
    } else {
        _layers &= ~(1u << bit);
    }
}

MeshInstance3D::MeshInstance3D(std::string name, MeshPtr mesh, MaterialPtr material_override)
    : GeometryInstance3D(std::move(name)), _mesh(std::move(mesh)) {
    set_material_override(std::move(material_override));
}

MaterialPtr MeshInstance3D::surface_override_material(size_t surface) const {
    return surface < _surface_overrides.size() ? _surface_overrides[surface] : nullptr;
}

void MeshInstance3D::set_surface_override_material(size_t surface, MaterialPtr m) {
    // Surface indices come from the mesh; a wild one must not make a huge list.
    if (surface >= 4096) return;
    // Writing surface 3 to an empty list makes four entries; the three null ones mean "no
    // override".
    if (surface >= _surface_overrides.size()) _surface_overrides.resize(surface + 1);
    _surface_overrides[surface] = std::move(m);
}

MaterialPtr MeshInstance3D::surface_material(size_t surface) const {
    if (!_mesh || surface >= _mesh->surface_count()) return nullptr;
    return _mesh->surface(surface).material;
}

MaterialPtr MeshInstance3D::active_material(size_t surface) const {
    if (material_override()) return material_override();
    if (MaterialPtr m = surface_override_material(surface)) return m;
    return surface_material(surface);
}

std::string MeshInstance3D::surface_name(size_t surface) const {
    if (!_mesh || surface >= _mesh->surface_count()) return {};
    return _mesh->surface(surface).name;
}

std::optional<AABB> MeshInstance3D::local_aabb() const {
    if (!_mesh || _mesh->empty()) return std::nullopt;
    return _mesh->aabb();
}

}  // namespace engine
