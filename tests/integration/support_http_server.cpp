/*
 * Answers HTTP requests on a loopback port with whatever the test's handler returns, and records
 * what arrived. The constructor opens the port and queues the first accept before starting the
 * thread that runs the io_context; accepts, reads, timers and replies then all run there. An
 * accepted socket becomes a Session, kept alive by the shared pointer in its pending callbacks,
 * which goes through an optional TLS handshake, one read and the handler to a reply, a delay,
 * silence or a close. Requests cross to the test's thread under a mutex, the hang-up count as an
 * atomic. Two helpers supply a port without a listener and a self-signed certificate.
 */
#include "tests/integration/support_http_server.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <stdlib.h>

#include <atomic>
#include <boost/asio/basic_waitable_timer.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <optional>
#include <thread>

#include "engine/net/connection.h"

namespace test_support {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = boost::beast::http;
using tcp = asio::ip::tcp;
using error_code = boost::system::error_code;
using engine::net::Connection;
using engine::net::Executor;
using Acceptor = asio::basic_socket_acceptor<tcp, Executor>;
using Timer = asio::basic_waitable_timer<std::chrono::steady_clock,
                                         asio::wait_traits<std::chrono::steady_clock>, Executor>;

// Only ASCII letters change, whatever the locale, so "Content-Type" becomes "content-type" and
// other bytes stay as they are.
std::string lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

}  // namespace

struct TestHttpServer::Impl {
    Handler handler;
    // Declared ahead of the guard and the acceptor, which refer to it, so that it is destroyed
    // after them.
    asio::io_context io{1};
    // Keeps run() from returning when no operation happens to be pending.
    asio::executor_work_guard<asio::io_context::executor_type> work = asio::make_work_guard(io);
    std::optional<asio::ssl::context> tls;
    Acceptor acceptor{io.get_executor()};
    std::thread thread;

    mutable std::mutex mutex;
    std::vector<SeenRequest> seen;
    std::atomic<int> hangups{0};

    void accept();
};

namespace {

// One connection: read a request, answer as scripted, close.
class Session : public std::enable_shared_from_this<Session> {
public:
    // The server pointer is not owned. It stays valid because callbacks run only on the server's
    // thread, which the destructor joins before Impl goes away.
    Session(TestHttpServer::Impl* server, engine::net::Socket socket)
        : _server(server),
          _connection(std::move(socket), server->tls ? &*server->tls : nullptr),
          _timer(server->io.get_executor()) {}

    void start() {
        if (auto* tls = _connection.tls()) {
            // A failed handshake starts nothing further, so the last shared pointer goes and the
            // session is destroyed with no request recorded.
            tls->async_handshake(asio::ssl::stream_base::server, [self = shared_from_this()](error_code ec) {
                if (!ec) self->_read();
            });
        } else {
            _read();
        }
    }

private:
    void _read() {
        bhttp::async_read(_connection, _buffer, _request, [self = shared_from_this()](error_code ec, size_t) {
            if (!ec) self->_on_request();
        });
    }

    void _on_request() {
        SeenRequest seen;
        seen.method = std::string(_request.method_string());
        seen.target = std::string(_request.target());
        // A header name sent twice keeps the later value, since the map holds one entry per
        // lowered name.
        for (const auto& field : _request)
            seen.headers[lower(std::string(field.name_string()))] = field.value();
        seen.body = _request.body();
        {
            // The lock ends before the handler is called, so a handler may itself call requests()
            // without deadlocking on this non-recursive mutex. The request is already in the
            // record by then.
            std::lock_guard<std::mutex> lock(_server->mutex);
            _server->seen.push_back(seen);
        }
        _reply = _server->handler(seen);
        // hang_up wins over never and delay_ms, and never wins over a delay.
        if (_reply.hang_up) return _close();
        if (_reply.never || _reply.delay_ms > 0) _watch_for_hangup();
        if (_reply.never) return;
        if (_reply.delay_ms <= 0) return _write();
        _timer.expires_after(std::chrono::milliseconds(_reply.delay_ms));
        _timer.async_wait([self = shared_from_this()](error_code ec) {
            // Cancelling cannot recall a timer that has already expired with its callback queued,
            // so the flag is checked as well as the error code.
            if (!ec && !self->_client_gone) self->_write();
        });
    }

    // A pending read ends with an error once the client closes its side.
    void _watch_for_hangup() {
        _connection.async_read_some(asio::buffer(_probe), [self = shared_from_this()](error_code ec, size_t) {
            // Closing the socket after a reply also ends this read with an error; _replied keeps
            // that from being counted as a client hang-up.
            if (!ec || self->_replied) return;
            self->_client_gone = true;
            ++self->_server->hangups;
            self->_timer.cancel();
        });
    }

