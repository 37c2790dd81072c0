/*
 * Checks the main menu: the buttons of each build, what Play hands to the map loading screen,
 * moving between pages, signing out and the profile badge. The fixture opens the real screen with
 * a chosen platform and drives it by clicks and keys, then reads focus, the page, the session and
 * the quit request. The badge's text rules are tested apart from the menu, one through its static
 * fitting function and one through a badge built on a session of its own.
 */
#include "game/scenes/menu/menu_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/label.h"
#include "engine/ui/widgets_test_util.h"
#include "game/debug/debug_menu.h"
#include "game/scenes/map_loading/map_loading_screen.h"
#include "game/scenes/menu/profile_badge.h"
#include "game/scenes/sign_in/credentials.h"
#include "game/scenes/sign_in/sign_in_screen.h"
#include "game/settings_page/settings_menu.h"
#include "game/ui/widgets.h"
#include "support/front_end_fixture.h"

namespace {

namespace Key = engine::Key;
using game::MenuScreen;
using game::ProfileBadge;

class Menu : public test_support::FrontEndFixture {
protected:
    // The platform is set before the menu is made because the build decides its buttons and
    // whether it has a debug page. A second call replaces the earlier menu, so pointers into that
    // one must not be used again.
    MenuScreen* open_menu(bool debug_build, bool web = false) {
        set_platform([&](engine::PlatformInfo& p) {
            p.debug_build = debug_build;
            p.web = web;
        });
        open(std::make_unique<MenuScreen>());
        auto* m = current<MenuScreen>();
        EXPECT_NE(m, nullptr);
        return m;
    }
    // Children that are not plaque buttons fail the cast and are skipped. The captions come in
    // child order, so comparing them also checks the order on the page.
    std::vector<std::string> captions(MenuScreen* m) {
        std::vector<std::string> out;
        for (size_t i = 0; i < m->top_page()->child_count(); ++i)
            if (auto* b = dynamic_cast<game::Widgets::PlaqueButton*>(m->top_page()->child(i)))
                out.push_back(b->label());
        return out;
    }
};

TEST_F(Menu, EachBuildHasItsButtonsAndHint) {
    struct Case {
        std::string name;
        bool debug;
        bool web;
        std::vector<std::string> buttons;
        bool hitbox_hint;
    };
    const std::vector<Case> cases = {
        {"release", false, false, {"Play", "Settings", "Sign out", "Quit"}, false},
        {"debug", true, false, {"Play", "Settings", "Debug", "Sign out", "Quit"}, true},
        {"web", false, true, {"Play", "Settings", "Sign out"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MenuScreen* m = open_menu(c.debug, c.web);
        EXPECT_EQ(captions(m), c.buttons);
        EXPECT_EQ(focused(), m->button("Play"));
        EXPECT_EQ(m->debug_page() != nullptr, c.debug);
        // The top page has no hint of its own; the play hint read below is what the map loading
        // screen displays.
        EXPECT_EQ(m->hint()->text(), "");
        const std::string hint = MenuScreen::play_hint();
        EXPECT_EQ(hint.find("F2 for hitboxes") != std::string::npos, c.hitbox_hint);
        // A debug build may add to the hint but must keep PLAY_HINT as its beginning.
        EXPECT_EQ(hint.rfind(MenuScreen::PLAY_HINT, 0), 0u);
        // Esc on the top page quits on every build, the web one included.
        quit.clear();
        key(Key::ESCAPE);
        EXPECT_TRUE(quit.requested());
    }
}

// In a debug build a start map that exists wins, even before the beach is done. Otherwise the
// beach flag picks "town" or "starter_beach". The start seed counts only together with its map:
// "nowhere" with seed 9 falls back to "starter_beach" and -1.
TEST_F(Menu, PlayStartsWhereTheBuildAndTheStarterBeachSay) {
    struct Case {
        std::string name;
        bool debug;
        bool beach_done;
        std::string start_map;
        int64_t start_seed;
        std::string next;
        int64_t seed;
    };
    const std::vector<Case> cases = {
        {"first visit", false, false, "", -1, "starter_beach", -1},
        {"after the beach", false, true, "", -1, "town", -1},
        {"a release build ignores the debug start map", false, true, "cave", 7, "town", -1},
        {"a debug build starts there, with its usual seed", true, true, "cave", -1, "cave", -1},
        {"a debug build with a start seed", true, false, "swamp", 42, "swamp", 42},
        {"a start map that names no map is ignored", true, false, "nowhere", 9, "starter_beach", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game_state.has_completed_starter_beach = c.beach_done;
        settings.debug_start_map = c.start_map;
        settings.debug_start_seed = c.start_seed;
        session.next_map_id.clear();
        session.next_map_seed = -1;
        MenuScreen* m = open_menu(c.debug);
        // Captured at the switch: the map-loading screen that follows rewrites the hand-off.
        std::string next;
        // Starts at 0 and not -1, so a watcher that never ran cannot pass for the usual seed.
        int64_t seed = 0;
        engine::Connection watch = screens.changed.connect([&](engine::Node*) {
            // Keeps the first hand-off seen; a later change of screen must not overwrite it.
            if (next.empty()) {
                next = session.next_map_id;
                seed = session.next_map_seed;
            }
        });
        // A refusal keeps the loading screen up with its giving-up message, so it is still the
        // current screen after the single frame below.
        backend.answer("/maps", {{404}});
        click(m->button("Play"));
        frame();
        // The handler refers to locals of this pass, so it is cut off before they go out of scope.
        watch.disconnect();
        EXPECT_EQ(next, c.next);
        EXPECT_EQ(seed, c.seed);
        EXPECT_NE(current<game::MapLoadingScreen>(), nullptr);
    }
}

// Esc and the Back button both lead one level up, and focus returns to the button that opened the
// page. Only on the top page does Esc ask to quit.
TEST_F(Menu, PagesComeAndGoAndEscStepsBack) {
    MenuScreen* m = open_menu(true);
    click(m->button("Settings"));
    EXPECT_EQ(m->page(), MenuScreen::Page::SETTINGS);
    EXPECT_FALSE(m->top_page()->is_visible_in_tree());
    EXPECT_TRUE(m->settings_page()->is_visible_in_tree());
    EXPECT_EQ(m->hint()->text(), MenuScreen::SETTINGS_HINT);
    EXPECT_EQ(focused(), m->settings_page()->category_button(game::SettingsMenu::GRAPHICS));
    key(Key::ESCAPE);
    EXPECT_FALSE(quit.requested());
    EXPECT_EQ(m->page(), MenuScreen::Page::TOP);
    EXPECT_TRUE(m->top_page()->is_visible_in_tree());
    EXPECT_FALSE(m->settings_page()->is_visible_in_tree());
    EXPECT_EQ(m->hint()->text(), "");
    EXPECT_EQ(focused(), m->button("Settings"));

    click(m->button("Debug"));
    EXPECT_EQ(m->hint()->text(), MenuScreen::DEBUG_HINT);
    EXPECT_TRUE(m->debug_page()->is_visible_in_tree());
    click(m->debug_page()->back_button());
    EXPECT_EQ(focused(), m->button("Debug"));

    click(m->button("Settings"));
    click(m->settings_page()->back_button());
    EXPECT_EQ(m->page(), MenuScreen::Page::TOP);
    EXPECT_EQ(focused(), m->button("Settings"));
    key(Key::ESCAPE);
    EXPECT_TRUE(quit.requested());
}

TEST_F(Menu, SignOutEndsTheSessionAndTheSignInWaits) {
    session.sign_in("ann", "tok");
    // Credentials are saved so that an automatic sign-in would have something to send. Without
    // them the empty request list at the end would prove nothing.
    ASSERT_TRUE(game::Credentials::save("ann", "secret"));
    MenuScreen* m = open_menu(false);
    click(m->button("Sign out"));
    frame();
    EXPECT_TRUE(session.username.empty());
    EXPECT_TRUE(session.token.empty());
    EXPECT_TRUE(session.skip_auto_sign_in);
    auto* sign_in = current<game::SignInScreen>();
    ASSERT_NE(sign_in, nullptr);
    EXPECT_EQ(sign_in->username_field()->text(), "ann");
    // Gives an automatic sign-in half a second in which to show itself.
    run_for(0.5);
    EXPECT_TRUE(backend.sent.empty()) << "no automatic sign-in after a sign-out";
}

TEST_F(Menu, TheBadgeShowsTheUserSignedInWhenTheMenuWasMade) {
    MenuScreen* anonymous = open_menu(false);
    EXPECT_EQ(anonymous->badge(), nullptr);
    session.username = "Zoë";
    MenuScreen* m = open_menu(false);
    ASSERT_NE(m->badge(), nullptr);
    // The session changes after the badge was made; the badge must go on showing the name it
    // started with.
    session.username = "someone else";
    EXPECT_EQ(m->badge()->username(), "Zoë");
    EXPECT_EQ(m->badge()->rect().position, (engine::Vec2{20, 16}));
    EXPECT_EQ(m->badge()->size().y, ProfileBadge::HEIGHT);
}

TEST(ProfileBadgeText, FittingCountsCodePointsAndKeepsOne) {
    // Every code point is 10 px wide at 20 px.
    const auto font = widgets_test::test_font();
    struct Case {
        std::string text;
        float max;
        std::string fitted;
    };
    // At 10 px per code point, 50 px holds five: "abcdef" needs 60, so four letters and the mark
    // remain. The seven two-byte characters shorten to four in the same way, which counting bytes
    // would get wrong. At 35 px two characters and the mark take 30, and a third would make 40. At
    // 5 px nothing fits, yet one character is kept.
    const std::vector<Case> cases = {
        {"", 50, ""},
        {"abcde", 50, "abcde"},
        {"abcdef", 50, "abcd\xE2\x80\xA6"},
        {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 50,
         "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xE2\x80\xA6"},
        {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE5\x90\x8D", 35,
         "\xE6\x97\xA5\xE6\x9C\xAC\xE2\x80\xA6"},
        {"ab", 5, "a\xE2\x80\xA6"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ProfileBadge::_fit(*font, c.text, 20, c.max), c.fitted) << c.text;
    }
}

TEST(ProfileBadgeText, TheMedalShowsTheFirstCharacterUpperCased) {
    struct Case {
        std::string name;
        std::string initial;
    };
    // The first character is taken as a whole code point, not a byte. One without an upper case
    // stays as it is, and an empty name gives an empty initial.
    const std::vector<Case> cases = {
        {"ann", "A"},
        {"\xC3\xA9lodie", "\xC3\x89"},                     // é -> É: two bytes, one character
        {"\xD0\xB6\xD0\xB5\xD0\xBD\xD1\x8F", "\xD0\x96"},  // Cyrillic
        {"9lives", "9"},
        {"", ""},
    };
    for (const Case& c : cases) {
        game::Session session;
        session.username = c.name;
        // Published before the badge is built, because the badge finds its user through this
        // service. Being declared first, it also outlives the badge.
        engine::ScopedService<game::Session> slot(session);
        ProfileBadge badge;
        EXPECT_EQ(badge.initial(), c.initial) << c.name;
    }
}

}  // namespace
