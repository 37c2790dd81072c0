/*
 * Drives ConfigFile from three sides: values stored through the setters, text given to parse(),
 * and files written by save() and read back by load(). Several tests compare serialize() with an
 * exact text, so key order, escapes and the blank line between sections are pinned as well as the
 * values. round_trip() and key_count() serve the tests that check that stored values come back
 * from the text unchanged and bring nothing extra with them. Each test builds its own ConfigFile,
 * so no entries carry over from one test to the next.
 */
#include "engine/io/config_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/io/files.h"
#include "support/temp_dir.h"

namespace {

using engine::ConfigFile;
using Value = ConfigFile::Value;

// The copy starts empty and sees nothing but the text, so whatever it holds afterwards has
// survived both serialize() and parse().
ConfigFile round_trip(const ConfigFile& config) {
    ConfigFile back;
    back.parse(config.serialize());
    return back;
}

// Counts the keys a parsed text holds, to prove nothing extra appeared.
size_t key_count(const std::string& text) {
    size_t keys = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // A last line without a newline ends at the end of the text; start then becomes size + 1,
        // which ends the loop.
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        // Any non-empty line that does not open a section counts as a key. If "x\n[evil]\nkey=1"
        // were written with raw line breaks, its key=1 would be counted on top of the real entry.
        if (!line.empty() && line[0] != '[') ++keys;
        start = end + 1;
    }
    return keys;
}

TEST(ConfigFile, RoundTripsEveryType) {
    // Mixes fractions without an exact binary form (0.1, 2.0 / 3), whole numbers that could be
    // taken for ints, the smallest subnormal, the largest finite double and both zeros.
    const double reals[] = {0.1,
                            -2.5,
                            5.0,
                            1e300,
                            -1e-300,
                            4.9e-324,
                            0.0,
                            -0.0,
                            123456789.0,
                            1e21,
                            1e22,
                            2.0 / 3,
                            std::numeric_limits<double>::max()};
    // The minimum catches a parser that reads the digits first and negates afterwards:
    // 9223372036854775808 does not fit in int64_t, though its negative does.
    const int64_t ints[] = {0, 1, -1, std::numeric_limits<int64_t>::min(),
                            std::numeric_limits<int64_t>::max()};

    ConfigFile config;
    config.set_bool("flags", "on", true);
    config.set_bool("flags", "off", false);
    for (size_t i = 0; i < std::size(ints); ++i) config.set_int("ints", "i" + std::to_string(i), ints[i]);
    for (size_t i = 0; i < std::size(reals); ++i) config.set_real("reals", "r" + std::to_string(i), reals[i]);
    // Holds each byte value from 0 to 255 once, so quotes, backslashes, line breaks, NUL and bytes
    // above 0x7F all have to survive.
    std::string every_byte;
    for (int c = 0; c < 256; ++c) every_byte += static_cast<char>(c);
    config.set_string("strings", "all bytes", every_byte);
    config.set_string("strings", "empty", "");
    // Space around a bare value is trimmed by the parser; space inside the quotes has to stay.
    config.set_string("strings", "spaces", "  padded  ");

    const ConfigFile back = round_trip(config);
    EXPECT_EQ(back.serialize(), config.serialize());
    EXPECT_EQ(back.get("flags", "on"), Value(true));
    EXPECT_EQ(back.get("flags", "off"), Value(false));
    for (size_t i = 0; i < std::size(ints); ++i) {
        EXPECT_EQ(back.get("ints", "i" + std::to_string(i)), Value(ints[i])) << ints[i];
    }
    for (size_t i = 0; i < std::size(reals); ++i) {
        // Stays a real (5.0 must not come back as the int 5) and keeps every bit, sign of zero included.
        const auto v = back.get("reals", "r" + std::to_string(i));
        // An ASSERT, because the std::get below throws when the variant holds another type, and an
        // empty optional must not be dereferenced.
        ASSERT_TRUE(v && std::holds_alternative<double>(*v)) << reals[i];
        EXPECT_EQ(std::get<double>(*v), reals[i]);
        // 0.0 == -0.0 is true, so the comparison above would accept a lost sign.
        EXPECT_EQ(std::signbit(std::get<double>(*v)), std::signbit(reals[i]));
    }
    // The fallback "?" differs from the stored strings, so a missing entry cannot pass for the
    // empty one.
    EXPECT_EQ(back.get_string("strings", "all bytes", "?"), every_byte);
    EXPECT_EQ(back.get_string("strings", "empty", "?"), "");
    EXPECT_EQ(back.get_string("strings", "spaces", "?"), "  padded  ");
}