    void _write() {
        _replied = true;
        bhttp::response<bhttp::string_body> response;
        response.result(static_cast<unsigned>(_reply.status));
        response.version(11);
        if (!_reply.content_type.empty()) response.set(bhttp::field::content_type, _reply.content_type);
        // set() replaces a field of the same name, so a scripted Content-Type overrides
        // content_type, and of two equal names the last one stays.
        for (const auto& [name, value] : _reply.headers) response.set(name, value);
        response.body() = _reply.body;
        response.keep_alive(false);
        // Derives Content-Length from the body, so the body has to be set first.
        response.prepare_payload();
        // A member rather than a local, because async_write reads the bytes after this method has
        // returned.
        _wire = engine::net::head_text(response) + response.body();
        asio::async_write(_connection, asio::buffer(_wire),
                          [self = shared_from_this()](error_code, size_t) { self->_close(); });
    }

    void _close() {
        // The error is discarded: the client may have closed first, and then shutdown fails
        // harmlessly.
        error_code ignored;
        auto& socket = _connection.socket();
        socket.shutdown(tcp::socket::shutdown_both, ignored);
        socket.close(ignored);
    }

    TestHttpServer::Impl* _server;
    Connection _connection;
    Timer _timer;
    beast::flat_buffer _buffer;
    bhttp::request<bhttp::string_body> _request;
    std::string _wire;
    ScriptedReply _reply;
    char _probe[1] = {};
    bool _replied = false;
    bool _client_gone = false;
};

}  // namespace

// Queues a single accept, whose callback starts the session and then queues the next one, so slow
// replies do not hold up new connections.
void TestHttpServer::Impl::accept() {
    acceptor.async_accept([this](error_code ec, engine::net::Socket socket) {
        if (ec) return;
        std::make_shared<Session>(this, std::move(socket))->start();
        accept();
    });
}

TestHttpServer::TestHttpServer(Handler handler, const TlsFiles* tls) : _impl(std::make_unique<Impl>()) {
    _impl->handler = std::move(handler);
    if (tls) {
        _impl->tls.emplace(asio::ssl::context::tls_server);
        _impl->tls->use_certificate_chain_file(tls->cert_path);
        _impl->tls->use_private_key_file(tls->key_path, asio::ssl::context::pem);
    }
    // Port 0 lets the system pick a free port. It is bound before the constructor returns, so
    // port() can be called at once.
    const tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), 0);
    _impl->acceptor.open(endpoint.protocol());
    _impl->acceptor.set_option(tcp::acceptor::reuse_address(true));
    _impl->acceptor.bind(endpoint);
    _impl->acceptor.listen();
    _impl->accept();
    _impl->thread = std::thread([impl = _impl.get()] { impl->io.run(); });
}

TestHttpServer::~TestHttpServer() {
    // stop() makes run() return without waiting for delayed or withheld replies, so the join does
    // not hang on them.
    _impl->io.stop();
    _impl->thread.join();
}

uint16_t TestHttpServer::port() const {
    return _impl->acceptor.local_endpoint().port();
}

std::vector<SeenRequest> TestHttpServer::requests() const {
    std::lock_guard<std::mutex> lock(_impl->mutex);
    return _impl->seen;
}

int TestHttpServer::hangups() const {
    return _impl->hangups.load();
}

uint16_t refused_port() {
    asio::io_context io;
    tcp::acceptor acceptor(io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
    return acceptor.local_endpoint().port();  // closed on return: nothing listens there
}

bool make_self_signed_cert(const std::string& dir, const std::string& dns_name, TlsFiles* out) {
    // From here the key and certificate are owned by this function and freed at its single exit;
    // both free calls accept null.
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = X509_new();
    bool ok = key && cert;
    if (ok) {
        // Version numbers count from zero, so 2 means X.509 v3, which extensions require.
        X509_set_version(cert, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
        // Valid from an hour ago until a day from now, so a small clock difference does not make
        // it "not yet valid".
        X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
        X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
        X509_set_pubkey(cert, key);
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>(dns_name.c_str()), -1, -1, 0);
        // Issuer equal to subject, together with signing by its own key, is what makes the
        // certificate self-signed.
        X509_set_issuer_name(cert, name);
        X509V3_CTX ctx;
        X509V3_set_ctx_nodb(&ctx);
        X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
        const std::string san = "DNS:" + dns_name + ",IP:127.0.0.1";
        X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, NID_subject_alt_name, san.c_str());
        ok = ext && X509_add_ext(cert, ext, -1) == 1;
        // X509_add_ext stored a copy, so this one is still ours to free; null is accepted. The
        // signature comes after the extension because it covers it.
        X509_EXTENSION_free(ext);
        ok = ok && X509_sign(cert, key, EVP_sha256()) > 0;
    }
    if (ok) {
        out->cert_path = dir + "/" + dns_name + ".crt";
        out->key_path = dir + "/" + dns_name + ".key";
        FILE* cert_file = std::fopen(out->cert_path.c_str(), "w");
        FILE* key_file = std::fopen(out->key_path.c_str(), "w");
        // No cipher is given, so the key is written unencrypted and loads without a passphrase.
        ok = cert_file && key_file && PEM_write_X509(cert_file, cert) == 1 &&
             PEM_write_PrivateKey(key_file, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
        if (cert_file) std::fclose(cert_file);
        if (key_file) std::fclose(key_file);
    }
    X509_free(cert);
    EVP_PKEY_free(key);
    return ok;
}

}  // namespace test_support
