/*
 * Gives the party mirror its link; a reset empties the lists and swaps the link before telling
 * listeners.
 */
#include "game/party/party.h"

namespace game {

Party::Party() : _link(std::make_unique<ServerLink>()) {}

void Party::reset() {
    members.clear();
    leader.clear();
    incoming.clear();
    outgoing.clear();
    if (_link) _link->close();
    // Frees the old link: references taken from link() earlier end here.
    _link = std::make_unique<ServerLink>();
    changed.emit();
    invites_changed.emit();
}

}  // namespace game
