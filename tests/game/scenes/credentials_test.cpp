/*
 * Checks that a remembered sign-in, split between a config file with the flag and user name and a
 * secret store with the password, is used as a pair or not at all. The fixture points the data
 * folder at a temporary directory and registers an in-memory store, and the credentials functions
 * reach both through these services. Tests plant one or both halves, call read, save or forget,
 * and then inspect the file and the store separately. The store can be made unavailable or told to
 * refuse, which brings out the half-finished states.
 */
#include "game/scenes/sign_in/credentials.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/core/service.h"
#include "engine/io/config_file.h"
#include "engine/io/files.h"
#include "engine/platform/secret_store.h"
#include "support/temp_dir.h"

namespace {

namespace Credentials = game::Credentials;

class CredentialsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Ends the set-up if no temporary directory could be made, before the data folder is fixed
        // to an empty path.
        ASSERT_FALSE(tmp.path().empty());
        data_folder.emplace(engine::DataFolder::fixed(tmp.path()));
        data_folder_slot.emplace(*data_folder);
    }
    void TearDown() override { data_folder_slot.reset(); }
    void write_file(const std::string& text) {
        ASSERT_TRUE(engine::files::write_text_atomic(Credentials::file_path(), text));
    }
    std::string file_text() const {
        return engine::files::read_text(Credentials::file_path()).value_or("<none>");
    }
    bool file_exists() const { return engine::files::exists(Credentials::file_path()); }
    std::optional<std::string> stored() {
        // An unavailable store reads as empty here even if it holds entries, so a test that wants
        // to see what was left behind must switch it on first.
        return secrets.available ? secrets.lookup(Credentials::ENTRY) : std::nullopt;
    }

    // Order matters: members are destroyed in reverse, so each service slot goes before the object
    // it refers to, and the directory outlives the folder that points into it.
    test_support::TempDir tmp{"credentials"};
    std::optional<engine::DataFolder> data_folder;
    std::optional<engine::ScopedService<engine::DataFolder>> data_folder_slot;
    engine::MemorySecretStore secrets;
    engine::ScopedService<engine::SecretStore> secrets_slot{secrets};
};

