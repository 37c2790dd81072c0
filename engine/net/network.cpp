#include "engine/net/network.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <chrono>
#include <exception>
#include <thread>

#include "engine/core/log.h"
#include "engine/net/io_context.h"

namespace engine::net {
namespace {

namespace asio = boost::asio;
using Clock = std::chrono::steady_clock;

struct NetLoop {
    asio::io_context io{1};  // one thread: the main thread, through poll()
    // Keeps poll() from finding the context "out of work" and stopping it between requests.
    asio::executor_work_guard<asio::io_context::executor_type> work = asio::make_work_guard(io);
};

NetLoop& loop() {
    static NetLoop instance;
    return instance;
}

}  // namespace

asio::io_context& io_context() {
    return loop().io;
}

int poll(const PollBudget& budget) {
    asio::io_context& io = loop().io;
    const auto until = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                          std::chrono::duration<double>(budget.max_seconds));
    int ran = 0;
    while (ran < budget.max_handlers) {
        try {
            // One handler at a time, so the budget is looked at between any two of them.
            if (io.poll_one() == 0) break;
        } catch (const std::exception& e) {
            log::error(strformat("net: a network handler failed: %s", e.what()));
        }
        ++ran;
        if (Clock::now() >= until) break;
    }
    return ran;
}

bool run_until(const std::function<bool()>& pred, double timeout_sec) {
    const auto deadline =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(
                           std::chrono::duration<double>(timeout_sec > 0.0 ? timeout_sec : 0.0));
    while (true) {
        poll();
        if (pred()) return true;
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

}  // namespace engine::net
