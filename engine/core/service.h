#pragma once
// One process-wide instance per service type, reached through one accessor. The application
// installs the instances it creates; tests install fresh ones per test. With nothing
// installed, a default instance made on first use answers.
namespace engine {

template <class T>
class ServiceSlot {
public:
    static T& get() {
        if (T* p = installed()) return *p;
        static T fallback;
        return fallback;
    }
    // Returns the previously installed instance (null for the default one).
    static T* install(T* instance) {
        T* previous = installed();
        installed() = instance;
        return previous;
    }

private:
    static T*& installed() {
        static T* p = nullptr;
        return p;
    }
};

// Installs an instance for a scope (tests).
template <class T>
class ScopedService {
public:
    explicit ScopedService(T& instance) : _previous(ServiceSlot<T>::install(&instance)) {}
    ~ScopedService() { ServiceSlot<T>::install(_previous); }
    ScopedService(const ScopedService&) = delete;
    ScopedService& operator=(const ScopedService&) = delete;

private:
    T* _previous;
};

}  // namespace engine
