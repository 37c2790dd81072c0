/*
 * Decodes the swamp's JSON into sampled tables and ridges, then answers for a point how far it
 * lies inside rock or water. The answers are positive inside and negative outside, so shapes are
 * joined by taking the largest. Rock walls lie along the low x and z sides and open water along
 * the high ones, with table samples making their edges wander. Points are 2D, with the map's z
 * held in the y component. Bad input falls back piece by piece, so parsing always yields a swamp
 * that can be sampled.
 */
#include "game/dungeon/swamp_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "engine/math/base64.h"

namespace game {

namespace json = engine::json;
using Json = engine::json::Json;

namespace {

glm::dvec2 pair_of(const Json& value) {
    if (!value.is_array() || value.size() < 2) return {0.0, 0.0};
    const auto x = json::to_real(value[0]);
    const auto z = json::to_real(value[1]);
    // Both numbers or neither: one bad entry gives (0, 0), not a half-read point.
    if (!x || !z) return {0.0, 0.0};
    return {*x, *z};
}

double step_of(const Json& table) {
    // The lower bound matters because both sample functions divide by the step.
    return std::max(json::get_real(table, "step", 1.0), SwampLayout::MIN_STEP);
}

// Base64 text as sent; a list of numbers is taken as the samples themselves.
std::vector<double> samples_of(const Json& values) {
    if (values.is_array()) {
        std::vector<double> out;
        out.reserve(values.size());
        // An entry that is no number becomes 0 instead of being dropped, so later samples keep
        // their index and the count still matches cols · rows.
        for (const Json& v : values) out.push_back(json::to_real(v).value_or(0.0));
        return out;
    }
    return SwampLayout::decode_samples(values.is_string() ? values.get_ref<const std::string&>() : "");
}

SwampLayout::Table1 table1_of(const Json& value) {
    SwampLayout::Table1 table;
    if (!value.is_object()) return table;
    table.values = samples_of(json::member(value, "values"));
    // One zero sample makes the table read 0 everywhere.
    if (table.values.empty()) table.values = {0.0};
    table.from = json::get_real(value, "from", 0.0);
    table.step = step_of(value);
    return table;
}

SwampLayout::Table2 table2_of(const Json& value) {
    const SwampLayout::Table2 fallback;
    if (!value.is_object()) return fallback;
    const auto cols = json::to_int_in(json::member(value, "cols"), 0, std::numeric_limits<int>::max());
    const auto rows = json::to_int_in(json::member(value, "rows"), 0, std::numeric_limits<int>::max());
    // Blending needs two samples along each axis, so anything smaller is refused whole.
    if (!cols || !rows || *cols < 2 || *rows < 2) return fallback;
    std::vector<double> samples = samples_of(json::member(value, "values"));
    // Both factors fit 31 bits: the product fits 64.
    if (static_cast<int64_t>(samples.size()) != *cols * *rows) return fallback;
    SwampLayout::Table2 table;
    table.from = pair_of(json::member(value, "from"));
    table.step = step_of(value);
    table.cols = static_cast<int>(*cols);
    table.rows = static_cast<int>(*rows);
    table.values = std::move(samples);
    return table;
}

std::vector<SwampLayout::Ridge> ridges_of(const Json& value) {
    std::vector<SwampLayout::Ridge> out;
    if (!value.is_array()) return out;
    for (const Json& entry : value) {
        // Skipped entries leave the others in their sent order, which settles ties in ridge().
        if (!entry.is_object()) continue;
        out.push_back({pair_of(json::member(entry, "a")), pair_of(json::member(entry, "b")),
                       json::get_real(entry, "radius", 0.0), json::get_real(entry, "height", 0.0)});
    }
    return out;
}

double segment_distance(glm::dvec2 p, glm::dvec2 a, glm::dvec2 b) {
    const glm::dvec2 ab = b - a;
    // The clamp keeps the nearest point on the segment: for a (0, 0), b (4, 0) and p (7, 4), t is
    // 28 / 16, cut to 1, and the distance is 5. The 0.0001 avoids dividing by zero when a and b
    // coincide; the result is then the distance to a.
    const double t = std::clamp(glm::dot(p - a, ab) / std::max(glm::dot(ab, ab), 0.0001), 0.0, 1.0);
    return glm::length(p - (a + ab * t));
}

}  // namespace

double SwampLayout::Table1::sample(double x) const {
    if (values.empty()) return 0.0;
    const double f = (x - from) / step;
    const size_t n = values.size();
    // NaN falls to the first sample rather than into an integer conversion.
    if (!(f > 0.0)) return values.front();
    if (f >= static_cast<double>(n - 1)) return values.back();
    const double k = std::floor(f);
    const size_t i = static_cast<size_t>(k);
    const double t = f - k;
    // Here f is below n - 1, so i + 1 is in range. With from 10, step 2 and values 0, 4, 8, x = 13
    // gives f = 1.5 and 4 + 4 · 0.5 = 6.
    return values[i] + (values[i + 1] - values[i]) * t;
}

double SwampLayout::Table2::sample(glm::dvec2 p) const {
    if (cols < 2 || rows < 2 || values.size() != static_cast<size_t>(cols) * static_cast<size_t>(rows)) {
        return 0.0;
    }
    double fx = (p.x - from.x) / step;
    double fz = (p.y - from.y) / step;
    // NaN is caught first because clamp would let it through to the integer casts below.
    fx = std::isnan(fx) ? 0.0 : std::clamp(fx, 0.0, static_cast<double>(cols - 1));
    fz = std::isnan(fz) ? 0.0 : std::clamp(fz, 0.0, static_cast<double>(rows - 1));
    // Stopping at cols - 2 keeps i + 1 in range. On the far edge of 5 columns fx is 4, so i is 3
    // and tx is 1, which reads the last column exactly.
    const int i = std::min(static_cast<int>(std::floor(fx)), cols - 2);
    const int j = std::min(static_cast<int>(std::floor(fz)), rows - 2);
    const double tx = fx - i;
    const double tz = fz - j;
    const auto at = [&](int ci, int cj) {
        // Rows run along z and are stored one after another, each cols samples long.
        return values[static_cast<size_t>(cj) * static_cast<size_t>(cols) + static_cast<size_t>(ci)];
    };
    const double low = at(i, j) + (at(i + 1, j) - at(i, j)) * tx;
    const double high = at(i, j + 1) + (at(i + 1, j + 1) - at(i, j + 1)) * tx;
    return low + (high - low) * tz;
}

std::vector<double> SwampLayout::decode_samples(std::string_view text) {
    std::vector<double> out;
    const auto bytes = engine::base64_decode(text);
    if (!bytes) return out;
    const size_t count = bytes->size() / 2;
    out.reserve(count);
    // Each sample is a signed 16-bit little-endian number at byte 2k; an odd last byte is ignored,
    // so 5 bytes give 2 samples.
    for (size_t k = 0; k < count; ++k) out.push_back(engine::read_int16_le(*bytes, 2 * k) / TABLE_SCALE);
    return out;
}

SwampLayout::Swamp SwampLayout::parse(const Json& swamp) {
    Swamp out;
    out.size = pair_of(json::member(swamp, "size"));
    out.center = pair_of(json::member(swamp, "center"));
    out.ridges = ridges_of(json::member(swamp, "ridges"));
    out.edge_x = table1_of(json::member(swamp, "edge_x"));
    out.edge_z = table1_of(json::member(swamp, "edge_z"));
    out.edge_w = table1_of(json::member(swamp, "edge_w"));
    out.pools = table2_of(json::member(swamp, "pools"));
    return out;
}

double SwampLayout::wall_x(const Swamp& swamp, glm::dvec2 p) {
    // Positive on the low-x side. The edge wanders along z, so its table is read at p.y; a sample
    // of 2 moves the wall 3 further in.
    return SIDE + swamp.edge_x.sample(p.y) * 1.5 - p.x;
}

double SwampLayout::wall_z(const Swamp& swamp, glm::dvec2 p) {
    return SIDE + swamp.edge_z.sample(p.x) * 1.5 - p.y;
}

std::pair<double, double> SwampLayout::ridge(const Swamp& swamp, glm::dvec2 p) {
    // With no ridges this minus infinity is returned, and the maximum in rock() then rests on the
    // walls alone.
    std::pair<double, double> best{-std::numeric_limits<double>::infinity(), 0.0};
    bool any = false;
    for (const Ridge& r : swamp.ridges) {
        const double inside = r.radius - segment_distance(p, r.a, r.b);
        // Strictly larger: the earlier ridge wins a tie.
        if (!any || inside > best.first) {
            best = {inside, r.height};
            any = true;
        }
    }
    return best;
}

double SwampLayout::rock(const Swamp& swamp, glm::dvec2 p) {
    return std::max({wall_x(swamp, p), wall_z(swamp, p), ridge(swamp, p).first});
}

double SwampLayout::water(const Swamp& swamp, glm::dvec2 p) {
    const double wobble = swamp.edge_w.sample(p.x + p.y) * 1.5;
    // Positive past the high-x or high-z shore; a positive wobble brings the water further in.
    const double edge = std::max(p.x - (swamp.size.x - SIDE), p.y - (swamp.size.y - SIDE)) + wobble;
    // How deep the point lies within the clearing around the centre, 0 outside it. Only the pool
    // term is lowered by it: 2 inside the rim takes off 3.
    const double clear = std::max(0.0, SPAWN_CLEAR - glm::length(p - swamp.center));
    const double pool = (swamp.pools.sample(p) - POOL_LEVEL) * POOL_SCALE - clear * 1.5;
    return std::max(edge, pool);
}

}  // namespace game
