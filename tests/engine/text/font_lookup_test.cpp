/*
 * Tests how a list of wanted family names becomes a font file, first with a scripted matcher and
 * then with the system's own. A matcher nearly always answers with something, so the central rule
 * is that an answer counts only if its face carries the family that was asked for, or if the
 * family was a generic one such as serif. FakeMatcher records each question, which lets the tests
 * check where the search stops. The later tests go through find_font, default_font and
 * load_font_file to check that faces are shared and that failures return null.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/io/files.h"
#include "engine/text/font.h"
#include "engine/text/font_lookup.h"

namespace {

using engine::fonts::FontResolver;
using engine::fonts::FoundFont;

// Behaves like a system matcher: installed families answer with themselves, anything else
// with the substitute, and it records what was asked.
struct FakeMatcher {
    // The key is only a label and fixes the search order; matching looks at the families listed in
    // the font itself.
    std::map<std::string, FoundFont> installed;
    FoundFont substitute{"/fonts/Substitute.ttf", 0, {"Substitute Sans"}};
    std::vector<std::pair<std::string, int>> asked;

    // The returned function holds a pointer to this matcher, so it must not outlive it.
    FontResolver resolver() {
        return [this](const std::string& family, int weight) -> std::optional<FoundFont> {
            // Recorded before any matching, so questions answered with the substitute are counted
            // too.
            asked.emplace_back(family, weight);
            for (const auto& [name, font] : installed) {
                for (const std::string& own : font.families) {
                    if (engine::fonts::same_family(own, family)) return font;
                }
            }
            // Never answers with nothing, which leaves it to lookup_font to notice that the family
            // is a different one.
            return substitute;
        };
    }
};

// In the first case Cinzel gets the substitute, whose family differs, so it is turned down; Noto
// Serif matches and the search ends after 2 questions without reaching DejaVu Sans.
TEST(FontLookup, WalksTheListUntilAFamilyMatches) {
    FakeMatcher matcher;
    matcher.installed["Noto Serif"] = FoundFont{"/fonts/NotoSerif.ttf", 0, {"Noto Serif"}};
    matcher.installed["DejaVu Sans"] =
        FoundFont{"/fonts/DejaVuSansCondensed.ttf", 2, {"DejaVu Sans", "DejaVu Sans Condensed"}};

    struct Case {
        const char* name;
        std::vector<std::string> families;
        std::string expected_path;  // empty: nothing found
        // The number of times the matcher must be asked. It shows that the search stops at the
        // first match and that blank names are dropped without a question.
        size_t asked;
    };
    const Case cases[] = {
        {"first missing, second found", {"Cinzel", "Noto Serif", "DejaVu Sans"}, "/fonts/NotoSerif.ttf", 2},
        {"case and blanks ignored", {"Cinzel", "dejavusans"}, "/fonts/DejaVuSansCondensed.ttf", 2},
        {"second family name of a face", {" DEJAVU sans condensed "}, "/fonts/DejaVuSansCondensed.ttf", 1},
        {"none installed", {"Cinzel", "Trajan Pro"}, "", 2},
        {"substitute's own family counts", {"Cinzel", "Substitute Sans"}, "/fonts/Substitute.ttf", 2},
        {"generic family takes the substitute", {"Cinzel", "serif"}, "/fonts/Substitute.ttf", 2},
        {"empty names skipped", {"", "  ", "Noto Serif"}, "/fonts/NotoSerif.ttf", 1},
        {"empty list", {}, "", 0},
    };
    for (const Case& c : cases) {
        // The matcher is shared by all cases, so the record has to be emptied for the count to
        // belong to one case.
        matcher.asked.clear();
        const auto found = engine::fonts::lookup_font(c.families, 700, matcher.resolver());
        if (c.expected_path.empty()) {
            EXPECT_FALSE(found.has_value()) << c.name;
        } else {
            ASSERT_TRUE(found.has_value()) << c.name;
            EXPECT_EQ(found->path, c.expected_path) << c.name;
        }
        EXPECT_EQ(matcher.asked.size(), c.asked) << c.name;
        for (const auto& [family, weight] : matcher.asked) EXPECT_EQ(weight, 700) << c.name;
    }
    const auto face = engine::fonts::lookup_font({"DejaVu Sans"}, 400, matcher.resolver());
    ASSERT_TRUE(face.has_value());
    // One file can hold several faces, so the index must be handed on along with the path.
    EXPECT_EQ(face->face_index, 2);
}

TEST(FontLookup, NoAnswerOrNoResolverFindsNothing) {
    const FontResolver nothing = [](const std::string&, int) { return std::optional<FoundFont>{}; };
    // The generic name is in the list because it accepts any answer; it still finds nothing when
    // there is no answer at all.
    EXPECT_FALSE(engine::fonts::lookup_font({"DejaVu Sans", "serif"}, 400, nothing).has_value());
    // Calling an empty std::function throws, so lookup_font has to test the resolver before using
    // it.
    EXPECT_FALSE(engine::fonts::lookup_font({"DejaVu Sans"}, 400, FontResolver{}).has_value());
    // An answer without a file is no font.
    const FontResolver no_file = [](const std::string& family, int) {
        // Echoes the requested family, so the name check passes and only the empty path can rule
        // the answer out.
        return std::optional<FoundFont>(FoundFont{"", 0, {family}});
    };
    EXPECT_FALSE(engine::fonts::lookup_font({"DejaVu Sans"}, 400, no_file).has_value());
}

TEST(FontLookup, FamilyNamesCompareIgnoringCaseAndBlanks) {
    EXPECT_TRUE(engine::fonts::same_family("DejaVu Sans", "dejavusans"));
    EXPECT_TRUE(engine::fonts::same_family("  Noto\tSerif ", "NOTO SERIF"));
    EXPECT_FALSE(engine::fonts::same_family("DejaVu Sans", "DejaVu Serif"));
    // One name being the start of the other is not enough, or a proportional face could stand in
    // for the monospaced one.
    EXPECT_FALSE(engine::fonts::same_family("DejaVu Sans", "DejaVu Sans Mono"));
    EXPECT_TRUE(engine::fonts::is_generic_family("Sans-Serif"));
    EXPECT_FALSE(engine::fonts::is_generic_family("DejaVu Serif"));
}

TEST(FontLookup, SystemFindsDejaVuAndNotNonsense) {
    // The made-up name comes first, so the result also shows that the system's substitute for it
    // was turned down.
    const auto regular = engine::fonts::lookup_system_font({"No Such Family Qwxz", "DejaVu Sans"}, 400);
    ASSERT_TRUE(regular.has_value()) << "fonts-dejavu-core is expected to be installed";
    EXPECT_NE(regular->path.find("DejaVuSans"), std::string::npos) << regular->path;
    const auto bold = engine::fonts::lookup_system_font({"DejaVu Sans"}, 700);
    ASSERT_TRUE(bold.has_value());
    // A different file for the same family shows that the weight reaches the system matcher.
    EXPECT_NE(bold->path, regular->path);
    EXPECT_NE(bold->path.find("Bold"), std::string::npos) << bold->path;

    EXPECT_FALSE(engine::fonts::lookup_system_font({"No Such Family Qwxz"}, 400).has_value());
    // A generic family names no font itself; the system's pick for it is the answer.
    EXPECT_TRUE(engine::fonts::lookup_system_font({"No Such Family Qwxz", "serif"}, 700).has_value());
    // find_font reports a miss as null and does not fall back to the default font.
    EXPECT_EQ(engine::find_font({"No Such Family Qwxz"}), nullptr);

    const auto font = engine::find_font({"No Such Family Qwxz", "DejaVu Sans"});
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->family(), "DejaVu Sans");
    // Compares pointers: another spelling and a shorter list must still lead to the same object,
    // so its atlas pages are shared too.
    EXPECT_EQ(engine::find_font({"dejavu sans"}), font) << "one face, one shared font";
}

TEST(FontLookup, DefaultFontIsDejaVuAndCached) {
    const auto font = engine::default_font();
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->family(), "DejaVu Sans");
    // Pointer equality again: a second call must not open the face a second time.
    EXPECT_EQ(engine::default_font(), font);
    EXPECT_TRUE(engine::fonts::first_installed_font().has_value());
}

TEST(FontLookup, LoadFontFileFailsSoftly) {
    const std::string not_a_font = testing::TempDir() + "font_lookup_not_a_font.ttf";
    // A file that exists but holds no font takes a different path from a missing one, and each has
    // its own warning below.
    ASSERT_TRUE(engine::files::write_text_atomic(not_a_font, "this is plain text, not a font"));
    engine::LogCapture log;
    EXPECT_EQ(engine::load_font_file(""), nullptr);
    EXPECT_EQ(engine::load_font_file("/no/such/font.ttf"), nullptr);
    EXPECT_TRUE(log.contains(engine::LogLevel::WARNING, "font \"/no/such/font.ttf\" not found"));
    EXPECT_EQ(engine::load_font_file(not_a_font), nullptr);
    EXPECT_TRUE(
        log.contains(engine::LogLevel::WARNING, "font file \"" + not_a_font + "\" could not be read"));
    // The checks above are non-fatal, so the temporary file is removed even when one of them
    // fails.
    engine::files::remove(not_a_font);
}

}  // namespace
