/*
 * Pins how item records are read, written, named and summed, together with the content tables
 * behind them. JSON text goes through from_server (the backend's form) or from_wire (the trade
 * form) into an Item, and wire_item turns an Item back into JSON. Keys that a reader does not use
 * travel in `extra`, which is why many tests compare whole items and not single fields. Most
 * checks are tables of cases, some as parameterised suites whose labels become test names. The
 * later tests build items directly and check stat lines, lookups, colours and the experience goal.
 */
#include "game/items/items.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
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

// Reports a bad literal together with its text, where it would otherwise show up as a puzzling
// item further on. The JSON value null is valid and passes, which the malformed cases rely on.
Json parse(const char* text) {
    Json value = engine::json::parse(text);
    EXPECT_FALSE(value.is_discarded()) << text;
    return value;
}

// Also the tint of an item that was given none.
const Color WHITE = Color::white();
// Written out by hand, so that a change of the shard's tint in the content table is noticed.
const Color SHARD_TINT{1.0f, 0.18f, 0.08f};
// The index into RARITIES is the rarity number of an item: 0 Common, 1 Magic, 2 Rare, 3 Unique.
const Color COMMON = Content::RARITIES[0].color;
const Color RARE = Content::RARITIES[2].color;
const Color UNIQUE = Content::RARITIES[3].color;

// ---- from_server / from_wire / wire_item ----------------------------------------------------

using game::Item;
using game::ItemType;

// One backend record and the item it must become. The label ends up in the test name, so it has to
// be unique within the suite and made of letters, digits and underscores.
struct ServerCase {
    const char* label;
    const char* raw;
    Item expect;  // the whole record, `extra` included
};

// GoogleTest finds this through the parameter's namespace and prints the label in place of the raw
// bytes of the struct. The overloads for the other case types below serve the same end.
void PrintTo(const ServerCase& c, std::ostream* os) {
    *os << c.label;
}

class FromServer : public ::testing::TestWithParam<ServerCase> {};

TEST_P(FromServer, BuildsTheItemRecord) {
    const ServerCase& c = GetParam();
    const Item item = Items::from_server(parse(c.raw));
    // The message prints `extra` on its own because the wire form hides an extra key that has the
    // name of a typed one.
    EXPECT_EQ(item, c.expect) << Items::wire_item(item).dump() << " extra " << item.extra.dump();
}

// Spelled out in full, so the description is checked against fixed text and not against the table
// it is read from.
const char* const SHARD_TEXT = "Use it to open a way to the Demonic Village. It shatters on use.";

