#pragma once
// Running an external command and reading what it prints, bounded in bytes and in time. The
// program is looked up on PATH and started directly with its arguments (never through a
// shell), with no input and its error output discarded.
#include <optional>
#include <string>
#include <vector>

namespace engine {

struct CommandOutput {
    int exit_status = -1;  // the exit code; -1 when it was killed or ended by a signal
    std::string output;    // standard output, at most the byte limit
};

// Nothing when the program cannot be started. A command still running at `timeout_sec` is
// killed (its status is then -1), and output beyond `max_bytes` is dropped.
std::optional<CommandOutput> run_command(const std::string& program, const std::vector<std::string>& args,
                                         double timeout_sec = 2.0, size_t max_bytes = 4096);

}  // namespace engine
