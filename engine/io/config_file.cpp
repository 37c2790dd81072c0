/*
 * Reads and writes an INI-like text of sections holding typed values: booleans, 64-bit integers,
 * reals and quoted strings. Parsing goes line by line and drops what it cannot read, so one bad
 * line does not cost the rest of the file. The writing helpers mirror the parsing ones: strings
 * are escaped so that they fit on one line, and reals keep a mark that tells them from integers.
 * Setters pass through set_value, which checks names by the same valid_name rule that parse uses,
 * and getters go through find and return the caller's fallback when the key is absent or its type
 * does not fit.
 */
#include "engine/io/config_file.h"

#include <charconv>
#include <cmath>
#include <system_error>

#include "engine/core/log.h"
#include "engine/io/files.h"

namespace engine {

namespace {

// Newline is absent because parse has already split on it; '\r' is included so that CRLF line ends
// are trimmed away.
bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}
// Takes unsigned char so that bytes from 0x80 up, as in UTF-8 text, do not turn negative and count
// as controls.
bool is_control(unsigned char c) {
    return c < 0x20 || c == 0x7f;
}

// Returns a view into the same characters, valid only as long as the caller's buffer.
std::string_view trim(std::string_view s) {
    while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
    return s;
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// What follows a value may only be white space or a comment.
bool only_comment_left(std::string_view rest) {
    // An empty rest is accepted too; any other text after a value, as in "a" b, makes the caller
    // reject the whole value.
    rest = trim(rest);
    return rest.empty() || rest.front() == ';' || rest.front() == '#';
}

// Undoes append_quoted. A ';' or '#' before the closing quote is ordinary text, so comments are
// looked for only after it. A missing quote, an unknown escape or trailing text gives nullopt
// rather than a partial string.
std::optional<std::string> parse_quoted(std::string_view v) {
    // v starts with '"'.
    std::string out;
    size_t i = 1;
    while (i < v.size()) {
        const char c = v[i];
        if (c == '"') {
            if (!only_comment_left(v.substr(i + 1))) return std::nullopt;
            return out;
        }
        if (c != '\\') {
            out += c;
            ++i;
            continue;
        }
        // A backslash as the last character has nothing to escape.
        if (i + 1 >= v.size()) return std::nullopt;
        const char e = v[i + 1];
        switch (e) {
            case '\\':
                out += '\\';
                break;
            case '"':
                out += '"';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'x': {
                // Both hex digits must exist before they are read. For "\x1F" the backslash is at
                // index 1 and the digits at 3 and 4, giving 1 * 16 + 15 = 31; the two steps of 2
                // then put i at 5, the closing quote.
                if (i + 3 >= v.size()) return std::nullopt;
                const int hi = hex_value(v[i + 2]);
                const int lo = hex_value(v[i + 3]);
                if (hi < 0 || lo < 0) return std::nullopt;
                out += static_cast<char>(hi * 16 + lo);
                i += 2;
                break;
            }
            default:
                return std::nullopt;
        }
        i += 2;
    }
    return std::nullopt;  // no closing quote
}

// A bare token: true/false, an integer, or a real (which always has '.', 'e' or 'E').
std::optional<ConfigFile::Value> parse_bare(std::string_view v) {
    // The token ends at a blank or a comment mark, so 5;note reads as 5.
    size_t end = 0;
    while (end < v.size() && !is_blank(v[end]) && v[end] != ';' && v[end] != '#') ++end;
    const std::string_view token = v.substr(0, end);
    // Rejects a value that is nothing but a comment, and one with a second word, such as 1 2.
    if (token.empty() || !only_comment_left(v.substr(end))) return std::nullopt;
    if (token == "true") return ConfigFile::Value(true);
    if (token == "false") return ConfigFile::Value(false);

    // from_chars takes no '+'; allow it for hand-edited files, but only before a digit or '.'.
    std::string_view number = token;
    if (number.front() == '+') {
        number.remove_prefix(1);
        // A lone '+' and doubled signs such as +-5 are refused here; otherwise from_chars would
        // take the "-5" that is left.
        if (number.empty() || number.front() == '-' || number.front() == '+') return std::nullopt;
    }
    const char* first = number.data();
    const char* last = number.data() + number.size();
    // The spelling alone picks the type: 10 is an integer, while 10.0 and 1e1 are reals.
    if (number.find_first_of(".eE") == std::string_view::npos) {
        int64_t i = 0;
        const auto [ptr, ec] = std::from_chars(first, last, i);
        // ptr != last catches trailing characters, as in 12abc. An integer beyond the int64 range
        // is rejected, not turned into a real.
        if (ec != std::errc() || ptr != last) return std::nullopt;
        return ConfigFile::Value(i);
    }
    // Only decimal digits, sign, point and exponent: keeps out "nan", "inf" and hex forms.
    if (number.find_first_not_of("0123456789+-.eE") != std::string_view::npos) return std::nullopt;
    double d = 0.0;
    const auto [ptr, ec] = std::from_chars(first, last, d, std::chars_format::general);
    // An exponent too large for a double, as in 1e999, is refused as well.
    if (ec != std::errc() || ptr != last || !std::isfinite(d)) return std::nullopt;
    return ConfigFile::Value(d);
}

std::optional<ConfigFile::Value> parse_value(std::string_view v) {
    // Guards the front() below; a line such as key= therefore stores nothing, and an empty string
    // has to be written as "".
    if (v.empty()) return std::nullopt;
    if (v.front() == '"') {
        auto s = parse_quoted(v);
        if (!s) return std::nullopt;
        return ConfigFile::Value(std::move(*s));
    }
    return parse_bare(v);
}

// Escapes whatever would end the string or the line early. A raw newline would be split off by
// parse before the quotes are looked at. Other control bytes become two hex digits, so 0x1B is
// written as \x1B; UTF-8 bytes pass unchanged.
void append_quoted(std::string& out, const std::string& s) {
    static const char* const HEX = "0123456789ABCDEF";
    out += '"';
    for (const char c : s) {
        const auto u = static_cast<unsigned char>(c);
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '"':
                out += "\\\"";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (is_control(u)) {
                    out += "\\x";
                    out += HEX[u >> 4];
                    out += HEX[u & 0xF];
                } else {
                    out += c;
                }
        }
    }
    out += '"';
}

void append_real(std::string& out, double d) {
    // Shortest text that reads back to the same double, independent of the C locale.
    char buffer[64];
    const auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, d);
    if (ec != std::errc()) return;
    std::string_view text(buffer, static_cast<size_t>(ptr - buffer));
    out += text;
    // Without the suffix 3.0 would be written as 3 and come back as an integer. Text such as 1e+20
    // already has its mark and is left alone.
    if (text.find_first_of(".eE") == std::string_view::npos) out += ".0";
}