TEST_F(CredentialsTest, ReadingFindsBothHalvesOrNothing) {
    struct Case {
        std::string name;
        std::string file;  // "" for no file
        std::optional<std::string> stored;
        std::optional<Credentials::Remembered> expected;
    };
    // Apart from the two cases about the password itself, the failing ones have a usable password
    // stored, so the refusal has to come from the file. The user name is trimmed but the password
    // is not, since its spaces may belong to it.
    const std::vector<Case> cases = {
        {"no file", "", std::string("pw"), std::nullopt},
        {"remember missing", "[auth]\nusername=\"ann\"\n", std::string("pw"), std::nullopt},
        {"remember false", "[auth]\nremember=false\nusername=\"ann\"\n", std::string("pw"), std::nullopt},
        {"remember not a boolean", "[auth]\nremember=\"yes\"\nusername=\"ann\"\n", std::string("pw"),
         std::nullopt},
        {"no user name", "[auth]\nremember=true\n", std::string("pw"), std::nullopt},
        {"a user name of spaces", "[auth]\nremember=true\nusername=\"   \"\n", std::string("pw"),
         std::nullopt},
        {"no password anywhere", "[auth]\nremember=true\nusername=\"ann\"\n", std::nullopt, std::nullopt},
        {"an empty stored password", "[auth]\nremember=true\nusername=\"ann\"\n", std::string(""),
         std::nullopt},
        {"both halves, the user name trimmed", "[auth]\nremember=true\nusername=\"  ann \"\n",
         std::string(" pw with spaces "), Credentials::Remembered{"ann", " pw with spaces "}},
        {"not a config file at all", "\x01\x02 garbage [[[", std::string("pw"), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one fixture, so both halves are reset each time; a file left by the
        // previous case would spoil one that expects none.
        engine::files::remove(Credentials::file_path());
        if (!c.file.empty()) write_file(c.file);
        secrets.entries.clear();
        if (c.stored) secrets.entries[Credentials::ENTRY] = *c.stored;
        const auto got = Credentials::read();
        // Stops here on a mismatch, because the lines below dereference both optionals.
        ASSERT_EQ(got.has_value(), c.expected.has_value());
        if (got) {
            EXPECT_EQ(got->username, c.expected->username);
            EXPECT_EQ(got->password, c.expected->password);
        }
    }
}

// Reading also cleans up: a password found in the file is taken out of it, whether or not it could
// be stored or was even wanted.
TEST_F(CredentialsTest, APlainPasswordInTheFileNeverStaysOnDisk) {
    struct Case {
        std::string name;
        std::string file;
        bool storage;                       // a protected storage answers
        std::optional<std::string> before;  // already stored
        std::optional<std::string> password_read;
        std::optional<std::string> stored_after;
    };
    // The leading space in the password shows that the move keeps it exactly as written.
    const std::string remembered = "[auth]\nremember=true\nusername=\"ann\"\npassword=\" old secret\"\n";
    const std::vector<Case> cases = {
        {"moved into the storage", remembered, true, std::nullopt, std::string(" old secret"),
         std::string(" old secret")},
        {"without a storage it is used once and dropped", remembered, false, std::nullopt,
         std::string(" old secret"), std::nullopt},
        {"the storage's own entry wins", remembered, true, std::string("newer"), std::string("newer"),
         std::string("newer")},
        {"not remembered: dropped, not stored", "[auth]\nremember=false\nusername=\"ann\"\npassword=\"pw\"\n",
         true, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write_file(c.file);
        secrets.available = c.storage;
        secrets.entries.clear();
        if (c.before) secrets.entries[Credentials::ENTRY] = *c.before;
        const auto got = Credentials::read();
        EXPECT_EQ(got ? std::optional<std::string>(got->password) : std::nullopt, c.password_read);
        EXPECT_EQ(file_text().find("password"), std::string::npos) << file_text();
        EXPECT_EQ(file_text().find("secret"), std::string::npos);
        engine::ConfigFile cfg;
        ASSERT_TRUE(cfg.load(Credentials::file_path()));
        EXPECT_EQ(cfg.get_string("auth", "username", ""), "ann") << "the rest of the file stays";
        // Switched on again so that stored() looks into the entries. Otherwise the case without a
        // storage would pass whatever had been put there.
        secrets.available = true;
        EXPECT_EQ(stored(), c.stored_after);
    }
}

TEST_F(CredentialsTest, SavingPairsTheNameWithItsPasswordOrKeepsNeither) {
    // An earlier user is remembered.
    ASSERT_TRUE(Credentials::save("ann", "ann-pw"));
    EXPECT_EQ(file_text().find("ann-pw"), std::string::npos) << "the password never goes into the file";
    ASSERT_EQ(stored(), "ann-pw");
    const auto ann = Credentials::read();
    ASSERT_TRUE(ann);
    EXPECT_EQ(ann->username, "ann");

    // The storage refuses the new password: the file already names "bob", so both go.
    secrets.refuse_store = true;
    EXPECT_FALSE(Credentials::save("bob", "bob-pw"));
    EXPECT_FALSE(file_exists());
    EXPECT_EQ(stored(), std::nullopt) << "ann's password must not stay to pair with anyone";
    EXPECT_FALSE(Credentials::read());

    // The file cannot be written (a folder stands in its place): nothing stays either.
    secrets.refuse_store = false;
    // Saving again gives the next failure a stored password that it has to remove.
    ASSERT_TRUE(Credentials::save("ann", "ann-pw"));
    // The file has to go first, since a folder cannot be made under a name that a file already
    // holds.
    engine::files::remove(Credentials::file_path());
    ASSERT_TRUE(engine::files::make_dirs(Credentials::file_path()));
    EXPECT_FALSE(Credentials::save("bob", "bob-pw"));
    EXPECT_EQ(stored(), std::nullopt);
    EXPECT_FALSE(Credentials::read());
}

// The second call finds neither a file nor an entry and must cope with that, so callers need not
// check first.
TEST_F(CredentialsTest, ForgettingRemovesBothAndIsHarmlessTwice) {
    ASSERT_TRUE(Credentials::save("ann", "pw"));
    Credentials::forget();
    EXPECT_FALSE(file_exists());
    EXPECT_EQ(stored(), std::nullopt);
    Credentials::forget();
    EXPECT_FALSE(file_exists());
}

}  // namespace