// The backend's "id" becomes `uid`, while `id` holds the content id from "quest" or "consumable":
// in the first case "u1" goes to `uid` and "demonic_village_shard" to `id`. A quest id that the
// table lacks still gives a name, made from the id. Without a name, gear is called "Item", but a
// quest item without a quest id has an empty name.
INSTANTIATE_TEST_SUITE_P(
    Items, FromServer,
    ::testing::Values(
        // Quest items and consumables come from the content tables, whatever the record says; what
        // they do not read rides along.
        ServerCase{"quest_from_table",
                   R"({"id":"u1","type":"quest","quest":"demonic_village_shard","name":"Fake","tint":[0,1,0],
                       "rarity":0,"stats":["+5 to maximum Life"]})",
                   Item{.type = ItemType::QUEST,
                        .name = "Demonic Village Shard",
                        .rarity = 3,
                        .tint = SHARD_TINT,
                        .id = "demonic_village_shard",
                        .shape = "shard",
                        .description = SHARD_TEXT,
                        .uid = "u1",
                        .extra = parse(R"({"name":"Fake","tint":[0,1,0],"rarity":0,
                                           "stats":["+5 to maximum Life"]})")}},
        ServerCase{"consumable_from_table", R"({"id":"f9","type":"consumable","consumable":"raw_fish"})",
                   Item{.type = ItemType::CONSUMABLE,
                        .name = "Raw Fish",
                        .tint = Color{0.56f, 0.66f, 0.72f},
                        .id = "raw_fish",
                        .shape = "fish",
                        .description = std::string(Content::find_consumable("raw_fish")->description),
                        .uid = "f9"}},
        ServerCase{"unknown_quest_id_capitalised", R"({"type":"quest","quest":"old_brass_key"})",
                   Item{.type = ItemType::QUEST, .name = "Old Brass Key", .id = "old_brass_key"}},
        ServerCase{"quest_without_quest_key", R"({"type":"quest","id":7})",
                   Item{.type = ItemType::QUEST, .uid = "7"}},
        // Currency never comes as a server item: any other type, or none, is equipment.
        ServerCase{"currency_type_is_gear",
                   R"({"id":"c1","type":"currency","name":"Cap","slot":"hat","base":"Cap","shape":"cap",
                       "rarity":1,"tint":[0.5,0.25,0.0],"stats":["+4% Armour"]})",
                   Item{.type = ItemType::EQUIPMENT,
                        .name = "Cap",
                        .rarity = 1,
                        .tint = Color{0.5f, 0.25f, 0.0f},
                        .slot = "hat",
                        .base = "Cap",
                        .shape = "cap",
                        .stats = {"+4% Armour"},
                        .uid = "c1"}},
        ServerCase{"no_type_no_keys", R"({})", Item{.name = "Item"}},
        ServerCase{"unknown_keys_kept_for_gear",
                   R"({"id":"g2","type":"equipment","name":"Dread Musket","sockets":[1,2],"bound":true,
                       "meta":{"a":null}})",
                   Item{.name = "Dread Musket",
                        .uid = "g2",
                        .extra = parse(R"({"sockets":[1,2],"bound":true,"meta":{"a":null}})")}}),
    [](const auto& info) { return std::string(info.param.label); });

// Malformed values of the keys that are read: each falls back on its own, the rest of the record
// still counts, and nothing malformed lands in `extra` (it was read, and refused).
struct MalformedCase {
    const char* label;
    const char* raw;
    // Edits the expected item in place. An empty body means that the bad value changed nothing.
    // std::function lets lambdas of different types share one table.
    std::function<void(Item&)> expect;  // changes from a bare gear record named "Item"
};

void PrintTo(const MalformedCase& c, std::ostream* os) {
    *os << c.label;
}

// A suite of its own because its parameter is a different type from that of FromServer.
class MalformedServerItem : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedServerItem, FallsBackPerKey) {
    // What an empty record gives, and so the base that each case's changes are applied to.
    Item expect{.name = "Item"};
    GetParam().expect(expect);
    const Item item = Items::from_server(parse(GetParam().raw));
    EXPECT_EQ(item, expect) << Items::wire_item(item).dump() << " extra " << item.extra.dump();
}

