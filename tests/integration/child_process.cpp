/*
 * Starts a program with posix_spawn and follows it until it has been reaped. The constructor
 * builds the arguments, environment and redirections; afterwards the process id and the stored
 * exit status decide what the other calls do. running() is the centre: it polls without blocking
 * and records the status, and wait_exit(), stop() and kill_now() build on it. Once a status is
 * stored the id is no longer waited for or signalled, as the system may give it to another
 * process.
 */
#include "integration/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

extern char** environ;

namespace test_support {

namespace {

std::string read_proc(pid_t pid, const char* what) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/" + what, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

ChildProcess::ChildProcess(Options options) {
    std::vector<std::string> args = {options.program};
    args.insert(args.end(), options.args.begin(), options.args.end());
    std::vector<char*> argv;
    // The pointers lead into the strings of `args`, so that vector must not change from here until
    // the spawn.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    // Our environment with the given variables replaced or added.
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        // An inherited entry is left out when the caller sets the same name, otherwise the child
        // would get two values for it.
        if (!options.env.count(name)) env.push_back(entry);
    }
    for (const auto& [name, value] : options.env) env.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    const std::string log = options.log_path.empty() ? "/dev/null" : options.log_path;
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                     0644);
    // Actions run in the order they were added, so standard error copies the log that standard
    // output has just been opened on.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    // No PATH search takes place, so the program must be given as a path. On failure the id stays
    // -1, which the other methods treat as not started.
    if (posix_spawn(&_pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) _pid = -1;
    posix_spawn_file_actions_destroy(&actions);
}

ChildProcess::~ChildProcess() {
    stop();
}

bool ChildProcess::running() {
    if (_pid <= 0 || _status) return false;
    int status = 0;
    // A match also reaps the child, so this succeeds only once and the status has to be kept.
    if (::waitpid(_pid, &status, WNOHANG) == _pid) {
        _status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return false;
    }
    return true;
}

std::optional<int> ChildProcess::wait_exit(double timeout_sec) {
    wait_until([&] { return !running(); }, timeout_sec);
    return _status;
}

void ChildProcess::kill_now() {
    if (!running()) return;
    ::kill(_pid, SIGKILL);
    int status = 0;
    ::waitpid(_pid, &status, 0);
    _status = -1;
}

void ChildProcess::stop(double grace_sec) {
    if (!running()) return;
    ::kill(_pid, SIGTERM);
    // Tests whether there is a status, not its value: an exit code of 0 also ends the stop here.
    if (wait_exit(grace_sec)) return;
    kill_now();
}

std::vector<std::string> ChildProcess::command_line() const {
    std::vector<std::string> out;
    if (_pid <= 0) return out;
    const std::string raw = read_proc(_pid, "cmdline");
    size_t start = 0;
    while (start < raw.size()) {
        const size_t end = raw.find('\0', start);
        // The arguments are separated by zero bytes. If the last one has none, the length is huge
        // and substr cuts it at the end of the text.
        out.push_back(raw.substr(start, end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return out;
}

std::string ChildProcess::executable() const {
    if (_pid <= 0) return "";
    char buf[4096];
    const std::string link = "/proc/" + std::to_string(_pid) + "/exe";
    const ssize_t n = ::readlink(link.c_str(), buf, sizeof buf - 1);
    // readlink adds no terminating zero, so the length it returns sets the end of the string.
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : "";
}

bool wait_until(const std::function<bool()>& done, double timeout_sec) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout_sec);
    // The condition is tested before the clock, so even a timeout of 0 checks it once.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

size_t count_in_file(const std::string& path, const std::string& needle) {
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // An empty needle is found everywhere and would never move the search forward, so the loop
    // below would not end.
    if (needle.empty()) return 0;
    size_t n = 0;
    // Continues after each match, so overlapping ones are not counted: "aa" occurs once in "aaa".
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + needle.size()))
        ++n;
    return n;
}

}  // namespace test_support
