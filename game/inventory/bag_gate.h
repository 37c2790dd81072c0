#pragma once
// Keeps bag-changing requests from overlapping. Requests that name a bag index (use, discard,
// equip, unequip) need the bag to themselves: a reply that lands while one is in flight could
// move the item its index points at. Item claims name no index, so several may run together,
// but never beside an indexed request.
//
// A ticket is held for as long as its request is in flight; keep it in the request's callback
// and drop it there. A callback that never runs (its owner left) drops it with itself, so the
// gate can never stay shut.
#include <memory>
#include <utility>

namespace game {

class BagGate {
public:
    using Ticket = std::shared_ptr<void>;

    BagGate() : _state(std::make_shared<State>()) {}
    BagGate(const BagGate&) = delete;
    BagGate& operator=(const BagGate&) = delete;

    // For a request that names a bag index: null while any bag request is in flight.
    Ticket try_exclusive() { return busy() ? nullptr : _ticket(true); }
    // For an item claim: null while an indexed request is in flight.
    Ticket try_shared() { return _state->exclusive > 0 ? nullptr : _ticket(false); }

    bool busy() const { return _state->exclusive > 0 || _state->shared > 0; }
    bool exclusive_held() const { return _state->exclusive > 0; }

private:
    struct State {
        int exclusive = 0;
        int shared = 0;
    };
    struct Hold {
        Hold(std::weak_ptr<State> s, bool e) : state(std::move(s)), exclusive(e) {}
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
        ~Hold() {
            if (auto s = state.lock()) (exclusive ? s->exclusive : s->shared) -= 1;
        }
        std::weak_ptr<State> state;
        bool exclusive;
    };
    Ticket _ticket(bool exclusive) {
        (exclusive ? _state->exclusive : _state->shared) += 1;
        return std::make_shared<Hold>(_state, exclusive);
    }

    std::shared_ptr<State> _state;
};

}  // namespace game
