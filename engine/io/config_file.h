#pragma once
// A section/key store with typed values (bool, int, real, string), read from and written to
// a small text file. The parser is tolerant (bad lines are skipped) and strings are escaped,
// so no value can break the file.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

class ConfigFile {
public:
    using Value = std::variant<bool, int64_t, double, std::string>;

    // A name a section or key may have: non-empty, no surrounding white space, no '[', ']',
    // '=' or control bytes, not starting with ';' or '#'. Setters ignore other names.
    static bool valid_name(std::string_view name);

    // Replaces the contents with the parsed text; lines that do not parse are ignored, and
    // so are the keys under a section header that does not parse.
    void parse(std::string_view text);
    std::string serialize() const;
    // Loads a file; false (and empty) when missing or unreadable.
    bool load(const std::string& path);
    // Writes the whole file atomically; false on failure.
    bool save(const std::string& path) const;

    void set_bool(const std::string& section, const std::string& key, bool value);
    void set_int(const std::string& section, const std::string& key, int64_t value);
    void set_real(const std::string& section, const std::string& key, double value);
    void set_string(const std::string& section, const std::string& key, std::string value);

    bool has(const std::string& section, const std::string& key) const;
    // Typed reads fall back to the default when absent or of another type. Reals accept
    // ints; ints accept whole, in-range reals; non-finite reals give the default.
    bool get_bool(const std::string& section, const std::string& key, bool fallback) const;
    int64_t get_int(const std::string& section, const std::string& key, int64_t fallback) const;
    double get_real(const std::string& section, const std::string& key, double fallback) const;
    std::string get_string(const std::string& section, const std::string& key, std::string fallback) const;
    std::optional<Value> get(const std::string& section, const std::string& key) const;

    void erase(const std::string& section, const std::string& key);
    void clear() { _sections.clear(); }

private:
    void set_value(const std::string& section, const std::string& key, Value value);
    const Value* find(const std::string& section, const std::string& key) const;

    std::map<std::string, std::map<std::string, Value>> _sections;
};

}  // namespace engine