// Numbers are accepted where text is expected (name 12 gives "12"), but text is not accepted as a
// rarity: "2" leaves 0. A fraction is cut, so 2.9 gives 2, and the result is held within 0 to 3.
// 18446744073709551615 is 2^64 - 1; wrapped into a signed 64-bit number it would be -1 and end as
// 0, so the expected 3 shows that it is limited before any such conversion.
INSTANTIATE_TEST_SUITE_P(
    Items, MalformedServerItem,
    ::testing::Values(
        MalformedCase{"a_number", "42", [](Item&) {}},
        MalformedCase{"a_list", R"([{"type":"quest"}])", [](Item&) {}},
        MalformedCase{"null", "null", [](Item&) {}}, MalformedCase{"text", R"("quest")", [](Item&) {}},
        MalformedCase{"type_not_text", R"({"type":["quest"],"name":"Cap"})", [](Item& i) { i.name = "Cap"; }},
        MalformedCase{"type_number", R"({"type":5})", [](Item&) {}},
        MalformedCase{"type_case_differs", R"({"type":"Quest","quest":"demonic_village_shard"})",
                      [](Item& i) {
                          // A list of pairs that start with text builds a JSON object, here with
                          // the single key "quest". The key lands in `extra` because "Quest" is
                          // not a known type, and gear does not read that key.
                          i.extra = {{"quest", "demonic_village_shard"}};
                      }},
        MalformedCase{"name_null_or_list", R"({"name":null})", [](Item&) {}},
        MalformedCase{"name_list", R"({"name":["Cap"]})", [](Item&) {}},
        MalformedCase{"name_number_written_out", R"({"name":12})", [](Item& i) { i.name = "12"; }},
        MalformedCase{"id_object", R"({"id":{"n":1}})", [](Item&) {}},
        MalformedCase{"id_number", R"({"id":17})", [](Item& i) { i.uid = "17"; }},
        MalformedCase{"slot_and_base_not_text", R"({"slot":{},"base":null,"shape":[1]})", [](Item&) {}},
        MalformedCase{"slot_number", R"({"slot":3})", [](Item& i) { i.slot = "3"; }},
        MalformedCase{"two_number_tint", R"({"tint":[0.2,0.3]})", [](Item&) {}},
        MalformedCase{"tint_with_text", R"({"tint":[0.2,"red",0.3]})", [](Item&) {}},
        MalformedCase{"tint_object", R"({"tint":{"r":0.2,"g":0.3,"b":0.4}})", [](Item&) {}},
        MalformedCase{"tint_clamped_alpha_dropped", R"({"tint":[2,-1,0.5,0.1]})",
                      [](Item& i) {
                          // Each channel is limited to 0 to 1 on its own: 2 becomes 1, -1 becomes
                          // 0. The fourth number is ignored and the tint stays opaque.
                          i.tint = Color{1.0f, 0.0f, 0.5f, 1.0f};
                      }},
        MalformedCase{"rarity_text", R"({"rarity":"2"})", [](Item&) {}},
        MalformedCase{"rarity_flag", R"({"rarity":true})", [](Item&) {}},
        MalformedCase{"rarity_fraction_cut", R"({"rarity":2.9})", [](Item& i) { i.rarity = 2; }},
        MalformedCase{"rarity_huge", R"({"rarity":1e300})", [](Item& i) { i.rarity = 3; }},
        MalformedCase{"rarity_beyond_int64", R"({"rarity":18446744073709551615})",
                      [](Item& i) { i.rarity = 3; }},
        MalformedCase{"rarity_negative", R"({"rarity":-2})", [](Item&) {}},
        MalformedCase{"stats_not_a_list", R"({"stats":"+5 to maximum Life"})", [](Item&) {}},
        MalformedCase{"stats_entries_as_text", R"({"stats":["+1 Fire damage",12,null,{},[],false]})",
                      [](Item& i) {
                          // Numbers and flags are written out as text, while null, the object and
                          // the list leave no entry at all.
                          i.stats = {"+1 Fire damage", "12", "false"};
                      }},
        MalformedCase{"quest_id_not_text", R"({"type":"quest","quest":{"id":"demonic_village_shard"}})",
                      [](Item& i) { i = Item{.type = ItemType::QUEST}; }},
        MalformedCase{"consumable_id_number", R"({"type":"consumable","consumable":5})",
                      [](Item& i) { i = Item{.type = ItemType::CONSUMABLE, .name = "5", .id = "5"}; }}),
    [](const auto& info) { return std::string(info.param.label); });

