/*
 * Exercises a loader that runs CPU work on one worker thread and hands results back on the thread
 * that calls poll(). A load returns a ticket; the work produces a std::any, an optional finishing
 * step turns it into the final value during poll(), and take() hands that value out and retires
 * the ticket. The tests play the main thread: they poll by hand and use a gate to hold the worker
 * inside a job, so that cancelling, owner death and destruction happen while other jobs are still
 * queued.
 */
#include "engine/core/background_loader.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/screens.h"

namespace {

using engine::BackgroundLoader;
using engine::LoadStatus;
using engine::Ticket;
using namespace std::chrono_literals;

// Polls once per "frame" until the ticket settles (or a generous deadline passes).
LoadStatus poll_until_settled(BackgroundLoader& loader, Ticket ticket) {
    // A steady clock is not moved by changes to the system time. On a timeout the caller gets
    // IN_PROGRESS, so a stuck load shows up as a failed comparison and not as a hanging test.
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (std::chrono::steady_clock::now() < deadline) {
        loader.poll();
        if (loader.status(ticket) != LoadStatus::IN_PROGRESS) return loader.status(ticket);
        std::this_thread::sleep_for(1ms);
    }
    return LoadStatus::IN_PROGRESS;
}

// Lets a test hold the worker inside a job until it says so.
struct Gate {
    std::mutex m;
    std::condition_variable cv;
    // Guarded by m. It is not set back to false, so a job that reaches wait() after release()
    // passes straight through.
    bool open = false;
    // Atomic because wait_entered() reads it without taking the mutex.
    std::atomic<bool> entered{false};
    void wait() {
        // Set before blocking, so wait_entered() returns while the job is still held.
        entered = true;
        std::unique_lock<std::mutex> lock(m);
        // The predicate covers both a spurious wake-up and a release() that came before this wait;
        // without it the second would block for good.
        cv.wait(lock, [this] { return open; });
    }
    void release() {
        {
            std::lock_guard<std::mutex> lock(m);
            open = true;
        }
        cv.notify_all();
    }
    void wait_entered() {
        while (!entered) std::this_thread::sleep_for(1ms);
    }
};

TEST(BackgroundLoader, OutcomesOfWorkAndFinishingStep) {
    struct Case {
        const char* name;
        BackgroundLoader::CpuWork work;
        BackgroundLoader::Finish finish;
        LoadStatus expected;
        std::optional<int> value;
        bool finish_runs;
        const char* warning;  // after "Background load <ticket> ", logged on the main thread
    };
    // The int starts at 20 on the worker; doubled makes it 40, so the value taken shows whether
    // the finishing step was applied.
    const auto twenty = [] { return std::any(20); };
    const auto doubled = [](std::any a) { return std::any(std::any_cast<int>(a) * 2); };
    const Case cases[] = {
        {"cpu result as is", twenty, nullptr, LoadStatus::LOADED, 20, false, nullptr},
        {"finished on main", twenty, doubled, LoadStatus::LOADED, 40, true, nullptr},
        {"empty cpu result", [] { return std::any(); }, doubled, LoadStatus::FAILED, std::nullopt, false,
         nullptr},
        {"cpu work throws", []() -> std::any { throw std::runtime_error("disk on fire"); }, doubled,
         LoadStatus::FAILED, std::nullopt, false, "failed: disk on fire"},
        {"cpu work throws a non-exception", []() -> std::any { throw 7; }, nullptr, LoadStatus::FAILED,
         std::nullopt, false, "failed: unknown exception"},
        {"finish makes nothing", twenty, [](std::any) { return std::any(); }, LoadStatus::FAILED,
         std::nullopt, true, nullptr},
        {"finish throws", twenty, [](std::any) -> std::any { throw std::logic_error("bad upload"); },
         LoadStatus::FAILED, std::nullopt, true, "failed while finishing: bad upload"},
    };
    // One loader serves all the cases, so a thrown exception must leave the worker able to run the
    // next job.
    BackgroundLoader loader;
    const auto main_thread = std::this_thread::get_id();
    for (const Case& c : cases) {
        // A fresh capture for each case keeps one case's warning from spoiling the next case's
        // check for an empty log.
        engine::LogCapture logs;
        std::thread::id work_thread, finish_thread;
        bool finish_ran = false;
        const Ticket ticket = loader.load(
            [&, work = c.work] {
                // Written on the worker and read by the test after polling has settled the ticket.
                work_thread = std::this_thread::get_id();
                return work();
            },
            c.finish ? BackgroundLoader::Finish([&, finish = c.finish](std::any a) {
                finish_thread = std::this_thread::get_id();
                finish_ran = true;
                return finish(std::move(a));
            })
                     : BackgroundLoader::Finish());
        ASSERT_TRUE(ticket.valid()) << c.name;
        EXPECT_EQ(poll_until_settled(loader, ticket), c.expected) << c.name;
        EXPECT_NE(work_thread, main_thread) << c.name;
        // The finishing step is skipped when the work threw or returned an empty any, since there
        // is nothing to finish.
        EXPECT_EQ(finish_ran, c.finish_runs) << c.name;
        if (finish_ran) {
            EXPECT_EQ(finish_thread, main_thread) << c.name;
        }
        if (c.warning) {
            const std::string line = engine::strformat("Background load %llu %s",
                                                       static_cast<unsigned long long>(ticket.id), c.warning);
            EXPECT_TRUE(logs.contains(engine::LogLevel::WARNING, line)) << c.name << ": " << line;
        } else {
            EXPECT_TRUE(logs.lines().empty()) << c.name;
        }
        // A failed load yields nullopt here, and taking it still retires the ticket; the final
        // count of 0 depends on that.
        EXPECT_EQ(loader.take_as<int>(ticket), c.value) << c.name;
        EXPECT_EQ(loader.status(ticket), LoadStatus::FAILED) << c.name;  // taken: gone
    }
    EXPECT_EQ(loader.ticket_count(), 0u);
}

TEST(BackgroundLoader, ResultsArriveOnlyThroughPollOnTheMainThread) {
    BackgroundLoader loader;
    std::atomic<bool> work_done{false};
    bool finished = false;
    const Ticket ticket = loader.load(
        [&] {
            work_done = true;
            return std::any(std::string("atlas"));
        },
        [&](std::any a) {
            finished = true;
            return a;
        });
    while (!work_done) std::this_thread::sleep_for(1ms);
    // Gives a loader that wrongly finished on the worker time to do so before the checks below.
    std::this_thread::sleep_for(20ms);  // the worker has long handed the result over by now
    EXPECT_EQ(loader.status(ticket), LoadStatus::IN_PROGRESS);
    EXPECT_FALSE(finished);
    EXPECT_FALSE(loader.take(ticket).has_value());  // in progress: nothing to take, ticket kept
    EXPECT_EQ(poll_until_settled(loader, ticket), LoadStatus::LOADED);
    EXPECT_TRUE(finished);
    // The early take() above did not use up the result.
    EXPECT_EQ(loader.take_as<std::string>(ticket), "atlas");

    // One worker, first in first out.
    std::mutex m;
    std::vector<int> order;
    std::vector<std::thread::id> threads;
    std::vector<Ticket> tickets;
    for (int i = 0; i < 4; ++i) {
        tickets.push_back(loader.load([&, i] {
            // The lock guards both vectors, which the worker fills. They are read without it
            // further down, once the four tickets have settled and no job is left to write.
            std::lock_guard<std::mutex> lock(m);
            order.push_back(i);
            threads.push_back(std::this_thread::get_id());
            return std::any(i);
        }));
    }
    for (const Ticket& t : tickets) EXPECT_EQ(poll_until_settled(loader, t), LoadStatus::LOADED);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3}));
    for (const auto& id : threads) EXPECT_EQ(id, threads.front());
}

