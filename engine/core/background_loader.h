#pragma once
// Loads resources off the main thread: the CPU part (reading, decoding) on one worker thread,
// then a finishing part on the main thread (where GPU uploads and node building happen).
//
// `load` queues the CPU work and hands back a ticket. The worker runs the queue in order, one
// job at a time. `poll()` (once per frame, from the main thread) picks up what the worker has
// done, runs each finishing step there and settles the ticket as LOADED or FAILED; nothing of a
// job's result reaches the main thread any other way. The waiting side reads `status` once per
// frame and, when it is LOADED, takes the result.
//
// A job fails when its CPU work returns an empty std::any or throws, or when its finishing step
// does. Exceptions never leave the worker thread: they become FAILED and a warning that `poll`
// logs on the main thread. Destroying the loader drops the jobs not yet started, waits for the
// one running (it cannot be interrupted) and joins the worker; no finishing step runs after.
#include <any>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/core/signal.h"

namespace engine {

enum class LoadStatus {
    IN_PROGRESS,
    LOADED,
    FAILED,  // also what a ticket that is invalid, forgotten or already taken reads
};

struct Ticket {
    uint64_t id = 0;  // 0: the load could not even be started
    bool valid() const { return id != 0; }
    bool operator==(const Ticket&) const = default;
};

class BackgroundLoader {
public:
    // Runs on the worker thread; must not touch the scene tree, the GPU or the log. An empty
    // result means failure.
    using CpuWork = std::function<std::any()>;
    // Runs on the main thread during poll() with the CPU work's result; returns the final result
    // (an empty one means failure). Without a finishing step the CPU result is the final one.
    using Finish = std::function<std::any(std::any cpu_result)>;

    BackgroundLoader() = default;
    ~BackgroundLoader();
    BackgroundLoader(const BackgroundLoader&) = delete;
    BackgroundLoader& operator=(const BackgroundLoader&) = delete;

    // Queues a load. Returns an invalid ticket (status FAILED) when there is no CPU work or the
    // worker thread cannot be started.
    Ticket load(CpuWork cpu_work, Finish finish_on_main = {});
    // The same for a load that belongs to `owner` (typically a screen waiting for it): once the
    // owner is gone the job is dropped, and its finishing step never runs.
    Ticket load_for(LifeToken owner, CpuWork cpu_work, Finish finish_on_main = {});

    // Main thread, once per frame: finishes what the worker has done. Returns how many jobs it
    // settled.
    size_t poll();

    LoadStatus status(Ticket ticket) const;
    // Takes a LOADED result and forgets the ticket. Empty (and the ticket kept) while in
    // progress; empty (and the ticket forgotten) when it failed.
    std::any take(Ticket ticket);
    // Takes the result as a T; nullopt when there is none or it holds another type.
    template <class T>
    std::optional<T> take_as(Ticket ticket) {
        std::any result = take(ticket);
        if (T* value = std::any_cast<T>(&result)) return std::move(*value);
        return std::nullopt;
    }
    // Drops a ticket: a job not yet started never runs, a result is discarded.
    void forget(Ticket ticket);

    // Tickets not yet taken or forgotten (tests and leak checks).
    size_t ticket_count() const { return _tickets.size(); }

private:
    struct Job {
        uint64_t id;
        CpuWork work;
    };
    struct Done {
        uint64_t id;
        std::any result;
        std::string error;  // set when the work threw
        CpuWork work;       // handed back so its captures die on the main thread
    };
    struct Entry {
        LoadStatus status = LoadStatus::IN_PROGRESS;
        Finish finish;
        LifeToken owner;
        bool owned = false;
        std::any result;
    };

    bool _start_worker();
    void _worker_main();
    void _drop_orphans();

    // Main-thread state.
    std::unordered_map<uint64_t, Entry> _tickets;
    uint64_t _next_id = 0;

    // Shared with the worker, under _mutex.
    std::mutex _mutex;
    std::condition_variable _wake;
    std::deque<Job> _queue;
    std::vector<Done> _done;
    bool _stopping = false;
    std::thread _worker;
};

// std::any holds only copyable values; these carry a unique_ptr (a screen's node tree, say)
// through a result. Copies of the box share one pointer and the first unbox takes it.
// Boxing nothing gives an empty std::any, so a finishing step that built nothing fails.
template <class T>
std::any box_unique(std::unique_ptr<T> value) {
    if (!value) return {};
    return std::make_shared<std::unique_ptr<T>>(std::move(value));
}
template <class T>
std::unique_ptr<T> unbox_unique(std::any& boxed) {
    auto* box = std::any_cast<std::shared_ptr<std::unique_ptr<T>>>(&boxed);
    if (!box || !*box) return nullptr;
    return std::move(**box);
}

// The application's loader (installed through ServiceSlot<BackgroundLoader>; a default one
// otherwise).
BackgroundLoader& background_loader();

}  // namespace engine
