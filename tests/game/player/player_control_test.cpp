// The player's control: the casting refusals in their order, held fire's mana refusal, the
// gun's cooldown from gear, stick and key mixing, the target plate's holds, the touch mode's
// deafness to the mouse and moves that never pass a wall.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/dungeon/map_fixtures.h"
#include "game/enemies/arena.h"
#include "game/items/items.h"
#include "game/player/player_control.h"
#include "game/player/player_stats.h"

namespace {

using game::Item;
using game::PlayerControl;
using game::PlayerStats;
namespace Skills = game::Skills;

// Stats are given as the text lines an item shows, such as "+50% Attack speed"; apply_gear() turns
// them into numbers.
Item gun(std::vector<std::string> stats = {}) {
    return game::Items::make_equipment("gun", {"Pistol", "pistol", engine::Color{}}, "Pistol", 0,
                                       std::move(stats));
}

// A control on an open floor with a wall column at x = 4 (cells), the player at cell (2, 2).
struct Rig {
    // Cells are 2.4 wide, so the wall at column 4 spans x from 9.6 to 12.0 and the centre of cell
    // 3 lies at 8.4. The position checks below rest on these numbers.
    game::DungeonMap map = dungeon_test::map_from_art({
        "##########",
        "#...#....#",
        "#...#....#",
        "#...#....#",
        "##########",
    });
    // One casting case clears this map without another apply_gear() and expects the gun to be
    // gone, so stats keeps reading it after the call. It is declared first and therefore outlives
    // stats and control.
    PlayerStats::Equipped worn;
    PlayerStats stats;
    PlayerControl control;
    std::vector<std::string> feedback;  // "reject N", "mana", "confirm N"

