#pragma once
// A program of our own (the client, the local backend) started as a real child process for an
// end-to-end test: its arguments, a few environment variables set or changed on top of ours,
// its standard output and error appended to a log file, and bounded waits. The destructor stops
// it (SIGTERM, then SIGKILL) and reaps it, so no test leaves a process behind.
#include <sys/types.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace test_support {

class ChildProcess {
public:
    struct Options {
        std::string program;
        std::vector<std::string> args;           // after the program name
        std::map<std::string, std::string> env;  // set on top of this process's environment
        std::string log_path;                    // stdout and stderr appended here; "" for none
    };

    explicit ChildProcess(Options options);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return _pid > 0; }
    pid_t pid() const { return _pid; }
    // True while it has not ended (it may have replaced itself by another program: the id stays).
    bool running();
    // Its exit status once it ended by itself within `timeout_sec`; -1 when a signal ended it.
    std::optional<int> wait_exit(double timeout_sec);
    // Ends it at once (SIGKILL) and reaps it.
    void kill_now();
    // SIGTERM, up to `grace_sec` to end, then SIGKILL.
    void stop(double grace_sec = 5.0);
    // What it runs with now, read from /proc (a program that replaced itself shows its own).
    std::vector<std::string> command_line() const;
    std::string executable() const;

private:
    pid_t _pid = -1;
    std::optional<int> _status;
};

// Calls `done` every 20 ms until it holds or `timeout_sec` passed; whether it held.
bool wait_until(const std::function<bool()>& done, double timeout_sec);
// How many times `needle` occurs in the file at `path` (0 when it cannot be read).
size_t count_in_file(const std::string& path, const std::string& needle);

}  // namespace test_support
