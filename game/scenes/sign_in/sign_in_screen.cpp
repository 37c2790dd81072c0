/*
 * Builds the sign-in form and carries one request at a time from its fields to the next screen.
 * The button, Enter in the password field and the automatic attempt all go through submit(), which
 * locks the form until _on_reply() runs. No answer leads to the offline screen, any other failure
 * goes back to the form through _fail(), and a good reply settles the remembered credentials,
 * fills the session and opens the menu. `_automatic` marks an attempt made from remembered
 * credentials, which changes what a failure clears.
 */
#include "game/scenes/sign_in/sign_in_screen.h"

#include <memory>
#include <utility>

#include "engine/core/quit.h"
#include "engine/core/screens.h"
#include "engine/platform/url_opener.h"
#include "game/api/auth.h"
#include "game/api/backend.h"
#include "game/scenes/front_end_frame.h"
#include "game/scenes/menu/menu_screen.h"
#include "game/scenes/offline/offline_screen.h"
#include "game/scenes/sign_in/credentials.h"
#include "game/session.h"
#include "game/ui/ornate.h"
#include "game/ui/widgets.h"
#include "game/version.h"

namespace game {

namespace {

// Cuts white space from both ends and keeps it inside: " ann " has begin 1 and end 3, so three
// characters from 1 give "ann". Blank text gives "".
std::string trimmed(const std::string& text) {
    const auto begin = text.find_first_not_of(" \t\r\n\f\v");
    if (begin == std::string::npos) return "";
    const auto end = text.find_last_not_of(" \t\r\n\f\v");
    return text.substr(begin, end - begin + 1);
}

std::unique_ptr<engine::LineEdit> field(const char* name, const char* placeholder, bool secret) {
    auto edit = std::make_unique<engine::LineEdit>("", name);
    edit->set_placeholder(placeholder);
    edit->set_secret(secret);
    edit->set_custom_minimum_size({300, 0});
    edit->set_font_size(20);
    return edit;
}

// A status from a backend that is failing rather than refusing.
bool is_backend_failure(int code) {
    // 429 means too many requests and says nothing about the password, so it counts with the
    // server errors: 503 and 429 give true, 401 gives false.
    return code >= 500 || code == 429;
}

}  // namespace

SignInScreen::SignInScreen() : Screen("SignIn") {
    FrontEnd::add_backdrop(*this);
    engine::VBoxContainer* column = FrontEnd::add_title_column(*this, 12);

    _subtitle = column->emplace_child<engine::Label>(SUBTITLE, "Subtitle");
    _subtitle->set_font(Ornate::serif());
    _subtitle->set_font_size(22);
    _subtitle->set_font_color(engine::Color{0.86f, 0.8f, 0.68f});
    _subtitle->set_outline(4, engine::Color{0, 0, 0, 0.8f});
    _subtitle->set_horizontal_alignment(engine::HorizontalAlignment::CENTER);

    _form = column->emplace_child<engine::PanelContainer>("Form");
    Widgets::make_framed(*_form, 34, 26);
    _form->set_h_size_flags(engine::SizeFlags::SHRINK_CENTER);
    auto* rows = _form->emplace_child<engine::VBoxContainer>("Rows");
    rows->set_separation(8);
    rows->add_child(Widgets::text_label("Username", 18))->set_name("UsernameLabel");
    // The frame is handed the edit; only its plain `field` pointer is kept here for reading and
    // locking the text.
    _username = rows->emplace_child<Widgets::FieldFrame>(field("Username", "username", false))->field;
    rows->add_child(Widgets::text_label("Password", 18))->set_name("PasswordLabel");
    _password = rows->emplace_child<Widgets::FieldFrame>(field("Password", "password", true))->field;

    _remember = rows->emplace_child<engine::CheckBox>("Remember me", "Remember");
    _remember->set_focus_mode(engine::FocusMode::ALL);
    for (bool checked : {false, true}) {
        _remember->set_check_icon(checked, Widgets::check_icon(checked, false));
        _remember->set_check_icon(checked, Widgets::check_icon(checked, true), true);
    }
    Widgets::flat_button(*_remember, 18);

    _sign_in = rows->emplace_child<Widgets::PlaqueButton>(SIGN_IN);
    _sign_in->set_name("SignIn");
    _sign_in->set_h_size_flags(engine::SizeFlags::SHRINK_CENTER);
    _sign_up = rows->emplace_child<Widgets::PlaqueButton>("Sign up");
    _sign_up->set_name("SignUp");
    _sign_up->set_h_size_flags(engine::SizeFlags::SHRINK_CENTER);

    _error = column->add_child(FrontEnd::status_line("Error"));
    _error->set_h_size_flags(engine::SizeFlags::SHRINK_CENTER);
    Version::add_corner(*this);

    _username->text_submitted.connect([this](const std::string&) { _password->grab_focus(); });
    _password->text_submitted.connect([this](const std::string&) { submit(); });
    _sign_in->pressed.connect([this] { submit(); });
    _sign_up->pressed.connect([] { engine::open_url(Backend::sign_up_url()); });
    // Unticking forgets at once, without waiting for a sign-in. Ticking stores nothing yet: saving
    // waits for a good reply.
    _remember->toggled.connect([](bool on) {
        if (!on) Credentials::forget();
    });
}

void SignInScreen::_ready() {
    const std::optional<Credentials::Remembered> remembered = Credentials::read();
    if (!remembered) {
        _username->grab_focus();
        return;
    }
    _username->set_text(remembered->username);
    _password->set_text(remembered->password);
    // Set without the signal, as the box is only being matched to what was read and `toggled` is
    // for the player's own changes.
    _remember->set_button_pressed_no_signal(true);
    _remember->queue_redraw();
    // The fields are filled but nothing is sent; the player has to press the button, which gets
    // the focus.
    if (session().skip_auto_sign_in) {
        _sign_in->grab_focus();
        return;
    }
    // Must be set before submit(), because _on_reply() reads it to tell this attempt from a typed
    // one.
    _automatic = true;
    _form->hide();
    _subtitle->set_text(SUBTITLE_AUTOMATIC);
    submit();
}

void SignInScreen::submit() {
    if (_pending) return;
    _set_pending(true);
    _error->set_text("");
    // Only the user name is trimmed; spaces in a password may belong to it, so it goes out as
    // typed.
    Auth::sign_in(this, trimmed(_username->text()), _password->text(),
                  [this](int code, const engine::json::Json& data) { _on_reply(code, data); });
}

void SignInScreen::_set_pending(bool pending) {
    _pending = pending;
    _sign_in->set_disabled(pending);
    _sign_in->set_label(pending ? SIGNING_IN : SIGN_IN);
    _username->set_editable(!pending);
    _password->set_editable(!pending);
    _remember->set_disabled(pending);
    _sign_up->set_disabled(pending);
}

void SignInScreen::_on_reply(int code, const engine::json::Json& data) {
    // Kept in a local and cleared at once, so a later manual try on this screen is not taken for
    // an automatic one.
    const bool was_automatic = _automatic;
    _automatic = false;
    _set_pending(false);

    if (code == 0) {
        // No answer at all: the remembered credentials stay for the next visit.
        engine::screens().change_to_factory([] { return std::make_unique<OfflineScreen>(); });
        return;
    }
    if (code != 200) {
        if (is_backend_failure(code)) {
            _fail(UNREACHABLE, /*keep_password=*/true);
            return;
        }
        // The remembered password was refused, so it is dropped; otherwise the next visit would
        // send it again. A refused manual try leaves the stored entry alone.
        if (was_automatic) {
            Credentials::forget();
            _remember->set_button_pressed_no_signal(false);
            _remember->queue_redraw();
        }
        _fail(REFUSED, /*keep_password=*/false);
        return;
    }
    const std::string token = engine::json::get_string(data, "token");
    const std::string username = trimmed(engine::json::get_string(data, "username"));
    // Status 200 is not enough: the body must be an object with a usable token and a name that is
    // not blank, or nothing is saved and no session starts.
    if (!data.is_object() || !Auth::is_usable_token(token) || username.empty()) {
        _fail(UNREACHABLE, /*keep_password=*/was_automatic);
        return;
    }
    // Saves the name from the reply, not the typed one. The password field was locked while the
    // request ran, so it still holds what was sent.
    if (_remember->button_pressed()) {
        Credentials::save(username, _password->text());
    } else {
        Credentials::forget();
    }
    // The session is filled before the menu is made, because ProfileBadge reads the user name
    // once, in its constructor.
    session().sign_in(username, token);
    engine::screens().change_to_factory([] { return std::make_unique<MenuScreen>(); });
}

void SignInScreen::_fail(const std::string& message, bool keep_password) {
    // Undoes the hiding done for an automatic attempt, before the focus moves to a control inside
    // the form.
    _form->show();
    _subtitle->set_text(SUBTITLE);
    _error->set_text(message);
    if (!keep_password) _password->set_text("");
    // Focus goes to what the player needs next: the name if it is blank, the button if a kept
    // password can be sent again, otherwise the password field.
    if (trimmed(_username->text()).empty()) {
        _username->grab_focus();
    } else if (keep_password && !_password->text().empty()) {
        _sign_in->grab_focus();
    } else {
        _password->grab_focus();
    }
}

void SignInScreen::_unhandled_input(engine::InputEvent& event) {
    if (!is_cancel_press(event)) return;
    event.set_handled();
    engine::quit_request().request();
}

}  // namespace game