    // The control holds plain pointers to stats and map, and its signals capture this, so a Rig
    // must stay where it was built: a copy would still point into the original.
    explicit Rig(bool with_gun = true) {
        if (with_gun) worn["gun"] = gun();
        stats.apply_gear(worn);
        stats.fill();
        control.stats = &stats;
        control.map = &map;
        control.position = map.tile_center({2, 2});
        control.facing = {1.0f, 0.0f, 0.0f};
        control.skill_rejected.connect([this](int i) { feedback.push_back("reject " + std::to_string(i)); });
        control.mana_rejected.connect([this] { feedback.push_back("mana"); });
        control.skill_confirmed.connect(
            [this](int i) { feedback.push_back("confirm " + std::to_string(i)); });
    }
};

// Several cases meet two refusals at once, and the feedback tells which was tested first. Chat,
// death, an index outside the table and a place without skills refuse silently; after them come
// the cooldown, the missing gun or full life, and last the mana.
TEST(PlayerControl, CastingRefusalsComeInTheirOrder) {
    struct Case {
        std::string name;
        int index;
        std::function<void(Rig&)> setup;
        std::vector<std::string> feedback;
        double mana_spent;
    };
    // The number in the feedback is the skill's index, so "reject 2" is NOVA. The cooldown case
    // for NOVA also has no mana: were mana tested first, the feedback would be "mana". Strike
    // costs 5, so 4 mana is one short.
    const std::vector<Case> cases = {
        {"chat open hides even a running cooldown",
         Skills::STRIKE,
         [](Rig& r) {
             r.control.blocks.chat_open = true;
             r.control.skill_cd[Skills::STRIKE] = 1.0;
         },
         {},
         0.0},
        {"dead", Skills::NOVA, [](Rig& r) { r.stats.dead = true; }, {}, 0.0},
        {"index below the table", -1, [](Rig&) {}, {}, 0.0},
        {"index past the table", Skills::COUNT, [](Rig&) {}, {}, 0.0},
        {"no skills here, cooldown running",
         Skills::STRIKE,
         [](Rig& r) {
             r.control.skills_allowed = false;
             r.control.skill_cd[Skills::STRIKE] = 1.0;
         },
         {},
         0.0},
        {"cooldown before mana",
         Skills::NOVA,
         [](Rig& r) {
             r.control.skill_cd[Skills::NOVA] = 0.5;
             r.stats.mana = 0.0;
         },
         {"reject 2"},
         0.0},
        {"no gun before mana",
         Skills::QUICKSHOT,
         [](Rig& r) {
             r.worn.clear();
             r.stats.mana = 0.0;
         },
         {"reject 1"},
         0.0},
        {"potion at full life", Skills::POTION, [](Rig&) {}, {"reject 4"}, 0.0},
        {"potion within half a point of full",
         Skills::POTION,
         [](Rig& r) { r.stats.health = r.stats.max_health - 0.4; },
         {"reject 4"},
         0.0},
        {"potion when hurt", Skills::POTION, [](Rig& r) { r.stats.health = 10.0; }, {"confirm 4"}, 0.0},
        {"mana short by one", Skills::STRIKE, [](Rig& r) { r.stats.mana = 4.0; }, {"mana"}, 0.0},
        {"strike", Skills::STRIKE, [](Rig&) {}, {"confirm 0"}, 5.0},
        {"quickshot costs the gun's mana", Skills::QUICKSHOT, [](Rig&) {}, {"confirm 1"}, 3.0},
    };
    for (const Case& c : cases) {
        Rig rig;
        c.setup(rig);
        // Read after the setup, so mana that a case takes away is not counted as spent by the
        // cast.
        const double mana = rig.stats.mana;
        // The index cases pass -1 and COUNT, which would read outside skill_cd, so the cooldown is
        // looked up only for indexes in the table.
        const double cd_before =
            c.index >= 0 && c.index < Skills::COUNT ? rig.control.skill_cd[c.index] : 0.0;
        rig.control.try_cast(c.index);
        EXPECT_EQ(rig.feedback, c.feedback) << c.name;
        EXPECT_DOUBLE_EQ(mana - rig.stats.mana, c.mana_spent) << c.name;
        if (c.index >= 0 && c.index < Skills::COUNT) {
            const bool cast = !c.feedback.empty() && c.feedback.back().starts_with("confirm");
            // A confirmed cast starts the full cooldown. A refused one leaves the old value,
            // including the 0.5 or 1.0 that a setup put there.
            EXPECT_DOUBLE_EQ(rig.control.skill_cd[c.index],
                             cast ? rig.control.skill_cooldown(c.index) : cd_before)
                << c.name;
        }
    }
}

TEST(PlayerControl, PotionHealsAShareOfLifeNeverAboveTheMaximum) {
    Rig rig;
    rig.stats.health = 10.0;
    rig.control.try_cast(Skills::POTION);
    EXPECT_DOUBLE_EQ(rig.stats.health, 10.0 + rig.stats.max_health * 0.45);
    Rig nearly;
    // Two points short is more than the half point at which a potion is refused, yet less than the
    // 45 percent it heals, so the result has to stop at the maximum.
    nearly.stats.health = nearly.stats.max_health - 2.0;
    nearly.control.try_cast(Skills::POTION);
    EXPECT_DOUBLE_EQ(nearly.stats.health, nearly.stats.max_health);
}

TEST(PlayerControl, DashIntoAWallStillSpendsManaAndCooldown) {
    Rig rig;
    rig.control.position = rig.map.tile_center({3, 2});
    // The wall's face is at 4 * 2.4 = 9.6, which puts the player at 9.17. The dash has nowhere to
    // go, so the position may shift by rounding only, while 10 mana and the 2.2 second cooldown
    // are still charged.
    rig.control.position.x = 4.0f * 2.4f - 0.43f;  // touching the wall column ahead
    const glm::vec3 start = rig.control.position;
    const double mana = rig.stats.mana;
    rig.control.try_cast(Skills::DASH);
    EXPECT_EQ(rig.feedback, std::vector<std::string>{"confirm 3"});
    EXPECT_DOUBLE_EQ(mana - rig.stats.mana, 10.0);
    EXPECT_DOUBLE_EQ(rig.control.skill_cd[Skills::DASH], 2.2);
    EXPECT_NEAR(rig.control.position.x, start.x, 0.02f);
    EXPECT_LT(rig.control.position.x, 4.0f * 2.4f);
}

TEST(PlayerControl, LongMovesNeverPassAWall) {
    struct Case {
        std::string name;
        glm::vec3 delta;
    };
    // The wall column spans x from 9.6 to 12.0; each move would land beyond it in one step.
    const std::vector<Case> cases = {
        {"straight", {6.0f, 0.0f, 0.0f}},
        {"diagonal", {5.0f, 0.0f, 1.0f}},
        {"just over the wall's width", {3.4f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        Rig rig;
        rig.control.position = rig.map.tile_center({3, 2});
        // A single test of the end point would miss the wall: from 8.4 a move of 6.0 ends at 14.4,
        // on open floor behind it. move_split() has to stop on the near side, at a spot where the
        // body fits.
        const glm::vec3 end = rig.control.move_split(rig.control.position, c.delta);
        EXPECT_LT(end.x, 4.0f * 2.4f) << c.name;
        EXPECT_TRUE(rig.map.body_fits(end.x, end.z)) << c.name;
    }
    // A walking frame at full speed and the capped delta goes through the same split.
    Rig rig;
    rig.control.position = rig.map.tile_center({3, 2});
    game::ControlInput in;
    in.right = true;
    for (int i = 0; i < 10; ++i) rig.control.update(0.1, in);
    EXPECT_LT(rig.control.position.x, 4.0f * 2.4f);
    EXPECT_TRUE(rig.control.moving);
}

// The first frame without mana reports it and sets fire_mana_blocked, which keeps the rest of the
// hold quiet. Letting go clears the flag, so five frames, a release and three more frames give two
// reports.
TEST(PlayerControl, HeldFireShowsTheManaRefusalOncePerHold) {
    Rig rig;
    rig.stats.mana = 0.0;
    game::ControlInput aim;
    aim.touch_aim = {1.0f, 0.0f};
    for (int i = 0; i < 5; ++i) rig.control.update(1.0 / 60.0, aim);
    EXPECT_EQ(rig.feedback, std::vector<std::string>{"mana"});
    rig.control.update(1.0 / 60.0, game::ControlInput{});  // let go
    EXPECT_FALSE(rig.control.fire_mana_blocked);
    for (int i = 0; i < 3; ++i) rig.control.update(1.0 / 60.0, aim);
    EXPECT_EQ(rig.feedback, (std::vector<std::string>{"mana", "mana"}));
    // With mana, the hold fires and starts the gun's cooldown with no confirm flash.
    rig.feedback.clear();
    rig.stats.mana = 50.0;
    // The stick was not released since the last refusal, so the blocked flag silences only the
    // message: the hold fires as soon as there is mana, taking 50 down to 47.
    rig.control.update(1.0 / 60.0, aim);
    EXPECT_TRUE(rig.feedback.empty());
    EXPECT_DOUBLE_EQ(rig.control.skill_cd[Skills::QUICKSHOT], rig.control.skill_cooldown(Skills::QUICKSHOT));
    EXPECT_DOUBLE_EQ(rig.stats.mana, 47.0);
    // Without a gun a hold fires nothing and shows nothing.
    Rig bare(false);
    bare.stats.mana = 0.0;
    // Held fire differs from a key press here: try_cast() without a gun answers with a reject, a
    // hold stays silent.
    bare.control.update(1.0 / 60.0, aim);
    EXPECT_TRUE(bare.feedback.empty());
}

TEST(PlayerControl, GunCooldownFollowsAttackSpeed) {
    struct Case {
        std::vector<std::string> stats;
        double cooldown;
    };
    // The base time is divided by one plus the bonus: 0.3 / 1.5 = 0.2 and 0.3 / 2 = 0.15. The mana
    // cost stays at 3 throughout.
    const std::vector<Case> cases = {
        {{}, 0.3},
        {{"+50% Attack speed"}, 0.2},
        {{"+100% Attack speed"}, 0.15},
    };
    for (const Case& c : cases) {
        Rig rig;
        // Changing the worn gun does not update the attack speed by itself; apply_gear() has to
        // run again.
        rig.worn["gun"] = gun(c.stats);
        rig.stats.apply_gear(rig.worn);
        EXPECT_NEAR(rig.control.skill_cooldown(Skills::QUICKSHOT), c.cooldown, 1e-9);
        const auto state = rig.control.skill_state(Skills::QUICKSHOT);
        EXPECT_NEAR(state.full, c.cooldown, 1e-9);
        EXPECT_EQ(state.cost, 3);
    }
    Rig rig;
    EXPECT_DOUBLE_EQ(rig.control.skill_cooldown(Skills::NOVA), 3.4);
    rig.stats.mana = 19.0;
    EXPECT_TRUE(rig.control.skill_state(Skills::NOVA).lacking);
    EXPECT_FALSE(rig.control.skill_state(Skills::POTION).lacking);  // costs nothing
}

// Sticks inside the dead zone drop out, then the longest one wins. On equal length touch comes
// before the gamepads and a lower gamepad index before a higher one. A deflection of 0.2 is still
// ignored and 0.25 counts.
TEST(PlayerControl, MostDeflectedAimStickWinsTouchOnATie) {
    struct Case {
        std::string name;
        engine::Vec2 touch;
        std::vector<engine::Vec2> pads;
        engine::Vec2 want;
    };
    const std::vector<Case> cases = {
        {"touch ties a gamepad", {0.6f, 0.0f}, {{0.0f, 0.6f}}, {0.6f, 0.0f}},
        {"gamepad deflected further", {0.5f, 0.0f}, {{0.0f, 0.7f}}, {0.0f, 0.7f}},
        {"earlier gamepad on a tie", {}, {{0.5f, 0.0f}, {0.0f, 0.5f}}, {0.5f, 0.0f}},
        {"inside the dead zone", {0.2f, 0.0f}, {{0.0f, 0.15f}}, {}},
        {"a pad just past the dead zone", {}, {{0.0f, 0.25f}}, {0.0f, 0.25f}},
    };
    for (const Case& c : cases) {
        game::ControlInput in;
        in.touch_aim = c.touch;
        in.gamepad_aims = c.pads;
        const engine::Vec2 got = PlayerControl::best_stick(in);
        EXPECT_FLOAT_EQ(got.x, c.want.x) << c.name;
        EXPECT_FLOAT_EQ(got.y, c.want.y) << c.name;
    }
}

// Keys, the navigation action and the touch stick are added, and only a sum longer than one is
// shortened. W with the up action gives (0, -2) and becomes (0, -1); W and D give (1, -1), scaled
// to 0.707 each; half a stick stays at 0.5, so slow walking is kept.
TEST(PlayerControl, MovementInputsAddUpToAtMostLengthOne) {
    struct Case {
        std::string name;
        game::ControlInput in;
        engine::Vec2 want;
    };
    // Builds an input with a few fields changed inside an expression, so each case can sit in the
    // table below.
    auto with = [](std::function<void(game::ControlInput&)> f) {
        game::ControlInput in;
        f(in);
        return in;
    };
    const std::vector<Case> cases = {
        {"W and the up action",
         with([](auto& in) {
             in.up = true, in.navigation = {0.0f, -1.0f};
         }),
         {0.0f, -1.0f}},
        {"W alone", with([](auto& in) { in.up = true; }), {0.0f, -1.0f}},
        {"W and D", with([](auto& in) { in.up = in.right = true; }), {0.70710677f, -0.70710677f}},
        {"A and D cancel", with([](auto& in) { in.left = in.right = true; }), {0.0f, 0.0f}},
        {"action in its dead zone",
         with([](auto& in) {
             in.navigation = {0.15f, 0.1f};
         }),
         {0.0f, 0.0f}},
        {"touch stick in its dead zone",
         with([](auto& in) {
             in.touch_move = {0.0f, 0.2f};
         }),
         {0.0f, 0.0f}},
        {"half a touch stick",
         with([](auto& in) {
             in.touch_move = {0.5f, 0.0f};
         }),
         {0.5f, 0.0f}},
        {"touch and S",
         with([](auto& in) {
             in.down = true, in.touch_move = {0.0f, 0.9f};
         }),
         {0.0f, 1.0f}},
    };
    for (const Case& c : cases) {
        const engine::Vec2 got = PlayerControl::input_direction(c.in);
        EXPECT_NEAR(got.x, c.want.x, 1e-6) << c.name;
        EXPECT_NEAR(got.y, c.want.y, 1e-6) << c.name;
    }
}

TEST(PlayerControl, TouchModeIgnoresTheMouse) {
    Rig rig;
    rig.control.touch_mode = true;
    rig.control.mouse_motion();
    rig.control.left_button(true, {640.0f, 360.0f});
    EXPECT_FALSE(rig.control.mouse_aiming);
    // Infinity is the idle time of a mouse that has not moved yet; a motion that counts sets it to
    // zero.
    EXPECT_EQ(rig.control.mouse_idle, std::numeric_limits<double>::infinity());
    // Outside touch mode the same events aim and wake the hover.
    rig.control.touch_mode = false;
    rig.control.mouse_motion();
    rig.control.left_button(true, {640.0f, 360.0f});
    EXPECT_TRUE(rig.control.mouse_aiming);
    EXPECT_EQ(rig.control.mouse_idle, 0.0);
    rig.control.left_button(false, {640.0f, 360.0f});
    EXPECT_FALSE(rig.control.mouse_aiming);
}

TEST(PlayerControl, SkillKeysCastByCodeButNotWhileDead) {
    Rig rig;
    // Hurt on purpose: at full life the potion on the space key would be rejected and no confirm
    // would follow.
    rig.stats.health = 10.0;
    EXPECT_TRUE(rig.control.key_pressed(engine::Key::SPACE));
    EXPECT_FALSE(rig.control.key_pressed(engine::Key::TAB));
    rig.stats.dead = true;
    // The key is reported as not handled and leaves no feedback, so the only entry is the potion
    // cast before death.
    EXPECT_FALSE(rig.control.key_pressed(engine::Key::Q));
    EXPECT_EQ(rig.feedback, std::vector<std::string>{"confirm 4"});
}

class PlayerControlTarget : public enemy_test::Arena {};

// A living enemy stays the target for just under four seconds after its last hit and a killed one
// for just under one, which leaves time to see the blow that ended it.
TEST_F(PlayerControlTarget, TheLastHitStaysTheTargetForItsHold) {
    PlayerControl control;
    control.enemies = enemies;
    game::Enemy& a = place("skeleton", {6.0f, 0.0f, 6.0f});
    game::Enemy& b = place("skeleton", {9.0f, 0.0f, 6.0f});
    // These owners keep both enemies alive when one is taken out of the list, so the reference a
    // stays valid in the killed cases.
    const auto shared_a = enemies->all[0];
    const auto shared_b = enemies->all[1];
    struct Case {
        std::string name;
        double since_hit;
        bool killed;
        bool expect_target;
    };
    const std::vector<Case> cases = {
        {"living, just hit", 0.0, false, true},      {"living, nearly four seconds", 3.99, false, true},
        {"living, four seconds", 4.0, false, false}, {"killed, half a second", 0.5, true, true},
        {"killed, one second", 1.0, true, false},
    };
    for (const Case& c : cases) {
        // Set again in each round, because target() clears last_hit once the hold is over.
        enemies->last_hit = shared_a;
        a.since_hit = c.since_hit;
        // Removal from the list is what makes an enemy count as killed here; the object itself
        // still exists through shared_a.
        if (c.killed) enemies->all.erase(enemies->all.begin());
        EXPECT_EQ(control.target(nullptr, 0.0) == shared_a, c.expect_target) << c.name;
        // shared_a still owns the enemy, so last_hit can only be expired if target() reset it.
        EXPECT_EQ(enemies->last_hit.expired(), !c.expect_target) << c.name;
        // Put back at the front, so that the next killed case erases the same enemy again.
        if (c.killed) enemies->all.insert(enemies->all.begin(), shared_a);
    }
    // Hovering another enemy shows that one instead.
    enemies->last_hit = shared_a;
    a.since_hit = 0.0;
    EXPECT_EQ(control.target(shared_b, 0.0), shared_b);
    (void)b;
}

}  // namespace
