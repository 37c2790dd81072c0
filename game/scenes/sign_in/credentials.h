#pragma once
// The remembered sign-in, owned by the sign-in screen alone. "credentials.cfg" in the user data
// folder keeps `remember` and `username` (section "auth"); the password lives in the protected
// credential storage and nowhere else. A password an earlier build left in the file is moved
// into the storage the moment it is read, and the file is rewritten without it at once (with
// no storage it is simply dropped), so no password stays on disk in plain text.
#include <optional>
#include <string>
#include <string_view>

namespace game::Credentials {

inline constexpr std::string_view FILE_NAME = "credentials.cfg";
inline constexpr const char* SECTION = "auth";
// The storage's names for this program's entry.
inline constexpr const char* SCHEMA = "org.hollowquince.Credentials";
inline constexpr const char* ENTRY = "sign-in";
inline constexpr const char* LABEL = "hollowquince sign-in";

struct Remembered {
    std::string username;
    std::string password;
};

std::string file_path();

// The remembered user name and password; nothing when either is missing or empty.
std::optional<Remembered> read();
// After a successful sign-in with "Remember me": writes the file, then keeps the password. When
// either step fails both are forgotten (so a user name is never paired with another user's
// password); false then.
bool save(const std::string& username, const std::string& password);
// Deletes the file and the stored password.
void forget();

}  // namespace game::Credentials
