// HTTP(S) requests into memory. Sections: the exchange (one request over one connection, every
// byte it holds capped); the request node (delivery and the deadline, under its owner); send().
// URLs, TLS and the connection steps are shared with downloads (transfer.h).
#include "engine/net/http.h"

#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#include <optional>
#include <string_view>

#include "engine/core/log.h"
#include "engine/net/transfer.h"

namespace engine::net {
namespace {

namespace beast = boost::beast;
namespace bhttp = boost::beast::http;
using error_code = boost::system::error_code;
using namespace transfer;

// ---- The exchange ------------------------------------------------------------------------------

// What the exchange leaves for its request node to pick up on a frame.
struct Outcome {
    bool ready = false;
    HttpResponse response;
};

// One request and its reply read whole into memory. Every byte it holds is bounded: the read
// buffer, the header and the body have their caps.
class MemoryExchange final : public Exchange {
public:
    MemoryExchange(Url url, std::string label, const Request& request, size_t max_body_bytes,
                   std::shared_ptr<boost::asio::ssl::context> tls, std::shared_ptr<Outcome> outcome)
        : Exchange(std::move(url), std::move(label), request, std::move(tls)),
          _max_body_bytes(max_body_bytes),
          _outcome(std::move(outcome)) {}

private:
    void _on_sent() override { _read(); }

    void _read() {
        _parser.emplace();
        _parser->header_limit(static_cast<uint32_t>(HEADER_LIMIT));
        _parser->body_limit(_max_body_bytes);
        bhttp::async_read(_connection, _buffer, *_parser,
                          [self = _self<MemoryExchange>()](error_code ec, size_t) { self->_on_read(ec); });
    }

    void _on_read(error_code ec) {
        if (_finished) return;
        if (ec) {
            const Failure failure = read_failure(ec);
            switch (failure) {
                case Failure::BODY_TOO_LARGE:
                    return _fail(failure, strformat("over %zu bytes", _max_body_bytes));
                case Failure::HEADER_TOO_LARGE:
                    return _fail(failure, strformat("over %zu bytes", HEADER_LIMIT));
                case Failure::FRAMING_TOO_LONG:
                    return _fail(failure,
                                 strformat("a chunk line or the trailers over %zu bytes", READ_BUFFER_LIMIT));
                case Failure::CLOSED_EARLY:
                    return _fail(failure, std::string());
                default:
                    return _fail_ec(failure, ec);
            }
        }
        const unsigned status = _parser->get().result_int();
        // An interim reply (e.g. 100) comes before the real one.
        if (status >= 100 && status < 200 && status != 101) {
            if (++_interim_replies > MAX_INTERIM_REPLIES) {
                return _fail(Failure::TOO_MANY_INTERIM, strformat("more than %d", MAX_INTERIM_REPLIES));
            }
            return _read();
        }
        _finish(static_cast<int>(status), std::move(_parser->get().body()));
    }

    void _fail(Failure failure, const std::string& detail) override {
        _log_failure(failure, detail);
        _finish(0, {});
    }

    void _finish(int status, std::string body) {
        if (_finished) return;
        _finished = true;
        _outcome->response.status = status;
        _outcome->response.body = std::move(body);
        _outcome->ready = true;
        _close();
    }

    size_t _max_body_bytes;
    std::shared_ptr<Outcome> _outcome;
    beast::flat_buffer _buffer{READ_BUFFER_LIMIT};
    std::optional<bhttp::response_parser<bhttp::string_body>> _parser;
    int _interim_replies = 0;
};

// ---- The request node --------------------------------------------------------------------------

// Lives under its owner: steps (and so delivers and times out) only when the owner may process,
// and dies with it, taking the transfer down too. The network's per-frame budget means a step
// comes every frame whatever the peer does, so the timeout is a deadline that holds.
class HttpRequest final : public Node {
public:
    HttpRequest(std::shared_ptr<Outcome> outcome, std::weak_ptr<Exchange> transport, std::string label,
                double timeout_sec, HttpDone done)
        : Node("HttpRequest"),
          _outcome(std::move(outcome)),
          _transport(std::move(transport)),
          _label(std::move(label)),
          _timeout_sec(timeout_sec),
          _done(std::move(done)) {}

    ~HttpRequest() override { _cancel_transport(); }

protected:
    void _process(double /*delta*/) override {
        if (_delivered) return;
        if (_outcome->ready) return _deliver(std::move(_outcome->response));
        if (_timeout_sec <= 0.0) return;
        // Wall time, so a slowed-down game does not stretch network timeouts.
        _elapsed += tree()->last_real_delta();
        if (_elapsed > _timeout_sec) {
            log_failure(_label, strformat("timed out (after %.1f s)", _timeout_sec));
            _cancel_transport();
            _deliver(HttpResponse{});
        }
    }

private:
    void _cancel_transport() {
        if (auto transport = _transport.lock()) transport->cancel();
        _transport.reset();
    }

    void _deliver(HttpResponse response) {
        _delivered = true;
        queue_free();
        HttpDone done = std::move(_done);
        _done = nullptr;
        // The callback may free the owner and this node with it: nothing here runs after it.
        if (done) done(response);
    }

    std::shared_ptr<Outcome> _outcome;
    std::weak_ptr<Exchange> _transport;
    std::string _label;
    double _timeout_sec;
    double _elapsed = 0.0;
    HttpDone _done;
    bool _delivered = false;
};

void fail_now(const HttpDone& done, const char* why) {
    log::warn(strformat("http: request not sent: %s", why));
    if (done) done(HttpResponse{});
}

}  // namespace

void send(Node* owner, HttpRequestSpec spec, HttpDone done) {
    if (!owner || !owner->is_inside_tree()) return fail_now(done, "owner is not in a tree");
    // The URL may carry a token in its query, so it stays out of the log.
    std::optional<Url> url = parse_url(spec.url);
    if (!url) return fail_now(done, "malformed URL");
    const bhttp::verb verb = bhttp::string_to_verb(spec.method);
    if (verb == bhttp::verb::unknown) return fail_now(done, "unknown method");

    Request request = make_request(verb, *url, spec.user_agent);
    for (const auto& [name, value] : spec.headers) {
        if (!is_valid_header(name, value)) return fail_now(done, "malformed header");
        request.set(name, value);
    }
    request.body() = std::move(spec.body);
    finish_request(request);

    std::shared_ptr<boost::asio::ssl::context> tls;
    if (url->tls) {
        tls = tls_context();
        if (!tls) return fail_now(done, "TLS is unavailable");
    }
    std::string label = request_label(verb, *url);
    auto outcome = std::make_shared<Outcome>();
    auto exchange = std::make_shared<MemoryExchange>(std::move(*url), label, request, spec.max_body_bytes,
                                                     std::move(tls), outcome);
    owner->add_child(std::make_unique<HttpRequest>(outcome, exchange, std::move(label), spec.timeout_sec,
                                                   std::move(done)));
    exchange->start();
}

void set_extra_ca_file(std::string path) {
    transfer::set_extra_ca_file(std::move(path));
}

}  // namespace engine::net
