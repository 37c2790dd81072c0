#pragma once
// Debug assertions for programmer errors: misuse by a caller, such as a child added that
// already has a parent or a service scope ended out of order. A failed check writes
// "file:line: check failed: condition (what)" to stderr and aborts.
//
// Data from outside (the backend, the network, files) never meets a check: it is handled
// leniently, with its documented fallback and a log line.
//
// Checks are on in debug builds and in every test program (tests/support turns them on, also
// in release builds), off in the release client. While off, the condition is not evaluated and
// the code after the check takes its lenient path.
#define ENGINE_ASSERT(condition, what)                                    \
    do {                                                                  \
        if (::engine::checks::enabled() && !(condition))                  \
            ::engine::checks::fail(__FILE__, __LINE__, #condition, what); \
    } while (false)

namespace engine::checks {

bool enabled();
// Returns the previous setting.
bool set_enabled(bool on);
[[noreturn]] void fail(const char* file, int line, const char* condition, const char* what);

// Turns the checks on or off for a scope (tests of the lenient path behind a check).
class Scope {
public:
    explicit Scope(bool on) : _previous(set_enabled(on)) {}
    ~Scope() { set_enabled(_previous); }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

private:
    bool _previous;
};

}  // namespace engine::checks
