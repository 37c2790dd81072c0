// The player's numbers: maxima and goal by level, armour and its cap, hurts and the pause of
// life regeneration, invulnerability, death and revival, adopting and gaining levels, worn
// gear, and regeneration that does not depend on how time is cut into frames.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "game/generated/content.h"
#include "game/items/items.h"
#include "game/player/player_stats.h"

namespace {

using game::Item;
using game::PlayerStats;

// The stat lines stay plain text here, such as "+50% Armour". They become numeric totals under
// keys such as max_life when apply_gear is handed the table that holds the hat.
Item hat(std::vector<std::string> stats) {
    return game::Items::make_equipment("hat", {"Cap", "cap", engine::Color{0.5f, 0.36f, 0.24f}}, "Cap", 0,
                                       std::move(stats));
}

// The base serves as both the item's name and the name in its kind, while the second field stays
// "pistol" whatever the base. The sniper template expected for "Musket" below therefore has to
// come from the base name.
Item gun(const std::string& base) {
    return game::Items::make_equipment("gun", {base, "pistol", engine::Color{}}, base, 0,
                                       {"+8 Projectile speed"});
}

// Counts every signal of one PlayerStats.
struct Signals {
    std::vector<double> damaged;
    int died = 0;
    std::vector<int64_t> xp_gained;
    std::vector<int64_t> leveled_up;
    // The lambdas hold this, so a Signals object must stay at its address and live for as long as
    // its PlayerStats can emit. Tests that need to ignore earlier events create it late, after
    // those events.
    explicit Signals(PlayerStats& s) {
        s.damaged.connect([this](double a) { damaged.push_back(a); });
        s.died.connect([this] { ++died; });
        s.xp_gained.connect([this](int64_t a) { xp_gained.push_back(a); });
        s.leveled_up.connect([this](int64_t l) { leveled_up.push_back(l); });
    }
};

// The time is rounded to whole frames, so seconds times fps should come out whole: 0.5 s at 60 is
// 30 frames, 2 s at 144 is 288. Rounding rather than truncating keeps a product a hair below a
// whole number from losing a frame.
void run(PlayerStats& s, double seconds, int fps) {
    const int frames = static_cast<int>(std::lround(seconds * fps));
    for (int i = 0; i < frames; ++i) s.tick(1.0 / fps);
}

// Life is 100 plus 12 for each level above the first, mana 50 plus 6, and the goal is 100 times
// the level squared. Level 5 thus has 148 life, 74 mana and a goal of 2500. Levels below 1 are
// taken as level 1.
TEST(PlayerStatsLevel, MaximaAndGoalFollowTheLevel) {
    struct Case {
        int64_t level;
        int64_t taken;
        double life, mana;
        int64_t goal;
    };
    const std::vector<Case> cases = {
        {1, 1, 100, 50, 100}, {2, 2, 112, 56, 400},  {5, 5, 148, 74, 2500},
        {0, 1, 100, 50, 100}, {-7, 1, 100, 50, 100},
    };
    for (const Case& c : cases) {
        PlayerStats s;
        // A named map rather than a temporary: the stats go on reading the table after apply_gear
        // returns, as has_gun shows in the gear test, so it has to stay alive while they are used.
        const game::PlayerStats::Equipped none;
        s.apply_gear(none);
        s.adopt(c.level, 10);
        s.fill();
        EXPECT_EQ(s.level, c.taken) << c.level;
        EXPECT_DOUBLE_EQ(s.max_health, c.life) << c.level;
        EXPECT_DOUBLE_EQ(s.max_mana, c.mana) << c.level;
        EXPECT_DOUBLE_EQ(s.health, c.life) << c.level;
        EXPECT_EQ(s.xp_goal(), c.goal) << c.level;
    }
    // Negative progress is held at 0 even when the level itself is valid.
    PlayerStats s;
    s.adopt(3, -40);
    EXPECT_EQ(s.xp, 0);
}

TEST(PlayerStatsDamage, ArmourReducesHurtsUpToItsCap) {
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        double lost;
    };
    // Armour lines are summed before the cap applies: 60 and 30 make 90, which counts as 75, so a
    // hurt of 20 costs 20 * 0.25 = 5.
    const std::vector<Case> cases = {
        {"no_armour", {}, 20.0},
        {"armour_50", {"+50% Armour"}, 10.0},
        {"armour_75_the_cap", {"+75% Armour"}, 5.0},
        {"armour_90_counts_as_75", {"+60% Armour", "+30% Armour"}, 5.0},
    };
    for (const Case& c : cases) {
        PlayerStats s;
        Signals sig(s);
        const PlayerStats::Equipped worn{{"hat", hat(c.lines)}};
        s.apply_gear(worn);
        s.take_damage(20.0);
        EXPECT_NEAR(s.health, 100.0 - c.lost, 1e-9) << c.name;
        // The signal carries the life lost after armour, not the 20 passed in. ASSERT guards the
        // index on the next line.
        ASSERT_EQ(sig.damaged.size(), 1u) << c.name;
        EXPECT_NEAR(sig.damaged[0], c.lost, 1e-9) << c.name;
    }
    // Gear totals never make armour amplify a hurt.
    PlayerStats s;
    // Writing the total directly gives a value below zero without any item. It has to read as 0
    // percent; taken as it stands, -40 would turn 20 into 28.
    s.gear["armour"] = -40;
    EXPECT_EQ(s.armour_percent(), 0.0);
    s.take_damage(20.0);
    EXPECT_DOUBLE_EQ(s.health, 80.0);
}