TEST(ConfigFile, SerializesSortedEscapedText) {
    ConfigFile config;
    // Newline and tab have short escapes in the output, while the bytes 0x01 and 0x7F come out as
    // \x and two upper-case hex digits.
    config.set_string("video", "name", "say \"hi\"\\\n\t\x01\x7f");
    // The calls run against the expected order: video goes in before audio but is printed after
    // it, and volume goes in first but ends up last in its section.
    config.set_int("audio", "volume", 80);
    config.set_real("audio", "gain", 1.5);
    // The ".0" has to be written: a plain 2 would be read back as an int.
    config.set_real("audio", "base", 2.0);
    config.set_bool("audio", "muted", false);
    EXPECT_EQ(config.serialize(),
              "[audio]\n"
              "base=2.0\n"
              "gain=1.5\n"
              "muted=false\n"
              "volume=80\n"
              "\n"
              "[video]\n"
              "name=\"say \\\"hi\\\"\\\\\\n\\t\\x01\\x7F\"\n");
}

TEST(ConfigFile, HostileStringsCannotCreateKeysOrSections) {
    // These values contain what means something in the file format: line breaks followed by
    // headers or assignments, quotes that could close the value early, backslashes, comment marks,
    // text that already looks escaped and a byte order mark. The NUL entry needs its explicit
    // length of 12, or it would stop after "nul".
    const std::string hostile[] = {
        "x\n[evil]\nkey=1",
        "\"\nk=2",
        "\\",
        "\\\"\n[s]",
        "a\r\nb=1\r\n",
        "]=[",
        "[section]",
        "k=\"v\"",
        "; not a comment\n# nor this",
        std::string("nul\0byte\n[x]", 12),
        "\\x41\\n",
        "\xEF\xBB\xBF[bom]",
    };
    ConfigFile config;
    for (size_t i = 0; i < std::size(hostile); ++i)
        config.set_string("s", "k" + std::to_string(i), hostile[i]);
    const std::string text = config.serialize();
    // One key line per stored string; a higher count means that part of a value became a line of
    // its own.
    EXPECT_EQ(key_count(text), std::size(hostile));

    ConfigFile back;
    back.parse(text);
    EXPECT_EQ(back.serialize(), text);
    for (size_t i = 0; i < std::size(hostile); ++i) {
        EXPECT_EQ(back.get_string("s", "k" + std::to_string(i), "?"), hostile[i]);
    }
    // The names come from the values above: [evil] with key=1, the b=1 after a line break, and the
    // [x] header behind the NUL byte.
    EXPECT_FALSE(back.has("evil", "key"));
    EXPECT_FALSE(back.has("s", "b"));
    EXPECT_FALSE(back.has("x", "k"));
}

TEST(ConfigFile, SettersRefuseNamesTheFileCannotHold) {
    engine::LogCapture capture;
    const std::string bad[] = {"",     " a", "a ", "a=b",   "[a", "a]",   "a\nb",
                               "a\rb", ";a", "#a", "a\x01", "\t", "a\x7f"};
    ConfigFile config;
    for (const std::string& name : bad) {
        // Each name is tried once as a section and once as a key, beside a valid partner, so a
        // refusal can come only from the bad name.
        config.set_int(name, "key", 1);
        config.set_string("section", name, "v");
        EXPECT_FALSE(config.has(name, "key"));
        EXPECT_FALSE(config.has("section", name));
        EXPECT_FALSE(ConfigFile::valid_name(name)) << name;
    }
    // Not even the header of the valid "section" may be left behind by a refused setter.
    EXPECT_EQ(config.serialize(), "");
    // Inner spaces, dots, ';' or '#' after the first character and UTF-8 are fine.
    for (const std::string name : {"a b", "ui.scale", "a;b", "a#b", "\xC3\xA9t\xC3\xA9"}) {
        // Using the name in both places sends it through the header line and the key line in one
        // round trip.
        config.set_int(name, name, 7);
        EXPECT_EQ(round_trip(config).get_int(name, name, 0), 7) << name;
    }
}

