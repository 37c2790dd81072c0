/*
 * Drives the sign-in screen against a scripted backend and checks what the player sees, what is
 * sent, and what stays remembered afterwards. A test prepares the remembered pair, the session
 * flag and the reply first, then opens the screen, because the automatic attempt is sent on
 * opening. Time then moves only as far as the test runs it, so a delayed reply leaves a window in
 * which the pending state can be checked. Outcomes are read from the current screen, the session,
 * and the two places that hold the pair: a config file for the name and a secret store for the
 * password.
 */
#include "game/scenes/sign_in/sign_in_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/io/config_file.h"
#include "engine/io/files.h"
#include "game/scenes/menu/menu_screen.h"
#include "game/scenes/offline/offline_screen.h"
#include "game/scenes/sign_in/credentials.h"
#include "game/ui/widgets.h"
#include "support/front_end_fixture.h"

namespace {

using engine::json::Json;
using game::SignInScreen;
using test_support::ScriptedBackend;
namespace Credentials = game::Credentials;
namespace Key = engine::Key;

// The name differs from the "ann" used in the tests by its capital and its padding, so a check for
// "Ann" passes only if the reply's name was taken and trimmed.
const Json GOOD{{"token", "tok-123"}, {"username", " Ann "}};

class SignIn : public test_support::FrontEndFixture {
protected:
    void remember(const std::string& user, const std::string& password) {
        // A failed ASSERT leaves only this helper; the calling test is marked failed but runs on.
        ASSERT_TRUE(Credentials::save(user, password));
    }
    SignInScreen* open_sign_in() {
        open(std::make_unique<SignInScreen>());
        auto* s = current<SignInScreen>();
        // ASSERT needs a function returning void, so this can only be an EXPECT. On failure the
        // caller still receives null.
        EXPECT_NE(s, nullptr);
        return s;
    }
    // Frames until the reply has been handled (the request is gone from the screen).
    void answer_all() { run_for(0.05); }
    bool remembered() const { return Credentials::read().has_value(); }
    std::string stored_password() { return secrets.lookup(Credentials::ENTRY).value_or("<none>"); }
    Json last_body() const {
        // With nothing sent this gives a null Json, so a body comparison fails cleanly instead of
        // calling back() on an empty list.
        return backend.sent.empty() ? Json() : backend.sent.back().body.value_or(Json());
    }
};

TEST_F(SignIn, WithNothingRememberedTheFormWaitsForThePlayer) {
    SignInScreen* s = open_sign_in();
    EXPECT_TRUE(s->form()->is_visible());
    EXPECT_EQ(s->subtitle()->text(), SignInScreen::SUBTITLE);
    EXPECT_EQ(focused(), s->username_field());
    EXPECT_FALSE(s->remember_box()->button_pressed());
    // Half a second gives an unwanted automatic request time to show up before the list is
    // checked.
    run_for(0.5);
    EXPECT_TRUE(backend.sent.empty());
}

TEST_F(SignIn, TheAutomaticAttemptHidesTheFormAndSendsTheRememberedPair) {
    remember("ann", "secret");
    // The one-second delay holds the attempt open while the hidden form and the subtitle are
    // checked; running 1.1 seconds below then passes it.
    backend.answer("/sign-in", {{200, GOOD, /*after=*/1.0}});
    SignInScreen* s = open_sign_in();
    EXPECT_TRUE(s->automatic());
    EXPECT_FALSE(s->form()->is_visible());
    EXPECT_EQ(s->subtitle()->text(), SignInScreen::SUBTITLE_AUTOMATIC);
    ASSERT_EQ(backend.count("/sign-in"), 1u);
    EXPECT_EQ(last_body(), (Json{{"username", "ann"}, {"password", "secret"}}));
    EXPECT_FALSE(backend.sent[0].auth);
    run_for(1.1);
    ASSERT_NE(current<game::MenuScreen>(), nullptr);
    EXPECT_EQ(session.username, "Ann") << "the reply's name, trimmed";
    EXPECT_EQ(session.token, "tok-123");
    const auto again = Credentials::read();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->username, "Ann") << "the name saved is the one the backend answered with";
    EXPECT_EQ(again->password, "secret");
}

