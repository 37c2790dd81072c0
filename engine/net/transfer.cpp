// What requests and downloads share. Sections: URLs and headers; TLS; failures; requests; the
// connection steps of one exchange.
#include "engine/net/transfer.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/http/error.hpp>
#include <exception>

#include "engine/core/app_info.h"
#include "engine/core/log.h"
#include "engine/net/io_context.h"

namespace engine::net::transfer {
namespace {

namespace asio = boost::asio;
namespace bhttp = boost::beast::http;
using tcp = asio::ip::tcp;
using error_code = boost::system::error_code;

// Bytes that may go on the request line as they are: no spaces, controls or non-ASCII, so a
// caller's string can never split the request.
bool is_wire_clean(std::string_view text) {
    for (const char c : text) {
        // The cast keeps bytes of 0x80 and up positive where char is signed, so 0xC3 is compared
        // as 195 and refused by the upper bound. Space, CR and LF fall under the lower one.
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u >= 0x7f) return false;
    }
    return true;
}

// Leaving out '@' is what refuses user info: "user@host" fails here, and "user:pw@host" is split
// at the colon and fails as a port.
bool is_host_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_';
}

bool is_ipv6_char(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == ':' || c == '.';
}

// Changes ASCII letters only and ignores the locale, so a scheme compares the same on every
// system.
std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool is_token_char(char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    // A string_view made from a literal ends before the terminating NUL, so a NUL byte in a header
    // name is not found and is refused.
    return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

// The path and the context built from it belong together: whoever changes the path must drop the
// context, or the old CA set stays in use. No lock guards the pair.
struct TlsSettings {
    std::string extra_ca_file;
    std::shared_ptr<asio::ssl::context> tls;  // built on first use; rebuilt when the CA set changes
};

TlsSettings& tls_settings() {
    static TlsSettings instance;
    return instance;
}

// The context constructor throws when OpenSSL cannot set one up; that becomes null here, so
// callers test a pointer and need no try block.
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
    // A failure here or with the extra file is only a warning. The context is still returned and
    // still verifies peers, so a server whose CA did not load fails at its handshake.
    ctx->set_default_verify_paths(ec);
    if (ec) log::warn(strformat("http: system CA certificates unavailable: %s", ec.message().c_str()));
    if (!extra_ca_file.empty()) {
        // Adds to the system's CAs and does not replace them.
        ctx->load_verify_file(extra_ca_file, ec);
        if (ec) {
            log::warn(strformat("http: could not load CA file %s: %s", extra_ca_file.c_str(),
                                ec.message().c_str()));
        }
    }
    ctx->set_verify_mode(asio::ssl::verify_peer, ec);
    return ctx;
}

}  // namespace

// ---- URLs and headers -------------------------------------------------------------------------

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
    // The cut comes before the search for the path, so a '/' or '?' inside the fragment is not
    // taken for the start of the target. Without a '#', find gives npos and substr keeps the whole
    // text.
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
    // Brackets set the colons of an IPv6 literal apart from the one before the port. For
    // "[::1]:8080" the closing bracket is at 4, the host is the 3 characters from 1, "::1", and
    // ":8080" remains.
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
        // The first colon ends the host, so an IPv6 literal without brackets is refused: "::1"
        // leaves an empty host, and "fe80::1" leaves the port text ":1", which is no number.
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
        // Five digits at most keep the sum at 99999 or less, so it cannot overflow before the
        // range check below. "8080" builds up as 8, 80, 808, 8080.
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
    // The port is named only when it differs from the scheme's own: https with 443 gives "h",
    // https with 8443 gives "h:8443", and http with 443 gives "h:443".
    if (url.port != default_port) url.host_header += ":" + std::to_string(url.port);
    if (target.empty()) {
        url.target = "/";
    } else if (target.front() == '?') {
        // A request target has to begin with a slash, so "?q=1" is sent as "/?q=1".
        url.target = "/" + std::string(target);
    } else {
        url.target = std::string(target);
    }
    return url;
}

bool is_valid_header(const std::string& name, const std::string& value) {
    if (name.empty()) return false;
    for (const char c : name)
        if (!is_token_char(c)) return false;
    for (const char c : value) {
        // Bytes of 0x80 and up are allowed in a value, unlike in a URL. Without the cast they
        // would be negative where char is signed and be refused as controls.
        const auto u = static_cast<unsigned char>(c);
        // CR and LF are among the refused controls, so a value cannot end its line and begin
        // another; tab is the one control allowed.
        if ((u < 0x20 && c != '\t') || u == 0x7f) return false;
    }
    return true;
}

