#include "engine/platform/secret_store.h"

#include <dlfcn.h>
#include <libsecret/secret.h>

#include <optional>
#include <utility>

#include "engine/core/log.h"
#include "engine/core/service.h"

namespace engine {

SecretStore::~SecretStore() = default;

// ---- libsecret -------------------------------------------------------------------------------
//
// The library (with the GLib it stands on) is loaded on the first call, not with the program:
// loading it costs start-up time, and a run may never read a password. Where it cannot be
// loaded, the storage behaves as one that is not there.
//
// The asynchronous calls run on a main context of our own, iterated here until they answer
// or the deadline passes; then the call is cancelled and its (prompt) answer awaited. So no
// call can hold the program for longer than the timeout, whatever the service does.

struct LibsecretStore::Impl {
    std::string schema_name;
    SecretSchema schema{};
};

namespace {

constexpr const char* LIBRARY = "libsecret-1.so.0";
constexpr const char* KEY_ATTRIBUTE = "entry";

// The entry points used here, resolved from the loaded library (and its GLib).
struct Api {
    decltype(&secret_password_lookupv) password_lookupv;
    decltype(&secret_password_lookup_finish) password_lookup_finish;
    decltype(&secret_password_free) password_free;
    decltype(&secret_password_storev) password_storev;
    decltype(&secret_password_store_finish) password_store_finish;
    decltype(&secret_password_clearv) password_clearv;
    decltype(&secret_password_clear_finish) password_clear_finish;
    decltype(&g_object_ref) object_ref;
    decltype(&g_object_unref) object_unref;
    decltype(&g_cancellable_new) cancellable_new;
    decltype(&g_cancellable_cancel) cancellable_cancel;
    decltype(&g_main_context_new) main_context_new;
    decltype(&g_main_context_push_thread_default) main_context_push_thread_default;
    decltype(&g_main_context_pop_thread_default) main_context_pop_thread_default;
    decltype(&g_main_context_iteration) main_context_iteration;
    decltype(&g_main_context_unref) main_context_unref;
    decltype(&g_timeout_source_new) timeout_source_new;
    decltype(&g_source_set_callback) source_set_callback;
    decltype(&g_source_attach) source_attach;
    decltype(&g_source_destroy) source_destroy;
    decltype(&g_source_unref) source_unref;
    decltype(&g_hash_table_new) hash_table_new;
    decltype(&g_hash_table_insert) hash_table_insert;
    decltype(&g_hash_table_unref) hash_table_unref;
    decltype(&g_str_hash) str_hash;
    decltype(&g_str_equal) str_equal;
    decltype(&g_io_error_quark) io_error_quark;
    decltype(&g_error_free) error_free;
};

bool g_library_loaded = false;

template <class F>
bool resolve(void* library, const char* name, F& out) {
    out = reinterpret_cast<F>(dlsym(library, name));
    return out != nullptr;
}

std::optional<Api> load_api() {
    void* library = dlopen(LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* why = dlerror();
        log::info(strformat("secret storage: %s cannot be loaded (%s); passwords are not remembered", LIBRARY,
                            why ? why : "unknown error"));
        return std::nullopt;
    }
    g_library_loaded = true;
    // Kept loaded for the rest of the run: GLib does not support being unloaded.
    Api api{};
    const bool ok =
        resolve(library, "secret_password_lookupv", api.password_lookupv) &&
        resolve(library, "secret_password_lookup_finish", api.password_lookup_finish) &&
        resolve(library, "secret_password_free", api.password_free) &&
        resolve(library, "secret_password_storev", api.password_storev) &&
        resolve(library, "secret_password_store_finish", api.password_store_finish) &&
        resolve(library, "secret_password_clearv", api.password_clearv) &&
        resolve(library, "secret_password_clear_finish", api.password_clear_finish) &&
        resolve(library, "g_object_ref", api.object_ref) &&
        resolve(library, "g_object_unref", api.object_unref) &&
        resolve(library, "g_cancellable_new", api.cancellable_new) &&
        resolve(library, "g_cancellable_cancel", api.cancellable_cancel) &&
        resolve(library, "g_main_context_new", api.main_context_new) &&
        resolve(library, "g_main_context_push_thread_default", api.main_context_push_thread_default) &&
        resolve(library, "g_main_context_pop_thread_default", api.main_context_pop_thread_default) &&
        resolve(library, "g_main_context_iteration", api.main_context_iteration) &&
        resolve(library, "g_main_context_unref", api.main_context_unref) &&
        resolve(library, "g_timeout_source_new", api.timeout_source_new) &&
        resolve(library, "g_source_set_callback", api.source_set_callback) &&
        resolve(library, "g_source_attach", api.source_attach) &&
        resolve(library, "g_source_destroy", api.source_destroy) &&
        resolve(library, "g_source_unref", api.source_unref) &&
        resolve(library, "g_hash_table_new", api.hash_table_new) &&
        resolve(library, "g_hash_table_insert", api.hash_table_insert) &&
        resolve(library, "g_hash_table_unref", api.hash_table_unref) &&
        resolve(library, "g_str_hash", api.str_hash) && resolve(library, "g_str_equal", api.str_equal) &&
        resolve(library, "g_io_error_quark", api.io_error_quark) &&
        resolve(library, "g_error_free", api.error_free);
    if (!ok) {
        log::info(strformat("secret storage: %s lacks a function used here; passwords are not remembered",
                            LIBRARY));
        return std::nullopt;
    }
    return api;
}

// The library's functions, loaded on the first call; null when it is not there.
const Api* api() {
    static const std::optional<Api> loaded = load_api();
    return loaded ? &*loaded : nullptr;
}

struct Pending {
    const Api* api = nullptr;
    bool done = false;
    GAsyncResult* result = nullptr;
};

void on_done(GObject* /*source*/, GAsyncResult* result, gpointer data) {
    auto* pending = static_cast<Pending*>(data);
    pending->result = static_cast<GAsyncResult*>(pending->api->object_ref(result));
    pending->done = true;
}

struct Deadline {
    const Api* api;
    GCancellable* cancellable;
};

gboolean on_deadline(gpointer data) {
    auto* deadline = static_cast<Deadline*>(data);
    deadline->api->cancellable_cancel(deadline->cancellable);
    return G_SOURCE_REMOVE;
}

// Starts `begin` (which must call on_done with the Pending) on a private context and waits for
// its result within the timeout. The caller finishes and unrefs the result.
template <class Begin>
GAsyncResult* run_bounded(const Api& api, Begin begin) {
    GMainContext* context = api.main_context_new();
    api.main_context_push_thread_default(context);
    Deadline on_time{&api, api.cancellable_new()};
    Pending pending;
    pending.api = &api;
    begin(on_time.cancellable, &pending);
    GSource* deadline = api.timeout_source_new(LibsecretStore::TIMEOUT_MS);
    api.source_set_callback(deadline, on_deadline, &on_time, nullptr);
    api.source_attach(deadline, context);
    while (!pending.done) api.main_context_iteration(context, TRUE);
    api.source_destroy(deadline);
    api.source_unref(deadline);
    api.object_unref(on_time.cancellable);
    api.main_context_pop_thread_default(context);
    // Anything the call left queued is dropped with the context.
    while (api.main_context_iteration(context, FALSE)) {
    }
    api.main_context_unref(context);
    return pending.result;
}

GHashTable* attributes_for(const Api& api, const std::string& key) {
    GHashTable* attributes = api.hash_table_new(api.str_hash, api.str_equal);
    api.hash_table_insert(attributes, const_cast<char*>(KEY_ATTRIBUTE), const_cast<char*>(key.c_str()));
    return attributes;
}

// Logs why the storage said no, without anything of the secret.
void note_failure(const Api& api, const char* what, GError* error) {
    if (!error) return;
    // A missing service is the usual case on machines without a key ring: no warning for it.
    if (error->domain != api.io_error_quark() || error->code != G_IO_ERROR_CANCELLED) {
        log::info(strformat("secret storage: %s failed: %s", what, error->message));
    } else {
        log::warn(strformat("secret storage: %s did not answer in time", what));
    }
    api.error_free(error);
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

bool LibsecretStore::library_loaded() {
    return g_library_loaded;
}

std::optional<std::string> LibsecretStore::lookup(const std::string& key) {
    const Api* lib = api();
    if (!lib) return std::nullopt;
    GHashTable* attributes = attributes_for(*lib, key);
    GAsyncResult* result = run_bounded(*lib, [&](GCancellable* cancellable, Pending* pending) {
        lib->password_lookupv(&_impl->schema, attributes, cancellable, on_done, pending);
    });
    lib->hash_table_unref(attributes);
    GError* error = nullptr;
    gchar* secret = lib->password_lookup_finish(result, &error);
    lib->object_unref(result);
    if (!secret) {
        note_failure(*lib, "lookup", error);
        return std::nullopt;
    }
    std::string out(secret);
    lib->password_free(secret);  // wipes the library's copy
    return out;
}

bool LibsecretStore::store(const std::string& key, const std::string& label, const std::string& secret) {
    const Api* lib = api();
    if (!lib) return false;
    GHashTable* attributes = attributes_for(*lib, key);
    GAsyncResult* result = run_bounded(*lib, [&](GCancellable* cancellable, Pending* pending) {
        lib->password_storev(&_impl->schema, attributes, SECRET_COLLECTION_DEFAULT, label.c_str(),
                             secret.c_str(), cancellable, on_done, pending);
    });
    lib->hash_table_unref(attributes);
    GError* error = nullptr;
    const gboolean ok = lib->password_store_finish(result, &error);
    lib->object_unref(result);
    if (!ok) note_failure(*lib, "store", error);
    return ok;
}

bool LibsecretStore::clear(const std::string& key) {
    const Api* lib = api();
    if (!lib) return false;
    GHashTable* attributes = attributes_for(*lib, key);
    GAsyncResult* result = run_bounded(*lib, [&](GCancellable* cancellable, Pending* pending) {
        lib->password_clearv(&_impl->schema, attributes, cancellable, on_done, pending);
    });
    lib->hash_table_unref(attributes);
    GError* error = nullptr;
    // False without an error: there was nothing to remove.
    const gboolean removed = lib->password_clear_finish(result, &error);
    lib->object_unref(result);
    if (error) {
        note_failure(*lib, "clear", error);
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
