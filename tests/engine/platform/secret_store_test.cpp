// The key ring for real: these run against the desktop's Secret Service (scripts/test starts a
// private session bus with an unlocked gnome-keyring). Without one they skip, unless
// HOLLOWQUINCE_REQUIRE_KEYRING is set, where one was provided and must answer.
#include "engine/platform/secret_store.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

bool keyring_required() {
    const char* v = std::getenv("HOLLOWQUINCE_REQUIRE_KEYRING");
    return v && *v && std::string(v) != "0";
}

class KeyRing : public ::testing::Test {
protected:
    void SetUp() override {
        // Keys of this run only, so parallel or earlier runs never meet.
        prefix = "test-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-";
        if (!store.store(prefix + "probe", "probe", "x")) {
            if (keyring_required()) FAIL() << "a Secret Service was provided but does not answer";
            GTEST_SKIP() << "no Secret Service answers here (scripts/test provides one)";
        }
        store.clear(prefix + "probe");
    }
    void TearDown() override {
        for (const char* k : {"a", "b"}) store.clear(prefix + k);
    }

    engine::LibsecretStore store{"org.hollowquince.Tests"};
    std::string prefix;
};

TEST_F(KeyRing, KeepsReplacesAndForgetsOneSecretPerKey) {
    const std::string a = prefix + "a", b = prefix + "b";
    EXPECT_EQ(store.lookup(a), std::nullopt);
    EXPECT_TRUE(store.clear(a)) << "nothing to remove is no failure";

    const std::string awkward = "pässwörd with spaces \"quotes\" and ; = [brackets]";
    ASSERT_TRUE(store.store(a, "first", awkward));
    EXPECT_EQ(store.lookup(a), awkward);
    ASSERT_TRUE(store.store(b, "second", "other"));
    ASSERT_TRUE(store.store(a, "first again", "replaced"));
    EXPECT_EQ(store.lookup(a), "replaced") << "one entry per key, the newest wins";
    EXPECT_EQ(store.lookup(b), "other");

    EXPECT_TRUE(store.clear(a));
    EXPECT_EQ(store.lookup(a), std::nullopt);
    EXPECT_EQ(store.lookup(b), "other") << "clearing one key leaves the others";

    // Another program's schema does not see this one's entries.
    engine::LibsecretStore stranger("org.hollowquince.Tests.Other");
    EXPECT_EQ(stranger.lookup(b), std::nullopt);
}

}  // namespace