// ---- TLS ---------------------------------------------------------------------------------------

std::shared_ptr<asio::ssl::context> tls_context() {
    TlsSettings& net = tls_settings();
    // A failed build leaves the pointer null, so the next call tries again and logs again.
    if (!net.tls) net.tls = make_tls_context(net.extra_ca_file);
    return net.tls;
}

void set_extra_ca_file(std::string path) {
    TlsSettings& net = tls_settings();
    net.extra_ca_file = std::move(path);
    // Transfers under way keep the context they started with.
    net.tls.reset();
}

// ---- Failures ----------------------------------------------------------------------------------

const char* failure_text(Failure failure) {
    // There is no default case, so a compiler that checks enum switches can point out a new
    // failure without a text. The return after the switch serves values outside the enum.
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
        case Failure::UNEXPECTED_STATUS:
            return "unexpected status";
        case Failure::WRITE_FILE:
            return "writing the file failed";
    }
    return "failed";
}

// Order matters: the limits and early ends tested first belong to the same Beast error category as
// the parse errors. If the category test came first, a body over its limit would be reported as a
// malformed reply.
Failure read_failure(const error_code& ec) {
    if (ec == bhttp::error::body_limit) return Failure::BODY_TOO_LARGE;
    if (ec == bhttp::error::header_limit) return Failure::HEADER_TOO_LARGE;
    if (ec == bhttp::error::buffer_overflow) return Failure::FRAMING_TOO_LONG;
    if (ec == bhttp::error::end_of_stream || ec == bhttp::error::partial_message || ec == asio::error::eof ||
        ec == asio::error::connection_reset || ec == asio::ssl::error::stream_truncated) {
        return Failure::CLOSED_EARLY;
    }
    // bad_version only serves to get at the category; any HTTP error not picked out above counts
    // as malformed.
    if (ec.category() == bhttp::make_error_code(bhttp::error::bad_version).category()) {
        return Failure::MALFORMED_REPLY;
    }
    return Failure::READ;
}

std::string request_label(bhttp::verb verb, const Url& url) {
    // The verb's name is a string_view, which need not end in a NUL, so it is copied into a string
    // for %s. The host has no brackets here: an IPv6 request reads "GET ::1:8080".
    return strformat("%s %s:%u", std::string(bhttp::to_string(verb)).c_str(), url.host.c_str(),
                     static_cast<unsigned>(url.port));
}

void log_failure(const std::string& label, const std::string& why) {
    log::warn(strformat("http: %s failed: %s", label.c_str(), why.c_str()));
}

// ---- Requests ----------------------------------------------------------------------------------

Request make_request(bhttp::verb verb, const Url& url, bool user_agent) {
    // Beast writes a version as major times ten plus minor, so 11 is HTTP/1.1.
    Request request{verb, url.target, 11};
    request.set(bhttp::field::host, url.host_header);
    if (user_agent) request.set(bhttp::field::user_agent, app_info().user_agent);
    return request;
}

void finish_request(Request& request) {
    // HTTP/1.1 keeps a connection open unless told otherwise; this asks the server to close it
    // after the reply.
    request.keep_alive(false);
    request.erase(bhttp::field::transfer_encoding);
    // A POST states its length even when empty, as "Content-Length: 0". Another verb without a
    // body has any length the caller set removed, since the server would wait for bytes that never
    // come.
    if (request.method() == bhttp::verb::post || !request.body().empty()) {
        request.content_length(request.body().size());
    } else {
        request.erase(bhttp::field::content_length);
    }
}

// ---- The connection steps ----------------------------------------------------------------------

Exchange::Exchange(Url url, std::string label, const Request& request,
                   std::shared_ptr<asio::ssl::context> tls_context)
    : _url(std::move(url)),
      _label(std::move(label)),
      _request(head_text(request) + request.body()),
      _tls_context(std::move(tls_context)),
      _resolver(io_context().get_executor()),
      _connection(io_context().get_executor(), _tls_context.get()) {}

