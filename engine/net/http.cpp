// HTTP(S) client over Beast. Sections: URLs and headers; TLS; failures (what the log names);
// the transport (one exchange per connection, every byte it holds capped); the request node
// (delivery and the deadline, under its owner); send().
#include "engine/net/http.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#include <exception>
#include <optional>
#include <string_view>

#include "engine/core/app_info.h"
#include "engine/core/log.h"
#include "engine/net/connection.h"
#include "engine/net/io_context.h"

namespace engine::net {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = boost::beast::http;
using tcp = asio::ip::tcp;
using error_code = boost::system::error_code;

// A reply's status line and headers may take this much.
constexpr size_t HEADER_LIMIT = 64 * 1024;
// What the read buffer may hold before the parser takes it: a whole header, or a chunk line or
// the trailers, which no limit of the parser covers. Body bytes go straight to the body, so the
// body cap needs none of it.
constexpr size_t READ_BUFFER_LIMIT = HEADER_LIMIT + 16 * 1024;
// "100 Continue" and the like before the real reply; a peer that sends them without end is
// not talking to us in good faith.
constexpr int MAX_INTERIM_REPLIES = 8;

// ---- URLs and headers -------------------------------------------------------------------------

struct Url {
    bool tls = false;
    std::string host;  // as resolved and verified: IPv6 literals without their brackets
    uint16_t port = 0;
    std::string host_header;
    std::string target;
};

// Bytes that may go on the request line as they are: no spaces, controls or non-ASCII, so a
// caller's string can never split the request.
bool is_wire_clean(std::string_view text) {
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u >= 0x7f) return false;
    }
    return true;
}

bool is_host_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_';
}

bool is_ipv6_char(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == ':' || c == '.';
}

std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// scheme://host[:port][/path][?query][#fragment]; no user info (a credential in a URL would end
// up in logs and Host headers).
std::optional<Url> parse_url(std::string_view text) {
    const size_t sep = text.find("://");
    if (sep == std::string_view::npos) return std::nullopt;
    Url url;
    const std::string scheme = lower(text.substr(0, sep));
    if (scheme == "https") {
        url.tls = true;
    } else if (scheme != "http") {
        return std::nullopt;
    }
    std::string_view rest = text.substr(sep + 3);
    rest = rest.substr(0, rest.find('#'));  // fragments never go on the wire
    const size_t authority_end = rest.find_first_of("/?");
    const std::string_view authority = rest.substr(0, authority_end);
    const std::string_view target =
        authority_end == std::string_view::npos ? std::string_view{} : rest.substr(authority_end);
    if (authority.empty() || !is_wire_clean(target)) return std::nullopt;

    std::string_view host;
    std::string_view port_text;
    bool has_port = false;
    bool bracketed = false;
    if (authority.front() == '[') {
        const size_t close = authority.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        host = authority.substr(1, close - 1);
        const std::string_view after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':') return std::nullopt;
            has_port = true;
            port_text = after.substr(1);
        }
        for (const char c : host)
            if (!is_ipv6_char(c)) return std::nullopt;
        bracketed = true;
    } else {
        const size_t colon = authority.find(':');
        host = authority.substr(0, colon);
        if (colon != std::string_view::npos) {
            has_port = true;
            port_text = authority.substr(colon + 1);
        }
        for (const char c : host)
            if (!is_host_char(c)) return std::nullopt;
    }
    if (host.empty()) return std::nullopt;

    const uint16_t default_port = url.tls ? 443 : 80;
    url.port = default_port;
    if (has_port) {
        if (port_text.empty() || port_text.size() > 5) return std::nullopt;
        unsigned value = 0;
        for (const char c : port_text) {
            if (c < '0' || c > '9') return std::nullopt;
            value = value * 10 + static_cast<unsigned>(c - '0');
        }
        if (value == 0 || value > 65535) return std::nullopt;
        url.port = static_cast<uint16_t>(value);
    }

    url.host = std::string(host);
    url.host_header = bracketed ? "[" + url.host + "]" : url.host;
    if (url.port != default_port) url.host_header += ":" + std::to_string(url.port);
    if (target.empty()) {
        url.target = "/";
    } else if (target.front() == '?') {
        url.target = "/" + std::string(target);
    } else {
        url.target = std::string(target);
    }
    return url;
}