// A record in the trade form cannot claim to be a quest item or bring a backend id with it. Its
// "id" is treated as an unread key and ends up in `extra`, in contrast to from_server, which makes
// it the `uid`.
TEST(Items, FromWireIsAlwaysGearWithoutUid) {
    const Item item = Items::from_wire(parse(
        R"({"type":"quest","quest":"demonic_village_shard","id":"x","name":"Dread Musket","rarity":2,
            "slot":"gun","base":"Musket","shape":"musket","tint":[0.46,0.34,0.22],
            "stats":["+3 Fire damage"]})"));
    EXPECT_EQ(item.type, ItemType::EQUIPMENT);
    EXPECT_EQ(item.name, "Dread Musket");
    EXPECT_EQ(item.base, "Musket");
    EXPECT_EQ(item.uid, "");
    EXPECT_EQ(item.id, "");
    // "Rare" comes from rarity 2 and "Sniper" from the gun template of the Musket base, so this
    // also shows that slot, base and rarity were all read.
    EXPECT_EQ(Items::type_name(item), "Rare Sniper");
    // Not read, so passed on as they came; `type` is the item's own.
    EXPECT_EQ(item.extra, parse(R"({"quest":"demonic_village_shard","id":"x"})"));
}

// What arrives with keys the client does not know goes out with them again, unchanged.
TEST(Items, WireItemReproducesUnknownKeys) {
    // Mixes a nested list, a flag, a number and a null, since each of these could be lost or
    // altered in a different way.
    const Json unknown = parse(R"({"sockets":[1,{"gem":"ruby"}],"bound":false,"level_req":4,"note":null})");
    struct Case {
        const char* what;
        Item item;
        const char* known;  // typed keys that must come out as they stand here
    };
    Json server = parse(R"({"id":"g7","type":"equipment","name":"Dread Musket","rarity":2,"slot":"gun",
                            "base":"Musket","shape":"musket","tint":[0.5,0.25,0.0],
                            "stats":["+3 Fire damage"]})");
    Json wire = server;
    // from_wire does not read "id", so leaving it in would put it into `extra` and break the
    // comparison with `unknown` below.
    wire.erase("id");
    Json quest = parse(R"({"id":"q1","type":"quest","quest":"demonic_village_shard"})");
    // The unknown keys are merged in after `wire` was copied and trimmed, so all three records get
    // the same set.
    server.update(unknown);
    wire.update(unknown);
    quest.update(unknown);
    // The tints use 0.5, 0.25 and 0.0 because a float holds these exactly, so the numbers written
    // out equal the parsed text without a tolerance.
    const Case cases[] = {
        {"from_server gear", Items::from_server(server),
         R"({"type":"equipment","name":"Dread Musket","rarity":2,"slot":"gun","base":"Musket",
             "shape":"musket","tint":[0.5,0.25,0.0],"stats":["+3 Fire damage"]})"},
        {"from_wire gear", Items::from_wire(wire),
         R"({"type":"equipment","name":"Dread Musket","rarity":2,"slot":"gun","base":"Musket",
             "shape":"musket","stats":["+3 Fire damage"]})"},
        {"from_server quest item", Items::from_server(quest),
         R"({"type":"quest","name":"Demonic Village Shard","rarity":3,"id":"demonic_village_shard",
             "shape":"shard"})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Equality works in both directions: no unknown key is lost, and no key that was read
        // slips in.
        EXPECT_EQ(c.item.extra, unknown);
        const Json out = Items::wire_item(c.item);
        // The default "missing" tells an absent key from one that is present with the value null,
        // as "note" is.
        for (const auto& [key, value] : unknown.items())
            EXPECT_EQ(out.value(key, Json("missing")), value) << key;
        const Json known = parse(c.known);
        // Null can serve as the default here because no known key has that value, so an absent key
        // still fails.
        for (const auto& [key, value] : known.items()) EXPECT_EQ(out.value(key, Json()), value) << key;
        // The backend's and the ground's ids are the client's own business.
        EXPECT_FALSE(out.contains("uid"));
        EXPECT_FALSE(out.contains("drop_id"));
    }

    // Gear goes round the trade form and comes back the same, extra and all.
    Item gear = Items::from_wire(wire);
    // These values have no exact binary form, so the comparison below also checks that a float
    // written to JSON is read back as the same float.
    gear.tint = Color{0.3f, 0.7f, 0.1f};
    EXPECT_EQ(Items::from_wire(Items::wire_item(gear)), gear);
}

