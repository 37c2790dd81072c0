#pragma once
// One wrapper per economy and inventory endpoint. Each applies the purse, progress or
// inventory section of a 200 JSON-object reply to the Session before its caller hears of the
// reply (the kill report applies nothing itself).
#include <cstdint>
#include <string>

#include "game/api/client.h"

namespace game::Economy {

void fetch_purse(engine::Node* owner);
void fetch_progress(engine::Node* owner);
void fetch_inventory(engine::Node* owner);
void report_kill(engine::Node* owner, const std::string& run_id, int64_t enemy, Client::Done done);
void claim(engine::Node* owner, const std::string& drop_id);
void claim_item(engine::Node* owner, const std::string& drop_id, Client::Done done);
void equip(engine::Node* owner, int64_t index, Client::Done done);
void unequip(engine::Node* owner, const std::string& slot, Client::Done done);
void discard(engine::Node* owner, int64_t index, const std::string& uid, Client::Done done);
void store_item(engine::Node* owner, int64_t index, const std::string& uid, Client::Done done);
void retrieve_item(engine::Node* owner, int64_t index, const std::string& uid, Client::Done done);
void use_item(engine::Node* owner, int64_t index, Client::Done done);
void buy(engine::Node* owner, Client::Done done);
void sell(engine::Node* owner, Client::Done done);
void claim_gift(engine::Node* owner, const std::string& id, Client::Done done);
void catch_fish(engine::Node* owner, Client::Done done);

}  // namespace game::Economy
