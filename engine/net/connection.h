#pragma once
// For net/*.cpp and the tests' own servers (never for headers outside net/): one stream type
// over a plain or a TLS socket, with type-erased handlers, so that Beast's HTTP operations and
// every socket and TLS operation under them are compiled once per unit, not once per kind of
// stream and per handler. Sockets use the io_context's own executor rather than the
// type-erased default, which costs more code per handler.
#include <boost/asio/any_completion_handler.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/buffer.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/ssl/stream.hpp>
#include <boost/beast/http/message.hpp>
#include <cstddef>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

namespace engine::net {

using Executor = boost::asio::io_context::executor_type;
using Socket = boost::asio::basic_stream_socket<boost::asio::ip::tcp, Executor>;
using TlsStream = boost::asio::ssl::stream<Socket>;
using IoHandler = boost::asio::any_completion_handler<void(boost::system::error_code, std::size_t)>;

// The first buffer of a sequence: a read or write may always do less than it was offered.
template <class Buffers>
auto first_buffer(const Buffers& buffers) {
    using Buffer = std::conditional_t<boost::asio::is_mutable_buffer_sequence<Buffers>::value,
                                      boost::asio::mutable_buffer, boost::asio::const_buffer>;
    const auto begin = boost::asio::buffer_sequence_begin(buffers);
    return begin == boost::asio::buffer_sequence_end(buffers) ? Buffer() : Buffer(*begin);
}

class Connection {
public:
    using executor_type = Executor;

    // A socket yet to connect, plain or (with `tls`) TLS over it.
    Connection(Executor executor, boost::asio::ssl::context* tls) : _executor(executor) {
        if (tls) {
            _tls.emplace(executor, *tls);
        } else {
            _plain.emplace(executor);
        }
    }
    // An accepted socket, plain or (with `tls`) TLS over it.
    Connection(Socket socket, boost::asio::ssl::context* tls) : _executor(socket.get_executor()) {
        if (tls) {
            _tls.emplace(std::move(socket), *tls);
        } else {
            _plain.emplace(std::move(socket));
        }
    }

    executor_type get_executor() { return _executor; }
    Socket& socket() { return _tls ? _tls->next_layer() : *_plain; }
    TlsStream* tls() { return _tls ? &*_tls : nullptr; }

    template <class MutableBuffers, class Token>
    auto async_read_some(const MutableBuffers& buffers, Token&& token) {
        return boost::asio::async_initiate<Token, void(boost::system::error_code, std::size_t)>(
            [this](IoHandler handler, boost::asio::mutable_buffer buffer) {
                _read_some(buffer, std::move(handler));
            },
            token, first_buffer(buffers));
    }

    template <class ConstBuffers, class Token>
    auto async_write_some(const ConstBuffers& buffers, Token&& token) {
        return boost::asio::async_initiate<Token, void(boost::system::error_code, std::size_t)>(
            [this](IoHandler handler, boost::asio::const_buffer buffer) {
                _write_some(buffer, std::move(handler));
            },
            token, first_buffer(buffers));
    }

private:
    void _read_some(boost::asio::mutable_buffer buffer, IoHandler handler) {
        if (_tls) return _tls->async_read_some(buffer, std::move(handler));
        _plain->async_read_some(buffer, std::move(handler));
    }
    void _write_some(boost::asio::const_buffer buffer, IoHandler handler) {
        if (_tls) return _tls->async_write_some(buffer, std::move(handler));
        _plain->async_write_some(buffer, std::move(handler));
    }

    Executor _executor;
    std::optional<Socket> _plain;
    std::optional<TlsStream> _tls;
};

// A message's start line and fields as they go on the wire, up to and with the blank line.
// Our messages are small and whole, so they are written as text in one go.
template <bool isRequest, class Fields>
std::string head_text(const boost::beast::http::header<isRequest, Fields>& head) {
    std::string text;
    if constexpr (isRequest) {
        text = std::string(head.method_string()) + " " + std::string(head.target()) + " HTTP/1.1\r\n";
    } else {
        text = "HTTP/1.1 " + std::to_string(head.result_int()) + " " + std::string(head.reason()) + "\r\n";
    }
    for (const auto& field : head) {
        text += field.name_string();
        text += ": ";
        text += field.value();
        text += "\r\n";
    }
    text += "\r\n";
    return text;
}

}  // namespace engine::net