TEST(Items, WireItemKeepsTypedKeysOverExtra) {
    Item gear =
        Items::make_equipment("hat", {"Cap", "cap", Color{0.5f, 0.5f, 0.5f}}, "Lucky Cap", 1, {"+4% Armour"});
    // Both ids are set so that the wire form has something to leave out.
    gear.uid = "u9";
    gear.drop_id = "d3";
    // An `extra` set by hand that names typed keys never overrides them.
    gear.extra = {
        {"name", "Forged"}, {"stats", Json::array()}, {"type", "quest"}, {"uid", "x"}, {"mood", "grim"}};
    // The result is the extra keys with the typed ones on top: "Forged", the empty stats and
    // "quest" all lose to the item's own values, while "mood" passes through because no typed key
    // has that name.
    const Json out = Items::wire_item(gear);
    EXPECT_EQ(out["name"], "Lucky Cap");
    EXPECT_EQ(out["stats"], Json::array({"+4% Armour"}));
    EXPECT_EQ(out["type"], "equipment");
    EXPECT_EQ(out["mood"], "grim");
    EXPECT_EQ(out["uid"], "x");  // not a key the wire form writes, so it is the extra's

    // Currency uses the typed keys "id" and "amount" and has no equipment slot to write.
    const Json currency = Items::wire_item(Items::make_currency("bronze", 5));
    EXPECT_EQ(currency["type"], "currency");
    EXPECT_EQ(currency["id"], "bronze");
    EXPECT_EQ(currency["amount"], 5);
    EXPECT_EQ(currency["name"], "5 Bronze");
    EXPECT_FALSE(currency.contains("slot"));
}

// ---- stat lines ----------------------------------------------------------------------------

struct TotalsCase {
    // Items as JSON text and the totals they must give, keyed by stat id. An empty map means that
    // no line counted.
    const char* label;
    const char* items;  // a JSON list of items
    std::map<std::string, int64_t> expect;
};

void PrintTo(const TotalsCase& c, std::ostream* os) {
    *os << c.label;
}

class StatTotals : public ::testing::TestWithParam<TotalsCase> {};

TEST_P(StatTotals, SumsMatchingLines) {
    // Written as the trade form, so that malformed lines and records read as they arrive.
    std::vector<Item> items;
    // The parsed list is itself the range of the loop, so it stays alive until the loop ends.
    // Entries that are not objects are passed on as well and must come out as items without stats.
    for (const Json& raw : parse(GetParam().items)) items.push_back(Items::from_wire(raw));
    // Compares the whole map, so a stat that no line matched has to be absent and not merely 0.
    EXPECT_EQ(Items::stat_totals(items), GetParam().expect);
}

// The slot decides which templates a line is tried against, so a Life line counts on a hat but not
// on a gun. The number may have a plus of its own after the template's ("++5" gives 5) but no
// minus. A matching line of 0 still makes an entry. The largest accepted number is 1,000,000,000;
// one more and the line is dropped, not reduced to the limit.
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
    const Item hat{.slot = "hat", .stats = {"+10 to maximum Life", "+4% Armour"}};
    const Item gun{.slot = "gun", .stats = {"+2 Fire damage"}};
    // Worn gear is a map from slot to item, and stat_totals takes it as well as a list. The hat
    // and the gun contribute to one common result.
    const std::map<std::string, Item> worn{{"hat", hat}, {"gun", gun}};
    // The outer parentheses keep the commas inside the braces from being read as separate macro
    // arguments.
    EXPECT_EQ(Items::stat_totals(worn),
              (std::map<std::string, int64_t>{{"max_life", 10}, {"armour", 4}, {"fire_damage", 2}}));

    // The largest lines the parser accepts still sum exactly.
    const Item big{.slot = "hat", .stats = std::vector<std::string>(4, "+1000000000 to maximum Life")};
    // 60 items with 4 lines each make 240 lines of 1,000,000,000. The sum of 240,000,000,000 does
    // not fit in 32 bits, so the totals have to be added up in 64.
    const std::vector<Item> many(60, big);
    EXPECT_EQ(Items::stat_totals(many).at("max_life"), int64_t{240} * 1'000'000'000);
}

