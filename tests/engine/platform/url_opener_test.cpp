/*
 * Feeds a table of addresses to engine::open_url and checks its return value, what reaches the
 * opener and what is logged. A RecordingUrlOpener stands in the UrlOpener service slot for the
 * length of one case, so accepted addresses end up in its list.
 */
#include "engine/platform/url_opener.h"

#include "engine/core/service.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"

namespace {

TEST(OpenUrl, OnlyWebAddressesReachTheOpener) {
    struct Case {
        std::string url;
        bool opened;
    };
    // The NUL case passes its length because a plain literal would stop at the zero byte. 15
    // counts 12 characters of address, the NUL, the x and the literal's own terminator.
    const std::vector<Case> cases = {
        {"http://127.0.0.1:7847/sign-up", true},
        {"https://example.org/sign-up?from=game#top", true},
        {"HTTPS://EXAMPLE.ORG", true},
        {"http://host", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://example.org", false},
        {"http:/example.org", false},
        {"http://", false},
        {"https:///path", false},
        {"http://:80/x", false},
        {"http://@host", false},
        {"http://host/a b", false},
        {"http://host/\n--help", false},
        {std::string("http://host/\0x", 15), false},
        {"-http://host", false},
        {" http://host", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        engine::RecordingUrlOpener recorder;
        engine::ScopedService<engine::UrlOpener> recorder_slot(recorder);
        engine::LogCapture log;
        EXPECT_EQ(engine::open_url(c.url), c.opened);
        EXPECT_EQ(recorder.opened, c.opened ? std::vector<std::string>{c.url} : std::vector<std::string>{});
        if (!c.opened) {
            EXPECT_TRUE(log.contains(engine::LogLevel::WARNING,
                                     "open_url: refused an address that is not http or https"));
        }
    }
}

}  // namespace
