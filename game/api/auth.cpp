/*
 * Posts the player's credentials and, as a separate step, judges the reply. Nothing is stored
 * here, so a caller runs sign_in_succeeded on the outcome before it uses the token.
 */
#include "game/api/auth.h"

namespace game::Auth {

void sign_in(engine::Node* owner, const std::string& username, const std::string& password,
             Client::Done done) {
    Client::request(owner, Client::Method::POST, "/sign-in",
                    engine::json::Json{{"username", username}, {"password", password}}, std::move(done),
                    /*auth=*/false);
}

// Accepts the bytes 0x21 to 0x7e: "ab1" passes, "a b" fails at the space (0x20).
bool is_usable_token(const std::string& token) {
    if (token.empty()) return false;
    for (unsigned char c : token)
        if (c <= 0x20 || c >= 0x7f) return false;
    return true;
}

bool sign_in_succeeded(int code, const engine::json::Json& data) {
    if (code != 200 || !data.is_object()) return false;
    const engine::json::Json& token = engine::json::member(data, "token");
    const engine::json::Json& username = engine::json::member(data, "username");
    // Both types are checked before get reads either value as a string.
    if (!token.is_string() || !username.is_string()) return false;
    return is_usable_token(token.get<std::string>()) && !username.get<std::string>().empty();
}

}  // namespace game::Auth
