#pragma once
#include <string>

#include "game/api/client.h"

namespace game::Auth {

// POST "/sign-in" without the bearer token; applies nothing.
void sign_in(engine::Node* owner, const std::string& username, const std::string& password,
             Client::Done done);

// A token can only travel in a header when it is printable ASCII without spaces; anything
// else (control characters, non-ASCII bytes) would let a reply inject headers.
bool is_usable_token(const std::string& token);
// Status 200, a JSON object, and a usable non-empty `token` and non-empty `username`.
bool sign_in_succeeded(int code, const engine::json::Json& data);

}  // namespace game::Auth
