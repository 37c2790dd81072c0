#pragma once
// For net/*.cpp only: what every HTTP transfer shares (requests into memory, downloads into a
// file). URLs and request lines, the TLS client context, the failure names of the log, and the
// connection steps of one exchange up to the request written: resolve, connect, TLS handshake
// with the peer verified, write. What is read afterwards, and where it goes, is the subclass's.
#include <boost/asio/ip/basic_resolver.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/verb.hpp>
#include <boost/system/error_code.hpp>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/net/connection.h"

namespace engine::net::transfer {

// A reply's status line and headers may take this much.
inline constexpr size_t HEADER_LIMIT = 64 * 1024;
// What the read buffer may hold before the parser takes it: a whole header, or a chunk line or
// the trailers, which no limit of the parser covers. Body bytes go straight to the body, so the
// body cap needs none of it.
inline constexpr size_t READ_BUFFER_LIMIT = HEADER_LIMIT + 16 * 1024;
// "100 Continue" and the like before the real reply; a peer that sends them without end is
// not talking to us in good faith.
inline constexpr int MAX_INTERIM_REPLIES = 8;

struct Url {
    bool tls = false;
    std::string host;  // as resolved and verified: IPv6 literals without their brackets
    uint16_t port = 0;
    std::string host_header;
    std::string target;
};

// scheme://host[:port][/path][?query][#fragment], http or https; no user info (a credential in
// a URL would end up in logs and Host headers). Nothing for anything else.
std::optional<Url> parse_url(std::string_view text);

// A header line the caller cannot use to smuggle extra lines into the request.
bool is_valid_header(const std::string& name, const std::string& value);

// The client context: the system's CAs plus the extra CA file, peers verified, TLS 1.2 at least.
// Built on first use; null (with a log line) when TLS is unavailable.
std::shared_ptr<boost::asio::ssl::context> tls_context();
void set_extra_ca_file(std::string path);

// Every failure reads as status 0 (or a failed download) to callers; the log line says which.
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
    UNEXPECTED_STATUS,
    WRITE_FILE,
};

const char* failure_text(Failure failure);
// What went wrong while reading a reply, from the error the read ended with.
Failure read_failure(const boost::system::error_code& ec);

// "GET 127.0.0.1:8080": what the log names a request by (never its path, which may hold a token).
std::string request_label(boost::beast::http::verb verb, const Url& url);
void log_failure(const std::string& label, const std::string& why);

using Request = boost::beast::http::request<boost::beast::http::string_body>;

// A request to `url` with the Host header, "Connection: close" and, when `user_agent` is set,
// the application's user agent; the caller adds its own fields before `finish_request`.
Request make_request(boost::beast::http::verb verb, const Url& url, bool user_agent);
// Ours, after the caller's fields: the length on the wire must match the body sent.
void finish_request(Request& request);

using Resolver = boost::asio::ip::basic_resolver<boost::asio::ip::tcp, Executor>;

// One request over one connection, up to the request written. Runs on the io_context, kept
// alive by its own pending handlers; it knows its outcome, never the node that waits for it.
class Exchange : public std::enable_shared_from_this<Exchange> {
public:
    Exchange(Url url, std::string label, const Request& request,
             std::shared_ptr<boost::asio::ssl::context> tls_context);
    virtual ~Exchange() = default;
    Exchange(const Exchange&) = delete;
    Exchange& operator=(const Exchange&) = delete;

    void start();
    // Stops the transfer; its outcome is never filled afterwards.
    void cancel();

protected:
    // The request went out: read the reply.
    virtual void _on_sent() = 0;
    // Ends the transfer as failed with `failure`, logged with `detail`.
    virtual void _fail(Failure failure, const std::string& detail) = 0;
    // The transfer was cancelled (the subclass lets go of what it holds).
    virtual void _on_cancel() {}

    void _fail_ec(Failure failure, const boost::system::error_code& ec) {
        _fail(failure, ec ? ec.message() : std::string());
    }
    // Logs the failure the way every transfer does.
    void _log_failure(Failure failure, const std::string& detail) const;
    // One request per connection: no TLS close_notify round trip, just let it go.
    void _close();

    template <class Derived>
    std::shared_ptr<Derived> _self() {
        return std::static_pointer_cast<Derived>(shared_from_this());
    }

    Url _url;
    std::string _label;
    std::string _request;                                     // as it goes on the wire
    std::shared_ptr<boost::asio::ssl::context> _tls_context;  // before the connection: it must outlive it
    Resolver _resolver;
    Connection _connection;
    bool _finished = false;

private:
    void _on_resolve(boost::system::error_code ec, boost::asio::ip::tcp::resolver::results_type results);
    void _on_connect(boost::system::error_code ec);
    void _on_handshake(boost::system::error_code ec);
    void _write();
};

}  // namespace engine::net::transfer
