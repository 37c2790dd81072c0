/*
 * Formats text and sends each message through write(), which hands it to the one process-wide sink
 * or, without a sink, prints it as a line. LogCapture borrows that sink for its lifetime and then
 * puts the previous one back, so nested captures have to end in reverse order.
 */
#include "engine/core/log.h"

#include <cstdarg>
#include <cstdio>

#include "engine/math/warning.h"

namespace engine {

std::string strformat(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    va_list copy;
    va_copy(copy, args);
    // The measuring pass uses up its argument list, so it gets a copy and the second pass reads
    // the original.
    const int needed = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    std::string out;
    if (needed > 0) {
        // One byte more for the terminator vsnprintf writes, cut off again below: "1.0.0" needs 5,
        // gets 6 and ends at 5.
        out.resize(static_cast<size_t>(needed) + 1);
        std::vsnprintf(out.data(), out.size(), fmt, args);
        out.resize(static_cast<size_t>(needed));
    }
    va_end(args);
    return out;
}

namespace log {
namespace {
// A function-local static, so logging from another file's static initializer finds it constructed.
Sink& sink() {
    static Sink s;
    return s;
}
const char* prefix(LogLevel level) {
    switch (level) {
        case LogLevel::INFO:
            return "";
        case LogLevel::WARNING:
            return "WARNING: ";
        case LogLevel::ERROR:
            return "ERROR: ";
    }
    return "";
}
}  // namespace

void write(LogLevel level, std::string_view message) {
    if (sink()) {
        sink()(level, message);
        return;
    }
    std::FILE* out = level == LogLevel::INFO ? stdout : stderr;
    // A string_view need not end in a null byte, so its length is passed as the precision.
    std::fprintf(out, "%s%.*s\n", prefix(level), static_cast<int>(message.size()), message.data());
    std::fflush(out);
}
void info(std::string_view message) {
    write(LogLevel::INFO, message);
}
void warn(std::string_view message) {
    write(LogLevel::WARNING, message);
}
void error(std::string_view message) {
    write(LogLevel::ERROR, message);
}

Sink set_sink(Sink s) {
    Sink previous = std::move(sink());
    sink() = std::move(s);
    return previous;
}

namespace {
void math_warning_to_log(std::string_view message) {
    warn(message);
}
// The math layer sits below the log; its warnings join the log's lines from the start.
[[maybe_unused]] const bool math_warnings_routed = (set_math_warning_handler(&math_warning_to_log), true);
}  // namespace
}  // namespace log

LogCapture::LogCapture() {
    _previous = log::set_sink([this](LogLevel level, std::string_view text) {
        _lines.push_back({level, std::string(text)});
    });
}
LogCapture::~LogCapture() {
    log::set_sink(std::move(_previous));
}

bool LogCapture::contains(LogLevel level, std::string_view text) const {
    for (const auto& line : _lines)
        if (line.level == level && line.text == text) return true;
    return false;
}
bool LogCapture::contains(std::string_view text) const {
    for (const auto& line : _lines)
        if (line.text == text) return true;
    return false;
}

}  // namespace engine
