#pragma once
// The process-wide mirror of the player's party and its invitations. The party channel link
// is a placeholder until the realtime channels exist; reset() already replaces it properly.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/service.h"
#include "engine/core/signal.h"
#include "engine/math/color.h"

namespace game {

// The party channel client. For now it only knows whether it was closed for good.
class ServerLink {
public:
    void close() { _closed = true; }
    bool closed() const { return _closed; }

private:
    bool _closed = false;
};

class Party {
public:
    static constexpr int MAX_SIZE = 4;
    static constexpr engine::Color COLOR{0.45f, 0.95f, 0.82f};

    Party();

    std::vector<std::string> members;
    std::string leader;
    std::vector<std::string> incoming;
    std::vector<std::string> outgoing;

    engine::Signal<> changed;
    engine::Signal<> invites_changed;
    engine::Signal<std::string, engine::Color> notice;

    // Empties the mirror, closes the current link for good and makes a fresh one (which
    // connects with whatever token is held then), then emits changed and invites_changed.
    void reset();

    const ServerLink& link() const { return *_link; }

private:
    std::unique_ptr<ServerLink> _link;
};

inline Party& party() {
    return engine::ServiceSlot<Party>::get();
}

}  // namespace game