TEST(PlayerStatsDamage, HurtsThatCannotLandChangeNothing) {
    struct Case {
        const char* name;
        double invuln;
        bool dead;
        double amount;
    };
    // Every ordered comparison with NaN is false, so a guard that merely rejects amounts below
    // zero would let it through and turn health into NaN.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<Case> cases = {
        {"invulnerable", 0.5, false, 30.0},
        {"dead", 0.0, true, 30.0},
        {"negative_amount", 0.0, false, -30.0},
        {"not_a_number", 0.0, false, nan},
    };
    for (const Case& c : cases) {
        PlayerStats s;
        Signals sig(s);
        s.health = 60.0;
        s.invuln = c.invuln;
        s.dead = c.dead;
        s.take_damage(c.amount);
        EXPECT_DOUBLE_EQ(s.health, 60.0) << c.name;
        EXPECT_TRUE(sig.damaged.empty()) << c.name;
        EXPECT_EQ(sig.died, 0) << c.name;
        EXPECT_DOUBLE_EQ(s.hurt_timer(), 0.0) << c.name;
        if (!c.dead) {
            // No hurt pause either: life regenerates at once.
            s.tick(0.5);
            // At level 1 life returns at 2.4 per second, so half a second gives 61.2. A hurt that
            // had started the pause would leave it at 60.
            EXPECT_NEAR(s.health, 60.0 + 2.4 * 0.5, 1e-9) << c.name;
        }
    }
}

// The first hurt leaves 40. The second would go to -20 but stops at 0, and it still sends its own
// damaged signal beside the single died. From then on further hurts, ticks and heals are ignored.
TEST(PlayerStatsDamage, DeathComesOnceAndStopsEverything) {
    PlayerStats s;
    Signals sig(s);
    s.take_damage(60.0);
    s.take_damage(60.0);
    EXPECT_TRUE(s.dead);
    EXPECT_EQ(s.health, 0.0);
    EXPECT_EQ(sig.died, 1);
    ASSERT_EQ(sig.damaged.size(), 2u);
    s.take_damage(10.0);
    EXPECT_EQ(sig.damaged.size(), 2u);
    // Ten leaves room to rise: a living player would gain 8 * 5 = 40 in the tick below, so an
    // unchanged value shows that mana regeneration stops as well.
    s.mana = 10.0;
    s.tick(5.0);
    s.heal(50.0);
    EXPECT_EQ(s.health, 0.0);
    EXPECT_EQ(s.mana, 10.0);
}

TEST(PlayerStatsRegen, ConstantContactKeepsLifeFromRegeneratingButNotMana) {
    PlayerStats s;
    s.health = 50.0;
    s.mana = 10.0;
    // A hurt every 0.5 s for 3 s: the pause never runs out.
    for (int i = 0; i < 6; ++i) {
        // A hurt of zero costs no life but still lands and restarts the pause. The pause is 0.7 s,
        // longer than the 0.5 s between hurts, so 0.2 s of it is left after the last round.
        s.take_damage(0.0);
        run(s, 0.5, 60);
    }
    EXPECT_NEAR(s.health, 50.0, 1e-9);
    EXPECT_NEAR(s.mana, 10.0 + 8.0 * 3.0, 1e-6);
    // Once the hurts stop, life regenerates after what is left of the pause (0.2 s).
    run(s, 1.0, 60);
    // Of the full second 0.2 s goes to the rest of the pause, and the remaining 0.8 s gives 1.92
    // life.
    EXPECT_NEAR(s.health, 50.0 + 2.4 * 0.8, 1e-6);
}

