#pragma once
// Developer log. Warnings and errors go to stderr; tests capture them with LogCapture.
// Never pass passwords, tokens or request bodies here.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { INFO, WARNING, ERROR };

// printf-style formatting into a std::string. The format is always a literal of ours:
// text from a server or a file goes in through "%s", never as the format.
std::string strformat(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

namespace log {
void info(std::string_view message);
void warn(std::string_view message);
void error(std::string_view message);
void write(LogLevel level, std::string_view message);

using Sink = std::function<void(LogLevel, std::string_view)>;
// Replaces the sink; returns the previous one. An empty sink restores stderr.
Sink set_sink(Sink sink);
}  // namespace log

// Collects log lines while alive (and keeps them off stderr), for asserting exact lines.
class LogCapture {
public:
    struct Line {
        LogLevel level;
        std::string text;
    };
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<Line>& lines() const { return _lines; }
    bool contains(LogLevel level, std::string_view text) const;
    bool contains(std::string_view text) const;
    void clear() { _lines.clear(); }

private:
    std::vector<Line> _lines;
    log::Sink _previous;
};

}  // namespace engine
