#include "engine/platform/secret_store.h"

#include <libsecret/secret.h>

#include <utility>

#include "engine/core/log.h"
#include "engine/core/service.h"

namespace engine {

SecretStore::~SecretStore() = default;

// ---- libsecret -------------------------------------------------------------------------------
//
// The asynchronous calls run on a main context of our own, iterated here until they answer
// or the deadline passes; then the call is cancelled and its (prompt) answer awaited. So no
// call can hold the program for longer than the timeout, whatever the service does.

struct LibsecretStore::Impl {
    std::string schema_name;
    SecretSchema schema{};
};

namespace {

constexpr const char* KEY_ATTRIBUTE = "entry";

struct Pending {
    bool done = false;
    GAsyncResult* result = nullptr;
};

void on_done(GObject* /*source*/, GAsyncResult* result, gpointer data) {
    auto* pending = static_cast<Pending*>(data);
    pending->result = G_ASYNC_RESULT(g_object_ref(result));
    pending->done = true;
}

gboolean on_deadline(gpointer data) {
    g_cancellable_cancel(G_CANCELLABLE(data));
    return G_SOURCE_REMOVE;
}

// Starts `begin` (which must call on_done with the Pending) on a private context and waits for
// its result within the timeout. The caller finishes and unrefs the result.
template <class Begin>
GAsyncResult* run_bounded(Begin begin) {
    GMainContext* context = g_main_context_new();
    g_main_context_push_thread_default(context);
    GCancellable* cancellable = g_cancellable_new();
    Pending pending;
    begin(cancellable, &pending);
    GSource* deadline = g_timeout_source_new(LibsecretStore::TIMEOUT_MS);
    g_source_set_callback(deadline, on_deadline, cancellable, nullptr);
    g_source_attach(deadline, context);
    while (!pending.done) g_main_context_iteration(context, TRUE);
    g_source_destroy(deadline);
    g_source_unref(deadline);
    g_object_unref(cancellable);
    g_main_context_pop_thread_default(context);
    // Anything the call left queued is dropped with the context.
    while (g_main_context_iteration(context, FALSE)) {
    }
    g_main_context_unref(context);
    return pending.result;
}

GHashTable* attributes_for(const std::string& key) {
    GHashTable* attributes = g_hash_table_new(g_str_hash, g_str_equal);
    g_hash_table_insert(attributes, const_cast<char*>(KEY_ATTRIBUTE), const_cast<char*>(key.c_str()));
    return attributes;
}

// Logs why the storage said no, without anything of the secret.
void note_failure(const char* what, GError* error) {
    if (!error) return;
    // A missing service is the usual case on machines without a key ring: no warning for it.
    if (!g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
        log::info(strformat("secret storage: %s failed: %s", what, error->message));
    } else {
        log::warn(strformat("secret storage: %s did not answer in time", what));
    }
    g_error_free(error);
}

}  // namespace

LibsecretStore::LibsecretStore(std::string schema) : _impl(new Impl) {
    _impl->schema_name = std::move(schema);
    _impl->schema.name = _impl->schema_name.c_str();
    _impl->schema.flags = SECRET_SCHEMA_NONE;
    _impl->schema.attributes[0] = {KEY_ATTRIBUTE, SECRET_SCHEMA_ATTRIBUTE_STRING};
    _impl->schema.attributes[1] = {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING};
}

LibsecretStore::~LibsecretStore() {
    delete _impl;
}

std::optional<std::string> LibsecretStore::lookup(const std::string& key) {
    GHashTable* attributes = attributes_for(key);
    GAsyncResult* result = run_bounded([&](GCancellable* cancellable, Pending* pending) {
        secret_password_lookupv(&_impl->schema, attributes, cancellable, on_done, pending);
    });
    g_hash_table_unref(attributes);
    GError* error = nullptr;
    gchar* secret = secret_password_lookup_finish(result, &error);
    g_object_unref(result);
    if (!secret) {
        note_failure("lookup", error);
        return std::nullopt;
    }
    std::string out(secret);
    secret_password_free(secret);  // wipes the library's copy
    return out;
}

bool LibsecretStore::store(const std::string& key, const std::string& label, const std::string& secret) {
    GHashTable* attributes = attributes_for(key);
    GAsyncResult* result = run_bounded([&](GCancellable* cancellable, Pending* pending) {
        secret_password_storev(&_impl->schema, attributes, SECRET_COLLECTION_DEFAULT, label.c_str(),
                               secret.c_str(), cancellable, on_done, pending);
    });
    g_hash_table_unref(attributes);
    GError* error = nullptr;
    const gboolean ok = secret_password_store_finish(result, &error);
    g_object_unref(result);
    if (!ok) note_failure("store", error);
    return ok;
}

bool LibsecretStore::clear(const std::string& key) {
    GHashTable* attributes = attributes_for(key);
    GAsyncResult* result = run_bounded([&](GCancellable* cancellable, Pending* pending) {
        secret_password_clearv(&_impl->schema, attributes, cancellable, on_done, pending);
    });
    g_hash_table_unref(attributes);
    GError* error = nullptr;
    // False without an error: there was nothing to remove.
    const gboolean removed = secret_password_clear_finish(result, &error);
    g_object_unref(result);
    if (error) {
        note_failure("clear", error);
        return false;
    }
    (void)removed;
    return true;
}

// ---- In memory -------------------------------------------------------------------------------

std::optional<std::string> MemorySecretStore::lookup(const std::string& key) {
    if (!available) return std::nullopt;
    auto it = entries.find(key);
    if (it == entries.end()) return std::nullopt;
    return it->second;
}

bool MemorySecretStore::store(const std::string& key, const std::string& /*label*/,
                              const std::string& secret) {
    if (!available || refuse_store) return false;
    entries[key] = secret;
    return true;
}

bool MemorySecretStore::clear(const std::string& key) {
    if (!available) return false;
    entries.erase(key);
    return true;
}

// ---- The process-wide one --------------------------------------------------------------------

namespace {

// What answers before the application installs the desktop's storage: nothing.
class AbsentSecretStore : public SecretStore {
public:
    std::optional<std::string> lookup(const std::string&) override { return std::nullopt; }
    bool store(const std::string&, const std::string&, const std::string&) override { return false; }
    bool clear(const std::string&) override { return false; }
};

}  // namespace

SecretStore& secret_store() {
    static AbsentSecretStore absent;
    return ServiceSlot<SecretStore>::get_or(absent);
}

}  // namespace engine
