#pragma once
// Secrets of the local backend: password hashes and bearer tokens, on OpenSSL.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace devserver::crypto {

inline constexpr int PBKDF2_ITERATIONS = 20000;
inline constexpr size_t SALT_BYTES = 16;
inline constexpr size_t HASH_BYTES = 32;
inline constexpr size_t TOKEN_BYTES = 32;

struct PasswordHash {
    std::string salt;  // hex
    std::string hash;  // hex
    int iterations = PBKDF2_ITERATIONS;
};

// `count` bytes from the system's secure generator as lower-case hex; nullopt when it fails.
std::optional<std::string> random_hex(size_t count);

// A fresh random salt and the PBKDF2-HMAC-SHA256 of the password; nullopt when the
// generator or the hash fails.
std::optional<PasswordHash> hash_password(std::string_view password);

// Hashes the password with the record's salt and iterations and compares in constant time.
// A record whose salt or hash is not sound hex never matches.
bool verify_password(const PasswordHash& record, std::string_view password);

// A bearer token: 32 random bytes as hex; nullopt when the generator fails.
std::optional<std::string> new_token();

std::string to_hex(std::string_view bytes);
std::optional<std::string> from_hex(std::string_view hex);

}  // namespace devserver::crypto