TEST(ConfigFile, ParsesValueLinesTolerantly) {
    struct Case {
        std::string line;
        std::optional<Value> value;  // nullopt: the line is ignored
    };
    // The comparison in the loop covers the variant's type as well as its value, so each case
    // spells out int64_t or std::string: 42 read as a real would not match. Numbers out of range,
    // such as 99999999999999999999 and 1e999, count as bad lines and are neither clamped nor
    // turned into another type.
    const Case cases[] = {
        {"k=true", Value(true)},
        {"k=false", Value(false)},
        {"k=42", Value(int64_t{42})},
        {"k=-7", Value(int64_t{-7})},
        {"k=+5", Value(int64_t{5})},
        {"k=9223372036854775807", Value(std::numeric_limits<int64_t>::max())},
        {"k=1.5", Value(1.5)},
        {"k=-.5", Value(-0.5)},
        {"k=1e3", Value(1000.0)},
        {"k=2E-2", Value(0.02)},
        {"k=\"hi\"", Value(std::string("hi"))},
        {"k=\"\"", Value(std::string())},
        {"k=\"a=b;c#d[e]\"", Value(std::string("a=b;c#d[e]"))},
        {"k=\"\\x41\\x7a\\t\"", Value(std::string("Az\t"))},
        {"  k  =  42  ", Value(int64_t{42})},
        {"\tk\t=\ttrue\r", Value(true)},
        {"k=42 ; volume", Value(int64_t{42})},
        {"k=\"x\" # note", Value(std::string("x"))},
        {"k=\"x\";note", Value(std::string("x"))},
        // Ignored:
        {"k", std::nullopt},
        {"k=", std::nullopt},
        {"=5", std::nullopt},
        {"k=True", std::nullopt},
        {"k=yes", std::nullopt},
        {"k=abc", std::nullopt},
        {"k=42abc", std::nullopt},
        {"k=4 2", std::nullopt},
        {"k=1.5.2", std::nullopt},
        {"k=1e", std::nullopt},
        {"k=.", std::nullopt},
        {"k=++1", std::nullopt},
        {"k=+-1", std::nullopt},
        {"k=0x10", std::nullopt},
        {"k=99999999999999999999", std::nullopt},
        {"k=nan", std::nullopt},
        {"k=-nan", std::nullopt},
        {"k=inf", std::nullopt},
        {"k=-inf", std::nullopt},
        {"k=infinity", std::nullopt},
        {"k=1e999", std::nullopt},
        {"k=-1e999", std::nullopt},
        {"k=\"unterminated", std::nullopt},
        {"k=\"bad escape \\q\"", std::nullopt},
        {"k=\"short hex \\x4\"", std::nullopt},
        {"k=\"bad hex \\xZZ\"", std::nullopt},
        {"k=\"ends in backslash\\", std::nullopt},
        {"k=\"x\" junk", std::nullopt},
        {"k=\"x\"\"y\"", std::nullopt},
        {"k=unquoted text", std::nullopt},
    };
    for (const Case& c : cases) {
        ConfigFile config;
        // A second section follows the tested line, so ok=1 shows where parsing resumes. With an
        // unterminated string this also proves that the open quote ends at its line and does not
        // swallow [t].
        config.parse("[s]\n" + c.line + "\n[t]\nok=1\n");
        // A missing key gives an empty optional, so accepted and ignored lines share one
        // comparison.
        EXPECT_EQ(config.get("s", "k"), c.value) << c.line;
        EXPECT_EQ(config.get_int("t", "ok", 0), 1) << c.line;  // a bad line never spoils the rest
    }
}

TEST(ConfigFile, ParsesSectionsCommentsAndLineEndings) {
    ConfigFile config;
    // A broken header still ends the section before it, so each lost key has no section to go to
    // until the next good header. Opening [audio] again adds to the entries it already has.
    config.parse(
        "\xEF\xBB\xBF"
        "orphan=1\n"  // before any section
        "; comment\n"
        "# comment=2\n"
        "\n"
        "  [ audio ]  \n"
        "volume=80\r\n"
        "volume=90\n"  // the later duplicate wins
        "[]\n"         // broken headers: their keys must not land in [audio]
        "lost=1\n"
        "[a=b]\n"
        "lost=2\n"
        "[unclosed\n"
        "lost=3\n"
        "[x]junk\n"
        "lost=4\n"
        "[audio] ; back again\n"
        "muted=true\n"
        "[video]\n"
        "scale=1.25");  // no final newline
    // [audio] appears once, with volume from its first block and muted from its second.
    EXPECT_EQ(config.serialize(), "[audio]\nmuted=true\nvolume=90\n\n[video]\nscale=1.25\n");
}