TEST_F(SignIn, OnlyARefusalOfTheAutomaticAttemptForgetsTheRememberedPair) {
    struct Case {
        int code;
        bool refused;
    };
    // The split is not simply 4xx against 5xx: 429 counts as a backend failure, so it keeps the
    // pair just as 500 and 503 do, while 400 and 404 forget it like 401.
    for (const Case& c : {Case{401, true}, Case{403, true}, Case{404, true}, Case{400, true},
                          Case{503, false}, Case{500, false}, Case{429, false}}) {
        SCOPED_TRACE(c.code);
        // Saved anew each round, since a refused round has just removed the pair.
        remember("ann", "secret");
        backend.answer("/sign-in", {{c.code}});
        SignInScreen* s = open_sign_in();
        answer_all();
        ASSERT_EQ(current<SignInScreen>(), s);
        EXPECT_TRUE(s->form()->is_visible());
        EXPECT_EQ(s->subtitle()->text(), SignInScreen::SUBTITLE);
        EXPECT_FALSE(s->pending());
        EXPECT_EQ(s->username_field()->text(), "ann");
        if (c.refused) {
            EXPECT_EQ(s->error_line()->text(), SignInScreen::REFUSED);
            EXPECT_EQ(s->password_field()->text(), "");
            EXPECT_FALSE(s->remember_box()->button_pressed());
            EXPECT_EQ(focused(), s->password_field());
            EXPECT_FALSE(remembered());
            // An empty read() does not prove that both places were cleared, so the file and the
            // secret entry are each checked too.
            EXPECT_FALSE(engine::files::exists(Credentials::file_path()));
            EXPECT_EQ(stored_password(), "<none>");
        } else {
            // The backend failed; nobody was refused.
            EXPECT_EQ(s->error_line()->text(), SignInScreen::UNREACHABLE);
            EXPECT_EQ(s->password_field()->text(), "secret");
            EXPECT_TRUE(s->remember_box()->button_pressed());
            EXPECT_EQ(focused(), s->sign_in_button());
            EXPECT_TRUE(remembered());
        }
        EXPECT_TRUE(session.token.empty());
    }
}

TEST_F(SignIn, AnUnusableGoodReplyKeepsTheRememberedPair) {
    struct Case {
        std::string name;
        Json data;
    };
    // All of these arrive with status 200, so the screen has to judge the content as well. A bad
    // one is treated as a backend failure, not as a refusal.
    const std::vector<Case> cases = {
        {"no token", Json{{"username", "ann"}}},
        {"empty token", Json{{"token", ""}, {"username", "ann"}}},
        {"a token that could inject a header", Json{{"token", "a\r\nX-Evil: 1"}, {"username", "ann"}}},
        {"a user name of spaces", Json{{"token", "t"}, {"username", "   "}}},
        {"not an object", Json::array({"t", "ann"})},
        {"no body", Json()},
    };
    for (const Case& c : cases) {
        for (bool automatic : {true, false}) {
            SCOPED_TRACE(c.name + (automatic ? " (automatic)" : " (typed)"));
            Credentials::forget();
            remember("ann", "secret");
            // The session outlives a round, so the flag is set both ways each time. Left true by a
            // typed round, it would stop the next automatic one from sending.
            session.skip_auto_sign_in = !automatic;
            backend.answer("/sign-in", {{200, c.data}});
            SignInScreen* s = open_sign_in();
            // Nothing is typed here: the form was already filled from the remembered pair.
            if (!automatic) s->submit();
            answer_all();
            ASSERT_EQ(current<SignInScreen>(), s);
            EXPECT_EQ(s->error_line()->text(), SignInScreen::UNREACHABLE);
            EXPECT_TRUE(s->form()->is_visible());
            EXPECT_TRUE(s->remember_box()->button_pressed());
            EXPECT_TRUE(remembered());
            EXPECT_TRUE(session.token.empty());
            // The message is the same either way, but the password field is not: an automatic
            // attempt leaves "secret" in place with the button focused, while a submitted one
            // empties the field and puts the focus there.
            if (automatic) {
                EXPECT_EQ(s->password_field()->text(), "secret");
                EXPECT_EQ(focused(), s->sign_in_button());
            } else {
                EXPECT_EQ(s->password_field()->text(), "");
                EXPECT_EQ(focused(), s->password_field());
            }
        }
    }
}

TEST_F(SignIn, ATypedAttemptThatIsRefusedNeverForgets) {
    remember("ann", "secret");
    session.skip_auto_sign_in = true;
    backend.answer("/sign-in", {{401}});
    SignInScreen* s = open_sign_in();
    EXPECT_EQ(focused(), s->sign_in_button()) << "after a sign-out the filled form waits";
    EXPECT_TRUE(s->remember_box()->button_pressed());
    run_for(0.5);
    EXPECT_TRUE(backend.sent.empty()) << "nothing is sent until the player submits";
    // The focus is on the sign-in button, so Enter presses it.
    key(Key::ENTER);
    answer_all();
    EXPECT_EQ(backend.count("/sign-in"), 1u);
    EXPECT_EQ(s->error_line()->text(), SignInScreen::REFUSED);
    EXPECT_EQ(s->password_field()->text(), "");
    // The same 401 that clears the pair after an automatic attempt leaves the tick, the file and
    // the secret alone here.
    EXPECT_TRUE(s->remember_box()->button_pressed());
    EXPECT_TRUE(remembered());
    EXPECT_EQ(stored_password(), "secret");
}

