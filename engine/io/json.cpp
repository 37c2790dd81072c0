/*
 * Wraps nlohmann's parsing, writing and lookup so that bad input ends in a discarded value, null,
 * nullopt or a default. The typed getters go through member, which answers a failed lookup with a
 * shared null; that null then fails the type check, so a missing key and a wrong type reach the
 * same fallback.
 */
#include "engine/io/json.h"

#include <cmath>
#include <limits>

namespace engine::json {

Json parse(std::string_view text) {
    return Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
}

Json parse_or_null(std::string_view text) {
    Json value = parse(text);
    if (value.is_discarded()) return Json();
    return value;
}

std::string dump(const Json& value, int indent) {
    return value.dump(indent, ' ', false, Json::error_handler_t::replace);
}

std::optional<int64_t> to_int(const Json& value) {
    if (value.is_number_integer()) {
        // is_number_integer is true for unsigned values too. The parser stores 5 as unsigned and
        // -5 as signed; 9223372036854775808 is unsigned and one too large, so it is refused.
        if (value.is_number_unsigned()) {
            const uint64_t u = value.get<uint64_t>();
            if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return std::nullopt;
            return static_cast<int64_t>(u);
        }
        return value.get<int64_t>();
    }
    if (value.is_number_float()) {
        const double d = value.get<double>();
        // NaN would pass both range comparisons below, and casting it or an out-of-range double is
        // undefined behaviour.
        if (!std::isfinite(d)) return std::nullopt;
        const double t = std::trunc(d);
        // 2^63 is exactly representable; anything at or beyond it does not fit.
        if (t >= 9223372036854775808.0 || t < -9223372036854775808.0) return std::nullopt;
        return static_cast<int64_t>(t);
    }
    return std::nullopt;
}

std::optional<int64_t> to_int_in(const Json& value, int64_t lo, int64_t hi) {
    auto v = to_int(value);
    // The bounds apply after the cut, so 10.9 passes with hi = 10.
    if (!v || *v < lo || *v > hi) return std::nullopt;
    return v;
}

std::optional<double> to_real(const Json& value) {
    if (!value.is_number()) return std::nullopt;
    const double d = value.get<double>();
    if (!std::isfinite(d)) return std::nullopt;
    return d;
}

const Json& member(const Json& object, std::string_view key) {
    // Static, so the returned reference stays valid. On a hit the reference points into object and
    // lives no longer than that element.
    static const Json null_value;
    if (!object.is_object()) return null_value;
    auto it = object.find(key);
    if (it == object.end()) return null_value;
    return *it;
}

bool has(const Json& object, std::string_view key) {
    // A key holding null counts as present here, which member alone cannot show.
    return object.is_object() && object.find(key) != object.end();
}

std::string get_string(const Json& object, std::string_view key, std::string_view fallback) {
    const Json& v = member(object, key);
    if (v.is_string()) return v.get<std::string>();
    return std::string(fallback);
}

int64_t get_int(const Json& object, std::string_view key, int64_t fallback) {
    auto v = to_int(member(object, key));
    return v ? *v : fallback;
}

double get_real(const Json& object, std::string_view key, double fallback) {
    auto v = to_real(member(object, key));
    return v ? *v : fallback;
}

bool get_bool(const Json& object, std::string_view key, bool fallback) {
    const Json& v = member(object, key);
    if (v.is_boolean()) return v.get<bool>();
    return fallback;
}

std::string as_text(const Json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_null() || value.is_discarded()) return "";
    if (value.is_number_float()) {
        const double d = value.get<double>();
        // 3.0 becomes "3", where dump would write "3.0"; 2.5 goes to dump. Below 1e15 the cast is
        // exact and fits int64.
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 1e15) {
            return std::to_string(static_cast<int64_t>(d));
        }
    }
    return dump(value);
}

}  // namespace engine::json
