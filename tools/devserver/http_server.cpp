#include "tools/devserver/http_server.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <optional>
#include <string>
#include <thread>

#include <boost/asio/basic_waitable_timer.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/string.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>

#include "engine/core/log.h"
#include "engine/net/connection.h"
#include "tools/devserver/backend.h"

namespace devserver {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using engine::net::Executor;
using Clock = std::chrono::steady_clock;
using Timer = asio::basic_waitable_timer<Clock, asio::wait_traits<Clock>, Executor>;
using Acceptor = asio::basic_socket_acceptor<tcp, Executor>;

namespace {

// An idle keep-alive connection, or a client that stops sending, is closed after this.
constexpr std::chrono::seconds IDLE_TIMEOUT{60};
constexpr uint32_t HEADER_LIMIT = 16 * 1024;
// What the read buffer may hold before the parser takes it: a whole header, or a chunk line or
// the trailers of a chunked body, which no limit of the parser covers. Body bytes go straight
// to the body, so the body cap needs none of it.
constexpr size_t READ_BUFFER_LIMIT = HEADER_LIMIT + 16 * 1024;
// After a failed accept (out of descriptors, say) wait before trying again, not spin.
constexpr std::chrono::milliseconds ACCEPT_RETRY{100};

// One client connection, requests one after another (keep-alive). Reads and writes go through
// the net code's one stream type, so each is compiled once; replies are written as text.
class Session : public std::enable_shared_from_this<Session> {
public:
    Session(engine::net::Socket socket, Backend& backend)
        : _connection(std::move(socket), nullptr),
          _timer(_connection.get_executor()),
          _hold(_connection.get_executor()),
          _backend(backend) {}

    void start() {
        _deadline = Clock::now() + IDLE_TIMEOUT;
        watch_idle();
        read_header();
    }

private:
    // Closes the connection once nothing has moved on it for IDLE_TIMEOUT; each step moves the
    // deadline on, and the watch sleeps again until the deadline it finds.
    void watch_idle() {
        _timer.expires_at(_deadline);
        _timer.async_wait([self = shared_from_this()](beast::error_code ec) {
            if (ec || self->_closed) return;
            if (Clock::now() >= self->_deadline) return self->close();
            self->watch_idle();
        });
    }

    void read_header() {
        _parser.emplace();
        _parser->header_limit(HEADER_LIMIT);
        _parser->body_limit(MAX_BODY_BYTES);
        _deadline = Clock::now() + IDLE_TIMEOUT;
        http::async_read_header(
            _connection, _buffer, *_parser,
            [self = shared_from_this()](beast::error_code ec, std::size_t) { self->on_header(ec); });
    }

    void on_header(beast::error_code ec) {
        if (ec) return fail(ec);
        // Clients that wait for a go-ahead before a large body get it at once.
        auto expect = _parser->get()[http::field::expect];
        if (beast::iequals(expect, "100-continue")) {
            _wire = "HTTP/1.1 100 Continue\r\n\r\n";
            asio::async_write(_connection, asio::buffer(_wire),
                              [self = shared_from_this()](beast::error_code ec, std::size_t) {
                                  if (ec) return self->fail(ec);
                                  self->read_body();
                              });
            return;
        }
        read_body();
    }

    void read_body() {
        _deadline = Clock::now() + IDLE_TIMEOUT;
        http::async_read(
            _connection, _buffer, *_parser,
            [self = shared_from_this()](beast::error_code ec, std::size_t) { self->on_read(ec); });
    }

    void on_read(beast::error_code ec) {
        if (ec) return fail(ec);
        const auto& req = _parser->get();
        Request request;
        request.method = std::string(req.method_string());
        request.target = std::string(req.target());
        request.authorization = std::string(req[http::field::authorization]);
        request.body = req.body();
        const Reply reply = _backend.handle(request);
        const std::string_view path = std::string_view(request.target).substr(0, request.target.find('?'));
        engine::log::info(engine::strformat("devserver: %s %.*s -> %d", request.method.c_str(),
                                            static_cast<int>(path.size()), path.data(), reply.status));
        if (reply.hold_sec <= 0.0) return respond(reply.status, reply.body, req.keep_alive());
        // A held reply waits on a timer of its own; the idle watch gives it the time.
        const auto hold =
            std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(reply.hold_sec));
        _deadline = Clock::now() + hold + IDLE_TIMEOUT;
        _hold.expires_after(hold);
        _hold.async_wait(
            [self = shared_from_this(), reply, keep_alive = req.keep_alive()](beast::error_code ec) {
                if (ec || self->_closed) return;
                self->respond(reply.status, reply.body, keep_alive);
            });
    }

