#include "game/items/items.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace {

using engine::Color;
using engine::json::Json;
namespace Items = game::Items;
namespace Content = game::Content;

Json parse(const char* text) {
    Json value = engine::json::parse(text);
    EXPECT_FALSE(value.is_discarded()) << text;
    return value;
}

const Color WHITE = Color::white();
const Color SHARD_TINT{1.0f, 0.18f, 0.08f};
const Color COMMON = Content::RARITIES[0].color;
const Color RARE = Content::RARITIES[2].color;
const Color UNIQUE = Content::RARITIES[3].color;

// ---- from_server / from_wire -------------------------------------------------------------

struct ServerCase {
    const char* label;
    const char* raw;
    const char* expect;  // keys that must hold exactly these values
    Color tint;
};

void PrintTo(const ServerCase& c, std::ostream* os) {
    *os << c.label;
}

class FromServer : public ::testing::TestWithParam<ServerCase> {};

TEST_P(FromServer, BuildsTheItemRecord) {
    const ServerCase& c = GetParam();
    const Json item = Items::from_server(parse(c.raw));
    ASSERT_TRUE(item.is_object());
    const Json expect = parse(c.expect);
    for (const auto& [key, value] : expect.items()) {
        EXPECT_EQ(item.value(key, Json()), value) << "key " << key << " in " << item.dump();
    }
    EXPECT_EQ(Items::tint_of(item), c.tint) << item.dump();
    EXPECT_TRUE(item.contains("uid"));
}

INSTANTIATE_TEST_SUITE_P(
    Items, FromServer,
    ::testing::Values(
        // Quest items and consumables come from the content tables, whatever the record says.
        ServerCase{"quest_from_table",
                   R"({"id":"u1","type":"quest","quest":"demonic_village_shard","name":"Fake","tint":[0,1,0],
                       "rarity":0,"stats":["+5 to maximum Life"]})",
                   R"({"type":"quest","id":"demonic_village_shard","name":"Demonic Village Shard",
                       "shape":"shard","rarity":3,"uid":"u1",
                       "description":"Use it to open a way to the Demonic Village. It shatters on use."})",
                   SHARD_TINT},
        ServerCase{"consumable_from_table", R"({"id":"f9","type":"consumable","consumable":"raw_fish"})",
                   R"({"type":"consumable","id":"raw_fish","name":"Raw Fish","shape":"fish","rarity":0,
                       "uid":"f9"})",
                   Color{0.56f, 0.66f, 0.72f}},
        ServerCase{"unknown_quest_id_capitalised", R"({"type":"quest","quest":"old_brass_key"})",
                   R"({"type":"quest","id":"old_brass_key","name":"Old Brass Key","shape":"",
                       "description":"","rarity":0,"uid":""})",
                   WHITE},
        ServerCase{"quest_without_quest_key", R"({"type":"quest","id":7})",
                   R"({"type":"quest","id":"","name":"","uid":"7"})", WHITE},
        // Currency never comes as a server item: any other type, or none, is equipment.
        ServerCase{"currency_type_is_gear",
                   R"({"id":"c1","type":"currency","name":"Cap","slot":"hat","base":"Cap","shape":"cap",
                       "rarity":1,"tint":[0.5,0.25,0.0],"stats":["+4% Armour"]})",
                   R"({"type":"equipment","name":"Cap","slot":"hat","base":"Cap","shape":"cap","rarity":1,
                       "stats":["+4% Armour"],"uid":"c1"})",
                   Color{0.5f, 0.25f, 0.0f}},
        ServerCase{"no_type_no_keys", R"({})",
                   R"({"type":"equipment","name":"Item","slot":"","base":"","shape":"","rarity":0,
                       "stats":[],"uid":""})",
                   WHITE},
        ServerCase{"two_number_tint_is_white", R"({"type":"equipment","tint":[0.2,0.3]})", R"({})", WHITE},
        ServerCase{"non_number_tint_is_white", R"({"type":"equipment","tint":[0.2,"red",0.3]})", R"({})",
                   WHITE},
        ServerCase{"tint_alpha_ignored_and_clamped", R"({"type":"equipment","tint":[2,-1,0.5,0.1]})", R"({})",
                   Color{1.0f, 0.0f, 0.5f, 1.0f}},
        ServerCase{"rarity_text_reads_zero", R"({"type":"equipment","rarity":"x"})", R"({"rarity":0})",
                   WHITE},
        ServerCase{"rarity_huge_clamps_high", R"({"type":"equipment","rarity":1e300})", R"({"rarity":3})",
                   WHITE},
        ServerCase{"rarity_negative_clamps_low", R"({"type":"equipment","rarity":-2})", R"({"rarity":0})",
                   WHITE},
        ServerCase{"stats_not_a_list", R"({"type":"equipment","stats":"+5 to maximum Life"})",
                   R"({"stats":[]})", WHITE},
        ServerCase{"stats_entries_as_text", R"({"type":"equipment","stats":["+1 Fire damage",12,null,{}]})",
                   R"({"stats":["+1 Fire damage","12"]})", WHITE}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(Items, FromWireIsAlwaysGearWithoutUid) {
    const Json item = Items::from_wire(parse(
        R"({"type":"quest","quest":"demonic_village_shard","id":"x","name":"Dread Musket","rarity":2,
            "slot":"gun","base":"Musket","shape":"musket","tint":[0.46,0.34,0.22],
            "stats":["+3 Fire damage"]})"));
    EXPECT_EQ(item["type"], "equipment");
    EXPECT_EQ(item["name"], "Dread Musket");
    EXPECT_EQ(item["base"], "Musket");
    EXPECT_FALSE(item.contains("uid"));
    EXPECT_FALSE(item.contains("id"));
    EXPECT_EQ(Items::type_name(item), "Rare Sniper");
}

