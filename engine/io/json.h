#pragma once
// JSON on nlohmann without exceptions: parsing never throws, getters fall back to defaults,
// and numbers become integers only through range-checked conversions.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine::json {

using Json = nlohmann::json;

// The parsed value, or a discarded value (is_discarded()) for text that is not JSON.
// Use `parse_or_null` where "none" is wanted.
Json parse(std::string_view text);
// Parsed value, or null for invalid text.
Json parse_or_null(std::string_view text);
// Compact text; invalid UTF-8 in strings is replaced, never thrown about.
std::string dump(const Json& value, int indent = -1);

// A JSON number as a 64-bit integer, cut toward zero (7.9 gives 7). Non-numbers, NaN,
// infinities and values outside the int64 range give nullopt.
std::optional<int64_t> to_int(const Json& value);
// As to_int, but only within [lo, hi].
std::optional<int64_t> to_int_in(const Json& value, int64_t lo, int64_t hi);
// A JSON number as a finite double, else nullopt.
std::optional<double> to_real(const Json& value);

// Member lookups on an object; a non-object or a missing key gives null / the default.
const Json& member(const Json& object, std::string_view key);
bool has(const Json& object, std::string_view key);
std::string get_string(const Json& object, std::string_view key, std::string_view fallback = "");
int64_t get_int(const Json& object, std::string_view key, int64_t fallback = 0);
double get_real(const Json& object, std::string_view key, double fallback = 0.0);
bool get_bool(const Json& object, std::string_view key, bool fallback = false);

// A value as text: strings as they are, numbers and booleans written out, null as "".
std::string as_text(const Json& value);

}  // namespace engine::json