TEST(BackgroundLoader, LoadsThatCannotStartOrAreNoLongerWanted) {
    BackgroundLoader loader;
    engine::LogCapture logs;
    // Work is required. The refused load gets an invalid ticket, which reads as FAILED like one
    // that has been taken.
    const Ticket none = loader.load(nullptr);
    EXPECT_FALSE(none.valid());
    EXPECT_EQ(loader.status(none), LoadStatus::FAILED);
    EXPECT_TRUE(logs.contains(engine::LogLevel::ERROR, "BackgroundLoader: a load without work cannot start"));

    Gate gate;
    std::atomic<bool> queued_ran{false};
    bool owned_finished = false;
    auto owner = std::make_unique<engine::Node>("loading screen");
    // Occupies the single worker, so the two loads made after it stay queued until the gate opens.
    const Ticket blocker = loader.load([&] {
        gate.wait();
        return std::any(1);
    });
    std::atomic<bool> owned_ran{false};
    // Ties the load to the life of the node: once the node is gone, neither the work nor the
    // finishing step may run.
    const Ticket owned = loader.load_for(
        owner->life(),
        [&] {
            owned_ran = true;
            return std::any(2);
        },
        [&](std::any a) {
            owned_finished = true;
            return a;
        });
    const Ticket forgotten = loader.load([&] {
        queued_ran = true;
        return std::any(3);
    });
    // Without this wait the worker might not have started the blocker yet, and the gate would not
    // be known to hold it.
    gate.wait_entered();
    loader.forget(forgotten);  // still queued: it never runs
    owner.reset();             // the next poll drops its queued load
    // Must come before release(): the dead owner is noticed in poll(), and a freed worker would
    // otherwise go on to the owned job.
    loader.poll();
    gate.release();
    EXPECT_EQ(poll_until_settled(loader, blocker), LoadStatus::LOADED);
    // Let the owned job (behind the blocker) finish too, then poll it out.
    const Ticket marker = loader.load([] { return std::any(4); });
    // Jobs run in the order they were queued, so once the marker has settled, the earlier ones
    // have either run or been dropped.
    EXPECT_EQ(poll_until_settled(loader, marker), LoadStatus::LOADED);
    EXPECT_FALSE(queued_ran);
    EXPECT_FALSE(owned_ran);
    EXPECT_FALSE(owned_finished);
    EXPECT_EQ(loader.status(owned), LoadStatus::FAILED);
    EXPECT_EQ(loader.ticket_count(), 2u);  // blocker and marker, not yet taken
}

