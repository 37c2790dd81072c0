/*
 * Runs the patcher against real zip packs, a real record file and real mounted resources in a
 * temporary folder. A typical test writes a pack and a record, lets start() of a new Patcher judge
 * them, then checks what is mounted, whether the record survives and which files remain in the
 * pack folder. A later start of the program is usually played by restart_resources() and another
 * Patcher, so only the files on disk carry over. The last two tests need no record: they cover the
 * containment rule for pack paths and the removal of a replaced executable.
 */
#include "game/patcher.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/platform.h"
#include "engine/io/config_file.h"
#include "engine/io/files.h"
#include "engine/io/resources.h"
#include "game/api/patch.h"
#include "support/temp_dir.h"
#include "support/zip_pack.h"

namespace fs = std::filesystem;

namespace {

// A patcher whose record cannot be saved.
class UnsaveablePatcher : public game::Patcher {
protected:
    // Both start() and install() save the record through this call, so one override makes arming a
    // pack and recording a new one fail. The tests that use it check that neither goes ahead
    // without its record on disk.
    bool _save_record(const engine::ConfigFile&) const override { return false; }
};

class PatcherTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(tmp.path().empty());
        root = tmp.path();
        assets = root + "/assets";
        ASSERT_TRUE(engine::files::write_text_atomic(assets + "/version.txt", "1.0\n"));
        // The spaces and the newline are there to be trimmed: the patcher has to read this as
        // fp-1, the value that sound records carry.
        ASSERT_TRUE(engine::files::write_text_atomic(assets + "/patch_base.txt", " fp-1 \n"));
        ASSERT_TRUE(engine::files::write_text_atomic(assets + "/shade.txt", "packaged"));
        data_folder.emplace(engine::DataFolder::fixed(root + "/user"));
        data_folder_slot.emplace(*data_folder);
        ASSERT_TRUE(engine::files::make_dirs(packs()));
        // The mount comes last, once the packaged files are on disk. A failed ASSERT inside the
        // helper leaves only the helper, although the test is still marked as failed.
        restart_resources();
    }
    // The slot is given up while the DataFolder it was built from still exists; the folder object
    // itself goes later, with the fixture's members.
    void TearDown() override {
        engine::resources::shutdown();
        data_folder_slot.reset();
    }

    // A fresh process as far as resources go: only the packaged folder mounted.
    void restart_resources() { ASSERT_TRUE(engine::resources::init(assets)); }
    // Spelled out by hand instead of asked of the patcher, so the tests also pin down where under
    // the data folder the packs live.
    std::string packs() const { return root + "/user/patches"; }
    std::string pack_path(const std::string& version) const { return packs() + "/" + version + ".pck"; }

    // The file name and the version inside are separate arguments so that a test can make them
    // disagree. shade.txt takes its text from the file name: make_pack("1.1", "1.2") gives a
    // 1.1.pck that claims to be 1.2 but whose shade reads "from 1.1".
    std::string make_pack(const std::string& version, const std::string& version_txt) {
        const std::string zip = test_support::make_zip(
            root, version + ".zip", {{"version.txt", version_txt + "\n"}, {"shade.txt", "from " + version}});
        const std::string at = pack_path(version);
        // The zip is built outside the pack folder and then moved in under its final name, so no
        // stray zip spoils the checks on the folder's exact contents.
        fs::rename(zip, at);
        return at;
    }

    // A sound record of `version` at `file`; `edit` changes it before it is written.
    void write_record(const std::string& version, const std::string& file,
                      const std::function<void(engine::ConfigFile&)>& edit = {}) {
        engine::ConfigFile cfg;
        cfg.set_string("patch", "version", version);
        cfg.set_string("patch", "file", file);
        cfg.set_string("patch", "base_version", "1.0");
        cfg.set_string("patch", "base_fingerprint", "fp-1");
        cfg.set_bool("patch", "boot_pending", false);
        // The edit runs after the sound values are set, so it can overwrite any of them and leave
        // the rest of the record valid.
        if (edit) edit(cfg);
        ASSERT_TRUE(cfg.save(game::Patcher::record_path()));
    }
    // A failed load is not reported here. The checks on boot_pending therefore pass the opposite
    // of the value they expect as the fallback, so a missing file or key fails the check instead
    // of passing it by chance.
    engine::ConfigFile read_record() const {
        engine::ConfigFile cfg;
        cfg.load(game::Patcher::record_path());
        return cfg;
    }
    bool record_exists() const { return engine::files::exists(game::Patcher::record_path()); }
    std::vector<std::string> pack_files() const { return engine::files::list_dir(packs()); }
    // The fallback "?" matches neither the packaged text nor that of a pack, so an unreadable
    // resource fails the comparison.
    std::string shade() const { return engine::resources::read_text_trimmed("shade.txt").value_or("?"); }
    std::string version_txt() const {
        return engine::resources::read_text_trimmed("version.txt").value_or("?");
    }

    test_support::TempDir tmp{"patcher"};
    std::string root;
    std::string assets;
    std::optional<engine::DataFolder> data_folder;
    std::optional<engine::ScopedService<engine::DataFolder>> data_folder_slot;
    engine::PlatformInfo platform_info;
    // Tests change platform_info in place after this slot is built and expect the patcher to
    // notice. The object is declared before the slot so that it is destroyed after it.
    engine::ScopedService<engine::PlatformInfo> platform_slot{platform_info};
};

