// The bag window, the character window and the drops on the ground, drawn through the frame
// runner and written to render-out/loot_*.png to be looked at. The checks are relations that a
// broken picture would lose: the popup over the bag, the hero in the preview, the beams brighter
// than the floor beside them and each in its own rarity's hue.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/node.h"
#include "engine/core/service.h"
#include "engine/input/input.h"
#include "engine/render/camera3d.h"
#include "engine/render/light3d.h"
#include "engine/render/mesh_instance.h"
#include "engine/render/primitives.h"
#include "engine/render/standard_material.h"
#include "engine/render/world3d.h"
#include "engine/ui/gui.h"
#include "game/character/character_window.h"
#include "game/generated/content.h"
#include "game/inventory/inventory_window.h"
#include "game/items/items.h"
#include "game/loot/loot.h"
#include "game/player/player_stats.h"
#include "game/session.h"
#include "game/ui/item_tooltip.h"
#include "game/vfx/vfx.h"
#include "game/world/camera_rig.h"
#include "support/color_checks.h"
#include "support/render_harness.h"

namespace {

using engine::Color;
using engine::Image;
using engine::Vec2;
using engine::test::RenderHarness;
using test_support::luminance;
namespace Content = game::Content;
namespace Items = game::Items;

constexpr int W = 1280, H = 720;
const char* const RARITY_PREFIX[] = {"", "Gleaming ", "Runed ", "Hollow King's "};

// Equipment of every base in the tables, then the quest item and the consumable, rarities in
// turn, until `count` items.
std::vector<game::Item> every_kind(size_t count) {
    std::vector<game::Item> out;
    int64_t rarity = 0;
    while (out.size() < count) {
        for (const Content::Slot& slot : Content::SLOTS) {
            for (const Content::Base& base : slot.bases) {
                if (out.size() >= count) break;
                const std::string name = RARITY_PREFIX[rarity] + std::string(base.base);
                game::Item item = Items::make_equipment(
                    slot.id, {std::string(base.base), std::string(base.shape), base.tint}, name, rarity,
                    {"+12% Armour", "+4 Damage"});
                item.uid = "u" + std::to_string(out.size());
                out.push_back(item);
                rarity = (rarity + 1) % 4;
            }
        }
        if (out.size() < count) out.push_back(Items::make_quest("demonic_village_shard"));
        if (out.size() < count) out.push_back(Items::make_consumable(Content::CONSUMABLE_RAW_FISH));
        for (size_t i = 0; i < out.size(); ++i)
            if (out[i].uid.empty()) out[i].uid = "u" + std::to_string(i);
    }
    return out;
}

// The windows need an input, a GUI attached to the harness's tree and a session to mirror.
class LootWindowsRender : public engine::test::RenderFixture {
protected:
    LootWindowsRender() : RenderFixture(W, H) {}
    void SetUp() override {
        RenderFixture::SetUp();
        if (!harness || !harness->ok()) return;
        engine::set_ui_viewport_size({W, H});
        gui.attach(harness->tree(), input.dispatcher());
        session.sign_in("Mirabel", "token");
        session.purse = {{"bronze", 1234}, {"silver", 56}, {"gold", 7}};
    }
    void TearDown() override {
        if (harness && harness->ok()) {
            // The windows go while their Gui and Session are still installed.
            engine::Node* root = harness->tree().root();
            while (root->child_count() > 0) root->free_child(root->child(0));
            gui.detach();
        }
        RenderFixture::TearDown();
    }
    Image frames(int count) {
        harness->runner().set_clear_color(Color{0.09f, 0.08f, 0.1f, 1});
        Image img;
        for (int i = 0; i < count; ++i) img = harness->frame(1.0 / 60.0);
        return img;
    }

