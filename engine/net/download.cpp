// Downloads into a file. Sections: the file and its running digest; the body type that feeds
// it; the exchange (header first, then the body in pieces); the download node (delivery,
// progress and the stall time, under its owner); download().
#include "engine/net/download.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <boost/asio/buffer.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/optional/optional.hpp>
#include <boost/system/errc.hpp>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>

#include "engine/core/log.h"
#include "engine/net/transfer.h"

namespace engine::net {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = boost::beast::http;
namespace fs = std::filesystem;
using error_code = boost::system::error_code;
using namespace transfer;

// Function-local static handed out by reference, so the setter and the getter below work on the
// same value.
double& stall_setting() {
    static double seconds = DEFAULT_STALL_SEC;
    return seconds;
}

// ---- The file ----------------------------------------------------------------------------------

// The file being written and the digest of what went into it. Made fresh (never through a link
// that was there), and deleted unless the transfer completed.
class FileSink {
public:
    FileSink() = default;
    // Covers paths that drop the sink without a successful finish(): the descriptor, the digest
    // context and the partial file all go here.
    ~FileSink() { discard(); }
    // A copy would hold the same descriptor and digest context, and both destructors would close
    // and free them.
    FileSink(const FileSink&) = delete;
    FileSink& operator=(const FileSink&) = delete;

    // On false, whatever was already acquired stays in the fields for discard() to release.
    bool open(const std::string& path) {
        _path = path;
        _md = EVP_MD_CTX_new();
        if (!_md || EVP_DigestInit_ex(_md, EVP_sha256(), nullptr) != 1) return false;
        // O_CREAT with O_EXCL fails if the name exists at all, even as a dangling symlink, which
        // is why download() removes the old entry first. O_CLOEXEC keeps the descriptor out of
        // programs started by exec.
        _fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        return _fd >= 0;
    }

    // Takes the whole piece or fails. A failure is sticky: later calls return false at once, and
    // finish() refuses to produce a digest.
    bool write(const void* data, size_t size) {
        if (_fd < 0 || _failed) return false;
        const auto* bytes = static_cast<const unsigned char*>(data);
        size_t done = 0;
        // The kernel may accept less than it was given. With 10000 bytes asked and 4096 taken, the
        // next round writes 5904 from offset 4096. An interrupted call is retried with nothing
        // counted.
        while (done < size) {
            const ssize_t n = ::write(_fd, bytes + done, size - done);
            if (n < 0 && errno == EINTR) continue;
            // Zero counts as a failure too, since retrying a write that makes no progress could
            // loop forever.
            if (n <= 0) {
                _failed = true;
                return false;
            }
            done += static_cast<size_t>(n);
        }
        // Hashed only once the full piece is written, so the digest and the byte count cover the
        // same data.
        if (EVP_DigestUpdate(_md, bytes, size) != 1) {
            _failed = true;
            return false;
        }
        _bytes += size;
        return true;
    }

    // Flushes the file to disk and closes it; the digest as lower-case hex, empty on failure.
    std::string finish() {
        if (_fd < 0 || _failed) return {};
        const bool synced = ::fsync(_fd) == 0;
        // Closed even when the sync failed, so the descriptor does not leak. Setting it to -1
        // afterwards keeps discard() from closing it a second time.
        const bool closed = ::close(_fd) == 0;
        _fd = -1;
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        // Returning here leaves _kept false, so the file is still deleted by discard().
        if (!synced || !closed || EVP_DigestFinal_ex(_md, digest, &length) != 1) return {};
        static constexpr char HEX[] = "0123456789abcdef";
        std::string hex;
        for (unsigned int i = 0; i < length; ++i) {
            // High four bits first, then the low four: byte 0xaf becomes "af". The 32 bytes of a
            // SHA-256 digest give 64 characters.
            hex += HEX[digest[i] >> 4];
            hex += HEX[digest[i] & 15];
        }
        // From here on discard() leaves the file alone and only frees the digest context.
        _kept = true;
        return hex;
    }

    // Closes and deletes the file unless `finish` kept it.
    void discard() {
        // May run several times (failure, cancel, destructor), so each handle is reset once
        // released. The byte count and the failure flag survive, and _end() reads the count after
        // discarding.
        if (_fd >= 0) ::close(_fd);
        _fd = -1;
        if (!_kept && !_path.empty()) {
            // The overload taking an error code reports trouble there instead of throwing, which
            // matters because the destructor comes through here.
            std::error_code ignored;
            fs::remove(_path, ignored);
        }
        _path.clear();
        if (_md) EVP_MD_CTX_free(_md);
        _md = nullptr;
    }

