/*
 * Turns passwords into salted PBKDF2 records, checks passwords against them, and makes random hex
 * strings for salts and tokens. Hashing draws a salt as hex, decodes it to raw bytes and runs the
 * key derivation over those; checking decodes the stored salt and hash and repeats the derivation
 * with the record's own iteration count. Failures come back as nullopt, or as false from the
 * check.
 */
#include "tools/devserver/crypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <climits>

namespace devserver::crypto {

namespace {

// The longest password we hash: more is no use and only costs time.
constexpr size_t MAX_PASSWORD_BYTES = 1024;
// Iteration counts read back from the state file stay within sane bounds.
constexpr int MIN_ITERATIONS = 1000;
constexpr int MAX_ITERATIONS = 10'000'000;

// The limits apply to new hashes and checks alike, so a password of 1025 bytes can be neither
// stored nor matched. Testing sizes first also keeps the casts to int below lossless.
std::optional<std::string> derive(std::string_view password, const std::string& salt, int iterations) {
    if (password.size() > MAX_PASSWORD_BYTES) return std::nullopt;
    if (iterations < MIN_ITERATIONS || iterations > MAX_ITERATIONS) return std::nullopt;
    if (salt.size() > INT_MAX) return std::nullopt;
    std::string out(HASH_BYTES, '\0');
    const int ok = PKCS5_PBKDF2_HMAC(
        password.data(), static_cast<int>(password.size()),
        reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()), iterations,
        EVP_sha256(), static_cast<int>(out.size()), reinterpret_cast<unsigned char*>(out.data()));
    if (ok != 1) return std::nullopt;
    return out;
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string to_hex(std::string_view bytes) {
    static constexpr char DIGITS[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    // Unsigned, because a negative char would shift to a negative index. Byte 0xe7 gives 14 and 7,
    // so "e7".
    for (unsigned char c : bytes) {
        out.push_back(DIGITS[c >> 4]);
        out.push_back(DIGITS[c & 0x0f]);
    }
    return out;
}

std::optional<std::string> from_hex(std::string_view hex) {
    if (hex.size() % 2 != 0) return std::nullopt;
    std::string out;
    out.reserve(hex.size() / 2);
    for (size_t i = 0; i < hex.size(); i += 2) {
        const int hi = hex_value(hex[i]);
        const int lo = hex_value(hex[i + 1]);
        // The -1 for a non-hex character must be caught before the digits are merged. "a7" gives
        // 10 and 7, hence 10 * 16 + 7 = 167.
        if (hi < 0 || lo < 0) return std::nullopt;
        out.push_back(static_cast<char>((hi << 4) | lo));
    }
    return out;
}

std::optional<std::string> random_hex(size_t count) {
    if (count > INT_MAX) return std::nullopt;
    std::string bytes(count, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), static_cast<int>(count)) != 1) {
        return std::nullopt;
    }
    return to_hex(bytes);
}

std::optional<PasswordHash> hash_password(std::string_view password) {
    auto salt_hex = random_hex(SALT_BYTES);
    if (!salt_hex) return std::nullopt;
    auto salt = from_hex(*salt_hex);
    if (!salt) return std::nullopt;
    auto hash = derive(password, *salt, PBKDF2_ITERATIONS);
    if (!hash) return std::nullopt;
    // The count is stored with the hash so the check can repeat it even after the constant
    // changes.
    return PasswordHash{*salt_hex, to_hex(*hash), PBKDF2_ITERATIONS};
}

bool verify_password(const PasswordHash& record, std::string_view password) {
    auto salt = from_hex(record.salt);
    auto expected = from_hex(record.hash);
    // Empty text decodes without error, so emptiness and length need their own tests; the length
    // test also keeps the comparison below inside the buffer.
    if (!salt || !expected || salt->empty() || expected->size() != HASH_BYTES) return false;
    auto actual = derive(password, *salt, record.iterations);
    if (!actual) return false;
    return CRYPTO_memcmp(actual->data(), expected->data(), HASH_BYTES) == 0;
}

std::optional<std::string> new_token() {
    return random_hex(TOKEN_BYTES);
}

}  // namespace devserver::crypto
