/*
 * Runs a child process and collects its output through a pipe, and can replace the current process
 * by another program. One deadline covers both reading and waiting for the child, which is reaped
 * on the way out so that no zombie stays behind. The restart half keeps a single pending request
 * in a function-local static; it is set during the run and consumed once at the end.
 */
#include "engine/platform/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "engine/core/log.h"

extern char** environ;

namespace engine {

namespace {

// Resets the caller's descriptor, so a second call does nothing and cannot close a number that has
// been reused.
void close_fd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

int exit_code(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Reaps the child, killing it once `deadline` passes.
template <class TimePoint>
int reap(pid_t pid, TimePoint deadline) {
    int status = 0;
    while (true) {
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) return exit_code(status);
        if (done < 0 && errno != EINTR) return -1;
        // Tested after waitpid, so a child that has already ended gives its real exit code even
        // when the deadline has passed.
        if (TimePoint::clock::now() >= deadline) break;
        ::usleep(2000);
    }
    ::kill(pid, SIGKILL);
    // SIGKILL cannot be caught, so this blocking wait ends soon; it collects the child's entry in
    // the process table.
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return -1;
}

}  // namespace

std::optional<CommandOutput> run_command(const std::string& program, const std::vector<std::string>& args,
                                         double timeout_sec, size_t max_bytes) {
    int pipe_fds[2] = {-1, -1};
    // O_CLOEXEC keeps both pipe ends out of the started program; the copy that dup2 makes as its
    // standard output does not carry the flag.
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return std::nullopt;
    int read_end = pipe_fds[0];
    int write_end = pipe_fds[1];

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, write_end, STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

    std::vector<std::string> owned;
    owned.reserve(args.size() + 1);
    owned.push_back(program);
    for (const std::string& a : args) owned.push_back(a);
    std::vector<char*> argv;
    // Pointers are taken only after the last string is in: a vector that grows moves its strings,
    // and short ones hold their characters inside themselves.
    for (std::string& a : owned) argv.push_back(a.data());
    argv.push_back(nullptr);

    pid_t pid = -1;
    const int spawned = ::posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // While this process held a write end, read would never report the end of the output.
    close_fd(write_end);
    if (spawned != 0) {
        close_fd(read_end);
        return std::nullopt;
    }

    CommandOutput result;
    using Clock = std::chrono::steady_clock;
    const auto deadline =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(
                           std::chrono::duration<double>(timeout_sec > 0 ? timeout_sec : 0));
    bool timed_out = false;
    char buffer[1024];
    while (true) {
        // Worked out anew on each pass, so a command that prints a little at a time cannot stretch
        // the limit.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            timed_out = true;
            break;
        }
        pollfd p{read_end, POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left));
        if (ready < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (ready == 0) continue;
        const ssize_t n = ::read(read_end, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (n == 0) break;  // the command closed its output
        // Reading goes on once the limit is reached, so the command does not block on a full pipe.
        // With 4096 allowed and 4000 held, a read of 1024 adds 96 and drops the rest.
        const size_t room = max_bytes - result.output.size();
        result.output.append(buffer, std::min(room, static_cast<size_t>(n)));
    }
    close_fd(read_end);
    // A command that closed its output early may still run until the original deadline; after a
    // timeout it is killed unless it has already ended.
    result.exit_status = reap(pid, timed_out ? Clock::now() : deadline);
    return result;
}

}  // namespace engine

namespace engine {

namespace {

std::optional<RestartRequest>& pending_restart() {
    static std::optional<RestartRequest> request;
    return request;
}

}  // namespace

void restart_on_quit(std::string program, std::vector<std::string> args) {
    pending_restart() = RestartRequest{std::move(program), std::move(args)};
}

std::optional<RestartRequest> restart_request() {
    return pending_restart();
}

void clear_restart_request() {
    pending_restart().reset();
}

int run_restart_request(int exit_code) {
    const std::optional<RestartRequest> request = pending_restart();
    if (!request) return exit_code;
    // Cleared after copying, so a failed start leaves no request behind for a second call.
    pending_restart().reset();
    std::vector<std::string> owned;
    owned.reserve(request->args.size() + 1);
    owned.push_back(request->program);
    for (const std::string& a : request->args) owned.push_back(a);
    std::vector<char*> argv;
    for (std::string& a : owned) argv.push_back(a.data());
    argv.push_back(nullptr);
    // What this process printed must not be lost with its buffers.
    std::fflush(nullptr);
    ::execv(request->program.c_str(), argv.data());
    // execv returns only on failure; errno is saved at once because logging may change it.
    const int error = errno;
    log::error(
        strformat("process: could not restart as %s: %s", request->program.c_str(), std::strerror(error)));
    return exit_code;
}

}  // namespace engine
