#pragma once
// The backend's REST answers scripted for a test, in place of the network: every request is
// recorded, and answered from the script after the tree's real time given (a reply that never
// comes times out like the network's, after the request's own timeout). Replies obey the
// client's contract: once, on a later frame, never after the owner is gone.
#include <functional>
#include <string>
#include <vector>

#include "engine/io/json.h"
#include "game/api/client.h"

namespace test_support {

class ScriptedBackend : public game::Client::Transport {
public:
    struct Reply {
        int code = 200;
        engine::json::Json data = nullptr;  // handed on only for a 2xx status, as the client does
        double after = 0.0;                 // seconds of the tree's real time before it arrives
        bool never = false;                 // no answer: code 0 once the request's timeout has passed
        bool cannot_start = false;          // code 0 before the request call returns
    };
    using Script = std::function<Reply(const game::Client::Sent&)>;

    // Installs itself as the client's transport; the destructor restores the network.
    explicit ScriptedBackend(Script script = {});
    ~ScriptedBackend() override;
    ScriptedBackend(const ScriptedBackend&) = delete;
    ScriptedBackend& operator=(const ScriptedBackend&) = delete;

    void set_script(Script script) { _script = std::move(script); }
    // Answers every request to `path` with the replies in turn (the last one repeats).
    void answer(const std::string& path, std::vector<Reply> replies);

    void request(engine::Node* owner, const game::Client::Sent& sent, game::Client::Done done) override;

    std::vector<game::Client::Sent> sent;
    size_t count(const std::string& path) const;

private:
    Script _script;
};

}  // namespace test_support