TEST(BackgroundLoader, DestructionJoinsWithWorkStillQueued) {
    // The gate and the flags are declared outside the block because the worker uses them until the
    // loader's destructor has joined it.
    Gate gate;
    std::atomic<int> ran{0};
    bool finish_ran = false;
    std::thread releaser;
    {
        BackgroundLoader loader;
        for (int i = 0; i < 3; ++i) {
            loader.load(
                [&] {
                    ++ran;
                    gate.wait();
                    return std::any(0);
                },
                [&](std::any a) {
                    finish_ran = true;
                    return a;
                });
        }
        // Makes sure the first job has started; otherwise the destructor could drop all three and
        // ran would be 0.
        gate.wait_entered();
        // The running job can only end when released; release it while the destructor waits.
        releaser = std::thread([&] {
            // The delay lets the destructor begin first. A worker released earlier could pick up
            // the second job and raise ran to 2.
            std::this_thread::sleep_for(20ms);
            gate.release();
        });
    }
    releaser.join();
    EXPECT_EQ(ran, 1);  // the two jobs never started were dropped
    EXPECT_FALSE(finish_ran);
}

// The whole road of a screen loaded in the background: CPU data on the worker, the node built
// on the main thread, carried through std::any, and shown through Screens.
TEST(BackgroundLoader, AScreenLoadedInTheBackgroundIsShown) {
    engine::SceneTree tree;
    engine::Screens screens(&tree);
    BackgroundLoader loader;
    const auto main_thread = std::this_thread::get_id();
    std::thread::id built_on;
    const Ticket ticket = loader.load(
        [] { return std::any(std::string("sign_in")); },
        [&](std::any data) {
            built_on = std::this_thread::get_id();
            // std::any holds copyable types only, so a unique_ptr cannot go in directly;
            // box_unique wraps it and unbox_unique moves it out again.
            return engine::box_unique(std::make_unique<engine::Node>(std::any_cast<std::string>(data)));
        });
    ASSERT_EQ(poll_until_settled(loader, ticket), LoadStatus::LOADED);
    EXPECT_EQ(built_on, main_thread);
    std::any boxed = loader.take(ticket);
    std::unique_ptr<engine::Node> screen = engine::unbox_unique<engine::Node>(boxed);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(engine::unbox_unique<engine::Node>(boxed), nullptr);  // taken once only
    screens.change_to(std::move(screen));
    // change_to() only records the request; the switch happens at the end of this frame.
    tree.process_frame(0.016);
    ASSERT_NE(screens.current(), nullptr);
    EXPECT_EQ(screens.current()->name(), "sign_in");
    // A null pointer boxes to an empty any, which the loader reports as a failed load when a
    // finishing step returns it.
    EXPECT_FALSE(engine::box_unique(std::unique_ptr<engine::Node>()).has_value());
}

}  // namespace