// A stat id, the number to fill in and the finished line. The id also serves as the test name, so
// an id can appear just once in the table.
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

// An id without a template, such as "gold_find", still gives a readable line: a plus, the number
// and the capitalised id, with no percent sign.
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
            // 0 is included because it must be read back as a real amount and still make an entry
            // in the totals.
            for (int64_t n : {0, 4, 10, 123456}) {
                // stat_text is given the id and no slot. If two slots used different texts for one
                // id, the line would fail to match one of them in the next check.
                const std::string line = Items::stat_text(templ.id, n);
                EXPECT_EQ(Items::stat_amount(line, templ.text), n) << line;
                const std::vector<Item> items{Item{.slot = std::string(slot.id), .stats = {line}}};
                const auto totals = Items::stat_totals(items);
                // Exactly one total means that the line did not also match another template of its
                // slot. It also makes begin() in the next check valid.
                ASSERT_EQ(totals.size(), 1u) << line;
                EXPECT_EQ(totals.begin()->first, templ.id);
            }
        }
    }
}

// ---- names, colours, lookups ---------------------------------------------------------------

struct NameCase {
    // The expected type name includes the rarity for gear alone; quest items, consumables and
    // currency have a fixed type name.
    const char* label;
    Item item;
    const char* type_name;
    const char* rarity_name;
    Color rarity_color;
};

void PrintTo(const NameCase& c, std::ostream* os) {
    *os << c.label;
}

class Naming : public ::testing::TestWithParam<NameCase> {};

TEST_P(Naming, TypeNameAndRarity) {
    const Item& item = GetParam().item;
    EXPECT_EQ(Items::type_name(item), GetParam().type_name);
    EXPECT_EQ(Items::rarity_name(item), GetParam().rarity_name);
    EXPECT_EQ(Items::rarity_color(item), GetParam().rarity_color);
}

// Leaves the type at its default, which is equipment, and stores the rarity as given. Values such
// as 7 and -2 therefore reach the naming functions unlimited.
Item gear(const char* slot, const char* base, int rarity) {
    return Item{.rarity = rarity, .slot = slot, .base = base};
}

// Unknown values still get a usable name: a gun base that is not in the table counts as a Pistol,
// a slot that is not in the table as "Equipment". A rarity of 7 is named and coloured as Unique,
// one of -2 as Common.
INSTANTIATE_TEST_SUITE_P(
    Items, Naming,
    ::testing::Values(
        NameCase{"musket", gear("gun", "Musket", 2), "Rare Sniper", "Rare", RARE},
        NameCase{"unknown_gun_base", gear("gun", "Flintlock", 2), "Rare Pistol", "Rare", RARE},
        NameCase{"gatling", gear("gun", "Gatling Gun", 3), "Unique Machine Gun", "Unique", UNIQUE},
        NameCase{"hat", gear("hat", "Cap", 1), "Magic Hat", "Magic", Content::RARITIES[1].color},
        NameCase{"rod", gear("rod", "", 0), "Common Fishing Rod", "Common", COMMON},
        NameCase{"unknown_slot_rarity_above", gear("boots", "", 7), "Unique Equipment", "Unique", UNIQUE},
        NameCase{"rarity_below", gear("hat", "", -2), "Common Hat", "Common", COMMON},
        NameCase{"consumable", Items::make_consumable("raw_fish"), "Consumable", "Common", COMMON},
        NameCase{"quest", Item{.type = ItemType::QUEST, .rarity = 3}, "Quest Item", "Unique", UNIQUE},
        NameCase{"currency", Item{.type = ItemType::CURRENCY}, "Currency", "Common", COMMON},
        // Read from the backend's form: a fraction is cut, a flag is no number.
        NameCase{"server_fraction", Items::from_server(parse(R"({"slot":"hat","rarity":2.9})")), "Rare Hat",
                 "Rare", RARE},
        NameCase{"server_flag", Items::from_server(parse(R"({"slot":"hat","rarity":true})")), "Common Hat",
                 "Common", COMMON}),
    [](const auto& info) { return std::string(info.param.label); });