bool is_token_char(char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

// A header line the caller cannot use to smuggle extra lines into the request.
bool is_valid_header(const std::string& name, const std::string& value) {
    if (name.empty()) return false;
    for (const char c : name)
        if (!is_token_char(c)) return false;
    for (const char c : value) {
        const auto u = static_cast<unsigned char>(c);
        if ((u < 0x20 && c != '\t') || u == 0x7f) return false;
    }
    return true;
}

// ---- TLS ---------------------------------------------------------------------------------------

struct TlsSettings {
    std::string extra_ca_file;
    std::shared_ptr<asio::ssl::context> tls;  // built on first use; rebuilt when the CA set changes
};

TlsSettings& tls_settings() {
    static TlsSettings instance;
    return instance;
}

std::shared_ptr<asio::ssl::context> make_tls_context(const std::string& extra_ca_file) {
    std::shared_ptr<asio::ssl::context> ctx;
    try {
        ctx = std::make_shared<asio::ssl::context>(asio::ssl::context::tls_client);
    } catch (const std::exception& e) {
        log::error(strformat("http: no TLS context: %s", e.what()));
        return nullptr;
    }
    SSL_CTX_set_min_proto_version(ctx->native_handle(), TLS1_2_VERSION);
    error_code ec;
    ctx->set_default_verify_paths(ec);
    if (ec) log::warn(strformat("http: system CA certificates unavailable: %s", ec.message().c_str()));
    if (!extra_ca_file.empty()) {
        ctx->load_verify_file(extra_ca_file, ec);
        if (ec) {
            log::warn(strformat("http: could not load CA file %s: %s", extra_ca_file.c_str(),
                                ec.message().c_str()));
        }
    }
    ctx->set_verify_mode(asio::ssl::verify_peer, ec);
    return ctx;
}

std::shared_ptr<asio::ssl::context> tls_context() {
    TlsSettings& net = tls_settings();
    if (!net.tls) net.tls = make_tls_context(net.extra_ca_file);
    return net.tls;
}

// ---- Failures ----------------------------------------------------------------------------------

// Every failure reads as status 0 to callers; the log line says which one it was.
enum class Failure {
    RESOLVE,
    REFUSED,
    CONNECT,
    TLS_REJECTED,
    SEND,
    CLOSED_EARLY,
    HEADER_TOO_LARGE,
    BODY_TOO_LARGE,
    FRAMING_TOO_LONG,
    TOO_MANY_INTERIM,
    MALFORMED_REPLY,
    READ,
};

const char* failure_text(Failure failure) {
    switch (failure) {
        case Failure::RESOLVE:
            return "host not found";
        case Failure::REFUSED:
            return "connection refused";
        case Failure::CONNECT:
            return "could not connect";
        case Failure::TLS_REJECTED:
            return "TLS rejected";
        case Failure::SEND:
            return "sending failed";
        case Failure::CLOSED_EARLY:
            return "connection closed before the reply was complete";
        case Failure::HEADER_TOO_LARGE:
            return "reply header too large";
        case Failure::BODY_TOO_LARGE:
            return "reply body too large";
        case Failure::FRAMING_TOO_LONG:
            return "reply framing too long";
        case Failure::TOO_MANY_INTERIM:
            return "too many interim replies";
        case Failure::MALFORMED_REPLY:
            return "malformed reply";
        case Failure::READ:
            return "read failed";
    }
    return "failed";
}

// What went wrong while reading a reply, from the error the read ended with.
Failure read_failure(const error_code& ec) {
    if (ec == bhttp::error::body_limit) return Failure::BODY_TOO_LARGE;
    if (ec == bhttp::error::header_limit) return Failure::HEADER_TOO_LARGE;
    if (ec == bhttp::error::buffer_overflow) return Failure::FRAMING_TOO_LONG;
    if (ec == bhttp::error::end_of_stream || ec == bhttp::error::partial_message || ec == asio::error::eof ||
        ec == asio::error::connection_reset || ec == asio::ssl::error::stream_truncated) {
        return Failure::CLOSED_EARLY;
    }
    if (ec.category() == bhttp::make_error_code(bhttp::error::bad_version).category()) {
        return Failure::MALFORMED_REPLY;
    }
    return Failure::READ;
}

// "GET 127.0.0.1:8080": what the log names a request by (never its path, which may hold a token).
std::string request_label(bhttp::verb verb, const Url& url) {
    return strformat("%s %s:%u", std::string(bhttp::to_string(verb)).c_str(), url.host.c_str(),
                     static_cast<unsigned>(url.port));
}

void log_failure(const std::string& label, const std::string& why) {
    log::warn(strformat("http: %s failed: %s", label.c_str(), why.c_str()));
}

// ---- Transport ---------------------------------------------------------------------------------

// What the transport leaves for its request node to pick up on a frame.
struct Outcome {
    bool ready = false;
    HttpResponse response;
};

class Transport {
public:
    virtual ~Transport() = default;
    // Stops the transfer; its outcome is never filled afterwards.
    virtual void cancel() = 0;
};

using Resolver = asio::ip::basic_resolver<tcp, Executor>;

// Where a reply's body goes. Replies land in memory; a download would bring its own sink with
// the same shape (a file body, its byte count and cap) without touching the connection steps.
struct StringSink {
    using body_type = bhttp::string_body;
    static std::string take(bhttp::response_parser<body_type>& parser) {
        return std::move(parser.get().body());
    }
};

// One request over one connection: resolve, connect, TLS handshake, write, read, close. Runs
// on the io_context, kept alive by its own pending handlers; it knows its outcome, never the node.
// Every byte it holds is bounded: the read buffer, the header and the body have their caps.
template <class Sink>
class Exchange final : public Transport, public std::enable_shared_from_this<Exchange<Sink>> {
public:
    Exchange(Url url, std::string label, const bhttp::request<bhttp::string_body>& request,
             size_t max_body_bytes, std::shared_ptr<asio::ssl::context> tls_context,
             std::shared_ptr<Outcome> outcome)
        : _url(std::move(url)),
          _label(std::move(label)),
          _request(head_text(request) + request.body()),
          _max_body_bytes(max_body_bytes),
          _outcome(std::move(outcome)),
          _tls_context(std::move(tls_context)),
          _resolver(io_context().get_executor()),
          _connection(io_context().get_executor(), _tls_context.get()) {}

    void start() {
        // An address needs no lookup; skipping the resolver also keeps Asio from starting its
        // lookup thread, so loopback play stays on the one main thread.
        error_code not_an_address;
        const auto address = asio::ip::make_address(_url.host, not_an_address);
        if (!not_an_address) {
            const tcp::endpoint endpoint(address, _url.port);
            _connection.socket().async_connect(
                endpoint, [self = this->shared_from_this()](error_code ec) { self->_on_connect(ec); });
            return;
        }
        _resolver.async_resolve(
            _url.host, std::to_string(_url.port), tcp::resolver::numeric_service,
            [self = this->shared_from_this()](error_code ec, tcp::resolver::results_type results) {
                self->_on_resolve(ec, std::move(results));
            });
    }

    void cancel() override {
        if (_finished) return;
        _finished = true;
        _resolver.cancel();
        _close();
    }

private:
    void _on_resolve(error_code ec, tcp::resolver::results_type results) {
        if (_finished) return;
        if (ec) return _fail(Failure::RESOLVE, ec);
        asio::async_connect(_connection.socket(), results,
                            [self = this->shared_from_this()](error_code ec, const tcp::endpoint&) {
                                self->_on_connect(ec);
                            });
    }

    void _on_connect(error_code ec) {
        if (_finished) return;
        if (ec == asio::error::connection_refused) return _fail(Failure::REFUSED, std::string());
        if (ec) return _fail(Failure::CONNECT, ec);
        TlsStream* tls = _connection.tls();
        if (!tls) return _write();
        SSL* ssl = tls->native_handle();
        error_code not_an_address;
        asio::ip::make_address(_url.host, not_an_address);
        // Server names only: an address in SNI is not allowed.
        if (not_an_address && !SSL_set_tlsext_host_name(ssl, _url.host.c_str())) {
            return _fail(Failure::TLS_REJECTED,
                         error_code(static_cast<int>(ERR_get_error()), asio::error::get_ssl_category()));
        }
        tls->set_verify_callback(asio::ssl::host_name_verification(_url.host), ec);
        if (ec) return _fail(Failure::TLS_REJECTED, ec);
        tls->async_handshake(asio::ssl::stream_base::client,
                             [self = this->shared_from_this()](error_code ec) { self->_on_handshake(ec); });
    }

    void _on_handshake(error_code ec) {
        if (_finished) return;
        if (ec) return _fail(Failure::TLS_REJECTED, ec);
        _write();
    }

    void _write() {
        asio::async_write(_connection, asio::buffer(_request),
                          [self = this->shared_from_this()](error_code ec, size_t) { self->_on_write(ec); });
    }

    void _on_write(error_code ec) {
        if (_finished) return;
        if (ec) return _fail(Failure::SEND, ec);
        _read();
    }

    void _read() {
        _parser.emplace();
        _parser->header_limit(static_cast<uint32_t>(HEADER_LIMIT));
        _parser->body_limit(_max_body_bytes);
        bhttp::async_read(_connection, _buffer, *_parser,
                          [self = this->shared_from_this()](error_code ec, size_t) { self->_on_read(ec); });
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
                    return _fail(failure, ec);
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
        _finish(static_cast<int>(status), Sink::take(*_parser));
    }

    void _fail(Failure failure, const error_code& ec) { _fail(failure, ec ? ec.message() : std::string()); }

    void _fail(Failure failure, const std::string& detail) {
        std::string why = failure_text(failure);
        if (!detail.empty()) why += " (" + detail + ")";
        log_failure(_label, why);
        _finish(0, {});
    }

    void _finish(int status, std::string body) {
        if (_finished) return;
        _finished = true;
        _outcome->response.status = status;
        _outcome->response.body = std::move(body);
        _outcome->ready = true;
        // One request per connection: no TLS close_notify round trip, just let it go.
        _close();
    }

    void _close() {
        error_code ignored;
        _connection.socket().shutdown(tcp::socket::shutdown_both, ignored);
        _connection.socket().close(ignored);
    }

    Url _url;
    std::string _label;
    std::string _request;  // as it goes on the wire
    size_t _max_body_bytes;
    std::shared_ptr<Outcome> _outcome;
    std::shared_ptr<asio::ssl::context> _tls_context;  // before the connection: it must outlive it
    Resolver _resolver;
    Connection _connection;
    beast::flat_buffer _buffer{READ_BUFFER_LIMIT};
    std::optional<bhttp::response_parser<typename Sink::body_type>> _parser;
    int _interim_replies = 0;
    bool _finished = false;
};

// ---- The request node --------------------------------------------------------------------------

// Lives under its owner: steps (and so delivers and times out) only when the owner may process,
// and dies with it, taking the transfer down too. The network's per-frame budget means a step
// comes every frame whatever the peer does, so the timeout is a deadline that holds.
class HttpRequest final : public Node {
public:
    HttpRequest(std::shared_ptr<Outcome> outcome, std::weak_ptr<Transport> transport, std::string label,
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
    std::weak_ptr<Transport> _transport;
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

    bhttp::request<bhttp::string_body> request{verb, url->target, 11};
    request.set(bhttp::field::host, url->host_header);
    request.set(bhttp::field::user_agent, app_info().user_agent);
    for (const auto& [name, value] : spec.headers) {
        if (!is_valid_header(name, value)) return fail_now(done, "malformed header");
        request.set(name, value);
    }
    request.keep_alive(false);
    request.body() = std::move(spec.body);
    // Ours, after the caller's headers: the length on the wire must match the body sent.
    request.erase(bhttp::field::transfer_encoding);
    if (verb == bhttp::verb::post || !request.body().empty()) {
        request.content_length(request.body().size());
    } else {
        request.erase(bhttp::field::content_length);
    }

    std::shared_ptr<asio::ssl::context> tls;
    if (url->tls) {
        tls = tls_context();
        if (!tls) return fail_now(done, "TLS is unavailable");
    }
    std::string label = request_label(verb, *url);
    auto outcome = std::make_shared<Outcome>();
    auto exchange = std::make_shared<Exchange<StringSink>>(std::move(*url), label, request,
                                                           spec.max_body_bytes, std::move(tls), outcome);
    owner->add_child(std::make_unique<HttpRequest>(outcome, exchange, std::move(label), spec.timeout_sec,
                                                   std::move(done)));
    exchange->start();
}

void set_extra_ca_file(std::string path) {
    TlsSettings& net = tls_settings();
    net.extra_ca_file = std::move(path);
    // Transfers under way keep the context they started with.
    net.tls.reset();
}

}  // namespace engine::net