TEST(ConfigFile, TypedGettersFallBack) {
    ConfigFile config;
    config.set_bool("s", "bool", true);
    config.set_int("s", "int", 12);
    config.set_int("s", "big", std::numeric_limits<int64_t>::max());
    config.set_real("s", "whole", 3.0);
    config.set_real("s", "half", 3.5);
    config.set_real("s", "huge", 1e19);
    // 2^63 is one more than the largest int64_t, while -2^63 is exactly the smallest. Converting
    // the int64_t maximum to double rounds it up to 2^63, so a range check of the form value <=
    // maximum would let two63 through.
    config.set_real("s", "two63", 9223372036854775808.0);
    config.set_real("s", "minus_two63", -9223372036854775808.0);
    config.set_string("s", "text", "12");

    EXPECT_EQ(config.get_bool("s", "bool", false), true);
    // Nothing is converted to bool: the int 12 does not count as true.
    EXPECT_EQ(config.get_bool("s", "int", false), false);
    EXPECT_EQ(config.get_bool("s", "text", false), false);
    EXPECT_EQ(config.get_bool("s", "missing", true), true);
    EXPECT_EQ(config.get_bool("missing", "bool", false), false);

    EXPECT_EQ(config.get_int("s", "int", -1), 12);
    // A real is given as an int when it is whole and in range: 3.0 becomes 3, while 3.5 is not
    // rounded and falls back.
    EXPECT_EQ(config.get_int("s", "whole", -1), 3);
    EXPECT_EQ(config.get_int("s", "half", -1), -1);
    EXPECT_EQ(config.get_int("s", "huge", -1), -1);
    EXPECT_EQ(config.get_int("s", "two63", -1), -1);
    EXPECT_EQ(config.get_int("s", "minus_two63", -1), std::numeric_limits<int64_t>::min());
    EXPECT_EQ(config.get_int("s", "bool", -1), -1);
    EXPECT_EQ(config.get_int("s", "text", -1), -1);

    EXPECT_EQ(config.get_real("s", "half", 0.0), 3.5);
    EXPECT_EQ(config.get_real("s", "int", 0.0), 12.0);
    // The largest int64_t has 63 significant bits and a double keeps 53, so it rounds up to 2^63.
    // An int is widened even where that costs precision.
    EXPECT_EQ(config.get_real("s", "big", 0.0), 9223372036854775808.0);
    EXPECT_EQ(config.get_real("s", "bool", -1.0), -1.0);
    EXPECT_EQ(config.get_real("s", "text", -1.0), -1.0);

    EXPECT_EQ(config.get_string("s", "text", "?"), "12");
    EXPECT_EQ(config.get_string("s", "int", "?"), "?");
    EXPECT_EQ(config.get("s", "missing"), std::nullopt);
}

TEST(ConfigFile, NonFiniteRealsAreNeverStored) {
    engine::LogCapture capture;
    ConfigFile config;
    // nan and inf are among the spellings parse() ignores, so a stored one would be lost on the
    // next load.
    for (const double bad :
         {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
          -std::numeric_limits<double>::infinity()}) {
        config.set_real("s", "new", bad);
        EXPECT_FALSE(config.has("s", "new"));
        // The refused call has to leave an existing value as it was, neither overwriting nor
        // erasing it.
        config.set_real("s", "kept", 2.5);
        config.set_real("s", "kept", bad);
        EXPECT_EQ(config.get_real("s", "kept", 0.0), 2.5);
    }
    EXPECT_EQ(config.serialize(), "[s]\nkept=2.5\n");
}

TEST(ConfigFile, EraseDropsEmptySections) {
    ConfigFile config;
    config.set_int("a", "x", 1);
    config.set_int("b", "y", 2);
    config.erase("a", "x");
    // The key is already gone here, and the next call names a section that was never there; both
    // must do nothing.
    config.erase("a", "x");
    config.erase("missing", "x");
    EXPECT_FALSE(config.has("a", "x"));
    // Section a lost its last key, so its header has to go too.
    EXPECT_EQ(config.serialize(), "[b]\ny=2\n");
    config.clear();
    EXPECT_EQ(config.serialize(), "");
}

TEST(ConfigFile, SaveAndLoadThroughFiles) {
    const test_support::TempDir tmp{"config"};
    // With an empty path the names below would start at the file system root, as in
    // /sub/settings.cfg.
    ASSERT_FALSE(tmp.path().empty());
    const std::string& dir = tmp.path();
    // Nothing creates sub beforehand, so save() has to make the folder.
    const std::string path = dir + "/sub/settings.cfg";
    engine::LogCapture capture;

    ConfigFile config;
    config.set_string("player", "name", "Ann \"the\" [brave]\n");
    config.set_real("video", "scale", 1.0);
    ASSERT_TRUE(config.save(path));

    ConfigFile loaded;
    loaded.set_int("stale", "value", 1);
    ASSERT_TRUE(loaded.load(path));
    EXPECT_FALSE(loaded.has("stale", "value"));  // load replaces, never merges
    EXPECT_EQ(loaded.serialize(), config.serialize());

    EXPECT_FALSE(loaded.load(dir + "/missing.cfg"));
    // A failed load empties the object as well, so the entries of the earlier load do not linger.
    EXPECT_EQ(loaded.serialize(), "");
    EXPECT_FALSE(loaded.load(dir));  // a folder is unreadable
    EXPECT_FALSE(config.save(dir));  // and cannot be replaced
}

}  // namespace