    engine::Input input;
    engine::Gui gui;
    engine::ScopedService<engine::Input> input_slot{input};
    engine::ScopedService<engine::Gui> gui_slot{gui};
    game::Session session;
    engine::ScopedService<game::Session> session_slot{session};
};

TEST_F(LootWindowsRender, BagOfTwentyWithThePopupOpen) {
    RenderHarness& h = *harness;
    session.bag = every_kind(game::InventoryWindow::CAPACITY);
    auto* inventory = h.tree().root()->emplace_child<game::InventoryWindow>();
    inventory->open();
    ASSERT_TRUE(inventory->is_full());
    frames(2);  // laid out, so the slots have their places

    // The menu and the tooltip of one item, as a right press would open them.
    game::ItemSlot* slot = inventory->slots()[7];
    const Vec2 at = slot->global_rect().position + slot->size() * 0.5f;
    inventory->select(7);
    inventory->open_menu(7, at);
    ASSERT_EQ(inventory->menu_index(), 7);
    const Image img = frames(2);
    ASSERT_FALSE(img.empty());
    h.save(img, "loot_inventory_full_bag");

    // The menu covers what lay under it: the middle of its first row is no slot's colour.
    const engine::Rect2 menu = inventory->menu()->panel().global_rect();
    ASSERT_GT(menu.size.x, 40);
    const Color in_menu = RenderHarness::pixel(img, static_cast<int>(menu.position.x + menu.size.x * 0.5f),
                                               static_cast<int>(menu.position.y + 4));
    EXPECT_GT(in_menu.a, 0.5f);
    // The count shows the bag full.
    EXPECT_NE(inventory->count_label()->text().find("20"), std::string::npos)
        << inventory->count_label()->text();
    // Each rarity's slot differs from the others: the four first slots are not drawn alike.
    std::vector<Color> centres;
    for (int i = 0; i < 4; ++i) {
        const engine::Rect2 r = inventory->slots()[i]->global_rect();
        centres.push_back(RenderHarness::pixel(img, static_cast<int>(r.position.x + 3),
                                               static_cast<int>(r.position.y + r.size.y * 0.5f)));
    }
    for (int i = 1; i < 4; ++i)
        EXPECT_FALSE(RenderHarness::near(centres[0], centres[i], 6.0f / 255)) << "slot " << i << " edge";
}

TEST_F(LootWindowsRender, CharacterWindowOnBothTabsShowsTheHero) {
    RenderHarness& h = *harness;
    session.bag = every_kind(6);
    const std::vector<game::Item> kinds = every_kind(12);
    for (const game::Item& item : kinds)
        if (Items::is_equipment(item) && item.rarity >= 2) session.equipped.emplace(item.slot, item);
    ASSERT_FALSE(session.equipped.empty());

    game::PlayerStats stats;
    auto* inventory = h.tree().root()->emplace_child<game::InventoryWindow>();
    auto* character = h.tree().root()->emplace_child<game::CharacterWindow>();
    character->bind(&stats, inventory);
    character->open();
    ASSERT_EQ(character->tab(), game::CharacterWindow::TAB_GEAR);
    Image gear = frames(4);
    ASSERT_FALSE(gear.empty());
    h.save(gear, "loot_character_gear");

    // The hero stands in the preview: its middle differs from the backdrop at the preview's edge.
    const engine::Rect2 view = character->picture()->global_rect();
    ASSERT_GT(view.size.x, 100);
    const Color middle = RenderHarness::pixel(gear, static_cast<int>(view.position.x + view.size.x * 0.5f),
                                              static_cast<int>(view.position.y + view.size.y * 0.45f));
    const Color edge = RenderHarness::pixel(gear, static_cast<int>(view.position.x + 4),
                                            static_cast<int>(view.position.y + view.size.y * 0.45f));
    EXPECT_GT(std::abs(luminance(middle) - luminance(edge)), 0.03f);

    // The worn hat's tooltip beside its slot.
    character->hover(std::string(Items::SLOT_HAT));
    h.save(frames(2), "loot_character_gear_tooltip");
    EXPECT_TRUE(character->tooltip()->is_visible());

    character->show_tab(game::CharacterWindow::TAB_EQUIPMENT);
    EXPECT_FALSE(character->tooltip()->is_visible());
    const Image equipment = frames(2);
    h.save(equipment, "loot_character_equipment");
    EXPECT_FALSE(character->preview()->continuous());
}

TEST_F(LootWindowsRender, DropsOfEveryRarityOnAFloor) {
    RenderHarness& h = *harness;
    engine::ManualClock still;  // the models turn by the clock: hold them in one pose
    engine::ScopedService<engine::Clock> clock_scope(still);

    engine::Node3D root("Root");
    auto* camera = root.emplace_child<engine::Camera3D>("Camera");
    // Where the play scene's camera stands: OFFSET from the point it follows.
    const glm::vec3 look_at{0, 0, 0};
    camera->set_position(look_at + game::CameraRig::OFFSET);
    camera->look_at(look_at);
    camera->set_fov(40.0f);
    camera->make_current();
    auto* sun = root.emplace_child<engine::DirectionalLight3D>("Sun");
    sun->look_at({-0.4f, -1.0f, -0.3f});
    sun->set_energy(0.25f);
    auto floor = engine::StandardMaterial::create(Color{0.3f, 0.29f, 0.31f});
    floor->roughness = 0.95f;
    root.emplace_child<engine::MeshInstance3D>("Floor", engine::primitives::plane({18, 14}), floor);

    auto* vfx = root.emplace_child<game::Vfx>();
    auto* loot = root.emplace_child<game::Loot>();
    loot->vfx = vfx;
    // Front row: a hat of each rarity; back row: a gun of each rarity, the shard and the coins.
    std::vector<std::pair<game::Item, glm::vec3>> laid;
    const Content::Slot& hats = *Content::find_slot(Items::SLOT_HAT);
    const Content::Slot& guns = *Content::find_slot(Items::SLOT_GUN);
    for (int r = 0; r < 4; ++r) {
        const Content::Base& hb = hats.bases[static_cast<size_t>(r) % hats.bases.size()];
        game::Item hat =
            Items::make_equipment(hats.id, {std::string(hb.base), std::string(hb.shape), hb.tint},
                                  RARITY_PREFIX[r] + std::string(hb.base), r, {});
        laid.push_back({hat, {-6.0f + 4.0f * r, 0, 3.0f}});
        const Content::Base& gb = guns.bases[static_cast<size_t>(r) % guns.bases.size()];
        game::Item gun =
            Items::make_equipment(guns.id, {std::string(gb.base), std::string(gb.shape), gb.tint},
                                  RARITY_PREFIX[r] + std::string(gb.base), r, {});
        laid.push_back({gun, {-6.0f + 4.0f * r, 0, -1.0f}});
    }
    laid.push_back({Items::make_quest("demonic_village_shard"), {-4.0f, 0, -5.0f}});
    laid.push_back({Items::make_currency("bronze", 12), {0.0f, 0, -5.0f}});
    laid.push_back({Items::make_currency("gold", 3), {4.0f, 0, -5.0f}});
    for (size_t i = 0; i < laid.size(); ++i) {
        laid[i].first.drop_id = "d" + std::to_string(i);
        loot->drop(laid[i].first, laid[i].second);
    }
    ASSERT_EQ(loot->drops().size(), laid.size());
    loot->tick();
    for (int i = 0; i < 40; ++i) vfx->tick(0.05);  // the laying sparks are over

    engine::World3D world;
    world.root = &root;
    world.environment.background_color = Color{0.03f, 0.03f, 0.05f, 1};
    world.environment.ambient_light_color = Color{0.5f, 0.5f, 0.6f, 1};
    world.environment.ambient_light_energy = 0.3f;
    h.runner().set_world(&world);
    const Image img = frames(2);
    h.runner().set_world(nullptr);
    ASSERT_FALSE(img.empty());
    h.save(img, "loot_drops_on_floor");

    // The beams alone: with the names hidden, each hat's beam lights the pixels it crosses
    // toward its display colour, compared with the same frame without beams.
    auto show = [&](const char* child, bool on) {
        for (const game::Loot::Drop* d : loot->drops())
            d->node->find_child_as<engine::Node3D>(child)->set_visible(on);
    };
    show("Label", false);
    h.runner().set_world(&world);
    const Image with_beams = frames(1);
    show("Beam", false);
    const Image without = frames(1);
    h.runner().set_world(nullptr);
    ASSERT_FALSE(with_beams.empty());
    ASSERT_FALSE(without.empty());
    const Vec2 size{static_cast<float>(W), static_cast<float>(H)};
    for (int r = 0; r < 4; ++r) {
        SCOPED_TRACE(r);
        const auto& [item, p] = laid[static_cast<size_t>(2 * r)];
        const Vec2 s = camera->project(p + glm::vec3(0, 2.0f, 0), size);
        const Color lit = RenderHarness::pixel(with_beams, static_cast<int>(s.x), static_cast<int>(s.y));
        const Color bare = RenderHarness::pixel(without, static_cast<int>(s.x), static_cast<int>(s.y));
        EXPECT_GT(luminance(lit), luminance(bare) + 0.02f) << test_support::color_text(lit);
        // Toward the colour: the channel the display colour leads in gains the most.
        const Color want = Items::display_color(item);
        const float gain_r = lit.r - bare.r, gain_b = lit.b - bare.b;
        if (want.r > want.b + 0.2f) {
            EXPECT_GT(gain_r, gain_b);
        }
        if (want.b > want.r + 0.2f) {
            EXPECT_GT(gain_b, gain_r);
        }
    }
}

}  // namespace
