/*
 * Decodes a beach record and turns it into signed fields over beach coordinates. middle and
 * half_width give the strip's two edges at u; sea measures from the front edge and the far end,
 * while rock takes the back edge and the near end and asks sea how far out the headland may reach.
 */
#include "game/dungeon/beach_layout.h"

#include <algorithm>
#include <cmath>

namespace game {

namespace json = engine::json;

BeachLayout::Shape BeachLayout::parse(const Json& beach) {
    Shape s;
    const Json& along = json::member(beach, "along_x");
    // The boolean is tested first; failing both tests leaves the default, true.
    if (along.is_boolean()) {
        s.along_x = along.get<bool>();
    } else if (const auto n = json::to_real(along)) {
        s.along_x = *n != 0.0;
    }
    s.length = json::get_real(beach, "length");
    s.center = json::get_real(beach, "center");
    s.bend = json::get_real(beach, "bend");
    s.bend_freq = json::get_real(beach, "bend_freq");
    s.bend_phase = json::get_real(beach, "bend_phase");
    s.wobble = json::get_real(beach, "wobble");
    s.wobble_freq = json::get_real(beach, "wobble_freq");
    s.wobble_phase = json::get_real(beach, "wobble_phase");
    s.half = json::get_real(beach, "half");
    s.breathe = json::get_real(beach, "breathe");
    s.breathe_freq = json::get_real(beach, "breathe_freq");
    s.breathe_phase = json::get_real(beach, "breathe_phase");
    return s;
}

glm::dvec2 BeachLayout::to_uv(const Shape& beach, glm::dvec2 p) {
    // The swap is its own inverse, so the same call also turns (u, v) back into (x, z).
    return beach.along_x ? p : glm::dvec2{p.y, p.x};
}

Cell BeachLayout::to_cell(const Shape& beach, glm::dvec2 uv) {
    const glm::dvec2 p = beach.along_x ? uv : glm::dvec2{uv.y, uv.x};
    return {floor_to_cell(p.x), floor_to_cell(p.y)};
}

double BeachLayout::middle(const Shape& beach, double u) {
    return beach.center + beach.bend * std::sin(u * beach.bend_freq + beach.bend_phase) +
           beach.wobble * std::sin(u * beach.wobble_freq + beach.wobble_phase);
}

double BeachLayout::half_width(const Shape& beach, double u) {
    return beach.half + beach.breathe * std::sin(u * beach.breathe_freq + beach.breathe_phase);
}

double BeachLayout::sea(const Shape& beach, double u, double v) {
    // Exact signed distance from the quadrant {s <= 0, e <= 0} with its corner rounded by SPIT.
    const double s = v - (middle(beach, u) + half_width(beach, u));
    const double e = u - (beach.length - END);
    const double qs = std::max(s + SPIT, 0.0);
    const double qe = std::max(e + SPIT, 0.0);
    // On the front edge far from the end, s = 0 gives 5 + 0 - 5 = 0. At the square corner, s = e =
    // 0 gives about 7.07 - 5 = 2.07, so the corner itself is sea.
    return std::sqrt(qs * qs + qe * qe) + std::min(std::max(s, e) + SPIT, 0.0) - SPIT;
}

double BeachLayout::rock(const Shape& beach, double u, double v) {
    const double back = (middle(beach, u) - half_width(beach, u)) - v;
    // max joins the two rock areas and min intersects the headland's two limits: with u = 1 and
    // sea = 1, min(3 - 1, 4 - 1) = 2, rock. The headland thus runs up to HEADLAND cells into the
    // sea.
    return std::max(back, std::min(END - u, HEADLAND - sea(beach, u, v)));
}

}  // namespace game