// The object must already be owned by a shared_ptr, or shared_from_this throws. Each handler
// captures that pointer, which keeps the exchange alive between steps.
void Exchange::start() {
    // An address needs no lookup; skipping the resolver also keeps Asio from starting its
    // lookup thread, so loopback play stays on the one main thread.
    error_code not_an_address;
    const auto address = asio::ip::make_address(_url.host, not_an_address);
    if (!not_an_address) {
        const tcp::endpoint endpoint(address, _url.port);
        _connection.socket().async_connect(
            endpoint, [self = shared_from_this()](error_code ec) { self->_on_connect(ec); });
        return;
    }
    // numeric_service says the port is a number, so no service name is looked up for it.
    _resolver.async_resolve(_url.host, std::to_string(_url.port), tcp::resolver::numeric_service,
                            [self = shared_from_this()](error_code ec, tcp::resolver::results_type results) {
                                self->_on_resolve(ec, std::move(results));
                            });
}

void Exchange::cancel() {
    if (_finished) return;
    // Set before anything is closed: the handlers that are aborted by it, or were already queued,
    // still run later, and this flag makes them return without reporting a failure.
    _finished = true;
    _resolver.cancel();
    _close();
    _on_cancel();
}

void Exchange::_on_resolve(error_code ec, tcp::resolver::results_type results) {
    // Tested before the error, because a step may have succeeded just before cancel and have its
    // handler still queued.
    if (_finished) return;
    if (ec) return _fail_ec(Failure::RESOLVE, ec);
    // Tries the resolved endpoints in turn until one accepts. When all fail, the error is that of
    // the last one tried, so "refused" speaks for that one only.
    asio::async_connect(
        _connection.socket(), results,
        [self = shared_from_this()](error_code ec, const tcp::endpoint&) { self->_on_connect(ec); });
}

void Exchange::_on_connect(error_code ec) {
    if (_finished) return;
    if (ec == asio::error::connection_refused) return _fail(Failure::REFUSED, std::string());
    if (ec) return _fail_ec(Failure::CONNECT, ec);
    TlsStream* tls = _connection.tls();
    if (!tls) return _write();
    SSL* ssl = tls->native_handle();
    error_code not_an_address;
    asio::ip::make_address(_url.host, not_an_address);
    // Server names only: an address in SNI is not allowed.
    if (not_an_address && !SSL_set_tlsext_host_name(ssl, _url.host.c_str())) {
        // OpenSSL reports the reason through its own error queue, so it is fetched from there and
        // wrapped as an Asio error for the log.
        return _fail_ec(Failure::TLS_REJECTED,
                        error_code(static_cast<int>(ERR_get_error()), asio::error::get_ssl_category()));
    }
    // Must be in place before the handshake, which calls it. The context's verify mode covers the
    // certificate chain; this adds that the certificate was issued for this host.
    tls->set_verify_callback(asio::ssl::host_name_verification(_url.host), ec);
    if (ec) return _fail_ec(Failure::TLS_REJECTED, ec);
    tls->async_handshake(asio::ssl::stream_base::client,
                         [self = shared_from_this()](error_code ec) { self->_on_handshake(ec); });
}

void Exchange::_on_handshake(error_code ec) {
    if (_finished) return;
    if (ec) return _fail_ec(Failure::TLS_REJECTED, ec);
    _write();
}

void Exchange::_write() {
    // asio::buffer only refers to the bytes. They are a member, and the handler holds the
    // exchange, so they outlive the write. The handler runs once the whole request is written or
    // an error ends it.
    asio::async_write(_connection, asio::buffer(_request),
                      [self = shared_from_this()](error_code ec, size_t) {
                          if (self->_finished) return;
                          if (ec) return self->_fail_ec(Failure::SEND, ec);
                          self->_on_sent();
                      });
}

void Exchange::_log_failure(Failure failure, const std::string& detail) const {
    std::string why = failure_text(failure);
    if (!detail.empty()) why += " (" + detail + ")";
    log_failure(_label, why);
}

void Exchange::_close() {
    error_code ignored;
    // Errors are ignored because the socket may never have connected. Closing makes operations
    // still pending on it complete with an abort error.
    _connection.socket().shutdown(tcp::socket::shutdown_both, ignored);
    _connection.socket().close(ignored);
}

}  // namespace engine::net::transfer
