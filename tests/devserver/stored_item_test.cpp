// The local backend's item records: read back leniently from the state file, written out with
// every key they came with.
#include "tools/devserver/stored_item.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "tools/devserver/item_maker.h"

namespace {

using devserver::StoredItem;
using engine::json::Json;

// Malformed text fails the running test and shows that text, but does not stop it, so the caller
// still gets the discarded value. A fatal ASSERT_ macro would not compile here, since it returns
// without a value.
Json parse(const char* text) {
    Json value = engine::json::parse(text);
    EXPECT_FALSE(value.is_discarded()) << text;
    return value;
}

// One row of the table below. A row that expects plain defaults still needs a lambda that does
// nothing, because nullptr in `expect` means the record must be refused.
struct ReadCase {
    const char* label;
    const char* record;
    // Changes from StoredItem{.id = "i1", .type = "equipment"}; empty for a refused record.
    std::function<void(StoredItem&)> expect;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ReadCase. Failures then show the label instead of the struct's bytes.
void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.label;
}

class StoredItemRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(StoredItemRead, ReadsTheRecord) {
    const ReadCase& c = GetParam();
    const std::optional<StoredItem> item = devserver::stored_item(parse(c.record));
    // An empty std::function converts to false, which picks out the rows built with nullptr.
    if (!c.expect) {
        // The streamed message is evaluated only when the expectation fails, that is when an item
        // did come back, so an empty optional is not dereferenced here.
        EXPECT_FALSE(item.has_value()) << devserver::to_json(*item).dump();
        return;
    }
    // Has to be fatal, as the comparison below dereferences the optional.
    ASSERT_TRUE(item.has_value());
    // Each row names only its differences from this item, so a field the reader filled
    // unexpectedly fails the comparison too.
    StoredItem want{.id = "i1", .type = "equipment"};
    // Leniency works field by field. A rarity of "2" leaves the default and 1.9 is cut to 1. A
    // tint with two numbers, or with a text among three, is dropped whole, while a stats list
    // loses just its bad entries: ["+1 Fire damage",7,null] keeps the one text.
    c.expect(want);
    EXPECT_EQ(*item, want) << devserver::to_json(*item).dump();
}

// The lambda at the end turns each label into a test name suffix, so labels must be unique and
// made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Devserver, StoredItemRead,
    ::testing::Values(
        // Every action finds items by id and type: without both as text the record is refused.
        ReadCase{"not_an_object", R"(["i1","equipment"])", nullptr},
        ReadCase{"no_id", R"({"type":"equipment"})", nullptr},
        ReadCase{"id_a_number", R"({"id":1,"type":"equipment"})", nullptr},
        ReadCase{"no_type", R"({"id":"i1"})", nullptr},
        ReadCase{"type_null", R"({"id":"i1","type":null})", nullptr},
        ReadCase{"bare_equipment", R"({"id":"i1","type":"equipment"})", [](StoredItem&) {}},
        ReadCase{"full_equipment",
                 R"({"id":"i1","type":"equipment","name":"Dread Musket","rarity":2,"tint":[0.46,0.34,0.22],
                     "slot":"gun","base":"Musket","shape":"musket","stats":["+5 Fire damage"]})",
                 [](StoredItem& i) {
                     i.name = "Dread Musket";
                     i.rarity = 2;
                     i.tint = {0.46, 0.34, 0.22};
                     i.slot = "gun";
                     i.base = "Musket";
                     i.shape = "musket";
                     i.stats = {"+5 Fire damage"};
                 }},
        ReadCase{"wrong_json_types_read_as_defaults",
                 R"({"id":"i1","type":"equipment","name":5,"rarity":"2","tint":[0.1,"x",0.3],"slot":null,
                     "base":[],"shape":{},"stats":"+5 Fire damage"})",
                 [](StoredItem&) {}},
        ReadCase{"short_tint_and_mixed_stats", R"({"id":"i1","type":"equipment","tint":[0.5,0.5],
                                                   "stats":["+1 Fire damage",7,null]})",
                 [](StoredItem& i) { i.stats = {"+1 Fire damage"}; }},
        ReadCase{"fractional_rarity_cut", R"({"id":"i1","type":"equipment","rarity":1.9})",
                 [](StoredItem& i) { i.rarity = 1; }},
        ReadCase{"unknown_keys_kept",
                 R"({"id":"i1","type":"equipment","sockets":[1,{"gem":"ruby"}],"bound":true})",
                 [](StoredItem& i) { i.extra = parse(R"({"sockets":[1,{"gem":"ruby"}],"bound":true})"); }},
        // A quest item reads its quest id only; gear keys on it are its own business.
        ReadCase{"quest", R"({"id":"i1","type":"quest","quest":"demonic_village_shard","name":"Shard"})",
                 [](StoredItem& i) {
                     i.type = "quest";
                     i.quest = "demonic_village_shard";
                     // The `name` field keeps its default; the key goes to `extra` instead.
                     i.extra = {{"name", "Shard"}};
                 }},
        ReadCase{"consumable", R"({"id":"i1","type":"consumable","consumable":"raw_fish","fresh":true})",
                 [](StoredItem& i) {
                     i.type = "consumable";
                     i.consumable = "raw_fish";
                     i.extra = {{"fresh", true}};
                 }},
        ReadCase{"other_type_kept_as_gear", R"({"id":"i1","type":"trinket","name":"Bead"})",
                 [](StoredItem& i) {
                     // An unknown type takes the gear path, so `name` fills the field here, where
                     // the quest row leaves it in `extra`.
                     i.type = "trinket";
                     i.name = "Bead";
                 }}),
    [](const auto& info) { return std::string(info.param.label); });