    uint64_t bytes() const { return _bytes; }
    bool failed() const { return _failed; }

private:
    std::string _path;
    int _fd = -1;
    EVP_MD_CTX* _md = nullptr;
    uint64_t _bytes = 0;
    bool _failed = false;
    bool _kept = false;
};

// A body that goes straight into a FileSink as the parser hands it over.
struct FileBody {
    using value_type = FileSink*;

    class reader {
    public:
        template <bool isRequest, class Fields>
        reader(bhttp::header<isRequest, Fields>&, value_type& sink) : _sink(sink) {}

        // The declared length is not used here: the parser's body limit stops a longer body, and
        // _complete() rejects a shorter one.
        void init(const boost::optional<std::uint64_t>&, error_code& ec) { ec = {}; }

        template <class ConstBufferSequence>
        std::size_t put(const ConstBufferSequence& buffers, error_code& ec) {
            size_t used = 0;
            for (auto it = asio::buffer_sequence_begin(buffers); it != asio::buffer_sequence_end(buffers);
                 ++it) {
                const asio::const_buffer piece = *it;
                // A failed write is reported to the parser as io_error. _read_failed() then asks
                // the sink itself, to tell a disk failure from a network one.
                if (!_sink || !_sink->write(piece.data(), piece.size())) {
                    ec = boost::system::errc::make_error_code(boost::system::errc::io_error);
                    return used;
                }
                used += piece.size();
            }
            ec = {};
            return used;
        }

        // The end of the body does not close the file. _complete() does that through
        // FileSink::finish(), after checking the length.
        void finish(error_code& ec) { ec = {}; }

    private:
        // A reference to the message's body pointer, not a copy: the reader is built along with
        // the parser, before _read_header() points the body at the sink.
        value_type& _sink;
    };
};

// ---- The exchange ------------------------------------------------------------------------------

// What the exchange shares with its node: the outcome once there is one, and what arrived so far.
struct DownloadState {
    // Set last in _end(), when the result is already filled in. The node polls it on its steps.
    bool ready = false;
    DownloadResult result;
    uint64_t bytes = 0;
    // Counts arrivals (the reply header, each piece of the body): the node's stall clock.
    uint64_t arrivals = 0;
};

// Control runs from _on_sent() to _read_header() and _on_header(), then loops between _read_body()
// and _on_body() until the parser is done and _complete() checks the result. Outcomes, good or
// bad, are published by _end().
class DownloadExchange final : public Exchange {
public:
    DownloadExchange(Url url, std::string label, const Request& request, uint64_t size,
                     std::shared_ptr<asio::ssl::context> tls, std::shared_ptr<DownloadState> state)
        : Exchange(std::move(url), std::move(label), request, std::move(tls)),
          _size(size),
          _state(std::move(state)) {}

    // Called before start(), so a file that cannot be created is reported without any network
    // traffic.
    bool open(const std::string& path) { return _sink.open(path); }

private:
    void _on_sent() override { _read_header(); }

    void _read_header() {
        // A parser handles one message, so each interim reply needs a new one. _buffer is kept,
        // because it may already hold the start of the next reply.
        _parser.emplace();
        _parser->header_limit(static_cast<uint32_t>(HEADER_LIMIT));
        // Set before the header: a declared length over it fails before any body byte is read.
        _parser->body_limit(_size);
        // A new parser starts with a null body pointer, so this is needed after every emplace;
        // put() fails on a null sink.
        _parser->get().body() = &_sink;
        bhttp::async_read_header(
            _connection, _buffer, *_parser,
            [self = _self<DownloadExchange>()](error_code ec, size_t) { self->_on_header(ec); });
    }

    void _on_header(error_code ec) {
        // A handler may still run after the exchange has ended; it must not touch the published
        // result or start another read.
        if (_finished) return;
        if (ec) return _read_failed(ec);
        // Counted before the status is looked at, so interim replies restart the stall clock as
        // well. Their number is capped below.
        ++_state->arrivals;
        const unsigned status = _parser->get().result_int();
        // 101 is left out because it is a final answer: 103 leads to another header read, while
        // 101 falls through and fails as not 200.
        if (status >= 100 && status < 200 && status != 101) {
            if (++_interim_replies > MAX_INTERIM_REPLIES) {
                return _fail(Failure::TOO_MANY_INTERIM, strformat("more than %d", MAX_INTERIM_REPLIES));
            }
            return _read_header();
        }
        // Stored before the check, so a failed result still carries the status, such as 404.
        _status = static_cast<int>(status);
        // Redirects included: the file is what the address names, or nothing.
        if (status != 200) {
            _log_failure(Failure::UNEXPECTED_STATUS, strformat("%u, not 200", status));
            return _end(false);
        }
        _read_body();
    }

    void _read_body() {
        // Already true after the header when the reply has an empty body. _complete() then fails
        // it, as download() refuses a size of 0.
        if (_parser->is_done()) return _complete();
        // Reads some of the body rather than all of it, so the byte count and the arrival counter
        // move between pieces.
        bhttp::async_read_some(
            _connection, _buffer, *_parser,
            [self = _self<DownloadExchange>()](error_code ec, size_t) { self->_on_body(ec); });
    }

