#include "engine/platform/process.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(RunCommand, ReportsOutputAndStatusWithinItsBounds) {
    struct Case {
        std::string name;
        std::string program;
        std::vector<std::string> args;
        double timeout;
        size_t max_bytes;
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
            EXPECT_EQ(out->output.size(), c.max_bytes);
        }
    }
}

}  // namespace