// The good path from end to end. The record is armed on disk before the pack is mounted, and the
// sweep removes both the older pack and the unfinished download, whose name ends in .part and not
// in .pck.
TEST_F(PatcherTest, ASoundRecordIsArmedMountedAndLeavesOnlyItsPack) {
    const std::string pack = make_pack("1.1", "1.1");
    ASSERT_TRUE(engine::files::write_text_atomic(packs() + "/1.0.pck", "older pack"));
    ASSERT_TRUE(engine::files::write_text_atomic(packs() + "/1.2.pck.part", "half a download"));
    write_record("1.1", pack);

    game::Patcher p;
    p.start();
    EXPECT_EQ(p.base_version, "1.0") << "the packaged version, read before the pack went in";
    EXPECT_EQ(p.base_fingerprint, "fp-1");
    EXPECT_TRUE(p.supported());
    EXPECT_EQ(p.mounted, "1.1");
    EXPECT_EQ(p.mounted_path(), pack);
    EXPECT_EQ(shade(), "from 1.1");
    EXPECT_EQ(version_txt(), "1.1");
    // clear_boot_pending() has not been called yet, so the mark is still set. If the program died
    // now, the next start would find it and drop the pack.
    EXPECT_TRUE(read_record().get_bool("patch", "boot_pending", false)) << "armed before anything ran";
    EXPECT_EQ(pack_files(), std::vector<std::string>{"1.1.pck"});
}