TEST(PlayerStatsRegen, TheSameTimeRegainsTheSameWhateverTheFrameRate) {
    // A hurt, then 2 s: life regains 2.4 per second for the 1.3 s after the pause, mana 8 per
    // second (with +50 % from gear) throughout.
    for (const int fps : {1, 3, 10, 30, 60, 144, 240}) {
        PlayerStats s;
        const PlayerStats::Equipped worn{{"hat", hat({"+50% Mana regeneration"})}};
        s.apply_gear(worn);
        s.health = 40.0;
        s.mana = 0.0;
        s.take_damage(0.0);
        run(s, 2.0, fps);
        EXPECT_NEAR(s.health, 40.0 + 2.4 * 1.3, 1e-6) << fps << " fps";
        EXPECT_NEAR(s.mana, 12.0 * 2.0, 1e-6) << fps << " fps";
    }
}

// Uncapped, ten seconds would add 24 life and 80 mana, far past the 1 missing from each.
TEST(PlayerStatsRegen, StopsAtTheMaximaAndNeverRunsBackwards) {
    PlayerStats s;
    s.health = 99.0;
    s.mana = 49.0;
    s.tick(10.0);
    EXPECT_EQ(s.health, 100.0);
    EXPECT_EQ(s.mana, 50.0);
    // A regeneration total of -100 % or less stops mana regeneration instead of draining it.
    s.mana = 20.0;
    // Taken as it stands, -250 percent would make the rate 8 * (1 - 2.5) = -12 per second and
    // leave 8 of the 20 mana.
    s.gear["mana_regen"] = -250;
    s.tick(1.0);
    EXPECT_EQ(s.mana, 20.0);
}

// Revival gives 55 percent of maximum life and 45 percent of maximum mana. At level 5 that is 148
// * 0.55 = 81.4 and 74 * 0.45 = 33.3.
TEST(PlayerStatsRevive, RestoresSharesOfTheMaximaAndAGraceOfInvulnerability) {
    PlayerStats s;
    s.adopt(5, 0);
    s.take_damage(500.0);
    ASSERT_TRUE(s.dead);
    s.revive();
    EXPECT_FALSE(s.dead);
    EXPECT_NEAR(s.health, 81.4, 1e-9);
    EXPECT_NEAR(s.mana, 33.3, 1e-9);
    EXPECT_DOUBLE_EQ(s.invuln, 1.25);

    // Connected only now, so the fatal hurt above is not counted.
    Signals sig(s);
    // Hurts during the grace change nothing; right after it, they land.
    for (int i = 0; i < 74; ++i) {
        s.tick(1.0 / 60.0);
        s.take_damage(5.0);
    }
    EXPECT_TRUE(sig.damaged.empty());
    // The 74 ticks add up to about 1.233 s. The 75th lands on 1.25 give or take rounding, so a
    // 76th makes sure that the grace is over before the hurt.
    s.tick(1.0 / 60.0);
    s.tick(1.0 / 60.0);
    s.take_damage(5.0);
    EXPECT_EQ(sig.damaged.size(), 1u);
}

TEST(PlayerStatsProgress, AdoptIsSilentAndRefillsOnlyATopPlayerWhileGainAnnouncesAndRefillsOnLevelUp) {
    struct Case {
        const char* name;
        bool gain;
        int64_t amount;
        bool topped;
        int64_t new_level;
        bool refilled;
        std::vector<int64_t> xp_signals;
        std::vector<int64_t> level_signals;
    };
    // In the first case mana is full at 50 but life is not, and mana stays at 50 although its
    // maximum rises to 62: missing life alone prevents the refill. A gain of 0 sends no xp signal,
    // yet its new level is still announced.
    const std::vector<Case> cases = {
        {"adopt_higher_level_hurt", false, 0, false, 3, false, {}, {}},
        {"adopt_higher_level_topped", false, 0, true, 3, true, {}, {}},
        {"gain_without_level_up", true, 22, false, 1, false, {22}, {}},
        {"gain_with_level_up", true, 22, false, 2, true, {22}, {2}},
        {"gain_of_nothing_with_level_up", true, 0, false, 2, true, {}, {2}},
    };
    for (const Case& c : cases) {
        PlayerStats s;
        Signals sig(s);
        if (!c.topped) s.health = 70.0;
        if (c.gain) {
            // The amount is only what gets announced. The last argument is the new progress
            // itself, so xp ends at 40 and not at 22 plus something.
            s.gain(c.amount, c.new_level, 40);
        } else {
            s.adopt(c.new_level, 40);
        }
        EXPECT_EQ(s.level, c.new_level) << c.name;
        EXPECT_EQ(s.xp, 40) << c.name;
        const double max_life = 100.0 + (c.new_level - 1) * 12.0;
        EXPECT_DOUBLE_EQ(s.max_health, max_life) << c.name;
        EXPECT_DOUBLE_EQ(s.health, c.refilled ? max_life : 70.0) << c.name;
        EXPECT_DOUBLE_EQ(s.mana, c.refilled ? s.max_mana : 50.0) << c.name;
        EXPECT_EQ(sig.xp_gained, c.xp_signals) << c.name;
        EXPECT_EQ(sig.leveled_up, c.level_signals) << c.name;
    }
}

