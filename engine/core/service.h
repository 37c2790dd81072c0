#pragma once
// Process-wide services: one instance per service type, reached through one accessor each
// (`display()`, `gui()`, `screens()`, the game's `settings()`...). Whoever makes an instance
// installs it for a scope with ScopedService: the application for the whole run, in the order
// its start-up lists, and tests per test. Scopes nest: an inner scope replaces the instance and
// gives the previous one back when it ends. With nothing installed the accessor's fallback
// answers: a default instance made on first use, or a stand-in the accessor names (a recording
// display, the steady clock).
//
// Misuse trips a debug check: installing the instance that is already installed, and ending a
// scope while a later one is still installed (scopes end in the reverse order of their start).
#include <atomic>

#include "engine/core/assert.h"

namespace engine {

template <class T>
class ScopedService;

template <class T>
class ServiceSlot {
public:
    // The installed instance, else a default one made on first use.
    static T& get() {
        if (T* p = current()) return *p;
        static T fallback;
        return fallback;
    }
    // The installed instance, else `fallback` (for services without a default constructor).
    static T& get_or(T& fallback) {
        T* p = current();
        return p ? *p : fallback;
    }
    // The installed instance, or null.
    static T* current() { return slot().load(std::memory_order_acquire); }

private:
    friend class ScopedService<T>;
    // Atomic: worker threads (background loads) read services the main thread installed.
    static std::atomic<T*>& slot() {
        static std::atomic<T*> installed{nullptr};
        return installed;
    }
};

// Installs an instance (not owned) from construction to destruction.
template <class T>
class ScopedService {
public:
    explicit ScopedService(T& instance) : _instance(&instance), _previous(ServiceSlot<T>::current()) {
        ENGINE_ASSERT(_previous != _instance, "the service instance is installed already");
        ServiceSlot<T>::slot().store(_instance, std::memory_order_release);
    }
    ~ScopedService() {
        ENGINE_ASSERT(ServiceSlot<T>::current() == _instance, "service scopes ended out of order");
        ServiceSlot<T>::slot().store(_previous, std::memory_order_release);
    }
    ScopedService(const ScopedService&) = delete;
    ScopedService& operator=(const ScopedService&) = delete;

private:
    T* _instance;
    T* _previous;
};

}  // namespace engine