    // Malformed requests get a status and the connection is closed; broken or timed-out
    // connections are just closed. A chunk line or trailers over the read buffer
    // (buffer_overflow) count as malformed.
    void fail(beast::error_code ec) {
        if (ec == http::error::end_of_stream || ec == asio::error::operation_aborted) return close();
        if (ec == http::error::body_limit) return respond(STATUS_TOO_LARGE, "", false);
        // Any other parse error: the request is malformed (oversized headers among them).
        if (ec.category() == http::make_error_code(http::error::end_of_stream).category()) {
            return respond(STATUS_BAD_REQUEST, "", false);
        }
        close();
    }

    void respond(int status, std::string body, bool keep_alive) {
        http::response<http::string_body> response;
        response.version(11);
        response.result(static_cast<unsigned>(status));
        response.keep_alive(keep_alive);
        if (!body.empty()) response.set(http::field::content_type, "application/json");
        response.body() = std::move(body);
        response.prepare_payload();
        _wire = engine::net::head_text(response) + response.body();
        _deadline = Clock::now() + IDLE_TIMEOUT;
        asio::async_write(_connection, asio::buffer(_wire),
                          [self = shared_from_this(), keep_alive](beast::error_code ec, std::size_t) {
                              if (ec || !keep_alive) return self->close();
                              self->read_header();
                          });
    }

    void close() {
        if (_closed) return;
        _closed = true;
        _timer.cancel();
        _hold.cancel();
        beast::error_code ignored;
        _connection.socket().shutdown(tcp::socket::shutdown_send, ignored);
        _connection.socket().close(ignored);
    }

    engine::net::Connection _connection;
    Timer _timer;
    Timer _hold;  // a held reply's wait
    Clock::time_point _deadline;
    bool _closed = false;
    beast::flat_buffer _buffer{READ_BUFFER_LIMIT};
    std::optional<http::request_parser<http::string_body>> _parser;
    std::string _wire;  // what is being written
    Backend& _backend;
};

}  // namespace

struct HttpServer::Impl {
    explicit Impl(Backend& b) : backend(b) {}

    void accept() {
        acceptor.async_accept([this](beast::error_code ec, engine::net::Socket socket) {
            if (ec == asio::error::operation_aborted || !acceptor.is_open()) return;
            if (ec) {
                engine::log::warn(engine::strformat("devserver: accept failed: %s", ec.message().c_str()));
                retry.expires_after(ACCEPT_RETRY);
                retry.async_wait([this](beast::error_code wait_ec) {
                    if (!wait_ec) accept();
                });
                return;
            }
            std::make_shared<Session>(std::move(socket), backend)->start();
            accept();
        });
    }

    void shut() {
        beast::error_code ignored;
        acceptor.close(ignored);
        retry.cancel();
        if (signals) signals->cancel(ignored);
        ioc.stop();
    }

    Backend& backend;
    asio::io_context ioc{1};
    Acceptor acceptor{ioc.get_executor()};
    Timer retry{ioc.get_executor()};
    std::optional<asio::signal_set> signals;
    std::thread thread;
    std::atomic<bool> running{false};  // run() is serving on the caller's thread
    uint16_t port = 0;
};

HttpServer::HttpServer(Backend& backend) : _impl(std::make_unique<Impl>(backend)) {}

HttpServer::~HttpServer() {
    stop();
}

bool HttpServer::start(uint16_t port) {
    Impl& s = *_impl;
    beast::error_code ec;
    const tcp::endpoint at(asio::ip::make_address_v4("127.0.0.1"), port);
    s.acceptor.open(at.protocol(), ec);
    if (!ec) s.acceptor.set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec) s.acceptor.bind(at, ec);
    if (!ec) s.acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) {
        engine::log::error(engine::strformat("devserver: cannot listen on 127.0.0.1:%u: %s", unsigned{port},
                                             ec.message().c_str()));
        beast::error_code ignored;
        s.acceptor.close(ignored);
        return false;
    }
    s.port = s.acceptor.local_endpoint(ec).port();
    s.accept();
    return true;
}

uint16_t HttpServer::port() const {
    return _impl->port;
}

void HttpServer::run() {
    _impl->running = true;
    _impl->ioc.run();
    _impl->running = false;
}

void HttpServer::run_in_thread() {
    if (_impl->thread.joinable()) return;
    _impl->thread = std::thread([this] { _impl->ioc.run(); });
}

void HttpServer::stop() {
    Impl& s = *_impl;
    if (s.thread.joinable()) {
        asio::post(s.ioc, [&s] { s.shut(); });
        if (s.thread.get_id() != std::this_thread::get_id()) s.thread.join();
    } else if (s.running) {
        asio::post(s.ioc, [&s] { s.shut(); });
    } else {
        // Nothing serves: let go of the port right here.
        s.shut();
    }
}

void HttpServer::stop_on_signals() {
    Impl& s = *_impl;
    s.signals.emplace(s.ioc, SIGINT, SIGTERM);
    s.signals->async_wait([&s](beast::error_code ec, int) {
        if (ec) return;
        engine::log::info("devserver: stopping");
        s.shut();
    });
}

}  // namespace devserver
