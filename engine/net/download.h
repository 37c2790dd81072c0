#pragma once
// Downloads straight into a file, on the same one-thread network as requests (network.h): the
// body is written as it arrives and hashed (SHA-256) while it is written, so a large file never
// sits in memory and is never read back. The transfer is a child node of its owner, like a
// request: freed with it (no callback runs again, the transfer stops and its file is deleted)
// and paused with it. It sends only the Host and Connection fields, follows no redirect (any
// status but 200 fails), verifies TLS peers, and has no overall timeout: it fails when nothing
// arrives for the stall time instead.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/node.h"

namespace engine::net {

struct DownloadSpec {
    std::string url;  // http:// or https://
    // The file written. Whatever is there first is deleted; after a failure nothing is left.
    std::string path;
    // The announced length: a reply of another length fails, and the transfer ends as soon as
    // more than this arrives. The free space at `path` must hold it.
    uint64_t size = 0;
    // How often `progress` hears the byte count while the transfer runs.
    double progress_sec = 0.1;
};

struct DownloadResult {
    // Status 200 and exactly `size` body bytes, all of them written and flushed to disk.
    bool ok = false;
    int status = 0;      // the reply's status; 0 when no reply header came
    uint64_t bytes = 0;  // body bytes written
    std::string sha256;  // lower-case hex digest of those bytes when `ok`, else empty
};

using DownloadProgress = std::function<void(uint64_t bytes)>;
using DownloadDone = std::function<void(const DownloadResult&)>;

// Nothing arriving for this long fails a download.
inline constexpr double DEFAULT_STALL_SEC = 30.0;
// The stall time of downloads started from now on (tests shorten it); <= 0 restores the default.
void set_download_stall_sec(double seconds);
double download_stall_sec();

// Starts a download as a child node of `owner`. When it cannot start (owner not in a tree, bad
// URL, size 0, not enough free space, the file cannot be made), `done` runs before this
// returns. Otherwise `done` runs once from a later frame's step, and neither callback runs once
// the owner is gone.
void download(Node* owner, DownloadSpec spec, DownloadProgress progress, DownloadDone done);

}  // namespace engine::net
