// Self-update against a real static release store on 127.0.0.1: what `fetch` offers, what
// `download` installs, and what every failure leaves behind (nothing).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/platform/process.h"
#include "game/session.h"
#include "support/test_ca.h"
#include "tests/integration/hostile_server.h"
#include "tests/integration/patch_fixture.h"
#include "tests/integration/support_http_server.h"

namespace patch_test {
namespace {

using game::Patch::patch_entry;
using Clock = std::chrono::steady_clock;

// The mask keeps the permission bits with setuid, setgid and sticky and drops the file type, so a
// regular file with st_mode 0100750 gives 0750. A path that cannot be read gives 0, the same as a
// file with no permissions.
mode_t mode_of(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

// Adds what the cases share: handmade entries, an earlier install, and checks of what a failure
// leaves. A case usually lays out the store with put and put_manifest, gets an entry from fetch,
// hands it to download, which steps frames until the done callback, and then looks at the patches
// folder, the guard's record and the executable. Table-driven cases run their rows on one fixture,
// so a row has to reset what an earlier one changed.
class PatchStore : public PatchFixture {
public:  // the cases' set-up functions reach in
    // An entry as `fetch` would give it for a pack at `url`.
    static patch_entry pack_entry(const std::string& url, const std::string& bytes, int64_t size = -1) {
        patch_entry e;
        e.kind = "pack";
        e.version = "1.1.0";
        e.url = url;
        e.sha256 = sha256_hex(bytes);
        // A negative size means the real length of the bytes. Passing one lets an entry announce
        // something else, such as 4096 for the four bytes of "tiny".
        e.size = size >= 0 ? size : static_cast<int64_t>(bytes.size());
        return e;
    }

    // A record and a pack from an earlier install, to see a whole-build install discard them.
    void install_earlier_pack() {
        // Writes the pack straight into the patches folder and has the guard record it, so no
        // transfer is involved. The assertions return from this helper alone; the calling case
        // goes on.
        const std::string bytes = pack_bytes("1.0.5");
        ASSERT_TRUE(engine::files::make_dirs(packs()));
        ASSERT_TRUE(engine::files::write_text_atomic(packs() + "/1.0.5.pck", bytes));
        ASSERT_TRUE(patcher.install("1.0.5", packs() + "/1.0.5.pck", sha256_hex(bytes)));
    }

    void expect_nothing_installed() {
        // The streamed message is evaluated only when the expectation fails, so taking element 0
        // of an empty list never happens on a pass. The same holds for stray_files() below.
        EXPECT_TRUE(pack_files().empty())
            << pack_files().size() << " files in patches/, first " << pack_files()[0];
        // Before a first install the record file does not exist at all, so its mere presence would
        // mean that something was recorded.
        EXPECT_FALSE(engine::files::exists(game::Patcher::record_path()));
        EXPECT_TRUE(stray_files().empty()) << stray_files()[0];
    }

    void expect_executable_untouched() {
        // The text and the mode are those SetUp gave the executable. In the bin folder stray_files
        // reports names ending in ".part" and nothing else, so an ".old" beside the executable
        // does not count here.
        EXPECT_EQ(engine::files::read_text(exe).value_or(""), "the running build");
        EXPECT_EQ(mode_of(exe), 0750u);
        EXPECT_TRUE(stray_files().empty()) << stray_files()[0];
    }
};

TEST_F(PatchStore, AFittingPackIsFetchedDownloadedVerifiedAndRecorded) {
    const std::string pack = put("1.1.0", "hq-1.1.0.pck", pack_bytes("1.1.0"));
    put_manifest("1.1.0", pack_record("hq-1.1.0.pck", pack));

    const patch_entry entry = fetch("1.1.0");
    ASSERT_EQ(entry.kind, "pack");
    EXPECT_EQ(entry.version, "1.1.0");
    EXPECT_EQ(entry.url, server->url() + "/1.1.0/hq-1.1.0.pck");
    EXPECT_EQ(entry.sha256, sha256_hex(pack));
    EXPECT_EQ(entry.size, static_cast<int64_t>(pack.size()));
    // These two are filled for a whole build; for a pack they stay empty.
    EXPECT_EQ(entry.build_url, "");
    EXPECT_EQ(entry.target, "");

    const Outcome out = download(entry);
    EXPECT_TRUE(out.ok);
    EXPECT_EQ(out.done_calls, 1);
    ASSERT_FALSE(out.progress.empty());
    EXPECT_DOUBLE_EQ(out.progress.back(), 1.0);
    EXPECT_EQ(pack_files(), std::vector<std::string>{"1.1.0.pck"}) << "named from the version, not the file";
    EXPECT_EQ(engine::files::read_text(packs() + "/1.1.0.pck").value_or(""), pack);
    const engine::ConfigFile cfg = record();
    EXPECT_EQ(cfg.get_string("patch", "version", ""), "1.1.0");
    EXPECT_EQ(cfg.get_string("patch", "file", ""), packs() + "/1.1.0.pck");
    EXPECT_EQ(cfg.get_string("patch", "sha256", ""), sha256_hex(pack));
    EXPECT_TRUE(stray_files().empty());

    // The next start runs on it.
    engine::resources::init(assets);
    // A second guard, with the resources set up afresh from the packaged folder, has just the
    // files on disk to go by, as a new process would. The marker is "packaged" in the assets and
    // "from the pack" in the zip, so the text read shows which of the two wins.
    game::Patcher next;
    next.start();
    EXPECT_EQ(next.mounted, "1.1.0");
    EXPECT_EQ(engine::resources::read_text_trimmed("marker.txt").value_or(""), "from the pack");
}

TEST_F(PatchStore, NothingOfOursGoesToTheStore) {
    // A token has to be present for a leak to be visible: without one, a request that wrongly
    // carried the session would look the same as a correct one.
    game::session().token = "secret-bearer";
    const std::string pack = put("1.1.0", "p.pck", pack_bytes("1.1.0"));
    put_manifest("1.1.0", pack_record("p.pck", pack));
    EXPECT_TRUE(download(fetch("1.1.0")).ok);
    game::session().token.clear();

    const auto requests = server->requests();
    // One request for the manifest and one for the pack, with no probe or retry in between.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].path, "/1.1.0/patch.json");
    EXPECT_EQ(requests[1].path, "/1.1.0/p.pck");
    for (const auto& request : requests) {
        SCOPED_TRACE(request.path);
        EXPECT_EQ(request.method, "GET");
        for (const auto& [name, value] : request.headers) {
            // A list of what may be sent, not of what may not: a user agent, a cookie or an
            // authorization header would fail here just as well.
            EXPECT_TRUE(name == "host" || name == "connection") << name << ": " << value;
        }
    }
}

TEST_F(PatchStore, AManifestThatGivesNothing) {
    struct Case {
        std::string name;
        std::string version;
        std::function<void(PatchStore&)> setup;
        bool at_once;  // answered before fetch returns, without a request
    };
    // The rows marked false must send one request and get an empty entry; those marked true must
    // be answered from within the call itself.
    const std::vector<Case> cases = {
        {"no manifest (404)", "1.1.0", [](PatchStore&) {}, false},
        {"a manifest over 64 KiB", "1.1.0",
         [](PatchStore& t) {
             const std::string pack = t.put("1.1.0", "p.pck", "x");
             Json manifest{{"version", "1.1.0"}, {"platforms", {{"Linux", pack_record("p.pck", pack)}}}};
             // 70 * 1024 is 71680 letters, above the 65536 bytes of 64 KiB. The rest of the
             // manifest is well formed and lists a pack for this system, so the size is what has
             // to turn it down.
             manifest["notes"] = std::string(70 * 1024, 'n');
             t.put("1.1.0", "patch.json", manifest.dump());
         },
         false},
        {"the manifest's address redirects", "1.1.0",
         [](PatchStore& t) { ASSERT_TRUE(engine::files::make_dirs(t.store + "/1.1.0/patch.json")); }, false},
        {"a manifest of another version", "1.1.0",
         [](PatchStore& t) {
             // The manifest lies in the folder of 1.1.0 but says 1.1.1; the version inside has to
             // match the one asked for.
             const std::string pack = t.put("1.1.0", "p.pck", "x");
             t.put("1.1.0", "patch.json",
                   Json{{"version", "1.1.1"}, {"platforms", {{"Linux", pack_record("p.pck", pack)}}}}.dump());
         },
         false},
        {"this system is not listed", "1.1.0",
         [](PatchStore& t) {
             // The fixture presents itself as Linux, and the manifest has a record for Windows
             // alone.
             const std::string pack = t.put("1.1.0", "p.pck", "x");
             t.put(
                 "1.1.0", "patch.json",
                 Json{{"version", "1.1.0"}, {"platforms", {{"Windows", pack_record("p.pck", pack)}}}}.dump());
         },
         false},
        {"an unsafe version", "../1.1.0", [](PatchStore&) {}, true},
        {"an empty version", "", [](PatchStore&) {}, true},
        {"no base fingerprint packaged", "1.1.0",
         [](PatchStore& t) {
             // The store offers a proper pack record here; what is lacking is the client's own
             // fingerprint to compare with its "base".
             t.put_manifest("1.1.0", pack_record("p.pck", t.put("1.1.0", "p.pck", "x")));
             t.patcher.base_fingerprint.clear();
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous row left: its store folder, and the fingerprint that the last
        // row empties.
        std::filesystem::remove_all(store + "/1.1.0");
        patcher.base_fingerprint = BASE_FINGERPRINT;
        c.setup(*this);
        const size_t before = server->requests().size();
        bool answered = false;
        patch_entry got;
        got.kind = "unset";
        game::Patch::fetch(owner, c.version, [&](const patch_entry& e) {
            answered = true;
            got = e;
        });
        // Read before a single frame is stepped, so it tells an answer given inside fetch from one
        // that came over the network.
        EXPECT_EQ(answered, c.at_once);
        ASSERT_TRUE(step_until([&] { return answered; }));
        EXPECT_TRUE(got.empty());
        // The server is shared by the rows, hence the difference. One request, also for the
        // redirect, means that the new address is not followed.
        EXPECT_EQ(server->requests().size() - before, c.at_once ? 0u : 1u);
    }
}

TEST_F(PatchStore, AStoreThatFailsGivesNothing) {
    test_support::TestHttpServer failing([](const test_support::SeenRequest&) {
        test_support::ScriptedReply reply;
        reply.status = 500;
        reply.body = R"({"version": "1.1.0", "platforms": {}})";
        return reply;
    });
    struct Case {
        std::string name;
        std::string url;
    };
    for (const Case& c :
         {Case{"status 500", "http://127.0.0.1:" + std::to_string(failing.port())},
          Case{"nobody listening", "http://127.0.0.1:" + std::to_string(test_support::refused_port())},
          Case{"not an address", "ftp://127.0.0.1:1"}}) {
        SCOPED_TRACE(c.name);
        // Rewrites the command line that names the store. The fixture's own store stays up but is
        // no longer the one pointed at.
        set_platform(c.url);
        EXPECT_TRUE(fetch("1.1.0").empty());
    }
}

TEST_F(PatchStore, APackThatFailsLeavesNothingBehind) {
    struct Case {
        std::string name;
        // Lays out the store; returns the entry to download (through fetch where it can).
        std::function<patch_entry(PatchStore&)> setup;
        bool refused_at_once = false;  // an entry `download` does not even start on
    };
    // Builds a set-up function that serves one body while the manifest carries the digest and size
    // of another. Passing the same bytes twice gives a transfer that matches its announcement. The
    // inner lambda copies both strings, since it runs after this call has returned.
    const auto listed = [](const std::string& served, const std::string& announced_as) {
        return [=](PatchStore& t) {
            t.put("1.1.0", "p.pck", served);
            t.put_manifest("1.1.0", pack_record("p.pck", announced_as));
            return t.fetch("1.1.0");
        };
    };
    const std::string good = pack_bytes("1.1.0");
    // The first three rows break the match between body and announcement. The next three serve
    // exactly what was announced, so digest and size hold and the refusal has to come from looking
    // into the pack.
    const std::vector<Case> cases = {
        {"a wrong digest", listed(good, pack_bytes("1.1.0", "other marker"))},
        {"a short body", listed(good.substr(0, good.size() - 7), good)},
        {"a long body", listed(good + "tail", good)},
        {"its version.txt names another version", listed(pack_bytes("1.2.0"), pack_bytes("1.2.0"))},
        {"no version.txt in it", listed(pack_bytes(""), pack_bytes(""))},
        {"not a zip", listed("PK but not a zip at all", "PK but not a zip at all")},
        {"the file is missing (404)",
         [=](PatchStore& t) {
             // The manifest lists the pack, but it is never put into the store.
             t.put_manifest("1.1.0", pack_record("p.pck", good));
             return t.fetch("1.1.0");
         }},
        {"the file's address redirects",
         [=](PatchStore& t) {
             // A folder stands where the pack should be, which the static server answers with a
             // redirect.
             EXPECT_TRUE(engine::files::make_dirs(t.store + "/1.1.0/p.pck"));
             t.put_manifest("1.1.0", pack_record("p.pck", good));
             return t.fetch("1.1.0");
         }},
        {"an entry with an unsafe version",
         [=](PatchStore& t) {
             patch_entry e = pack_entry(t.server->url() + "/1.1.0/p.pck", good);
             // Made by hand, since fetch gives nothing for an unsafe version. Joined to the
             // patches folder, this one would climb out of it: user/patches/../../1.1.0 is 1.1.0
             // in the test's root folder.
             e.version = "../../1.1.0";
             return e;
         },
         true},
        {"an entry without a digest",
         [=](PatchStore& t) {
             patch_entry e = pack_entry(t.server->url() + "/1.1.0/p.pck", good);
             // With no digest there would be nothing to check the body against, so the entry must
             // be turned down before a transfer.
             e.sha256.clear();
             return e;
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(store + "/1.1.0");
        // A ".part" from an earlier run that quit mid-download goes first.
        ASSERT_TRUE(engine::files::make_dirs(packs()));
        ASSERT_TRUE(engine::files::write_text_atomic(packs() + "/1.1.0.pck.part", "left by a killed run"));
        const patch_entry entry = c.setup(*this);
        // A non-empty entry shows that fetch accepted the manifest, so the failure that follows
        // belongs to download.
        ASSERT_FALSE(entry.empty());
        const Outcome out = download(entry);
        EXPECT_FALSE(out.ok);
        EXPECT_EQ(out.done_calls, 1);
        // The fraction has to stay within 0 and 1 even in the row that serves more bytes than
        // announced.
        for (const double f : out.progress) EXPECT_TRUE(f >= 0.0 && f <= 1.0) << f;
        if (c.refused_at_once) {
            // For these rows the leftover must survive, so the test removes it itself; otherwise
            // the check below would count it. In the other rows download has to have cleared it.
            EXPECT_TRUE(engine::files::exists(packs() + "/1.1.0.pck.part"))
                << "an unusable entry touches nothing";
            std::filesystem::remove(packs() + "/1.1.0.pck.part");
        }
        expect_nothing_installed();
    }
}

TEST_F(PatchStore, A500ForThePackFails) {
    const std::string good = pack_bytes("1.1.0");
    // The body is the right pack with a matching digest and size, so the status is the one thing
    // that can make the download fail.
    test_support::TestHttpServer failing([&](const test_support::SeenRequest&) {
        test_support::ScriptedReply reply;
        reply.status = 500;
        reply.content_type = "application/octet-stream";
        reply.body = good;
        return reply;
    });
    const Outcome out =
        download(pack_entry("http://127.0.0.1:" + std::to_string(failing.port()) + "/p.pck", good));
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.done_calls, 1);
    expect_nothing_installed();
}

TEST_F(PatchStore, MoreThanAnnouncedEndsTheTransferAtOnce) {
    // No length announced by the peer, and a body that would go on for 64 MiB.
    test_support::HostileScript script;
    // Without a Content-Length the body lasts until the connection closes, so the client cannot
    // learn from the headers that too much is coming.
    script.opening = "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n";
    script.repeated = std::string(16 * 1024, 'z');
    script.max_seconds = 10.0;
    test_support::HostileServer endless(script);
    const auto started = Clock::now();
    // The entry announces 4096 bytes, and a single repeated block is 16384, so the limit is passed
    // within the first block.
    const Outcome out =
        download(pack_entry("http://127.0.0.1:" + std::to_string(endless.port()) + "/p.pck", "tiny", 4096));
    EXPECT_FALSE(out.ok);
    // Half of the 10 seconds the script may run, so waiting for the server to finish would fail.
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - started).count(), 5.0);
    EXPECT_TRUE(step_until([&] { return endless.finished(); }, 10.0));
    EXPECT_TRUE(endless.client_gone()) << "the client hung up rather than reading on";
    // The bound is far above 4096 because the server can push bytes into the socket buffers before
    // it notices that the client has gone.
    EXPECT_LT(endless.bytes_sent(), 8u * 1024u * 1024u);
    expect_nothing_installed();
}

TEST_F(PatchStore, ADownloadWithNothingArrivingFails) {
    // Shortened so that the rows end quickly; TearDown sets it back to 0.
    engine::net::set_download_stall_sec(0.3);
    struct Case {
        std::string name;
        std::string opening;
    };
    // The silence begins at three different stages: after the headers, within the body, and before
    // a response has started at all.
    for (const Case& c :
         {Case{"headers, then nothing", "HTTP/1.1 200 OK\r\nContent-Length: 5000\r\n\r\n"},
          Case{"some bytes, then nothing", "HTTP/1.1 200 OK\r\nContent-Length: 5000\r\n\r\nabc"},
          Case{"not even a header", ""}}) {
        SCOPED_TRACE(c.name);
        test_support::HostileScript script;
        script.opening = c.opening;
        // The connection stays open, so the failure must come from the stall limit and not from
        // the peer closing.
        script.hold_open = true;
        script.max_seconds = 10.0;
        test_support::HostileServer silent(script);
        const auto started = Clock::now();
        // The wait of 8 seconds is shorter than the script's 10, so a client without a stall limit
        // would be reported as never ending.
        const Outcome out = download(
            pack_entry("http://127.0.0.1:" + std::to_string(silent.port()) + "/p.pck", "x", 5000), 8.0);
        const double took = std::chrono::duration<double>(Clock::now() - started).count();
        EXPECT_FALSE(out.ok);
        EXPECT_EQ(out.done_calls, 1);
        // A little under the 0.3 seconds set above, to allow for timer tolerance while still
        // ruling out an immediate failure.
        EXPECT_GE(took, 0.25);
        EXPECT_LT(took, 5.0);
        // The message gives host and port but not the path, and the port ties it to this row's
        // server.
        EXPECT_TRUE(
            log.contains(engine::LogLevel::WARNING, "http: GET 127.0.0.1:" + std::to_string(silent.port()) +
                                                        " failed: stalled (nothing arrived for 0.3 s)"));
        expect_nothing_installed();
    }
}

TEST_F(PatchStore, AnOwnerThatLeavesStopsEveryCallbackAndTheTransfer) {
    // A body trickling in, far from done when the owner goes.
    test_support::HostileScript script;
    // At one byte every 20 ms, 100000 bytes would take 2000 seconds, so the transfer cannot
    // complete within the script's 10.
    script.opening = "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n";
    script.repeated = "y";
    script.interval_ms = 20;
    script.max_seconds = 10.0;
    test_support::HostileServer trickle(script);
    engine::Node* screen = tree.root()->emplace_child<engine::Node>("screen");
    int progress_calls = 0;
    int done_calls = 0;
    game::Patch::download(
        screen, pack_entry("http://127.0.0.1:" + std::to_string(trickle.port()) + "/p.pck", "x", 100000),
        [&](double) { ++progress_calls; }, [&](bool) { ++done_calls; });
    // Two reports prove that the transfer is under way before the owner is removed; freeing it
    // earlier would test less.
    ASSERT_TRUE(step_until([&] { return progress_calls >= 2; }, 10.0));
    ASSERT_TRUE(engine::files::exists(packs() + "/1.1.0.pck.part")) << "the body goes to disk as it comes";
    tree.root()->free_child(screen);
    // Counted right after the node is gone. The frames stepped next give a late callback its
    // chance to arrive, and the count must not move.
    const int seen = progress_calls;
    EXPECT_TRUE(step_until([&] { return trickle.finished(); }, 10.0));
    EXPECT_TRUE(trickle.client_gone());
    EXPECT_EQ(progress_calls, seen);
    EXPECT_EQ(done_calls, 0);
    // This also covers the partial file seen above: it has to be deleted although no callback
    // reports the end.
    expect_nothing_installed();
}

TEST_F(PatchStore, OverTlsTheStoreMustProveItself) {
    test_support::TestCa ca;
    // A second authority with no part in the server's certificate. It gets a folder of its own
    // because the same function already wrote the first one's files to root.
    test_support::TestCa other;
    test_support::ServerCert cert;
    ASSERT_TRUE(test_support::make_test_ca(root, &ca));
    ASSERT_TRUE(engine::files::make_dirs(root + "/other"));
    ASSERT_TRUE(test_support::make_test_ca(root + "/other", &other));
    ASSERT_TRUE(test_support::make_server_cert(ca, root, "localhost", &cert));
    // Restarts the store on the same folder with the certificate and points the command line at
    // its new address.
    start_server({cert.cert_path, cert.key_path});
    ASSERT_EQ(server->url().rfind("https://", 0), 0u);
    const std::string pack = put("1.1.0", "p.pck", pack_bytes("1.1.0"));
    put_manifest("1.1.0", pack_record("p.pck", pack));

    engine::net::set_extra_ca_file(other.cert_path);
    EXPECT_TRUE(fetch("1.1.0").empty()) << "a store signed by an authority we do not trust";
    // The refused fetch gave no entry, so one is made by hand to show that the download checks the
    // certificate on its own.
    const Outcome refused = download(pack_entry(server->url() + "/1.1.0/p.pck", pack));
    EXPECT_FALSE(refused.ok);
    expect_nothing_installed();

    // Nothing but the trusted authority changes. That the same pack now installs shows that the
    // certificate was the reason for both refusals.
    engine::net::set_extra_ca_file(ca.cert_path);
    const patch_entry entry = fetch("1.1.0");
    ASSERT_EQ(entry.kind, "pack");
    EXPECT_TRUE(download(entry).ok);
    EXPECT_EQ(pack_files(), std::vector<std::string>{"1.1.0.pck"});
}

TEST_F(PatchStore, AWholeBuildReplacesTheExecutableAndKeepsItsMode) {
    install_earlier_pack();
    // An ".old" from before must not block the install; it is replaced by the build that was
    // running until now.
    ASSERT_TRUE(engine::files::write_text_atomic(exe + ".old", "from an install before"));
    const std::string build = put("1.1.0", "hq-1.1.0.x86_64", "#!/bin/sh\necho new build\n");
    // A pack for another engine: the build is what fits.
    const std::string pack = put("1.1.0", "p.pck", pack_bytes("1.1.0"));
    Json linux = pack_record("p.pck", pack, file_record("hq-1.1.0.x86_64", build));
    // The record lists both a pack and a build. Changing the engine makes the pack unfit, which
    // leaves the build to be chosen.
    linux["engine"] = "0.0.1";
    put_manifest("1.1.0", linux);

    const patch_entry entry = fetch("1.1.0");
    ASSERT_EQ(entry.kind, "build");
    EXPECT_EQ(entry.url, server->url() + "/1.1.0/hq-1.1.0.x86_64");
    EXPECT_EQ(entry.build_url, entry.url);
    // For a build the entry also names the file to replace, which is the running executable.
    EXPECT_EQ(entry.target, exe);
    const Outcome out = download(entry);
    EXPECT_TRUE(out.ok);
    EXPECT_EQ(engine::files::read_text(exe).value_or(""), build);
    EXPECT_EQ(mode_of(exe), 0750u) << "the running executable's permissions";
    EXPECT_EQ(engine::files::read_text(exe + ".old").value_or(""), "the running build");
    EXPECT_FALSE(engine::files::exists(game::Patcher::record_path()))
        << "packs for the old build are dropped";
    EXPECT_TRUE(pack_files().empty());
    EXPECT_TRUE(stray_files().empty());

    // Restarting starts the new executable with this run's arguments.
    engine::clear_restart_request();
    // Nothing is started here: restart leaves a request with the program and its arguments and
    // asks the main loop to quit.
    game::Patch::restart(&tree, entry.target);
    ASSERT_TRUE(engine::restart_request().has_value());
    EXPECT_EQ(engine::restart_request()->program, exe);
    EXPECT_EQ(engine::restart_request()->args, platform_info.args);
    EXPECT_TRUE(engine::quit_request().requested());
    // Both requests outlive the case, so they are cleared to keep later cases from seeing them.
    engine::clear_restart_request();
    engine::quit_request().clear();
}

TEST_F(PatchStore, AnExecutableWithoutPermissionsGets0755) {
    ::chmod(exe.c_str(), 0);
    const std::string build = put("1.1.0", "hq.x86_64", "new build");
    // The platform record holds a build and no pack fields at all, which is enough for fetch to
    // offer the build.
    put_manifest("1.1.0", Json{{"build", file_record("hq.x86_64", build)}});
    EXPECT_TRUE(download(fetch("1.1.0")).ok);
    // Copying the old mode of 0 would leave a client that cannot be started, so 0755 takes its
    // place.
    EXPECT_EQ(mode_of(exe), 0755u);
    EXPECT_EQ(engine::files::read_text(exe).value_or(""), build);
}

TEST_F(PatchStore, AWholeBuildThatFailsLeavesTheExecutableAsItWas) {
    const std::string build = "new build";
    struct Case {
        std::string name;
        std::function<patch_entry(PatchStore&)> setup;
    };
    // The manifest always describes the proper build, and just the served bytes vary.
    const auto listed = [=](const std::string& served) {
        return [=](PatchStore& t) {
            t.put("1.1.0", "hq.x86_64", served);
            t.put_manifest("1.1.0", Json{{"build", file_record("hq.x86_64", build)}});
            return t.fetch("1.1.0");
        };
    };
    // "new bulid" has the same 9 bytes in length as "new build", so the digest alone tells them
    // apart, while "new" stops after 3 of the 9.
    const std::vector<Case> cases = {
        {"a wrong digest", listed("new bulid")},
        {"a short body", listed("new")},
        {"a \".old\" in the way that cannot be deleted",
         [=](PatchStore& t) {
             // A folder with a file in it cannot be removed by a plain delete, so the running
             // executable cannot be moved to that name.
             EXPECT_TRUE(engine::files::write_text_atomic(t.exe + ".old/inside", "a folder with a file"));
             return listed(build)(t);
         }},
        {"an entry for another path",
         [=](PatchStore& t) {
             patch_entry e = listed(build)(t);
             // The bytes would pass; the target is not the running executable, and that must be
             // enough to refuse.
             e.target = t.root + "/bin/other";
             return e;
         }},
        {"a system that does not install builds",
         [=](PatchStore& t) {
             patch_entry e = listed(build)(t);
             // The entry is fetched as Linux and the system is switched afterwards, so the refusal
             // has to come from download itself.
             t.set_platform(t.server->url(), "macOS");
             e.target = t.exe;
             return e;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Undoes the switch to macOS and the blocked ".old" of other rows. The earlier pack is
        // installed anew so that each row can show it survives.
        set_platform(server->url());
        std::filesystem::remove_all(exe + ".old");
        install_earlier_pack();
        const patch_entry entry = c.setup(*this);
        ASSERT_EQ(entry.kind, "build");
        const Outcome out = download(entry);
        EXPECT_FALSE(out.ok);
        EXPECT_EQ(out.done_calls, 1);
        expect_executable_untouched();
        EXPECT_TRUE(engine::files::exists(game::Patcher::record_path())) << "nothing discarded on a failure";
        std::filesystem::remove_all(exe + ".old");
    }
}

TEST_F(PatchStore, APackTheGuardDroppedIsNotOfferedAgain) {
    const std::string pack = put("1.1.0", "p.pck", pack_bytes("1.1.0"));
    const std::string build = put("1.1.0", "hq.x86_64", "new build");
    // Both a pack and a build fit, and the pack is preferred as long as it has not been refused.
    put_manifest("1.1.0", pack_record("p.pck", pack, file_record("hq.x86_64", build)));
    ASSERT_EQ(fetch("1.1.0").kind, "pack");
    ASSERT_TRUE(download(fetch("1.1.0")).ok);

    // Two starts on it: one that goes well, then one that dies before the end of the splash.
    for (int start = 0; start < 2; ++start) {
        engine::resources::init(assets);
        game::Patcher p;
        p.start();
        ASSERT_EQ(p.mounted, "1.1.0");
        // The first start reports that it got through. The second does not, which leaves its
        // pending mark behind for the next start to find.
        if (start == 0) p.clear_boot_pending();
    }
    engine::resources::init(assets);
    game::Patcher guarded;
    // The third start finds the mark, runs without the pack and remembers it by digest, not by
    // version.
    guarded.start();
    EXPECT_EQ(guarded.mounted, "");
    EXPECT_TRUE(guarded.refused(sha256_hex(pack)));

    // The guard that dropped the pack is not the one registered as the service, so the refusal has
    // to reach fetch from outside that object.
    const patch_entry again = fetch("1.1.0");
    EXPECT_EQ(again.kind, "build") << "the whole build instead of the pack that broke the start";
    put_manifest("1.1.0", pack_record("p.pck", pack));
    EXPECT_TRUE(fetch("1.1.0").empty()) << "and nothing when there is no build";
}

// Calls the network layer directly, without the patch fixture, since the free space is checked
// there before a transfer begins.
TEST(PatchDownloadSpace, ADownloadThatCannotFitIsNotStarted) {
    test_support::TempDir tmp("space");
    engine::LogCapture log;
    std::error_code ec;
    const auto space = std::filesystem::space(tmp.path(), ec);
    ASSERT_FALSE(ec);
    test_support::StaticServer server(tmp.path());
    ASSERT_TRUE(server.running());
    engine::SceneTree tree;
    engine::Node* owner = tree.root()->emplace_child<engine::Node>("owner");
    engine::net::DownloadSpec spec;
    spec.url = server.url() + "/big.bin";
    spec.path = tmp.path() + "/big.bin.part";
    // One GiB more than is free now, so space released by other programs during the test is
    // unlikely to make it fit.
    spec.size = space.available + (uint64_t{1} << 30);
    int calls = 0;
    engine::net::download(owner, spec, {}, [&](const engine::net::DownloadResult& r) {
        ++calls;
        EXPECT_FALSE(r.ok);
    });
    // No frame has been stepped, so the callback must have run inside the call.
    EXPECT_EQ(calls, 1) << "refused before anything is sent";
    EXPECT_FALSE(engine::files::exists(spec.path));
    EXPECT_TRUE(server.requests().empty());
    bool told = false;
    for (const auto& line : log.lines()) {
        // Matches the start and the middle of the line, because the sizes in it depend on the
        // machine; rfind with position 0 is a test for a prefix.
        told = told || (line.text.rfind("http: download not started: ", 0) == 0 &&
                        line.text.find(" do not fit in the ") != std::string::npos);
    }
    EXPECT_TRUE(told);
}

}  // namespace
}  // namespace patch_test
