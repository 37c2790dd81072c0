/*
 * Logs the draws a map generator passes to its hook, replaces chosen values on the way, and lets a
 * test compare the log with expected shapes. A draw's index is the length of the log before it is
 * appended, so forcing, scripting and searching share one zero-based count. The queries only read
 * the log.
 */
#include "support/recording_rng.h"

#include <cstdio>

namespace test_support {

namespace {

const char* kind_name(engine::MapDrawKind kind) {
    switch (kind) {
        case engine::MapDrawKind::BITS:
            return "bits";
        case engine::MapDrawKind::UNIT:
            return "unit";
        case engine::MapDrawKind::REAL:
            return "real";
        case engine::MapDrawKind::INT:
            return "int";
    }
    return "?";
}

bool fits(const engine::MapDraw& d, const DrawShape& s) {
    // Bounds compare exactly, with no tolerance; an open bound accepts whatever was drawn.
    return d.kind == s.kind && (!s.lo || *s.lo == d.lo) && (!s.hi || *s.hi == d.hi);
}

}  // namespace

void DrawRecorder::on_draw(engine::MapDraw& draw) {
    const size_t index = _draws.size();
    // A forced index wins, and the script is then not called for that draw.
    if (auto it = _forced.find(index); it != _forced.end()) {
        draw.value = it->second;
    } else if (_script) {
        if (std::optional<double> v = _script(draw, index)) draw.value = *v;
    }
    _draws.push_back(draw);
}

bool DrawRecorder::any_misuse() const {
    for (const engine::MapDraw& d : _draws) {
        if (d.misuse) return true;
    }
    return false;
}

bool DrawRecorder::matches(size_t from, const std::vector<DrawShape>& shapes) const {
    // With `from` 5 and two shapes, at least 7 draws must be logged; a shorter log is a mismatch,
    // not an out-of-range read.
    if (from + shapes.size() > _draws.size()) return false;
    for (size_t i = 0; i < shapes.size(); ++i) {
        if (!fits(_draws[from + i], shapes[i])) return false;
    }
    return true;
}

std::optional<size_t> DrawRecorder::find(const DrawShape& shape, size_t from) const {
    for (size_t i = from; i < _draws.size(); ++i) {
        if (fits(_draws[i], shape)) return i;
    }
    return std::nullopt;
}

std::string DrawRecorder::describe(size_t from, size_t to) const {
    std::string out;
    for (size_t i = from; i < _draws.size() && i < to; ++i) {
        const engine::MapDraw& d = _draws[i];
        char line[160];
        std::snprintf(line, sizeof line, "#%zu %s [%g, %g] -> %.17g%s\n", i, kind_name(d.kind), d.lo, d.hi,
                      d.value, d.misuse ? " (misuse)" : "");
        out += line;
    }
    return out;
}

}  // namespace test_support
