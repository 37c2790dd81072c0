/*
 * Checks running a command with limits on time and output, and replacing the current process by a
 * requested program at the end of a run. The first part runs small system commands from a table
 * and compares whether they started, their exit status and what they printed. The second part
 * needs a forked child, since a successful restart never returns to its caller; the parent learns
 * the result from the child's exit status and from a file the new program writes.
 */
#include "engine/platform/process.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/io/files.h"
#include "support/temp_dir.h"

namespace {

TEST(RunCommand, ReportsOutputAndStatusWithinItsBounds) {
    struct Case {
        std::string name;
        std::string program;
        std::vector<std::string> args;
        // In seconds. The two rows that sleep for 30 get 0.2, so they are killed and must report
        // status -1.
        double timeout;
        size_t max_bytes;
        // When false, run_command must return no value at all, and the row's status and output are
        // not looked at.
        bool started;
        int status;
        std::string output;  // checked when `exact`; else only its length against max_bytes
        bool exact;
    };
    const std::vector<Case> cases = {
        {"prints and succeeds",
         "printf",
         {"%s|%s", "a b", "$(echo no shell)"},
         5.0,
         4096,
         true,
         0,
         "a b|$(echo no shell)",
         true},
        {"fails with its own status", "sh", {"-c", "echo half; exit 3"}, 5.0, 4096, true, 3, "half\n", true},
        {"error output is not read", "sh", {"-c", "echo oops >&2"}, 5.0, 4096, true, 0, "", true},
        {"no such program", "hollowquince-no-such-program", {}, 5.0, 4096, false, 0, "", true},
        {"output beyond the limit is dropped",
         "sh",
         {"-c", "head -c 100000 /dev/zero"},
         5.0,
         64,
         true,
         0,
         "",
         false},
        {"a command that outlives its time is killed", "sleep", {"30"}, 0.2, 4096, true, -1, "", true},
        {"one that closes its output but lives on is killed too",
         "sh",
         {"-c", "exec >&-; sleep 30"},
         0.2,
         4096,
         true,
         -1,
         "",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto out = engine::run_command(c.program, c.args, c.timeout, c.max_bytes);
        ASSERT_EQ(out.has_value(), c.started);
        if (!out) continue;
        EXPECT_EQ(out->exit_status, c.status);
        if (c.exact) {
            EXPECT_EQ(out->output, c.output);
        } else {
            // The command writes 100000 bytes against a limit of 64: exactly 64 are kept, and its
            // status is still 0, so going over the limit does not count as a failure.
            EXPECT_EQ(out->output.size(), c.max_bytes);
        }
    }
}

}  // namespace

namespace {

// Runs `run_restart_request` in a child process, as main does once the run is over; returns
// the child's exit status (99 when the requested program never took its place).
int restart_in_child(const std::optional<engine::RestartRequest>& request) {
    // Nothing buffered here may be written twice by the child.
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The child starts with a copy of the parent's memory, including a request an earlier test
        // may have left. What it clears or sets here does not reach the parent.
        engine::clear_restart_request();
        if (request) engine::restart_on_quit(request->program, request->args);
        // This returns only if no program took over, and then gives back the 99. The child must
        // leave at once through _exit, or it would go on running the parent's tests and exit
        // handlers.
        const int code = engine::run_restart_request(99);
        ::_exit(code);
    }
    int status = 0;
    // A failed fork, a failed wait or a death by signal gives -1, which no exit status can equal,
    // as those lie between 0 and 255.
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

TEST(RestartOnQuit, TheRequestedProgramTakesThePlaceOfThisOneWithItsArguments) {
    test_support::TempDir tmp("restart");
    // With sh -c, the first argument after the script becomes $0 and the rest become "$@". The
    // script therefore writes its arguments to this path, each followed by a bar.
    const std::string out = tmp.path() + "/args";
    // The arguments arrive one by one, exactly: spaces and shell syntax stay as they are.
    const engine::RestartRequest request{"/bin/sh",
                                         {"-c", "printf '%s|' \"$@\" > \"$0\"; exit 7", out,
                                          "--backend-url=http://127.0.0.1:5", "a b", "$(x)"}};
    // The script's own exit code, 7, shows that it ran in the child's place; 99 would mean it had
    // not.
    EXPECT_EQ(restart_in_child(request), 7);
    EXPECT_EQ(engine::files::read_text(out).value_or(""), "--backend-url=http://127.0.0.1:5|a b|$(x)|");

    EXPECT_EQ(restart_in_child(std::nullopt), 99) << "nothing asked for: the run's own exit code";
    engine::LogCapture log;
    EXPECT_EQ(restart_in_child(engine::RestartRequest{tmp.path() + "/missing", {}}), 99)
        << "a program that cannot start: the run's own exit code";
}

TEST(RestartOnQuit, TheLastRequestWins) {
    engine::clear_restart_request();
    EXPECT_FALSE(engine::restart_request().has_value());
    engine::restart_on_quit("/a", {"1"});
    engine::restart_on_quit("/b", {"2", "3"});
    ASSERT_TRUE(engine::restart_request().has_value());
    // The second request replaces program and arguments together, so nothing of /a remains.
    EXPECT_EQ(engine::restart_request()->program, "/b");
    EXPECT_EQ(engine::restart_request()->args, (std::vector<std::string>{"2", "3"}));
    engine::clear_restart_request();
    EXPECT_FALSE(engine::restart_request().has_value());
}

}  // namespace
