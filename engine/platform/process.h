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

// A program to start in place of this one once the run has ended.
struct RestartRequest {
    std::string program;            // a path, not looked up on PATH
    std::vector<std::string> args;  // the arguments after the program name
};

// Asks for `program` to be started with `args` once the run has ended; the last call wins.
// The program's main honours it after every service is gone (run_restart_request).
void restart_on_quit(std::string program, std::vector<std::string> args);
// The pending request, if any.
std::optional<RestartRequest> restart_request();
void clear_restart_request();
// Replaces this process by the requested program (same process id, same environment, the
// standard streams kept). Returns `exit_code` when nothing was asked for, or, with a log line,
// when the program could not be started.
int run_restart_request(int exit_code);

}  // namespace engine