// gun_template always has a template to give here; the pistol is the answer whenever the item is
// not a gun with a known base.
TEST(Items, GunTemplateLookup) {
    struct Case {
        const char* item;
        std::string_view expect;
    };
    // The base counts only when the slot is "gun", so a hat with the base "Musket" gets the
    // pistol. Bases are matched by exact case, and one that is not text counts as missing.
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
    for (const Case& c : cases)
        EXPECT_EQ(Items::gun_template(Items::from_wire(parse(c.item))).id, c.expect) << c.item;
    // Every gun base names a template that exists.
    for (const Content::Base& base : Content::find_slot(Content::SLOT_GUN)->bases) {
        // A misspelt template id in the content table would otherwise stay hidden behind the
        // pistol fallback.
        EXPECT_NE(Content::find_gun_template(base.template_id), nullptr) << base.base;
    }
}

TEST(Items, DisplayColour) {
    struct Case {
        const char* what;
        Item item;
        Color expect;
    };
    // Each colour that should be ignored differs from the expected one. The gear is black, so
    // using its tint by mistake would show, and the currency has rarity 2 with a tint that is not
    // the Rare colour.
    const Case cases[] = {
        {"currency: its tint",
         Item{.type = ItemType::CURRENCY, .rarity = 2, .tint = Color{0.76f, 0.48f, 0.24f}},
         Color{0.76f, 0.48f, 0.24f}},
        {"quest: its tint", Item{.type = ItemType::QUEST, .rarity = 0, .tint = SHARD_TINT}, SHARD_TINT},
        {"quest without a tint: white", Item{.type = ItemType::QUEST, .rarity = 3}, WHITE},
        {"gear: the rarity", Item{.type = ItemType::EQUIPMENT, .rarity = 2, .tint = Color{0, 0, 0}}, RARE},
        {"consumable: the rarity", Item{.type = ItemType::CONSUMABLE, .tint = Color{0, 0, 0}}, COMMON},
    };
    for (const Case& c : cases) EXPECT_EQ(Items::display_color(c.item), c.expect) << c.what;
}

// The name is the amount followed by the currency's name. A currency that is not in the table,
// such as "sea_glass", still makes an item: its name comes from the id, its rarity is 0 and its
// tint is white.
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
        const Item item = Items::make_currency(c.id, c.amount);
        EXPECT_EQ(item.type, ItemType::CURRENCY);
        EXPECT_EQ(Items::item_type(item), "currency");
        EXPECT_EQ(item.id, c.id);
        EXPECT_EQ(item.amount, c.amount);
        EXPECT_EQ(item.name, c.name);
        EXPECT_EQ(item.rarity, c.rarity);
        EXPECT_EQ(item.tint, c.tint) << c.id;
        // Currency can be fungible without being tradable; equipment is the reverse, as the next
        // test shows.
        EXPECT_TRUE(Items::is_currency(item) && Items::is_fungible(item) && !Items::is_tradable(item));
        EXPECT_EQ(Items::display_color(item), c.tint);
    }
}

