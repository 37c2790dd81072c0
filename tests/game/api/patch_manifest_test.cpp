/*
 * Checks how an update manifest turns into a single choice: a pack, a full build or nothing. Most
 * cases start from one valid manifest and a matching context, change a detail, and send the result
 * as text through parse_manifest and then choose. Parsing refuses ill-typed manifests as a whole,
 * while choosing weighs the records against the version, engine, base and refused digests of the
 * running client. The remaining tests cover file names, build extensions per system and the
 * releases address.
 */
#include "game/api/patch_manifest.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/platform.h"
#include "engine/io/json.h"
#include "game/api/patch.h"

namespace {

using engine::json::Json;
using game::Patch::choice_context;
using game::Patch::patch_entry;

// Both are 64 hex digits and so valid, but they differ, which lets a case refuse the pack by its
// digest without refusing the build.
const std::string DIGEST_A(64, 'a');
const std::string DIGEST_B = std::string(63, 'b') + "c";

// Version, engine and base equal those in good_manifest, so the pack fits until a case changes one
// side.
choice_context linux_context() {
    choice_context c;
    c.version = "1.1.0";
    c.releases_url = "https://store.test";
    c.os_name = "Linux";
    c.engine_version = "2.3.4";
    c.base_fingerprint = "fp-1";
    c.installs_builds = true;
    c.executable_path = "/opt/game/client";
    return c;
}

// A manifest for 1.1.0 whose Linux record has a fitting pack and a valid build.
Json good_manifest() {
    return Json{{"version", "1.1.0"},
                {"platforms",
                 {{"Linux",
                   {{"file", "hq-1.1.0.pck"},
                    {"sha256", DIGEST_A},
                    {"size", 1234},
                    {"engine", "2.3.4"},
                    {"base", "fp-1"},
                    {"build", {{"file", "hq-1.1.0.x86_64"}, {"sha256", DIGEST_B}, {"size", 99}}}}},
                  {"Windows", "not even an object: other systems are not looked at"}}}};
}

// Returns a reference into the manifest, so edits made through it reach the document that is later
// dumped.
Json& linux_record(Json& m) {
    return m["platforms"]["Linux"];
}

// Text that does not parse and a manifest offering nothing suitable both end as an empty entry, so
// an expected kind of "" covers either.
patch_entry choose_from(const std::string& text, const choice_context& context) {
    const auto manifest = game::Patch::parse_manifest(text, context.os_name);
    return manifest ? game::Patch::choose(*manifest, context) : patch_entry{};
}

// Addresses are put together as releases address, version, file name. The manifest supplies just
// the name, which is why names are checked so strictly.
const std::string PACK_URL = "https://store.test/1.1.0/hq-1.1.0.pck";
const std::string BUILD_URL = "https://store.test/1.1.0/hq-1.1.0.x86_64";

TEST(PatchManifest, TheChoiceForEachKindOfManifest) {
    struct Case {
        std::string name;
        std::function<void(Json&)> edit;  // on good_manifest()
        // Left empty when the case keeps the standard context.
        std::function<void(choice_context&)> context = {};
        std::string kind;  // "" for an empty entry
        std::string url = "";
        std::string build_url = "";
    };
    // Builds an edit that applies the given setters in order to the Linux record. The setters are
    // captured by value, since the edit runs long after this call has returned.
    const auto pack = [](auto&&... set) {
        return std::function<void(Json&)>([=](Json& m) { (set(linux_record(m)), ...); });
    };
    const auto build = [](auto&&... set) {
        return std::function<void(Json&)>([=](Json& m) { (set(linux_record(m)["build"]), ...); });
    };
    // Makes one setter for pack or build to apply. The name is kept as a bare pointer, so it has
    // to be a string literal or something else that lives as long.
    const auto key = [](const char* name, Json value) { return [=](Json& j) { j[name] = value; }; };
    const auto drop = [](const char* name) { return [=](Json& j) { j.erase(name); }; };
    const auto no_build = [](Json& m) { linux_record(m).erase("build"); };
    // Takes out the three fields of the pack and leaves engine, base and build, so the record
    // offers a build alone.
    const auto no_pack = [](Json& m) {
        for (const char* k : {"file", "sha256", "size"}) linux_record(m).erase(k);
    };

    // Two kinds of bad input behave differently. A value of the right type but out of bounds, such
    // as size 0, spoils its own record, and a valid build can still be chosen. A value of the
    // wrong type, such as a size of 12.0 or "1234", voids the whole manifest even beside a valid
    // build. Many cases remove the build so that a rejected pack shows up as an empty entry. The
    // name limit counts the extension: 60 + 4 = 64 passes and 61 + 4 = 65 fails.
    const std::vector<Case> cases = {
        {"a fitting pack, with the valid build beside it", [](Json&) {}, {}, "pack", PACK_URL, BUILD_URL},
        {"a fitting pack beside an invalid build", build(key("file", "hq.exe")), {}, "pack", PACK_URL, ""},
        {"a fitting pack and no build", no_build, {}, "pack", PACK_URL, ""},
        {"an upper-case digest is valid",
         pack(key("sha256", std::string(64, 'A'))),
         {},
         "pack",
         PACK_URL,
         BUILD_URL},
        {"the largest size believed",
         pack(key("size", game::Patch::MAX_FILE_BYTES)),
         {},
         "pack",
         PACK_URL,
         BUILD_URL},
        // The pack does not fit: the build is chosen when one is valid.
        {"another engine", pack(key("engine", "2.3.5")), {}, "build", BUILD_URL, BUILD_URL},
        {"another base", pack(key("base", "fp-0")), {}, "build", BUILD_URL, BUILD_URL},
        {"no engine named", pack(drop("engine")), {}, "build", BUILD_URL, BUILD_URL},
        {"a pack a start dropped", [](Json&) {}, [](choice_context& c) { c.refused = {DIGEST_A}; }, "build",
         BUILD_URL, BUILD_URL},
        {"another engine and no build",
         [=](Json& m) { pack(key("engine", "9.0.0"))(m), no_build(m); },
         {},
         ""},
        {"a refused pack and no build", no_build, [](choice_context& c) { c.refused = {DIGEST_A}; }, ""},
        {"only a build", no_pack, {}, "build", BUILD_URL, BUILD_URL},
        // Pack records that fail validation.
        {"a name climbing out", [=](Json& m) { pack(key("file", "../x.pck"))(m), no_build(m); }, {}, ""},
        {"a name with a slash", [=](Json& m) { pack(key("file", "a/x.pck"))(m), no_build(m); }, {}, ""},
        {"a name beginning with a dot",
         [=](Json& m) { pack(key("file", ".x.pck"))(m), no_build(m); },
         {},
         ""},
        {"an upper-case extension", [=](Json& m) { pack(key("file", "X.PCK"))(m), no_build(m); }, {}, ""},
        {"a name of 65 characters",
         [=](Json& m) { pack(key("file", std::string(61, 'n') + ".pck"))(m), no_build(m); },
         {},
         ""},
        {"a name of 64 characters is fine",
         pack(key("file", std::string(60, 'n') + ".pck")),
         {},
         "pack",
         "https://store.test/1.1.0/" + std::string(60, 'n') + ".pck",
         BUILD_URL},
        {"a name with a space", [=](Json& m) { pack(key("file", "a b.pck"))(m), no_build(m); }, {}, ""},
        {"a digest of 63",
         [=](Json& m) { pack(key("sha256", std::string(63, 'a')))(m), no_build(m); },
         {},
         ""},
        {"a digest of 65",
         [=](Json& m) { pack(key("sha256", std::string(65, 'a')))(m), no_build(m); },
         {},
         ""},
        {"a digest with a non-hex digit",
         [=](Json& m) { pack(key("sha256", std::string(63, 'a') + "g"))(m), no_build(m); },
         {},
         ""},
        {"size 0", [=](Json& m) { pack(key("size", 0))(m), no_build(m); }, {}, ""},
        {"a negative size", [=](Json& m) { pack(key("size", -5))(m), no_build(m); }, {}, ""},
        {"a size over 4 GiB",
         [=](Json& m) { pack(key("size", game::Patch::MAX_FILE_BYTES + 1))(m), no_build(m); },
         {},
         ""},
        {"a size over the int64 range",
         [=](Json& m) { pack(key("size", UINT64_MAX))(m), no_build(m); },
         {},
         ""},
        {"a pack missing its size", [=](Json& m) { pack(drop("size"))(m), no_build(m); }, {}, ""},
        {"size 0 falls to the valid build", pack(key("size", 0)), {}, "build", BUILD_URL, BUILD_URL},
        // Builds: the extension of the system, and only the running one's record counts.
        {"a build with the pack's extension",
         [=](Json& m) { no_pack(m), build(key("file", "hq.pck"))(m); },
         {},
         ""},
        {"a build named for another system",
         [=](Json& m) { no_pack(m), build(key("file", "hq.exe"))(m); },
         {},
         ""},
        // Ill-typed manifests: nothing at all, even beside valid records.
        {"size 10.7", pack(key("size", 10.7)), {}, ""},
        {"size 12.0 is not an integer either", pack(key("size", 12.0)), {}, ""},
        {"size as text", pack(key("size", "1234")), {}, ""},
        {"size true", pack(key("size", true)), {}, ""},
        {"the file name a number", pack(key("file", 7)), {}, ""},
        {"the digest null", pack(key("sha256", nullptr)), {}, ""},
        {"the engine a number", pack(key("engine", 2)), {}, ""},
        {"the build a list", [](Json& m) { linux_record(m)["build"] = Json::array({1}); }, {}, ""},
        {"the build's size as text", build(key("size", "99")), {}, ""},
        {"the version a number", [](Json& m) { m["version"] = 1.1; }, {}, ""},
        {"no version", [](Json& m) { m.erase("version"); }, {}, ""},
        {"the platforms a list", [](Json& m) { m["platforms"] = Json::array(); }, {}, ""},
        {"this system's record a string", [](Json& m) { linux_record(m) = "Linux"; }, {}, ""},
        // What the manifest is for.
        {"a manifest for another version", [](Json& m) { m["version"] = "1.0.9"; }, {}, ""},
        {"this system not listed", [](Json& m) { m["platforms"].erase("Linux"); }, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each case, because the edits change it in place.
        Json manifest = good_manifest();
        c.edit(manifest);
        choice_context context = linux_context();
        // Calling an empty std::function throws, hence the test before the call.
        if (c.context) c.context(context);
        // The manifest goes through text so that the parser is exercised too, and number types
        // survive the trip: 12.0 is still written as a float.
        const patch_entry entry = choose_from(manifest.dump(), context);
        EXPECT_EQ(entry.kind, c.kind);
        // For a pack, url is the pack and build_url the valid build beside it, if there is one.
        // For a build the two are the same address, and an empty entry has neither.
        EXPECT_EQ(entry.url, c.url);
        EXPECT_EQ(entry.build_url, c.build_url);
        // An empty entry carries no version, target or digest worth checking.
        if (entry.empty()) continue;
        EXPECT_EQ(entry.version, "1.1.0");
        // A build names the running executable as its target, while a pack leaves the target
        // empty.
        EXPECT_EQ(entry.target, entry.is_build() ? "/opt/game/client" : "");
        // Matters for the case whose manifest gives 64 upper-case letters: the digest is accepted
        // but must come out in lower case, so that later comparisons need not care about case.
        for (const char ch : entry.sha256) EXPECT_FALSE(ch >= 'A' && ch <= 'F') << "digests are lower case";
    }
}

TEST(PatchManifest, TextThatIsNoManifest) {
    const std::vector<std::string> texts = {
        "",
        "not json",
        "[1, 2]",
        "\"patch\"",
        "{\"version\": \"1.1.0\", \"platforms\": {}",
        // Invalid UTF-8 inside a string.
        std::string("{\"version\": \"1.1.0\xff\", \"platforms\": {}}"),
    };
    for (const std::string& text : texts) {
        // These range from no text and broken syntax to valid JSON whose top level is a list or a
        // string. All must give no value instead of throwing.
        EXPECT_FALSE(game::Patch::parse_manifest(text, "Linux").has_value()) << text;
    }
    // Nesting as deep as the reply cap allows is parsed and freed without trouble.
    const std::string deep = std::string(32000, '[') + std::string(32000, ']');
    // The 32000 nested lists are well-formed JSON, so the refusal here comes from the top level
    // not being an object.
    EXPECT_FALSE(game::Patch::parse_manifest(deep, "Linux").has_value());
    // The same nesting under an unknown key does not spoil the manifest, so extra fields are
    // tolerated.
    const auto with_notes =
        game::Patch::parse_manifest(R"({"version": "1", "platforms": {}, "notes": )" + deep + "}", "Linux");
    ASSERT_TRUE(with_notes.has_value());
    // A system that is not listed leaves the platform record empty but the manifest valid, unlike
    // a record of the wrong type, which refuses it all.
    EXPECT_FALSE(with_notes->platform.has_value());
}

TEST(PatchManifest, EachSystemWantsItsOwnBuildAndOnlySomeInstallIt) {
    struct Case {
        std::string os;
        std::string build_file;
        bool installs;
    };
    // The records hold no pack, so the build is the one thing to choose. The installs flag does
    // not affect that choice, just whether the entry names a target.
    for (const Case& c : {Case{"Windows", "hq.exe", true}, Case{"Android", "hq.apk", false},
                          Case{"macOS", "hq.x86_64", false}, Case{"Linux", "hq.x86_64", true}}) {
        SCOPED_TRACE(c.os);
        // "hq." is three characters, so substr(3) leaves the extension without its dot.
        EXPECT_EQ(std::string(game::Patch::build_extension(c.os)), c.build_file.substr(3));
        const Json manifest{
            {"version", "1.1.0"},
            {"platforms",
             {{c.os, {{"build", {{"file", c.build_file}, {"sha256", DIGEST_B}, {"size", 5}}}}}}}};
        choice_context context = linux_context();
        // Must match the key used in the manifest above, or the system would count as not listed.
        context.os_name = c.os;
        context.installs_builds = c.installs;
        const patch_entry entry = choose_from(manifest.dump(), context);
        EXPECT_EQ(entry.kind, "build");
        EXPECT_EQ(entry.build_url, "https://store.test/1.1.0/" + c.build_file);
        EXPECT_EQ(entry.target, c.installs ? "/opt/game/client" : "") << "the browser gets it elsewhere";
    }
}

TEST(PatchManifest, SafeNames) {
    for (const char* ok : {"1.1.0", "a", "v2_rc-1", "A.b"}) EXPECT_TRUE(game::Patch::is_safe_name(ok)) << ok;
    // Letters, digits, dots, dashes and underscores pass, but not a leading dot, an empty name or
    // more than 64 characters. The last entry passes its length of 3 explicitly, since otherwise
    // the string would end at the zero byte and be just "a", a valid name.
    for (const std::string& bad :
         {std::string(), std::string(".1"), std::string(".."), std::string("1/2"), std::string("1\\2"),
          std::string("1 2"), std::string("é"), std::string(65, 'a'), std::string("a\0b", 3)}) {
        EXPECT_FALSE(game::Patch::is_safe_name(bad)) << bad;
    }
}

TEST(PatchReleasesUrl, TheArgumentWinsOverTheBuiltAddress) {
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> user_args;
        std::string url;
    };
    const std::string built = game::Patch::RELEASES_URL;
    // rfind with position 0 can match just at the start, which makes this a prefix test.
    ASSERT_EQ(built.rfind("https://", 0), 0u) << "the built address is https";
    // A trailing slash is removed, so that joining the version on later gives no double slash. An
    // argument with an empty value counts as not given and the built address is used.
    const std::vector<Case> cases = {
        {{}, {}, built},
        {{"--releases-url=http://127.0.0.1:5/"}, {}, "http://127.0.0.1:5"},
        {{"--", "--releases-url=http://127.0.0.1:6"},
         {"--releases-url=http://127.0.0.1:6"},
         "http://127.0.0.1:6"},
        {{"--releases-url="}, {}, built},
    };
    for (const Case& c : cases) {
        engine::PlatformInfo info;
        info.args = c.args;
        info.user_args = c.user_args;
        // Declared after info, so it is destroyed first and never outlasts the object it was
        // given. It ends with each pass, before the next case registers its own.
        engine::ScopedService<engine::PlatformInfo> scope(info);
        EXPECT_EQ(game::Patch::releases_url(), c.url);
    }
}

}  // namespace
