/*
 * Reads a small JSON text into a lit material. load finds the packaged file and hands its text to
 * parse, which starts from a white, fully rough material and overwrites a field when its value is
 * usable, so one bad field does not spoil the rest. Both return a material even when the input
 * cannot be used.
 */
#include "game/assets/pack_material.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/io/json.h"
#include "engine/io/resources.h"
#include "engine/gfx/image.h"
#include "engine/gfx/texture.h"

namespace game::PackMaterial {

namespace {

using engine::json::Json;

std::optional<float> unit_of(const Json& v) {
    const std::optional<double> d = engine::json::to_real(v);
    if (!d) return std::nullopt;
    return std::clamp(static_cast<float>(*d), 0.0f, 1.0f);
}

// A dot counts only after the last slash: "v1.2/M_Rock" has no extension and gets ".json" in load,
// while "M_Rock.v2" is read as it stands.
bool has_extension(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    return dot != std::string::npos && (slash == std::string::npos || dot > slash);
}

}  // namespace

engine::StandardMaterialPtr parse(std::string_view text, bool load_texture) {
    auto m = engine::StandardMaterial::create(engine::Color::white());
    m->roughness = 1.0f;
    const Json doc = engine::json::parse_or_null(text);
    if (!doc.is_object()) {
        engine::log::warn("pack material: not a JSON object; defaults used");
        return m;
    }
    const Json& albedo = engine::json::member(doc, "albedo");
    if (albedo.is_array() && (albedo.size() == 3 || albedo.size() == 4)) {
        // Alpha starts at 1, so a colour of three numbers is opaque.
        float c[4] = {1, 1, 1, 1};
        bool ok = true;
        for (size_t i = 0; i < albedo.size(); ++i) {
            const std::optional<float> v = unit_of(albedo[i]);
            ok = ok && v.has_value();
            if (v) c[i] = *v;
        }
        // All or nothing: one unreadable channel leaves the whole colour white rather than mixing
        // read and default channels.
        if (ok)
            m->albedo_color = engine::Color{c[0], c[1], c[2], c[3]};
        else
            engine::log::warn("pack material: a malformed albedo was ignored");
    } else if (!albedo.is_null()) {
        // A null albedo passes silently; another type, or an array of the wrong length such as [1,
        // 1], ends here.
        engine::log::warn("pack material: a malformed albedo was ignored");
    }
    if (const std::optional<float> r = unit_of(engine::json::member(doc, "roughness"))) m->roughness = *r;
    if (const std::optional<float> r = unit_of(engine::json::member(doc, "metallic"))) m->metallic = *r;
    m->triplanar = engine::json::get_bool(doc, "triplanar", false);
    const Json& uv = engine::json::member(doc, "uv_scale");
    if (uv.is_array() && uv.size() == 2) {
        const std::optional<double> u = engine::json::to_real(uv[0]), v = engine::json::to_real(uv[1]);
        // Both factors must be above zero, or the pair is dropped: [2, 0] keeps the default scale.
        if (u && v && *u > 0.0 && *v > 0.0)
            m->uv_scale = glm::vec2(static_cast<float>(*u), static_cast<float>(*v));
    }
    const std::string texture = engine::json::get_string(doc, "texture");
    if (load_texture && !texture.empty()) {
        if (std::optional<engine::Image> img = engine::Image::load_resource(texture))
            m->albedo_texture = engine::Texture::create(std::move(*img), engine::TextureFilter::LINEAR, true);
    }
    return m;
}

engine::StandardMaterialPtr load(const std::string& path) {
    const std::string file = has_extension(path) ? path : path + ".json";
    const std::optional<std::string> text = engine::resources::read_bytes(file);
    if (!text) {
        engine::log::warn(
            engine::strformat("pack material: no packaged file \"%s\"; a grey one stands in", file.c_str()));
        // Mid grey sets a missing file apart from the white of a file that holds no usable colour.
        auto m = engine::StandardMaterial::create(engine::Color{0.5f, 0.5f, 0.5f, 1.0f});
        m->roughness = 0.9f;
        return m;
    }
    return parse(*text);
}

}  // namespace game::PackMaterial