// Each case spoils one thing in an otherwise sound record. Whatever the reason, the outcome has to
// be the same: nothing mounted, no record, an empty pack folder and no harm to files outside it.
TEST_F(PatcherTest, ARecordThatFailsATestCostsTheRecordAndEveryPack) {
    struct Case {
        std::string name;
        std::function<void(engine::ConfigFile&, const std::string& pack, const std::string& root)> edit;
    };
    // Values of the wrong type are refused, not converted: boot_pending as the number 0 or the
    // text "false" would otherwise pass for an unarmed record. The three cases that lead out of
    // the folder name files that do exist, so they must fail because of where the file lies and
    // not because it is missing.
    const std::vector<Case> cases = {
        {"the pack file is gone",
         [](auto& c, auto&, auto& r) { c.set_string("patch", "file", r + "/user/patches/9.pck"); }},
        {"empty version", [](auto& c, auto&, auto&) { c.set_string("patch", "version", ""); }},
        {"version of another type", [](auto& c, auto&, auto&) { c.set_int("patch", "version", 11); }},
        {"another base version", [](auto& c, auto&, auto&) { c.set_string("patch", "base_version", "0.9"); }},
        {"another base fingerprint",
         [](auto& c, auto&, auto&) { c.set_string("patch", "base_fingerprint", "fp-0"); }},
        {"armed: the last start with it never finished",
         [](auto& c, auto&, auto&) { c.set_bool("patch", "boot_pending", true); }},
        {"boot_pending as text",
         [](auto& c, auto&, auto&) { c.set_string("patch", "boot_pending", "false"); }},
        {"boot_pending as a number", [](auto& c, auto&, auto&) { c.set_int("patch", "boot_pending", 0); }},
        {"a file outside the packs folder",
         [](auto& c, auto&, auto& r) { c.set_string("patch", "file", r + "/user/patches/../outside.pck"); }},
        {"a folder whose name only starts like the packs folder",
         [](auto& c, auto&, auto& r) { c.set_string("patch", "file", r + "/user/patches_old/1.1.pck"); }},
        {"a link inside the folder that leads out",
         [](auto& c, auto&, auto& r) { c.set_string("patch", "file", r + "/user/patches/link.pck"); }},
        {"a relative path", [](auto& c, auto&, auto&) { c.set_string("patch", "file", "patches/1.1.pck"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart_resources();
        fs::remove_all(packs());
        // This has to go before each round, because copy_file without options fails when its
        // target already exists.
        fs::remove_all(root + "/user/patches_old");
        ASSERT_TRUE(engine::files::make_dirs(packs()));
        const std::string pack = make_pack("1.1", "1.1");
        // Outside files that a bad record names; they must survive the clean-up.
        const std::string outside = make_pack("1.1-out", "1.1");
        // make_pack() can only build inside the pack folder, so the outside file is made there
        // under a spare name and then moved out.
        fs::rename(outside, root + "/user/outside.pck");
        ASSERT_TRUE(engine::files::make_dirs(root + "/user/patches_old"));
        fs::copy_file(pack, root + "/user/patches_old/1.1.pck");
        // The clean-up must remove the link but not follow it: the folder ends up empty while
        // outside.pck, the link's target, is still there.
        fs::create_symlink(root + "/user/outside.pck", packs() + "/link.pck");
        write_record("1.1", pack, [&](engine::ConfigFile& cfg) { c.edit(cfg, pack, root); });

        game::Patcher p;
        p.start();
        EXPECT_EQ(p.mounted, "");
        EXPECT_EQ(shade(), "packaged");
        EXPECT_FALSE(record_exists());
        EXPECT_TRUE(pack_files().empty()) << pack_files().size() << " files left";
        EXPECT_TRUE(engine::files::exists(root + "/user/outside.pck"));
        EXPECT_TRUE(engine::files::exists(root + "/user/patches_old/1.1.pck"));
    }
}

// Here the record itself is sound and the fault shows only when the pack is used. Such a pack is
// worse than a stale one: besides losing its file and record, its digest goes on the refused list.
TEST_F(PatcherTest, APackThatCannotBeUsedIsDroppedWithItsRecord) {
    struct Case {
        std::string name;
        std::string content;  // the pack file's bytes, or "" for a real zip
        std::string pack_version;
        std::string warning;
    };
    // The third pack has no version.txt, so the lookup falls through to the packaged file and
    // finds 1.0. That differs from the recorded 1.1, and the pack is dropped like one that names a
    // wrong version.
    const std::vector<Case> cases = {
        {"not a zip", "PK but not really", "", "Patcher: could not mount " + pack_path("1.1")},
        {"its version.txt names another version", "", "1.2",
         "Patcher: " + pack_path("1.1") + " holds version '1.2', not '1.1'; dropped"},
        {"it has no version.txt of its own", "", "",
         "Patcher: " + pack_path("1.1") + " holds version '1.0', not '1.1'; dropped"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart_resources();
        std::string pack;
        if (!c.content.empty()) {
            pack = pack_path("1.1");
            ASSERT_TRUE(engine::files::write_text_atomic(pack, c.content));
        } else if (c.pack_version.empty()) {
            const std::string zip = test_support::make_zip(root, "bare.zip", {{"shade.txt", "from bare"}});
            pack = pack_path("1.1");
            fs::rename(zip, pack);
        } else {
            pack = make_pack("1.1", c.pack_version);
        }
        // 63 letters and the case's index make 64 characters, such as 63 times d and then 2 for
        // the third case. The refused list outlives a round, so a shared digest would let later
        // rounds pass on the first one's entry. The subtraction needs c to be a reference into the
        // vector, and more than ten cases would make the digest too long.
        const std::string digest = std::string(63, 'd') + std::to_string(&c - cases.data());
        write_record("1.1", pack,
                     [&](engine::ConfigFile& cfg) { cfg.set_string("patch", "sha256", digest); });
        // The capture has to exist before start() runs, since that is when the warning is logged.
        engine::LogCapture log;
        game::Patcher p;
        p.start();
        EXPECT_TRUE(log.contains(engine::LogLevel::WARNING, c.warning));
        EXPECT_TRUE(p.refused(digest)) << "never offered again";
        EXPECT_EQ(p.mounted, "");
        EXPECT_EQ(shade(), "packaged");
        // The packaged version is visible again, so a pack that was tried and rejected does not
        // stay mounted over the packaged files.
        EXPECT_EQ(version_txt(), "1.0");
        EXPECT_FALSE(record_exists());
        EXPECT_TRUE(pack_files().empty());
    }
}

// Follows one digest from installation through a start that never finishes to the refusal at the
// start after that. The last part shows that a failure of the record alone does not put a digest
// on the list.
TEST_F(PatcherTest, ThePackTheGuardDropsIsRememberedByItsDigest) {
    const std::string digest(64, 'a');
    const std::string pack = make_pack("1.1", "1.1");
    // Installed with its digest in any case: the record keeps it in lower case.
    game::Patcher installer;
    // install() writes the base version and fingerprint into the record, and start() is what reads
    // them from the packaged files.
    installer.start();
    ASSERT_TRUE(installer.install("1.1", pack, std::string(64, 'A')));
    EXPECT_EQ(read_record().get_string("patch", "sha256", ""), digest);
    {
        restart_resources();
        // This patcher goes out of scope without clear_boot_pending() or end_run(), which leaves
        // the record as a crash would. Destroying a Patcher must not clear the mark.
        game::Patcher p;
        p.start();
        ASSERT_EQ(p.mounted, "1.1");
        EXPECT_FALSE(p.refused(digest)) << "a start with it is under way, not failed";
    }
    // That start never reached the end of the splash.
    restart_resources();
    game::Patcher p;
    p.start();
    EXPECT_EQ(p.mounted, "");
    EXPECT_TRUE(p.refused(digest));
    EXPECT_TRUE(p.refused(std::string(64, 'A')));
    EXPECT_EQ(game::Patcher::refused_digests(), std::vector<std::string>{digest});

    // A record that fails for another reason says nothing about its pack.
    const std::string other(64, 'b');
    make_pack("1.2", "1.2");
    // The record is not armed and only its fingerprint is wrong. It is dropped because the build
    // differs, so the digest must stay acceptable.
    write_record("1.2", pack_path("1.2"), [&](engine::ConfigFile& cfg) {
        cfg.set_string("patch", "sha256", other);
        cfg.set_string("patch", "base_fingerprint", "fp-0");
    });
    restart_resources();
    game::Patcher q;
    q.start();
    EXPECT_FALSE(q.refused(other));
}

// Closing the client during the splash drops the pack as a crash would, but only a start that
// died counts against it; a start that got through the splash and then closed notes nothing.
TEST_F(PatcherTest, AStartClosedDuringTheSplashDropsThePackWithoutRefusingIt) {
    const std::string digest(64, 'c');
    const std::string pack = make_pack("1.1", "1.1");
    {
        game::Patcher installer;
        installer.start();
        ASSERT_TRUE(installer.install("1.1", pack, digest));
    }
    {
        restart_resources();
        game::Patcher p;
        p.start();
        ASSERT_EQ(p.mounted, "1.1");
        // Called before clear_boot_pending(), so the record notes closed_early. The next start
        // reads that note and drops the pack without adding its digest to the refused list.
        p.end_run();
        EXPECT_TRUE(read_record().get_bool("patch", "closed_early", false));
    }
    restart_resources();
    game::Patcher p;
    p.start();
    EXPECT_EQ(p.mounted, "");
    EXPECT_FALSE(record_exists());
    EXPECT_TRUE(pack_files().empty());
    EXPECT_FALSE(p.refused(digest)) << "the player closed it; the pack did nothing wrong";

    // Through the splash, then closed: the record stays sound for the next start.
    make_pack("1.2", "1.2");
    // The same digest is installed again on purpose: this works only because the early close did
    // not refuse it.
    ASSERT_TRUE(p.install("1.2", pack_path("1.2"), digest));
    {
        restart_resources();
        game::Patcher q;
        q.start();
        ASSERT_EQ(q.mounted, "1.2");
        // The order matters. Once the mark is cleared the start counts as finished, and end_run()
        // has nothing left to note.
        q.clear_boot_pending();
        q.end_run();
        EXPECT_FALSE(read_record().get_bool("patch", "closed_early", false));
    }
    restart_resources();
    game::Patcher r;
    r.start();
    EXPECT_EQ(r.mounted, "1.2");
}

// Covers the list's limit, what is read back from its file and the size above which the file is
// ignored.
TEST_F(PatcherTest, TheRefusedListStaysSmallAndIgnoresWhatIsNotADigest) {
    // Pads the number with c on the left to 64 characters, so each i gives a different well-formed
    // digest: digest(3) is 63 times c and then 3.
    auto digest = [](int i) {
        const std::string n = std::to_string(i);
        return std::string(64 - n.size(), 'c') + n;
    };
    const std::string pack = make_pack("1.1", "1.1");
    // Three more digests than the list holds, so 0, 1 and 2 are pushed out and 3 becomes the
    // oldest. The first start already deletes the pack, so the later rounds also show that an
    // armed record has its digest noted when the file is gone.
    for (int i = 0; i < static_cast<int>(game::Patcher::MAX_REFUSED) + 3; ++i) {
        write_record("1.1", pack, [&](engine::ConfigFile& cfg) {
            cfg.set_string("patch", "sha256", digest(i));
            cfg.set_bool("patch", "boot_pending", true);
        });
        game::Patcher p;
        p.start();
    }
    const std::vector<std::string> kept = game::Patcher::refused_digests();
    ASSERT_EQ(kept.size(), game::Patcher::MAX_REFUSED);
    EXPECT_EQ(kept.front(), digest(3)) << "the oldest go first";
    EXPECT_EQ(kept.back(), digest(static_cast<int>(game::Patcher::MAX_REFUSED) + 2));

    game::Patcher p;
    // Of the three lines only the middle one counts: it has 64 hex digits, its carriage return is
    // stripped and its letters are lowered. The last line is one digit short. p was built before
    // this write and never started, so refused() has to consult the file when it is called.
    ASSERT_TRUE(engine::files::write_text_atomic(
        game::Patcher::refused_path(),
        "not a digest\n" + std::string(64, 'E') + "\r\n" + std::string(63, 'e') + "\n"));
    EXPECT_EQ(game::Patcher::refused_digests(), std::vector<std::string>{std::string(64, 'e')});
    EXPECT_FALSE(p.refused(std::string(63, 'e')));
    EXPECT_FALSE(p.refused(""));
    // A file far larger than the list can be is not ours: nothing in it counts.
    std::string huge;
    while (huge.size() < 64 * 1024) huge += std::string(64, 'f') + "\n";
    // Every line is a well-formed digest of 65 bytes with its newline, and the loop stops after
    // 1009 of them, at 65585 bytes. Only the size can make the list ignore them.
    ASSERT_TRUE(engine::files::write_text_atomic(game::Patcher::refused_path(), huge));
    EXPECT_FALSE(p.refused(std::string(64, 'f')));
}

// Without a saved mark a crash in the pack could not be noticed at the next start, so the pack is
// not mounted at all. A failed save says nothing against the pack, so the record and the file stay
// for a later start.
TEST_F(PatcherTest, NoMarkNoMount) {
    const std::string pack = make_pack("1.1", "1.1");
    write_record("1.1", pack);
    UnsaveablePatcher p;
    p.start();
    EXPECT_EQ(p.mounted, "");
    EXPECT_EQ(shade(), "packaged");
    ASSERT_TRUE(record_exists()) << "the record stays as it was";
    EXPECT_FALSE(read_record().get_bool("patch", "boot_pending", true));
    EXPECT_EQ(pack_files(), std::vector<std::string>{"1.1.pck"});
}

// Three starts over one record: one confirmed, one cut short and one that finds the mark. The
// record carries no sha256, so the guard must work for a pack whose digest is not known.
TEST_F(PatcherTest, TheGuardDropsAPackWhoseStartNeverReachedTheEndOfTheSplash) {
    const std::string pack = make_pack("1.1", "1.1");
    write_record("1.1", pack);
    {
        // A start that ends well: mounted, then confirmed.
        game::Patcher p;
        p.start();
        ASSERT_EQ(p.mounted, "1.1");
        p.clear_boot_pending();
        EXPECT_FALSE(read_record().get_bool("patch", "boot_pending", true));
    }
    {
        // The next start arms it again, and then the program dies on the way.
        restart_resources();
        game::Patcher p;
        p.start();
        ASSERT_EQ(p.mounted, "1.1");
        EXPECT_TRUE(read_record().get_bool("patch", "boot_pending", false));
    }
    restart_resources();
    game::Patcher p;
    p.start();
    EXPECT_EQ(p.mounted, "");
    EXPECT_EQ(shade(), "packaged");
    EXPECT_FALSE(record_exists());
    EXPECT_TRUE(pack_files().empty());
}

TEST_F(PatcherTest, ClearingTheMarkTouchesOnlyARecordThisStartMounted) {
    const std::string pack = make_pack("1.1", "1.1");
    write_record("1.1", pack, [](engine::ConfigFile& c) { c.set_bool("patch", "boot_pending", true); });
    // Nothing mounted at this start (say the service never started): the armed record stays.
    game::Patcher idle;
    // start() was not called on this object, so its mounted version is empty. Clearing the mark
    // anyway would hide a failed start that the guard has yet to judge.
    idle.clear_boot_pending();
    EXPECT_TRUE(read_record().get_bool("patch", "boot_pending", false));
}

// Support needs both a packaged fingerprint and a build that is not for the web; each case takes
// away one of them. Without it start() leaves the record alone and install() refuses.
TEST_F(PatcherTest, WithoutSupportTheRecordIsNeverRead) {
    struct Case {
        std::string name;
        bool drop_fingerprint;
        bool web;
    };
    for (const Case& c : {Case{"no patch_base.txt", true, false}, Case{"the web build", false, true}}) {
        SCOPED_TRACE(c.name);
        if (c.drop_fingerprint) fs::remove(assets + "/patch_base.txt");
        platform_info = engine::PlatformInfo{};
        platform_info.web = c.web;
        // The mount is renewed after the packaged file and the platform have been changed, and
        // before start() looks at either.
        restart_resources();
        // A record that would fail every test: it is not even looked at.
        write_record("1.1", packs() + "/missing.pck");
        game::Patcher p;
        p.start();
        EXPECT_FALSE(p.supported());
        EXPECT_EQ(p.mounted, "");
        EXPECT_TRUE(record_exists());
        EXPECT_FALSE(p.install("1.2", pack_path("1.2")));
        // Puts the fingerprint back, so that in the next round the web flag alone can be the
        // reason for the missing support.
        ASSERT_TRUE(engine::files::write_text_atomic(assets + "/patch_base.txt", "fp-1"));
        platform_info = engine::PlatformInfo{};
    }
}

// While 1.1 is mounted, 1.2 is installed for the next start. The refused calls come first and must
// leave the record at 1.1; the accepted one rewrites it and sweeps the folder.
TEST_F(PatcherTest, InstallRecordsThePackAndKeepsTheOneMountedNow) {
    const std::string mounted_pack = make_pack("1.1", "1.1");
    // The record spells the path another way: the mounted file is still recognised as itself.
    write_record("1.1", packs() + "/../patches/1.1.pck");
    game::Patcher p;
    p.start();
    ASSERT_EQ(p.mounted, "1.1");
    ASSERT_TRUE(engine::files::write_text_atomic(packs() + "/0.9.pck", "stale"));
    // Made after start(), whose sweep would have deleted it as a pack the record does not name.
    const std::string next = make_pack("1.2", "1.2");

    EXPECT_FALSE(p.install("1.2", root + "/elsewhere/1.2.pck"));
    EXPECT_FALSE(p.install("1.2", packs() + "/../1.2.pck"));
    UnsaveablePatcher cannot_save;
    // This patcher is never started, so the base values are set by hand. With them in place, the
    // failed save is what makes install() return false.
    cannot_save.base_version = "1.0";
    cannot_save.base_fingerprint = "fp-1";
    EXPECT_FALSE(cannot_save.install("1.2", next));
    EXPECT_EQ(read_record().get_string("patch", "version", ""), "1.1");

    ASSERT_TRUE(p.install("1.2", next));
    const engine::ConfigFile record = read_record();
    EXPECT_EQ(record.get_string("patch", "version", ""), "1.2");
    EXPECT_EQ(record.get_string("patch", "file", ""), next);
    EXPECT_EQ(record.get_string("patch", "base_version", ""), "1.0");
    EXPECT_EQ(record.get_string("patch", "base_fingerprint", ""), "fp-1");
    EXPECT_FALSE(record.get_bool("patch", "boot_pending", true));
    // 0.9 is swept away. 1.1 stays although the record no longer names it, because its file is
    // still mounted in this process.
    EXPECT_EQ(pack_files(), (std::vector<std::string>{"1.1.pck", "1.2.pck"}));

    // A whole-build install drops the record and the other packs; the mounted one stays.
    p.discard();
    EXPECT_FALSE(record_exists());
    EXPECT_EQ(pack_files(), std::vector<std::string>{"1.1.pck"});
    EXPECT_EQ(shade(), "from 1.1");
}

// lies_inside() compares resolved paths by whole components, not by their text. The pack files
// named here are never created, so a missing file can still count as inside.
TEST(PatcherPaths, ContainmentIsByCanonicalComponents) {
    test_support::TempDir tmp("inside");
    const std::string d = tmp.path() + "/patches";
    ASSERT_TRUE(engine::files::make_dirs(d + "/sub"));
    ASSERT_TRUE(engine::files::make_dirs(tmp.path() + "/other"));
    fs::create_symlink(tmp.path() + "/other", d + "/out");
    fs::create_symlink(d, tmp.path() + "/alias");
    struct Case {
        std::string path;
        bool inside;
    };
    // A few cases traced: sub/../1.1.pck and alias/1.1.pck both resolve into the folder.
    // sub/../../x.pck climbs out, and out/1.pck follows a link to the folder named other.
    // patches_old shares only the start of its name. The folder itself is not inside itself, and
    // relative or empty paths are refused.
    const Case cases[] = {
        {d + "/1.1.pck", true},
        {d + "/sub/../1.1.pck", true},
        {d + "/./sub/2.pck", true},
        {tmp.path() + "/alias/1.1.pck", true},
        {d, false},
        {d + "/", false},
        {d + "/..", false},
        {d + "/../patch.cfg", false},
        {d + "/sub/../../x.pck", false},
        {d + "x/1.pck", false},
        {d + "_old/1.pck", false},
        {d + "/out/1.pck", false},
        {"patches/1.pck", false},
        {"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(game::Patcher::lies_inside(d, c.path), c.inside) << c.path;
        // A trailing slash on the folder must not change any answer.
        EXPECT_EQ(game::Patcher::lies_inside(d + "/", c.path), c.inside) << c.path << " (folder with /)";
    }
}

// The platform comes from the registered PlatformInfo, so each system can be checked on whatever
// machine runs the test. The web flag outranks the system's name: Linux loses its .old file, Linux
// on the web keeps it.
TEST(PatchReplaced, TheOldExecutableGoesOnlyWhereBuildsAreInstalled) {
    struct Case {
        std::string os;
        bool web;
        bool removed;
    };
    for (const Case& c :
         {Case{"Linux", false, true}, Case{"Windows", false, true}, Case{"Android", false, false},
          Case{"macOS", false, false}, Case{"Linux", true, false}}) {
        SCOPED_TRACE(c.os + (c.web ? " (web)" : ""));
        test_support::TempDir tmp("old-exe");
        engine::PlatformInfo info;
        info.os_name = c.os;
        info.web = c.web;
        info.executable_path = tmp.path() + "/client";
        ASSERT_TRUE(engine::files::write_text_atomic(info.executable_path, "running"));
        ASSERT_TRUE(engine::files::write_text_atomic(info.executable_path + ".old", "replaced"));
        // Registered before the call, because remove_replaced() takes no arguments and has to find
        // the path and platform through the service.
        engine::ScopedService<engine::PlatformInfo> info_slot(info);
        game::Patch::remove_replaced();
        EXPECT_EQ(engine::files::exists(info.executable_path + ".old"), !c.removed);
        // The running executable differs from the replaced one only by the .old ending and must
        // survive in every case.
        EXPECT_TRUE(engine::files::exists(info.executable_path));
    }
}

}  // namespace