// What the backend itself writes, and what comes with keys it does not know, is written back as
// it was read.
TEST(Devserver, StoredItemsWriteBackWhatTheyRead) {
    // Both gear calls below share this generator. A braced list is evaluated left to right, so the
    // musket takes its turn before the rod on every run.
    devserver::Rng rng(3);
    // The i5 record holds a zero rarity, an empty stats list and a null note: values that a writer
    // skipping empty fields would lose. Its unknown keys also cover an array and a nested object.
    const Json records[] = {
        devserver::to_json(devserver::make_equipment("i1", "gun", "Musket", 2, rng).value()),
        devserver::to_json(devserver::make_equipment("i2", "rod", "Fishing Rod", 0, rng).value()),
        devserver::to_json(devserver::make_quest_item("i3", "demonic_village_shard")),
        devserver::to_json(devserver::make_consumable_item("i4", "raw_fish")),
        parse(R"({"id":"i5","type":"equipment","name":"Cap","rarity":0,"tint":[0.5,0.36,0.24],"slot":"hat",
                  "base":"Cap","shape":"cap","stats":[],"sockets":[1,2],"note":null,"meta":{"by":"hand"}})"),
        parse(R"({"id":"i6","type":"quest","quest":"old_key","charges":3})"),
    };
    for (const Json& record : records) {
        const std::optional<StoredItem> item = devserver::stored_item(record);
        ASSERT_TRUE(item.has_value()) << record.dump();
        // Compares whole documents, so a key that is dropped, added or changed on the way through
        // StoredItem fails.
        EXPECT_EQ(devserver::to_json(*item), record);
    }
    // Keys set in `extra` by hand never override the record's own.
    StoredItem odd = devserver::make_quest_item("i7", "demonic_village_shard");
    // Two of these keys collide with the quest item's own and one does not: `id` stays "i7",
    // `quest` stays "demonic_village_shard", and only `mood` is added to the output.
    odd.extra = {{"id", "forged"}, {"quest", "other"}, {"mood", "grim"}};
    // The parentheses around the expected value keep the macro from splitting it at the commas
    // inside the braces.
    EXPECT_EQ(devserver::to_json(odd),
              (Json{{"id", "i7"}, {"type", "quest"}, {"quest", "demonic_village_shard"}, {"mood", "grim"}}));
}

}  // namespace
