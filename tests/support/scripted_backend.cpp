/*
 * Answers game client requests from a script by hanging a small node under the request's owner,
 * which waits on the tree's real time and then calls back. The backend logs the request, asks the
 * script for a Reply, and either fails at once or hands the reply to such a node. Scripts stack,
 * because answer() wraps the script that was set before it.
 */
#include "support/scripted_backend.h"

#include <memory>
#include <utility>

#include "engine/core/node.h"

namespace test_support {

namespace {

// Lives under the owner like a network request, so it dies with it.
class ScriptedRequest : public engine::Node {
public:
    ScriptedRequest(ScriptedBackend::Reply reply, double timeout, game::Client::Done done)
        : engine::Node("ScriptedRequest"),
          _reply(std::move(reply)),
          _timeout(timeout),
          _done(std::move(done)) {}

protected:
    void _process(double) override {
        if (!_done) return;
        _elapsed += tree()->last_real_delta();
        int code = _reply.code;
        if (_reply.never) {
            if (_timeout <= 0.0 || _elapsed <= _timeout) return;
            code = 0;
        } else if (_elapsed < _reply.after) {
            return;
        }
        static const engine::json::Json none;
        const engine::json::Json& data = code >= 200 && code <= 299 && !_reply.never ? _reply.data : none;
        // The callback is moved out and cleared, and the node queued for deletion, before the
        // call, so it runs once whatever it does.
        game::Client::Done done = std::move(_done);
        _done = nullptr;
        queue_free();
        done(code, data);
    }

private:
    ScriptedBackend::Reply _reply;
    double _timeout;
    double _elapsed = 0.0;
    game::Client::Done _done;
};

}  // namespace

ScriptedBackend::ScriptedBackend(Script script) : _script(std::move(script)) {
    game::Client::install_transport(this);
}

ScriptedBackend::~ScriptedBackend() {
    game::Client::install_transport(nullptr);
}

void ScriptedBackend::answer(const std::string& path, std::vector<Reply> replies) {
    // Copies of the script share this counter. With two replies the picks are 0, 1, 1 and so on.
    auto index = std::make_shared<size_t>(0);
    Script previous = _script;
    _script = [path, replies = std::move(replies), index, previous](const game::Client::Sent& s) -> Reply {
        // Another path, or an empty reply list, falls through to the earlier script.
        if (s.path != path || replies.empty()) return previous ? previous(s) : Reply{404};
        const Reply r = replies[std::min(*index, replies.size() - 1)];
        ++*index;
        return r;
    };
}

void ScriptedBackend::request(engine::Node* owner, const game::Client::Sent& s, game::Client::Done done) {
    sent.push_back(s);
    Reply reply = _script ? _script(s) : Reply{404};
    if (reply.cannot_start || !owner || !owner->is_inside_tree()) {
        if (done) done(0, engine::json::Json());
        return;
    }
    owner->add_child(std::make_unique<ScriptedRequest>(std::move(reply), s.timeout, std::move(done)));
}

size_t ScriptedBackend::count(const std::string& path) const {
    size_t n = 0;
    for (const auto& s : sent)
        if (s.path == path) ++n;
    return n;
}

}  // namespace test_support
