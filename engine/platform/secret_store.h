#pragma once
// Protected storage for small secrets (a remembered password): one entry per key, kept by the
// desktop's Secret Service (a key ring) and never in a file of ours. Every call is bounded in
// time: a storage that does not answer counts as none.
//
// Where nothing answers (no session bus, no Secret Service), lookups find nothing and stores
// fail; callers then remember nothing.
#include <map>
#include <optional>
#include <string>

namespace engine {

class SecretStore {
public:
    virtual ~SecretStore();
    // The secret kept under `key`; nothing when there is none or the storage did not answer.
    virtual std::optional<std::string> lookup(const std::string& key) = 0;
    // Keeps `secret` under `key` in place of any earlier one; false when it was not kept.
    virtual bool store(const std::string& key, const std::string& label, const std::string& secret) = 0;
    // Removes the entry; true when none is left (also when there was none).
    virtual bool clear(const std::string& key) = 0;
};

// The desktop's Secret Service through libsecret. `schema` names this program's entries
// (for example "org.example.App.Credentials"); each entry carries its key as an attribute.
// Nothing of libsecret is loaded, and the service is not contacted, until the first call.
class LibsecretStore : public SecretStore {
public:
    // How long one call may wait for the service (which may first have to be started).
    static constexpr unsigned TIMEOUT_MS = 5000;

    explicit LibsecretStore(std::string schema);
    ~LibsecretStore() override;
    LibsecretStore(const LibsecretStore&) = delete;
    LibsecretStore& operator=(const LibsecretStore&) = delete;

    std::optional<std::string> lookup(const std::string& key) override;
    bool store(const std::string& key, const std::string& label, const std::string& secret) override;
    bool clear(const std::string& key) override;

    // Whether a call has loaded libsecret into this process yet.
    static bool library_loaded();

    struct Impl;

private:
    Impl* _impl;
};

// Keeps secrets in memory (unit tests of the callers): it can be made to be absent or to
// refuse stores.
class MemorySecretStore : public SecretStore {
public:
    std::optional<std::string> lookup(const std::string& key) override;
    bool store(const std::string& key, const std::string& label, const std::string& secret) override;
    bool clear(const std::string& key) override;

    bool available = true;      // false: behaves like a desktop without a Secret Service
    bool refuse_store = false;  // stores fail (a locked or full key ring)
    std::map<std::string, std::string> entries;
};

// The process-wide storage (ServiceSlot<SecretStore>): one that never answers until the
// application installs the desktop's.
SecretStore& secret_store();

}  // namespace engine