TEST_F(SignIn, EnterMovesToThePasswordThenSubmitsOnceWhilePending) {
    // The reply is held for half a second so that the second Enter, the click and the direct
    // submit() all land while the first request is pending.
    backend.answer("/sign-in", {{200, GOOD, /*after=*/0.5}});
    SignInScreen* s = open_sign_in();
    type("   ");
    key(Key::ENTER);
    EXPECT_EQ(focused(), s->password_field());
    type("pw");
    key(Key::ENTER);
    key(Key::ENTER);
    EXPECT_TRUE(s->pending());
    EXPECT_TRUE(s->sign_in_button()->is_disabled());
    EXPECT_EQ(s->sign_in_button()->label(), SignInScreen::SIGNING_IN);
    EXPECT_FALSE(s->username_field()->editable());
    EXPECT_FALSE(s->password_field()->editable());
    EXPECT_TRUE(s->remember_box()->is_disabled());
    EXPECT_TRUE(s->sign_up_button()->is_disabled());
    // Two further routes are tried: the disabled button, and submit() itself, which must hold back
    // even when no widget stands in the way.
    click(s->sign_in_button());
    s->submit();
    EXPECT_EQ(backend.count("/sign-in"), 1u) << "one request, however often it is asked for";
    EXPECT_EQ(last_body(), (Json{{"username", ""}, {"password", "pw"}})) << "spaces alone are no name";
    run_for(0.6);
    EXPECT_NE(current<game::MenuScreen>(), nullptr);
    EXPECT_FALSE(remembered()) << "signed in without Remember me: nothing is kept";
}

TEST_F(SignIn, NoAnswerOpensTheOfflineScreenAndKeepsTheRememberedPair) {
    remember("ann", "secret");
    backend.answer("/sign-in", {{0, Json(), 0.0, false, /*cannot_start=*/true}});
    // The request cannot start: its answer comes at once, and the switch at the frame's end.
    open(std::make_unique<SignInScreen>());
    // open_sign_in() would fail its own check if the screen had already been switched, so the
    // screen is opened directly.
    frame();
    EXPECT_NE(current<game::OfflineScreen>(), nullptr);
    EXPECT_TRUE(remembered());
}

TEST_F(SignIn, AnEarlierBuildsFileSignsInAndIsRewrittenWithoutThePassword) {
    // This layout keeps the password in the file itself, next to the name.
    ASSERT_TRUE(engine::files::write_text_atomic(
        Credentials::file_path(), "[auth]\nremember=true\nusername=\"ann\"\npassword=\"old-pw\"\n"));
    backend.answer("/sign-in", {{200, GOOD}});
    open_sign_in();
    // Checked before the reply is handled, so the rewrite cannot depend on the sign-in succeeding.
    EXPECT_EQ(engine::files::read_text(Credentials::file_path())->find("old-pw"), std::string::npos)
        << "rewritten the moment it was read";
    EXPECT_EQ(last_body(), (Json{{"username", "ann"}, {"password", "old-pw"}}));
    answer_all();
    ASSERT_NE(current<game::MenuScreen>(), nullptr);
    // After success the pair is split: the file holds the tick and the reply's name, "Ann" in
    // place of "ann", and the password is found only in the secret store.
    engine::ConfigFile cfg;
    ASSERT_TRUE(cfg.load(Credentials::file_path()));
    EXPECT_TRUE(cfg.get_bool("auth", "remember", false));
    EXPECT_EQ(cfg.get_string("auth", "username", ""), "Ann");
    EXPECT_FALSE(cfg.has("auth", "password"));
    EXPECT_EQ(stored_password(), "old-pw");
}

TEST_F(SignIn, UntickingRememberMeForgetsAtOnceAndTickingKeepsNothingYet) {
    remember("ann", "secret");
    // Without this the remembered pair would be sent on opening and the form hidden, leaving no
    // box to click.
    session.skip_auto_sign_in = true;
    SignInScreen* s = open_sign_in();
    // The box starts ticked because a pair is remembered, so the first click unticks it.
    click(s->remember_box());
    EXPECT_FALSE(s->remember_box()->button_pressed());
    EXPECT_FALSE(remembered());
    click(s->remember_box());
    EXPECT_TRUE(s->remember_box()->button_pressed());
    EXPECT_FALSE(remembered()) << "kept only at the next successful sign-in";
}

TEST_F(SignIn, SignUpOpensTheBackendsPageAndEscQuits) {
    SignInScreen* s = open_sign_in();
    click(s->sign_up_button());
    ASSERT_EQ(urls.opened.size(), 1u);
    EXPECT_EQ(urls.opened[0], "http://127.0.0.1:7847/sign-up");
    EXPECT_EQ(current<SignInScreen>(), s);
    EXPECT_FALSE(quit.requested());
    // The repeat goes first: after a real press the quit request would already be set and could
    // not show whether the repeat was ignored.
    key(Key::ESCAPE, /*echo=*/true);
    EXPECT_FALSE(quit.requested()) << "a held key's repeat is no press";
    key(Key::ESCAPE);
    EXPECT_TRUE(quit.requested());
}

}  // namespace
