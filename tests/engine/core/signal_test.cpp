/*
 * Connects lambdas to signals and emits while receivers, connections or the sender itself
 * disappear, then counts which lambdas ran. A connection can end through the receiver's life
 * token, through its Connection object or with the signal. The log test formats messages with
 * strformat() and reads them back through a LogCapture, which must exist before the lines are
 * written.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/assert.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/signal.h"

namespace {

using engine::Node;
using engine::SceneTree;
using engine::Signal;

TEST(Signal, TrackedConnectionEndsWithReceiver) {
    Signal<int> changed;
    int got = 0;
    auto receiver = std::make_unique<Node>("screen");
    changed.connect(receiver->life(), [&](int v) { got += v; });
    changed.emit(2);
    EXPECT_EQ(got, 2);
    receiver.reset();
    changed.emit(5);  // must not reach the freed receiver
    EXPECT_EQ(got, 2);
    EXPECT_EQ(changed.connection_count(), 0u);
}

TEST(Signal, SenderFreedInsideItsOwnEmission) {
    struct Sender : Node {
        using Node::Node;
        Signal<> fired;
    };
    SceneTree tree;
    auto* sender = tree.root()->emplace_child<Sender>("sender");
    int after = 0;
    // This destroys the signal whose emit() is still on the stack, so emit() may not touch its own
    // members or go on to the next slot once this one returns.
    sender->fired.connect([&] { tree.root()->free_child(sender); });
    sender->fired.connect([&] { ++after; });
    sender->fired.emit();
    EXPECT_EQ(after, 0);  // emission stopped with its sender
    EXPECT_EQ(tree.root()->find_child("sender"), nullptr);
}

TEST(Signal, DisconnectDuringEmitAndConnectDuringEmit) {
    Signal<> s;
    int a = 0, b = 0, late = 0;
    // Declared ahead of connect() because the lambda captures it by reference and uses it only
    // later, during emit(), when it has been assigned.
    engine::Connection ca;
    ca = s.connect([&] {
        ++a;
        ca.disconnect();
    });
    s.connect([&] {
        ++b;
        s.connect([&] { ++late; });
    });
    s.emit();
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(late, 0);  // joins from the next emission
    // The first slot is gone, the second runs again, and the one added in the first pass has its
    // first call. This pass adds another, which waits in turn, so late is 1 and not 2.
    s.emit();
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(late, 1);
    // A connection outliving its signal disconnects harmlessly.
    engine::Connection dangling;
    {
        Signal<> temp;
        dangling = temp.connect([] {});
    }
    EXPECT_FALSE(dangling.valid());
    dangling.disconnect();
}

TEST(Log, CaptureSeesExactLinesAndFormatting) {
    engine::LogCapture capture;
    engine::log::warn(engine::strformat("Kill %d was not paid (HTTP %d).", 3, 500));
    engine::log::error(engine::strformat("No map was built for '%s'.", "town"));
    EXPECT_TRUE(capture.contains(engine::LogLevel::WARNING, "Kill 3 was not paid (HTTP 500)."));
    EXPECT_TRUE(capture.contains(engine::LogLevel::ERROR, "No map was built for 'town'."));
    EXPECT_FALSE(capture.contains(engine::LogLevel::ERROR, "Kill 3 was not paid (HTTP 500)."));
    // Text from outside goes in through %s and stays literal.
    EXPECT_EQ(engine::strformat("%s", "%d%n%s"), "%d%n%s");
}

TEST(SignalDeathTest, ConnectingAReceiverThatIsGoneTripsTheCheck) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    engine::checks::Scope strict(true);
    Signal<> ping;
    // The temporary node dies at the end of this statement, so the token has expired before
    // connect() sees it.
    engine::LifeToken gone = std::make_unique<Node>("gone")->life();
    EXPECT_DEATH(ping.connect(gone, [] {}), "check failed: !receiver.expired\\(\\)");
}

}  // namespace