// ---- stat lines ----------------------------------------------------------------------------

struct TotalsCase {
    const char* label;
    const char* items;  // a JSON list of items
    std::map<std::string, int64_t> expect;
};

void PrintTo(const TotalsCase& c, std::ostream* os) {
    *os << c.label;
}

class StatTotals : public ::testing::TestWithParam<TotalsCase> {};

TEST_P(StatTotals, SumsMatchingLines) {
    const Json list = parse(GetParam().items);
    const std::vector<Json> items(list.begin(), list.end());
    EXPECT_EQ(Items::stat_totals(items), GetParam().expect);
}

INSTANTIATE_TEST_SUITE_P(
    Items, StatTotals,
    ::testing::Values(
        TotalsCase{"two_hats",
                   R"([{"slot":"hat","stats":["+10 to maximum Life","+4% Armour"]},
                       {"slot":"hat","stats":["+5 to maximum Life"]}])",
                   {{"max_life", 15}, {"armour", 4}}},
        TotalsCase{"hat_and_gun",
                   R"([{"slot":"hat","stats":["+3% Mana regeneration","+8 to maximum Mana"]},
                       {"slot":"gun","stats":["+6 Fire damage","+9% Attack speed","+4% Critical chance",
                                              "+7 Projectile speed"]}])",
                   {{"mana_regen", 3},
                    {"max_mana", 8},
                    {"fire_damage", 6},
                    {"attack_speed", 9},
                    {"crit_chance", 4},
                    {"projectile_speed", 7}}},
        TotalsCase{"explicit_plus_sign_and_zero",
                   R"([{"slot":"hat","stats":["++5 to maximum Life","+0% Armour"]}])",
                   {{"max_life", 5}, {"armour", 0}}},
        TotalsCase{"line_of_another_slot", R"([{"slot":"gun","stats":["+10 to maximum Life"]}])", {}},
        TotalsCase{"negative_number", R"([{"slot":"hat","stats":["+-3 to maximum Life"]}])", {}},
        TotalsCase{"malformed_lines",
                   R"([{"slot":"hat","stats":["+ to maximum Life","+ 5 to maximum Life","+5x to maximum Life",
                       "+5 to maximum Life!","-5 to maximum Life","+5 to maximum life",
                       "+5%% Armour","+5 Armour",
                       "+0x10 to maximum Life","+5", "", 5, null]}])",
                   {}},
        TotalsCase{"numbers_too_large",
                   R"([{"slot":"hat","stats":["+99999999999999999999999 to maximum Life",
                       "+9223372036854775807 to maximum Life","+1000000001 to maximum Life"]}])",
                   {}},
        TotalsCase{"cap_itself_counts",
                   R"([{"slot":"hat","stats":["+1000000000 to maximum Life"]}])",
                   {{"max_life", 1'000'000'000}}},
        TotalsCase{"no_templates_or_no_slot",
                   R"([{"slot":"rod","stats":["+5 to maximum Life"]},{"stats":["+5 to maximum Life"]},
                       {"slot":"boots","stats":["+5 to maximum Life"]},
                       {"slot":"hat","stats":"+5 to maximum Life"},
                       "not an item", 3])",
                   {}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(Items, StatTotalsOfWornGearAndManyMaximalLines) {
    const Json hat = parse(R"({"slot":"hat","stats":["+10 to maximum Life","+4% Armour"]})");
    const Json gun = parse(R"({"slot":"gun","stats":["+2 Fire damage"]})");
    const std::map<std::string, Json> worn{{"hat", hat}, {"gun", gun}};
    EXPECT_EQ(Items::stat_totals(worn),
              (std::map<std::string, int64_t>{{"max_life", 10}, {"armour", 4}, {"fire_damage", 2}}));

    // The largest lines the parser accepts still sum exactly.
    const Json big =
        parse(R"({"slot":"hat","stats":["+1000000000 to maximum Life","+1000000000 to maximum Life",
                               "+1000000000 to maximum Life","+1000000000 to maximum Life"]})");
    const std::vector<Json> many(60, big);
    EXPECT_EQ(Items::stat_totals(many).at("max_life"), int64_t{240} * 1'000'000'000);
}

struct TextCase {
    const char* id;
    int64_t amount;
    const char* expect;
};

void PrintTo(const TextCase& c, std::ostream* os) {
    *os << c.id << ' ' << c.amount;
}

class StatText : public ::testing::TestWithParam<TextCase> {};

TEST_P(StatText, FillsTheFirstTemplate) {
    EXPECT_EQ(Items::stat_text(GetParam().id, GetParam().amount), GetParam().expect);
}

INSTANTIATE_TEST_SUITE_P(Items, StatText,
                         ::testing::Values(TextCase{"armour", 12, "+12% Armour"},
                                           TextCase{"max_life", 5, "+5 to maximum Life"},
                                           TextCase{"mana_regen", 3, "+3% Mana regeneration"},
                                           TextCase{"projectile_speed", 40, "+40 Projectile speed"},
                                           TextCase{"luck", 3, "+3 Luck"},
                                           TextCase{"gold_find", 7, "+7 Gold Find"}),
                         [](const auto& info) { return std::string(info.param.id); });

// Every template reads back the number it was filled with, so display and totals agree.
TEST(Items, EveryTemplateRoundTrips) {
    for (const Content::Slot& slot : Content::SLOTS) {
        for (const Content::StatTemplate& templ : slot.stats) {
            for (int64_t n : {0, 4, 10, 123456}) {
                const std::string line = Items::stat_text(templ.id, n);
                EXPECT_EQ(Items::stat_amount(line, templ.text), n) << line;
                const Json item = {{"slot", slot.id}, {"stats", Json::array({line})}};
                const std::vector<Json> items{item};
                const auto totals = Items::stat_totals(items);
                ASSERT_EQ(totals.size(), 1u) << line;
                EXPECT_EQ(totals.begin()->first, templ.id);
            }
        }
    }
}

// ---- names, colours, lookups ---------------------------------------------------------------

struct NameCase {
    const char* label;
    const char* item;
    const char* type_name;
    const char* rarity_name;
    Color rarity_color;
};

void PrintTo(const NameCase& c, std::ostream* os) {
    *os << c.item;
}

class Naming : public ::testing::TestWithParam<NameCase> {};

TEST_P(Naming, TypeNameAndRarity) {
    const Json item = parse(GetParam().item);
    EXPECT_EQ(Items::type_name(item), GetParam().type_name) << GetParam().item;
    EXPECT_EQ(Items::rarity_name(item), GetParam().rarity_name) << GetParam().item;
    EXPECT_EQ(Items::rarity_color(item), GetParam().rarity_color) << GetParam().item;
}

INSTANTIATE_TEST_SUITE_P(
    Items, Naming,
    ::testing::Values(
        NameCase{"rare_musket", R"({"type":"equipment","slot":"gun","base":"Musket","rarity":2})",
                 "Rare Sniper", "Rare", RARE},
        NameCase{"rare_flintlock", R"({"type":"equipment","slot":"gun","base":"Flintlock","rarity":2})",
                 "Rare Pistol", "Rare", RARE},
        NameCase{"unique_gatling", R"({"type":"equipment","slot":"gun","base":"Gatling Gun","rarity":3})",
                 "Unique Machine Gun", "Unique", UNIQUE},
        NameCase{"magic_cap", R"({"type":"equipment","slot":"hat","base":"Cap","rarity":1})", "Magic Hat",
                 "Magic", Content::RARITIES[1].color},
        NameCase{"rod_without_base", R"({"type":"equipment","slot":"rod","rarity":0})", "Common Fishing Rod",
                 "Common", COMMON},
        NameCase{"rarity_above_range", R"({"type":"equipment","slot":"boots","rarity":7})",
                 "Unique Equipment", "Unique", UNIQUE},
        NameCase{"rarity_negative", R"({"type":"equipment","slot":"hat","rarity":-2})", "Common Hat",
                 "Common", COMMON},
        NameCase{"rarity_fraction", R"({"type":"equipment","slot":"hat","rarity":2.9})", "Rare Hat", "Rare",
                 RARE},
        NameCase{"rarity_boolean", R"({"type":"equipment","slot":"hat","rarity":true})", "Common Hat",
                 "Common", COMMON},
        NameCase{"consumable", R"({"type":"consumable","id":"raw_fish"})", "Consumable", "Common", COMMON},
        NameCase{"quest", R"({"type":"quest","rarity":3})", "Quest Item", "Unique", UNIQUE},
        NameCase{"currency", R"({"type":"currency"})", "Currency", "Common", COMMON},
        NameCase{"unknown_type", R"({"type":"gem"})", "Item", "Common", COMMON},
        NameCase{"type_not_text", R"({"type":5})", "Item", "Common", COMMON},
        NameCase{"not_an_object", "[]", "Item", "Common", COMMON}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(Items, GunTemplateLookup) {
    struct Case {
        const char* item;
        std::string_view expect;
    };
    const Case cases[] = {
        {"{}", Content::GUN_TEMPLATE_PISTOL},
        {R"({"slot":"gun","base":"Musket"})", Content::GUN_TEMPLATE_SNIPER},
        {R"({"slot":"gun","base":"Blunderbuss"})", Content::GUN_TEMPLATE_SHOTGUN},
        {R"({"slot":"gun","base":"Pepperbox"})", Content::GUN_TEMPLATE_SMG},
        {R"({"slot":"gun","base":"Lever Rifle"})", Content::GUN_TEMPLATE_ASSAULT_RIFLE},
        {R"({"slot":"gun","base":"Gatling Gun"})", Content::GUN_TEMPLATE_MACHINE_GUN},
        {R"({"slot":"hat","base":"Musket"})", Content::GUN_TEMPLATE_PISTOL},
        {R"({"slot":"gun","base":"musket"})", Content::GUN_TEMPLATE_PISTOL},
        {R"({"slot":"gun","base":["Musket"]})", Content::GUN_TEMPLATE_PISTOL},
    };
    for (const Case& c : cases) EXPECT_EQ(Items::gun_template(parse(c.item)).id, c.expect) << c.item;
    // Every gun base names a template that exists.
    for (const Content::Base& base : Content::find_slot(Content::SLOT_GUN)->bases) {
        EXPECT_NE(Content::find_gun_template(base.template_id), nullptr) << base.base;
    }
}

TEST(Items, DisplayColour) {
    struct Case {
        const char* item;
        Color expect;
    };
    const Case cases[] = {
        {R"({"type":"currency","tint":[0.76,0.48,0.24],"rarity":2})", Color{0.76f, 0.48f, 0.24f}},
        {R"({"type":"quest","tint":[1,0.18,0.08],"rarity":0})", SHARD_TINT},
        {R"({"type":"quest","rarity":3})", WHITE},
        {R"({"type":"equipment","tint":[0,0,0],"rarity":2})", RARE},
        {R"({"type":"consumable","tint":[0,0,0]})", COMMON},
    };
    for (const Case& c : cases) EXPECT_EQ(Items::display_color(parse(c.item)), c.expect) << c.item;
}

TEST(Items, MakeCurrency) {
    struct Case {
        const char* id;
        int64_t amount;
        const char* name;
        int rarity;
        Color tint;
    };
    const Case cases[] = {
        {"bronze", 5, "5 Bronze", 0, Color{0.76f, 0.48f, 0.24f}},
        {"gold", 2, "2 Gold", 2, Color{0.98f, 0.82f, 0.36f}},
        {"copper", 3, "3 Copper", 0, WHITE},
        {"sea_glass", 1, "1 Sea Glass", 0, WHITE},
    };
    for (const Case& c : cases) {
        const Json item = Items::make_currency(c.id, c.amount);
        EXPECT_EQ(item["type"], "currency");
        EXPECT_EQ(item["id"], c.id);
        EXPECT_EQ(item["amount"], c.amount);
        EXPECT_EQ(item["name"], c.name);
        EXPECT_EQ(item["rarity"], c.rarity);
        EXPECT_EQ(Items::tint_of(item), c.tint) << c.id;
        EXPECT_TRUE(Items::is_currency(item) && Items::is_fungible(item) && !Items::is_tradable(item));
        EXPECT_EQ(Items::display_color(item), c.tint);
    }
}

TEST(Items, MakeEquipmentDefaultsAndKinds) {
    const Json bare = Items::make_equipment("hat", Json::object(), "Lucky Cap", 9, {"+4% Armour"});
    EXPECT_EQ(bare["base"], "");
    EXPECT_EQ(bare["shape"], "");
    EXPECT_EQ(bare["rarity"], 3);
    EXPECT_EQ(Items::tint_of(bare), WHITE);
    EXPECT_EQ(bare["stats"], Json::array({"+4% Armour"}));
    EXPECT_TRUE(Items::is_equipment(bare) && Items::is_tradable(bare) && !Items::is_fungible(bare));
    EXPECT_FALSE(Items::is_usable(bare));

    const Json fish = Items::make_consumable(Content::CONSUMABLE_RAW_FISH);
    EXPECT_TRUE(Items::is_consumable(fish));
    EXPECT_EQ(Items::teleport_target(fish), "");

    const Json shard = Items::make_quest("demonic_village_shard");
    EXPECT_TRUE(Items::is_quest(shard) && Items::is_usable(shard));
    EXPECT_EQ(Items::teleport_target(shard), "demonic_village");
    EXPECT_EQ(Items::teleport_target(Items::make_quest("lost_key")), "");
    // Only a quest item teleports, even when its id is a quest item's.
    EXPECT_EQ(Items::teleport_target(parse(R"({"type":"consumable","id":"demonic_village_shard"})")), "");
}

TEST(Items, HasItem) {
    const std::vector<Json> gear{parse(R"({"type":"equipment","name":"Cap"})"),
                                 parse(R"({"type":"equipment","name":"Musket"})")};
    EXPECT_FALSE(Items::has_item(gear, "demonic_village_shard"));
    EXPECT_FALSE(Items::has_item(gear, "Cap"));
    EXPECT_FALSE(Items::has_item({}, "raw_fish"));

    std::vector<Json> bag = gear;
    bag.push_back(Items::make_quest("demonic_village_shard"));
    EXPECT_TRUE(Items::has_item(bag, "demonic_village_shard"));
    EXPECT_FALSE(Items::has_item(bag, "raw_fish"));
}

TEST(Items, CurrencyNamesAndCapitalising) {
    EXPECT_EQ(Items::currency_name("bronze"), "Bronze");
    EXPECT_EQ(Items::currency_tint("silver"), (Color{0.82f, 0.84f, 0.88f}));
    EXPECT_EQ(Items::currency_tint("copper"), WHITE);
    struct Case {
        const char* id;
        const char* expect;
    };
    const Case cases[] = {{"demonic_village_shard", "Demonic Village Shard"},
                          {"GOLD", "Gold"},
                          {"a__b", "A  B"},
                          {"_x", " X"},
                          {"", ""},
                          {"m\xC3\xA9lange_bar", "M\xC3\xA9lange Bar"}};
    for (const Case& c : cases) EXPECT_EQ(Items::capitalize_id(c.id), c.expect) << c.id;
}

TEST(Content, TablesAndGoals) {
    ASSERT_EQ(Content::SLOTS[0].id, "hat");
    ASSERT_EQ(Content::SLOTS[1].id, "gun");
    ASSERT_EQ(Content::SLOTS[2].id, "rod");
    EXPECT_TRUE(Content::SLOTS[2].tool);
    EXPECT_TRUE(Content::SLOTS[2].stats.empty());
    EXPECT_EQ(Content::find_slot("boots"), nullptr);
    EXPECT_EQ(Content::find_currency("copper"), nullptr);
    EXPECT_EQ(Content::find_quest_item("raw_fish"), nullptr);
    EXPECT_EQ(Content::find_consumable(Content::FISHING_CATCH)->name, "Raw Fish");
    EXPECT_EQ(Content::find_gun_template("shotgun")->bullets_max, 8);

    constexpr int64_t MAX = std::numeric_limits<int64_t>::max();
    const std::pair<int64_t, int64_t> goals[] = {
        {1, 100},
        {3, 900},
        {0, 0},
        {-2, 400},
        {303'700'049, int64_t{100} * 303'700'049 * 303'700'049},
        {303'700'050, MAX},
        {MAX, MAX},
        {std::numeric_limits<int64_t>::min(), MAX},
    };
    for (const auto& [level, goal] : goals) EXPECT_EQ(Content::xp_goal(level), goal) << level;
}

}  // namespace
