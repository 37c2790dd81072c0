#pragma once
// Helpers of the stone views' tests: a view built from a reply and a palette, the nodes of a
// kind among its children, every instance of its instanced nodes, and its digest.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/io/json.h"
#include "engine/render/multimesh.h"
#include "game/dungeon/dungeon_map.h"
#include "game/dungeon/dungeon_view.h"
#include "support/scene_digest.h"

namespace stone_test {

// A view built once from a reply: the map it was built from lives as long as the view.
template <class View>
struct Built {
    game::DungeonMap map;
    std::unique_ptr<View> view = std::make_unique<View>();
    bool loaded = false;

    Built() = default;
    explicit Built(const engine::json::Json& reply) { loaded = map.load_built(reply); }
    // Builds with the play scene's camera axis.
    View& build(const game::PaletteRef& palette) {
        view->view_axis = glm::normalize(glm::vec3(10.0f, 12.0f, 10.0f));
        view->build(map, palette);
        return *view;
    }
};

// The direct children of `parent` of type T named `name` ("" for any name), in order.
template <class T>
std::vector<T*> children(const engine::Node& parent, const std::string& name = "") {
    std::vector<T*> out;
    for (size_t i = 0; i < parent.child_count(); ++i) {
        auto* c = dynamic_cast<T*>(parent.child(i));
        if (c && (name.empty() || c->name() == name)) out.push_back(c);
    }
    return out;
}

// Every instance transform of the instanced children named `name`, in order.
inline std::vector<engine::Transform3D> instances(const engine::Node& parent, const std::string& name) {
    std::vector<engine::Transform3D> out;
    for (auto* mm : children<engine::MultiMeshInstance3D>(parent, name)) {
        for (const auto& t : mm->multimesh()->transforms()) out.push_back(t);
    }
    return out;
}

inline test_support::SceneDigest digest(const game::DungeonView& view) {
    std::vector<test_support::FlickerEntry> flicker;
    for (const auto& t : view.torches()) flicker.push_back({t.light, t.energy, t.phase});
    return test_support::digest_scene(view, flicker);
}

}  // namespace stone_test