    void _on_body(error_code ec) {
        if (_finished) return;
        // Done before the error check, so bytes written ahead of an error still count. A read that
        // added no body bytes, such as part of a chunk line, does not count as an arrival.
        if (_sink.bytes() != _state->bytes) {
            _state->bytes = _sink.bytes();
            ++_state->arrivals;
        }
        if (ec) return _read_failed(ec);
        _read_body();
    }

    void _complete() {
        // A well-formed reply can still be too short: with 1000 bytes announced and a
        // Content-Length of 900, the parser finishes without error and the transfer fails here.
        if (_sink.bytes() != _size) {
            _log_failure(Failure::CLOSED_EARLY,
                         strformat("%llu of %llu bytes", static_cast<unsigned long long>(_sink.bytes()),
                                   static_cast<unsigned long long>(_size)));
            return _end(false);
        }
        const std::string digest = _sink.finish();
        if (digest.empty()) {
            _log_failure(Failure::WRITE_FILE, "could not flush it to disk");
            return _end(false);
        }
        _state->result.sha256 = digest;
        _end(true);
    }

    void _read_failed(const error_code& ec) {
        if (_sink.failed()) return _fail(Failure::WRITE_FILE, std::string());
        const Failure failure = read_failure(ec);
        switch (failure) {
            case Failure::BODY_TOO_LARGE:
                return _fail(failure, strformat("over %llu bytes", static_cast<unsigned long long>(_size)));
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

    void _fail(Failure failure, const std::string& detail) override {
        _log_failure(failure, detail);
        _end(false);
    }

    // Deletes the partial file at once instead of waiting for the exchange to be destroyed.
    void _on_cancel() override { _sink.discard(); }

    // The first call decides the outcome; later ones return without effect.
    void _end(bool ok) {
        if (_finished) return;
        _finished = true;
        _close();
        if (!ok) _sink.discard();
        _state->bytes = _sink.bytes();
        _state->result.ok = ok;
        _state->result.status = _status;
        _state->result.bytes = _sink.bytes();
        if (!ok) _state->result.sha256.clear();
        _state->ready = true;
    }

    // Serves both as the parser's upper limit and as the exact length _complete() demands.
    uint64_t _size;
    std::shared_ptr<DownloadState> _state;
    // Declared before _parser, whose body points at it, so it is destroyed after the parser.
    FileSink _sink;
    beast::flat_buffer _buffer{READ_BUFFER_LIMIT};
    std::optional<bhttp::response_parser<FileBody>> _parser;
    int _interim_replies = 0;
    int _status = 0;
};

// ---- The download node -------------------------------------------------------------------------

// Lives under its owner like a request node: steps only when the owner may process, and dies
// with it, taking the transfer and its file down too.
class DownloadRequest final : public Node {
public:
    DownloadRequest(std::shared_ptr<DownloadState> state, std::weak_ptr<Exchange> exchange, std::string path,
                    std::string label, double progress_sec, double stall_sec, DownloadProgress progress,
                    DownloadDone done)
        : Node("Download"),
          _state(std::move(state)),
          _exchange(std::move(exchange)),
          _path(std::move(path)),
          _label(std::move(label)),
          _progress_sec(progress_sec),
          _stall_sec(stall_sec),
          _progress(std::move(progress)),
          _done(std::move(done)) {}

    ~DownloadRequest() override {
        // Comes before the removal below, so the transfer is told to stop before its path is
        // deleted.
        _cancel_exchange();
        // A finished file nobody will hear about is not left behind either.
        if (!_delivered) {
            std::error_code ignored;
            fs::remove(_path, ignored);
        }
    }

protected:
    void _process(double /*delta*/) override {
        if (_delivered) return;
        // Checked ahead of the stall clock, so an outcome that is already there wins over a stall
        // on the same step.
        if (_state->ready) return _deliver(_state->result);
        // Wall time, as for request timeouts.
        const double real = tree()->last_real_delta();
        // Compares arrivals rather than bytes, so a reply header also ends a quiet spell. The
        // clock advances only on steps, so time spent paused is not added.
        if (_state->arrivals != _seen_arrivals) {
            _seen_arrivals = _state->arrivals;
            _quiet = 0.0;
        } else {
            _quiet += real;
        }
        if (_quiet > _stall_sec) {
            log_failure(_label, strformat("stalled (nothing arrived for %.1f s)", _stall_sec));
            // Stopped before the callback hears of the failure, so it does not react while the
            // transfer is still running.
            _cancel_exchange();
            DownloadResult failed;
            failed.bytes = _state->bytes;
            return _deliver(failed);
        }
        _since_progress += real;
        // The timer restarts from zero instead of carrying the excess over. At 0.1 s with 0.03 s
        // frames, the callback runs on every fourth step, at 0.12 s.
        if (_progress && _since_progress >= _progress_sec) {
            _since_progress = 0.0;
            // Last: the callback may free the owner and this node with it.
            _progress(_state->bytes);
        }
    }

private:
    void _cancel_exchange() {
        // The lock fails if the exchange is already gone, and then there is nothing to cancel.
        // After the reset, the destructor's call does nothing more.
        if (auto exchange = _exchange.lock()) exchange->cancel();
        _exchange.reset();
    }

    // The result is taken by value and the callback is moved to a local, so both outlive this node
    // if the callback frees it. For the same reason nothing touches a member after done runs.
    void _deliver(DownloadResult result) {
        // Stops further steps from delivering again, and tells the destructor to leave a completed
        // file in place.
        _delivered = true;
        queue_free();
        DownloadDone done = std::move(_done);
        _done = nullptr;
        _progress = nullptr;
        if (done) done(result);
    }

    std::shared_ptr<DownloadState> _state;
    // Weak, so the node does not keep a finished exchange alive.
    std::weak_ptr<Exchange> _exchange;
    std::string _path;
    std::string _label;
    double _progress_sec;
    double _stall_sec;
    DownloadProgress _progress;
    DownloadDone _done;
    uint64_t _seen_arrivals = 0;
    double _quiet = 0.0;
    double _since_progress = 0.0;
    bool _delivered = false;
};

// Runs the callback synchronously with a default result: not ok, status 0, no bytes.
void fail_now(const DownloadDone& done, const std::string& why) {
    log::warn(strformat("http: download not started: %s", why.c_str()));
    if (done) done(DownloadResult{});
}

}  // namespace

void set_download_stall_sec(double seconds) {
    // Zero, negative and NaN all fail the comparison and select the default.
    stall_setting() = seconds > 0.0 ? seconds : DEFAULT_STALL_SEC;
}

double download_stall_sec() {
    return stall_setting();
}

void download(Node* owner, DownloadSpec spec, DownloadProgress progress, DownloadDone done) {
    if (!owner || !owner->is_inside_tree()) return fail_now(done, "owner is not in a tree");
    std::optional<Url> url = parse_url(spec.url);
    if (!url) return fail_now(done, "malformed URL");
    if (spec.size == 0) return fail_now(done, "no length announced");
    if (spec.path.empty()) return fail_now(done, "no file named");

    std::error_code ec;
    // Comes before the space check, so the old file's space can count as free, and before open(),
    // which refuses an existing name. A missing file is not an error. If a later check fails, the
    // old file is already gone.
    fs::remove(spec.path, ec);
    if (ec)
        return fail_now(done, strformat("cannot replace %s: %s", spec.path.c_str(), ec.message().c_str()));
    fs::path folder = fs::path(spec.path).parent_path();
    // A bare name such as "a.bin" has an empty parent path, which cannot be queried for free
    // space; it means the current directory.
    if (folder.empty()) folder = ".";
    const fs::space_info space = fs::space(folder, ec);
    if (ec) return fail_now(done, strformat("no free space known for %s", folder.string().c_str()));
    // A snapshot, not a reservation: if the disk fills up later, the transfer fails on a write.
    if (space.available < spec.size) {
        return fail_now(done,
                        strformat("%llu bytes do not fit in the %llu free at %s",
                                  static_cast<unsigned long long>(spec.size),
                                  static_cast<unsigned long long>(space.available), folder.string().c_str()));
    }

    std::shared_ptr<asio::ssl::context> tls;
    if (url->tls) {
        tls = tls_context();
        if (!tls) return fail_now(done, "TLS is unavailable");
    }
    Request request = make_request(bhttp::verb::get, *url, /*user_agent=*/false);
    finish_request(request);
    std::string label = request_label(bhttp::verb::get, *url);
    auto state = std::make_shared<DownloadState>();
    // The URL is moved from here, so the request and the label had to be built from it first.
    auto exchange =
        std::make_shared<DownloadExchange>(std::move(*url), label, request, spec.size, std::move(tls), state);
    if (!exchange->open(spec.path)) return fail_now(done, strformat("cannot write %s", spec.path.c_str()));
    const double progress_sec = spec.progress_sec > 0.0 ? spec.progress_sec : 0.1;
    // The stall time is read once and stored in the node, so later changes to the setting do not
    // affect a running download.
    owner->add_child(std::make_unique<DownloadRequest>(state, exchange, spec.path, std::move(label),
                                                       progress_sec, download_stall_sec(),
                                                       std::move(progress), std::move(done)));
    // Started last, when the file is open and the node is in place to pick up the outcome.
    exchange->start();
}

}  // namespace engine::net