TEST(Items, MakeEquipmentDefaultsAndKinds) {
    // The empty braces stand for a base without name, shape or tint. Rarity 9 is limited to 3 when
    // the item is made, so the stored field itself is already in range.
    const Item bare = Items::make_equipment("hat", {}, "Lucky Cap", 9, {"+4% Armour"});
    EXPECT_EQ(bare.base, "");
    EXPECT_EQ(bare.shape, "");
    EXPECT_EQ(bare.rarity, 3);
    EXPECT_EQ(bare.tint, WHITE);
    EXPECT_EQ(bare.stats, std::vector<std::string>{"+4% Armour"});
    EXPECT_TRUE(Items::is_equipment(bare) && Items::is_tradable(bare) && !Items::is_fungible(bare));
    EXPECT_FALSE(Items::is_usable(bare));

    const Item fish = Items::make_consumable(Content::CONSUMABLE_RAW_FISH);
    EXPECT_TRUE(Items::is_consumable(fish));
    // An empty string means that the item leads nowhere.
    EXPECT_EQ(Items::teleport_target(fish), "");

    const Item shard = Items::make_quest("demonic_village_shard");
    EXPECT_TRUE(Items::is_quest(shard) && Items::is_usable(shard));
    // The target is a place id of its own, not the item's id: the shard "demonic_village_shard"
    // leads to "demonic_village".
    EXPECT_EQ(Items::teleport_target(shard), "demonic_village");
    // A quest id that the table lacks still makes an item, but one without a target.
    EXPECT_EQ(Items::teleport_target(Items::make_quest("lost_key")), "");
    // Only a quest item teleports, even when its id is a quest item's.
    EXPECT_EQ(Items::teleport_target(Item{.type = ItemType::CONSUMABLE, .id = "demonic_village_shard"}), "");
}

TEST(Items, HasItem) {
    const std::vector<Item> gear{Item{.name = "Cap"}, Item{.name = "Musket"}};
    EXPECT_FALSE(Items::has_item(gear, "demonic_village_shard"));
    // The search goes by `id` and not by `name`: an item called "Cap" is in the list, but its id
    // is empty.
    EXPECT_FALSE(Items::has_item(gear, "Cap"));
    EXPECT_FALSE(Items::has_item({}, "raw_fish"));

    // Works on a copy, so the only difference from the list that failed above is the added shard.
    std::vector<Item> bag = gear;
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
    // Each underscore becomes a space, even a leading or doubled one, and letters after the first
    // of a word are lowered, so "GOLD" gives "Gold". The bytes C3 A9 are one accented letter in
    // UTF-8: they must pass unchanged and must not start a new word, so the "l" after them stays
    // small.
    const Case cases[] = {{"demonic_village_shard", "Demonic Village Shard"},
                          {"GOLD", "Gold"},
                          {"a__b", "A  B"},
                          {"_x", " X"},
                          {"", ""},
                          {"m\xC3\xA9lange_bar", "M\xC3\xA9lange Bar"}};
    for (const Case& c : cases) EXPECT_EQ(Items::capitalize_id(c.id), c.expect) << c.id;
}

TEST(Content, TablesAndGoals) {
    // The order of the slots is fixed as well as their ids, and the lines below reach the rod by
    // its index.
    ASSERT_EQ(Content::SLOTS[0].id, "hat");
    ASSERT_EQ(Content::SLOTS[1].id, "gun");
    ASSERT_EQ(Content::SLOTS[2].id, "rod");
    EXPECT_TRUE(Content::SLOTS[2].tool);
    // The rod has no stat templates, which is why a Life line on a rod adds nothing to the totals.
    EXPECT_TRUE(Content::SLOTS[2].stats.empty());
    EXPECT_EQ(Content::find_slot("boots"), nullptr);
    EXPECT_EQ(Content::find_currency("copper"), nullptr);
    // Each lookup searches its own table: "raw_fish" exists, but as a consumable, and a miss gives
    // a null pointer.
    EXPECT_EQ(Content::find_quest_item("raw_fish"), nullptr);
    EXPECT_EQ(Content::find_consumable(Content::FISHING_CATCH)->name, "Raw Fish");
    EXPECT_EQ(Content::find_gun_template("shotgun")->bullets_max, 8);

    constexpr int64_t MAX = std::numeric_limits<int64_t>::max();
    // The goal is 100 times the level squared, so -2 gives 400 just as 2 would. 303,700,049 is the
    // last level whose goal fits in 64 bits; from the next one on the result stays at the maximum
    // instead of wrapping. The lowest int64 is included because it has no positive counterpart, so
    // simply negating it would overflow. int64_t{100} makes the expected product 64-bit from its
    // first step.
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
