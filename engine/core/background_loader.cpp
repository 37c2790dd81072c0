/*
 * Passes jobs between two threads through two containers under one mutex: load() puts work in
 * _queue, the worker runs it and puts the outcome in _done, and poll() turns outcomes into ticket
 * states. _tickets holds owners, finishing steps and final results and is used without a lock, so
 * load, poll, status, take and forget all have to be called from one thread. The worker starts
 * with the first load, and ids count up from 1.
 */
#include "engine/core/background_loader.h"

#include <algorithm>
#include <exception>
#include <system_error>
#include <utility>

#include "engine/core/log.h"
#include "engine/core/service.h"

namespace engine {

// The flag and the swap happen under one lock, so the worker cannot pick up another job
// afterwards. The unstarted jobs move to a local that outlives the join, which keeps their
// closures from being destroyed under the mutex.
BackgroundLoader::~BackgroundLoader() {
    std::deque<Job> dropped;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _stopping = true;
        dropped.swap(_queue);
    }
    _wake.notify_all();
    // Without any load there is no thread, and joining a thread that is not joinable throws.
    if (_worker.joinable()) _worker.join();
    // Jobs that never ran, results never polled and their closures all die here, on the
    // thread that owns the loader.
}

Ticket BackgroundLoader::load(CpuWork cpu_work, Finish finish_on_main) {
    if (!cpu_work) {
        log::error("BackgroundLoader: a load without work cannot start");
        return {};
    }
    // Comes before the id and the entry are made, so a failed start leaves no ticket behind.
    if (!_start_worker()) return {};
    const uint64_t id = ++_next_id;
    Entry entry;
    entry.finish = std::move(finish_on_main);
    _tickets.emplace(id, std::move(entry));
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _queue.push_back({id, std::move(cpu_work)});
    }
    _wake.notify_one();
    return Ticket{id};
}

Ticket BackgroundLoader::load_for(LifeToken owner, CpuWork cpu_work, Finish finish_on_main) {
    const Ticket ticket = load(std::move(cpu_work), std::move(finish_on_main));
    if (ticket.valid()) {
        // The worker may already be running the job here. That is harmless, as it never reads
        // _tickets. `owned` tells a load without an owner from one whose owner has died.
        Entry& entry = _tickets.at(ticket.id);
        entry.owner = std::move(owner);
        entry.owned = true;
    }
    return ticket;
}

bool BackgroundLoader::_start_worker() {
    if (_worker.joinable()) return true;
    try {
        _worker = std::thread([this] { _worker_main(); });
    } catch (const std::system_error& e) {
        log::error(strformat("BackgroundLoader: cannot start the worker thread: %s", e.what()));
        return false;
    }
    return true;
}

void BackgroundLoader::_worker_main() {
    while (true) {
        Job job;
        {
            std::unique_lock<std::mutex> lock(_mutex);
            // The condition covers spurious wake-ups and a notify sent before the wait began.
            // Stopping is tested first, so shutdown wins over queued jobs.
            _wake.wait(lock, [this] { return _stopping || !_queue.empty(); });
            if (_stopping) return;
            job = std::move(_queue.front());
            _queue.pop_front();
        }
        // The user's work runs with no lock held, and nothing it throws leaves this thread.
        Done done{job.id, {}, {}, {}};
        try {
            done.result = job.work();
        } catch (const std::exception& e) {
            done.result.reset();
            done.error = e.what();
            // poll() recognises a throw by this text alone; left empty, the failure would pass for
            // an empty result and not be logged.
            if (done.error.empty()) done.error = "exception";
        } catch (...) {
            done.result.reset();
            done.error = "unknown exception";
        }
        done.work = std::move(job.work);
        try {
            std::lock_guard<std::mutex> lock(_mutex);
            _done.push_back(std::move(done));
        } catch (...) {
            // Out of memory for the hand-over: the ticket stays in progress; never terminate.
        }
    }
}

void BackgroundLoader::_drop_orphans() {
    std::vector<uint64_t> orphans;
    // Ids are gathered first because forget() erases from _tickets, which would break this loop's
    // iterator.
    for (const auto& [id, entry] : _tickets)
        if (entry.owned && entry.owner.expired()) orphans.push_back(id);
    for (uint64_t id : orphans) forget(Ticket{id});
}

size_t BackgroundLoader::poll() {
    _drop_orphans();
    std::vector<Done> finished;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // Takes the whole batch at once, so finishing steps run without the lock and may call
        // load() or forget() themselves.
        finished.swap(_done);
    }
    size_t settled = 0;
    for (Done& done : finished) {
        done.work = nullptr;
        auto it = _tickets.find(done.id);
        if (it == _tickets.end()) continue;  // forgotten meanwhile
        Entry& entry = it->second;
        // The owner may have died since _drop_orphans(), for example in an earlier finishing step
        // of this batch.
        if (entry.owned && entry.owner.expired()) {
            _tickets.erase(it);
            continue;
        }
        ++settled;
        if (!done.error.empty()) {
            log::warn(strformat("Background load %llu failed: %s", static_cast<unsigned long long>(done.id),
                                done.error.c_str()));
            entry.status = LoadStatus::FAILED;
            entry.finish = nullptr;
            continue;
        }
        if (!done.result.has_value()) {
            entry.status = LoadStatus::FAILED;
            entry.finish = nullptr;
            continue;
        }
        std::any result = std::move(done.result);
        // Moved to a local because the step may forget its own ticket, which would destroy the
        // function while it runs.
        Finish finish = std::move(entry.finish);
        entry.finish = nullptr;
        std::string error;
        if (finish) {
            try {
                result = finish(std::move(result));
            } catch (const std::exception& e) {
                result.reset();
                error = e.what();
                if (error.empty()) error = "exception";
            } catch (...) {
                result.reset();
                error = "unknown exception";
            }
        }
        // The finishing step may have loaded or forgotten tickets; look the entry up again.
        it = _tickets.find(done.id);
        if (it == _tickets.end()) continue;
        if (!error.empty()) {
            log::warn(strformat("Background load %llu failed while finishing: %s",
                                static_cast<unsigned long long>(done.id), error.c_str()));
        }
        it->second.status = result.has_value() ? LoadStatus::LOADED : LoadStatus::FAILED;
        it->second.result = std::move(result);
    }
    return settled;
}

LoadStatus BackgroundLoader::status(Ticket ticket) const {
    auto it = _tickets.find(ticket.id);
    return it == _tickets.end() ? LoadStatus::FAILED : it->second.status;
}

std::any BackgroundLoader::take(Ticket ticket) {
    auto it = _tickets.find(ticket.id);
    if (it == _tickets.end() || it->second.status == LoadStatus::IN_PROGRESS) return {};
    std::any result = std::move(it->second.result);
    _tickets.erase(it);
    return result;
}

// A job already running cannot be recalled: it completes, and poll() discards its outcome because
// the ticket is gone. Unknown or repeated tickets do nothing.
void BackgroundLoader::forget(Ticket ticket) {
    auto it = _tickets.find(ticket.id);
    if (it == _tickets.end()) return;
    _tickets.erase(it);
    Job dropped{0, {}};
    {
        std::lock_guard<std::mutex> lock(_mutex);
        auto job =
            std::find_if(_queue.begin(), _queue.end(), [&](const Job& j) { return j.id == ticket.id; });
        if (job != _queue.end()) {
            dropped = std::move(*job);
            _queue.erase(job);
        }
    }
    // `dropped` dies here, outside the lock.
}

BackgroundLoader& background_loader() {
    return ServiceSlot<BackgroundLoader>::get();
}

}  // namespace engine
