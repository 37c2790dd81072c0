#pragma once
// The sign-in screen: a user name and a password, or an automatic attempt with the remembered
// credentials. Success starts the session and opens the main menu; no answer at all opens the
// offline screen.
//
// Replies: 200 with a usable token and user name signs in. A refusal (a 4xx other than 429)
// reads "Unknown adventurer. Try again." and empties the password; on the automatic attempt it
// also forgets the remembered credentials. A failing backend (5xx or 429) refuses nobody: it
// reads "The dungeon is unreachable." and keeps the remembered credentials and the password.
// A 200 that cannot be used reads the same and keeps the credentials too.
#include <string>

#include "engine/io/json.h"
#include "engine/ui/check_box.h"
#include "engine/ui/containers.h"
#include "engine/ui/label.h"
#include "engine/ui/line_edit.h"
#include "game/scenes/screen.h"

namespace game {

namespace Widgets {
class PlaqueButton;
}

class SignInScreen : public Screen {
public:
    static constexpr const char* SUBTITLE = "Identify yourself.";
    static constexpr const char* SUBTITLE_AUTOMATIC = "Signing you in.";
    static constexpr const char* SIGN_IN = "Sign in";
    static constexpr const char* SIGNING_IN = "Signing in...";
    static constexpr const char* REFUSED = "Unknown adventurer. Try again.";
    static constexpr const char* UNREACHABLE = "The dungeon is unreachable.";

    SignInScreen();

    // "Sign in", Enter in the password field and the automatic attempt all come here; ignored
    // while a request is on its way.
    void submit();
    bool pending() const { return _pending; }
    bool automatic() const { return _automatic; }

    // The parts, for tests.
    engine::LineEdit* username_field() const { return _username; }
    engine::LineEdit* password_field() const { return _password; }
    engine::CheckBox* remember_box() const { return _remember; }
    Widgets::PlaqueButton* sign_in_button() const { return _sign_in; }
    Widgets::PlaqueButton* sign_up_button() const { return _sign_up; }
    engine::PanelContainer* form() const { return _form; }
    engine::Label* subtitle() const { return _subtitle; }
    engine::Label* error_line() const { return _error; }

protected:
    void _ready() override;
    void _unhandled_input(engine::InputEvent& event) override;

private:
    void _set_pending(bool pending);
    void _on_reply(int code, const engine::json::Json& data);
    void _fail(const std::string& message, bool keep_password);

    engine::Label* _subtitle = nullptr;
    engine::PanelContainer* _form = nullptr;
    engine::LineEdit* _username = nullptr;
    engine::LineEdit* _password = nullptr;
    engine::CheckBox* _remember = nullptr;
    Widgets::PlaqueButton* _sign_in = nullptr;
    Widgets::PlaqueButton* _sign_up = nullptr;
    engine::Label* _error = nullptr;
    bool _pending = false;
    bool _automatic = false;
};

}  // namespace game