void append_value(std::string& out, const ConfigFile::Value& value) {
    if (const bool* b = std::get_if<bool>(&value)) {
        out += *b ? "true" : "false";
    } else if (const int64_t* i = std::get_if<int64_t>(&value)) {
        char buffer[32];
        const auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, *i);
        if (ec == std::errc()) out.append(buffer, ptr);
    } else if (const double* d = std::get_if<double>(&value)) {
        append_real(out, *d);
    } else {
        // Whatever is not one of the three types above must be a string; std::get throws if a new
        // alternative is added to Value without a branch here.
        append_quoted(out, std::get<std::string>(value));
    }
}

// Whole-double range check for int64: [-2^63, 2^63).
std::optional<int64_t> whole_real_to_int(double d) {
    if (!std::isfinite(d) || std::trunc(d) != d) return std::nullopt;
    // The upper test is >= because 2^63 itself is exact as a double but one past the largest
    // int64, and casting it would be undefined. -2^63 does fit and is accepted.
    if (d >= 9223372036854775808.0 || d < -9223372036854775808.0) return std::nullopt;
    return static_cast<int64_t>(d);
}

}  // namespace

// Accepts the names that come back unchanged from a written file. Outer blanks would be trimmed on
// reading, '=' would cut a key short and '[' could start a header; inner blanks, as in "my key",
// are fine.
bool ConfigFile::valid_name(std::string_view name) {
    if (name.empty() || trim(name).size() != name.size()) return false;
    // A leading ';' or '#' would turn the key's line into a comment.
    if (name.front() == ';' || name.front() == '#') return false;
    for (const char c : name) {
        if (c == '[' || c == ']' || c == '=' || is_control(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

void ConfigFile::parse(std::string_view text) {
    // Parsing replaces the old contents; it does not merge into them.
    _sections.clear();
    // A UTF-8 byte order mark from some editors.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);

    std::string section;
    bool in_section = false;
    while (!text.empty()) {
        const size_t nl = text.find('\n');
        const std::string_view raw = text.substr(0, nl);
        // The last line may lack a newline; emptying the view then ends the loop.
        text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);

        const std::string_view line = trim(raw);
        if (line.empty() || line.front() == ';' || line.front() == '#') continue;
        if (line.front() == '[') {
            const size_t close = line.find(']');
            const std::string_view name =
                close == std::string_view::npos ? std::string_view() : trim(line.substr(1, close - 1));
            // A broken header must not let its keys land in the previous section.
            in_section = close != std::string_view::npos && valid_name(name) &&
                         only_comment_left(line.substr(close + 1));
            if (in_section) section = std::string(name);
            continue;
        }
        if (!in_section) continue;
        // Splits at the first '=', so title="a=b" keeps the second one in its value.
        const size_t eq = line.find('=');
        if (eq == std::string_view::npos) continue;
        const std::string_view key = trim(line.substr(0, eq));
        if (!valid_name(key)) continue;
        auto value = parse_value(trim(line.substr(eq + 1)));
        // An unreadable value skips the line, and a value read earlier for the same key stays.
        if (!value) continue;
        // The last of duplicate keys wins, and a section header that appears twice adds to the
        // same section. A section comes into being only here, so a header without readable keys
        // leaves no trace.
        _sections[section][std::string(key)] = std::move(*value);
    }
}

std::string ConfigFile::serialize() const {
    std::string out;
    for (const auto& [section, keys] : _sections) {
        if (keys.empty()) continue;
        // Puts a blank line between sections but none before the first.
        if (!out.empty()) out += '\n';
        out += '[';
        out += section;
        out += "]\n";
        for (const auto& [key, value] : keys) {
            out += key;
            out += '=';
            append_value(out, value);
            out += '\n';
        }
    }
    return out;
}

bool ConfigFile::load(const std::string& path) {
    // Cleared before the read, so a failed load leaves an empty configuration and getters return
    // their fallbacks.
    _sections.clear();
    const auto text = files::read_text(path);
    if (!text) return false;
    parse(*text);
    return true;
}

bool ConfigFile::save(const std::string& path) const {
    return files::write_text_atomic(path, serialize());
}

void ConfigFile::set_value(const std::string& section, const std::string& key, Value value) {
    // A refused name leaves the stored values as they were. Writing it anyway could yield a line
    // that reads back as something else or not at all.
    if (!valid_name(section) || !valid_name(key)) {
        log::warn("config: refused a section or key name that the file cannot hold");
        return;
    }
    _sections[section][key] = std::move(value);
}

void ConfigFile::set_bool(const std::string& section, const std::string& key, bool value) {
    set_value(section, key, Value(value));
}

void ConfigFile::set_int(const std::string& section, const std::string& key, int64_t value) {
    set_value(section, key, Value(value));
}

void ConfigFile::set_real(const std::string& section, const std::string& key, double value) {
    // parse_bare accepts no spelling of infinity or NaN, so such a value could not be read back.
    if (!std::isfinite(value)) {
        log::warn("config: refused a non-finite real");
        return;
    }
    set_value(section, key, Value(value));
}

void ConfigFile::set_string(const std::string& section, const std::string& key, std::string value) {
    set_value(section, key, Value(std::move(value)));
}

bool ConfigFile::has(const std::string& section, const std::string& key) const {
    return find(section, key) != nullptr;
}

// Uses find rather than operator[], so asking for a missing key creates nothing. The pointer
// refers to the stored value itself and must not be used after that entry is erased or the file is
// parsed again.
const ConfigFile::Value* ConfigFile::find(const std::string& section, const std::string& key) const {
    const auto s = _sections.find(section);
    if (s == _sections.end()) return nullptr;
    const auto k = s->second.find(key);
    if (k == s->second.end()) return nullptr;
    return &k->second;
}

// No conversion: an integer 1 or the string "true" gives the fallback.
bool ConfigFile::get_bool(const std::string& section, const std::string& key, bool fallback) const {
    const Value* v = find(section, key);
    if (const bool* b = v ? std::get_if<bool>(v) : nullptr) return *b;
    return fallback;
}

int64_t ConfigFile::get_int(const std::string& section, const std::string& key, int64_t fallback) const {
    const Value* v = find(section, key);
    if (!v) return fallback;
    if (const int64_t* i = std::get_if<int64_t>(v)) return *i;
    // A real counts when it is whole and in range: 3.0 gives 3, while 3.5 gives the fallback.
    if (const double* d = std::get_if<double>(v)) return whole_real_to_int(*d).value_or(fallback);
    return fallback;
}

double ConfigFile::get_real(const std::string& section, const std::string& key, double fallback) const {
    const Value* v = find(section, key);
    if (!v) return fallback;
    if (const double* d = std::get_if<double>(v)) return std::isfinite(*d) ? *d : fallback;
    // Lets a hand-written 2 serve where a real is expected; integers beyond 2^53 may be rounded.
    if (const int64_t* i = std::get_if<int64_t>(v)) return static_cast<double>(*i);
    return fallback;
}

// Numbers and booleans are not turned into text; they give the fallback.
std::string ConfigFile::get_string(const std::string& section, const std::string& key,
                                   std::string fallback) const {
    const Value* v = find(section, key);
    if (const std::string* s = v ? std::get_if<std::string>(v) : nullptr) return *s;
    return fallback;
}

// Returns a copy with its type intact, and nullopt tells a missing key from any stored value.
std::optional<ConfigFile::Value> ConfigFile::get(const std::string& section, const std::string& key) const {
    const Value* v = find(section, key);
    if (!v) return std::nullopt;
    return *v;
}

void ConfigFile::erase(const std::string& section, const std::string& key) {
    const auto s = _sections.find(section);
    if (s == _sections.end()) return;
    s->second.erase(key);
    // Drops a section with its last key, so none stays behind empty. Erasing a missing key or
    // section does nothing.
    if (s->second.empty()) _sections.erase(s);
}

}  // namespace engine
