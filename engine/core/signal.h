#pragma once
// Signals: a sender's member Signal<Args...>; connections end when either side is gone.
// The sender side ends with the Signal object itself (it is a member of the sender); the
// receiver side is tracked through a weak life token, so a slot whose receiver was freed
// is never called.
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/assert.h"

namespace engine {

// Anything with a life token can be a tracked receiver (every Node has one).
using LifeToken = std::weak_ptr<const void>;

class Connection {
public:
    Connection() = default;
    Connection(std::weak_ptr<std::function<void(uint64_t)>> disconnect, uint64_t id)
        : _disconnect(std::move(disconnect)), _id(id) {}
    // Ends the connection; harmless when the signal or the connection is already gone.
    void disconnect() {
        if (auto d = _disconnect.lock()) (*d)(_id);
        _disconnect.reset();
    }
    bool valid() const { return !_disconnect.expired(); }

private:
    std::weak_ptr<std::function<void(uint64_t)>> _disconnect;
    uint64_t _id = 0;
};

template <class... Args>
class Signal {
public:
    using Slot = std::function<void(Args...)>;

    Signal() : _alive(std::make_shared<bool>(true)) {}
    ~Signal() { *_alive = false; }
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;

    // Untracked: lives as long as the signal (use for owner-to-child wiring).
    Connection connect(Slot slot) { return _add(LifeToken{}, false, std::move(slot)); }
    // Tracked: ends when the receiver's life token expires. A receiver that is already gone is
    // misuse (the slot could never run).
    Connection connect(LifeToken receiver, Slot slot) {
        ENGINE_ASSERT(!receiver.expired(), "a signal connected to a receiver that is already gone");
        return _add(std::move(receiver), true, std::move(slot));
    }

    // Calls every live slot in connection order. Slots connected during the emission wait
    // for the next one; a slot may free the sender (the signal then stops at once).
    void emit(Args... args) {
        auto alive = _alive;
        ++_emitting;
        const size_t count = _slots.size();
        for (size_t i = 0; i < count; ++i) {
            if (!*alive) return;
            if (_slots[i].dead) continue;
            if (_slots[i].tracked && _slots[i].receiver.expired()) {
                _slots[i].dead = true;
                continue;
            }
            // Copy so the slot may disconnect itself while running.
            Slot fn = _slots[i].fn;
            fn(args...);
        }
        if (!*alive) return;
        if (--_emitting == 0) _sweep();
    }

    size_t connection_count() const {
        size_t n = 0;
        for (const auto& s : _slots)
            if (!s.dead && !(s.tracked && s.receiver.expired())) ++n;
        return n;
    }
    void disconnect_all() {
        for (auto& s : _slots) s.dead = true;
        if (_emitting == 0) _sweep();
    }

private:
    struct Entry {
        uint64_t id;
        LifeToken receiver;
        bool tracked;
        bool dead;
        Slot fn;
    };

    Connection _add(LifeToken receiver, bool tracked, Slot slot) {
        if (!_disconnector) {
            _disconnector = std::make_shared<std::function<void(uint64_t)>>([this](uint64_t id) {
                for (auto& s : _slots)
                    if (s.id == id) s.dead = true;
                if (_emitting == 0) _sweep();
            });
        }
        const uint64_t id = ++_next_id;
        _slots.push_back({id, std::move(receiver), tracked, false, std::move(slot)});
        return Connection(_disconnector, id);
    }
    void _sweep() {
        std::erase_if(_slots, [](const Entry& s) { return s.dead || (s.tracked && s.receiver.expired()); });
    }

    std::vector<Entry> _slots;
    std::shared_ptr<bool> _alive;
    std::shared_ptr<std::function<void(uint64_t)>> _disconnector;
    uint64_t _next_id = 0;
    int _emitting = 0;
};

}  // namespace engine