TEST(PlayerStatsGear, HatsMoveTheMaximaAndTheTableIsReadLive) {
    PlayerStats s;
    PlayerStats::Equipped worn{{"hat", hat({"+48 to maximum Life", "+20 to maximum Mana"})}};
    s.apply_gear(worn);
    s.fill();
    EXPECT_DOUBLE_EQ(s.max_health, 148.0);
    EXPECT_DOUBLE_EQ(s.max_mana, 70.0);
    EXPECT_EQ(s.stat("max_life"), 48.0);
    EXPECT_EQ(s.stat("crit_chance"), 0.0);

    // Unequipping cuts life down; equipping again raises only the maximum.
    const Item kept = worn["hat"];
    worn.erase("hat");
    s.apply_gear(worn);
    EXPECT_DOUBLE_EQ(s.health, 100.0);
    EXPECT_DOUBLE_EQ(s.mana, 50.0);
    worn["hat"] = kept;
    s.apply_gear(worn);
    EXPECT_DOUBLE_EQ(s.max_health, 148.0);
    EXPECT_DOUBLE_EQ(s.health, 100.0);

    // The gun test follows the table at once; the template only at the next apply_gear.
    EXPECT_FALSE(s.has_gun());
    EXPECT_EQ(s.gun_template.id, game::Content::GUN_TEMPLATE_PISTOL);
    // The table is changed without telling the stats. Code that swaps a gun has to call
    // apply_gear, or has_gun and gun_template disagree as they do here.
    worn["gun"] = gun("Musket");
    EXPECT_TRUE(s.has_gun());
    EXPECT_EQ(s.gun_template.id, game::Content::GUN_TEMPLATE_PISTOL);
    s.apply_gear(worn);
    EXPECT_EQ(s.gun_template.id, game::Content::GUN_TEMPLATE_SNIPER);
    EXPECT_EQ(s.stat("projectile_speed"), 8.0);
    worn.erase("gun");
    EXPECT_FALSE(s.has_gun());
}

// Payment is all or nothing: a cost equal to the mana is paid, and a refused one takes nothing. A
// negative cost succeeds without adding mana, and NaN is refused.
TEST(PlayerStatsMana, SpendingPaysOnlyWhatTheManaCovers) {
    struct Case {
        const char* name;
        double mana, cost;
        bool paid;
        double left;
    };
    const std::vector<Case> cases = {
        {"covered", 20.0, 5.0, true, 15.0},
        {"exactly", 5.0, 5.0, true, 0.0},
        {"short", 4.9, 5.0, false, 4.9},
        {"free_with_none", 0.0, 0.0, true, 0.0},
        {"negative_cost_is_free", 3.0, -10.0, true, 3.0},
        {"not_a_number", 30.0, std::numeric_limits<double>::quiet_NaN(), false, 30.0},
    };
    for (const Case& c : cases) {
        PlayerStats s;
        s.mana = c.mana;
        EXPECT_EQ(s.spend_mana(c.cost), c.paid) << c.name;
        EXPECT_DOUBLE_EQ(s.mana, c.left) << c.name;
    }
}

// The second heal would reach 120 and stops at 100. A negative heal is ignored, so heal cannot
// serve as a way to hurt.
TEST(PlayerStatsHeal, NeverAboveTheMaximumAndNeverDown) {
    PlayerStats s;
    s.health = 30.0;
    s.heal(45.0);
    EXPECT_DOUBLE_EQ(s.health, 75.0);
    s.heal(45.0);
    EXPECT_DOUBLE_EQ(s.health, 100.0);
    s.health = 30.0;
    s.heal(-20.0);
    EXPECT_DOUBLE_EQ(s.health, 30.0);
}

}  // namespace
