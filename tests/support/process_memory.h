#pragma once
// The test process's own memory, from /proc/self/status, for tests that show a hostile input
// cannot make it grow.
#include <cstddef>
#include <fstream>
#include <string>

namespace test_support {

// A "Name:   1234 kB" line of /proc/self/status in bytes; 0 when it cannot be read.
inline size_t proc_status_bytes(const std::string& name) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.compare(0, name.size() + 1, name + ":") != 0) continue;
        return static_cast<size_t>(std::stoull(line.substr(name.size() + 1))) * 1024u;
    }
    return 0;
}

// Resident memory now.
inline size_t resident_bytes() {
    return proc_status_bytes("VmRSS");
}

// The most resident memory the process had since it started, or since the last
// reset_peak_resident().
inline size_t peak_resident_bytes() {
    return proc_status_bytes("VmHWM");
}

// Starts the peak over from what is resident now, so a peak seen later belongs to what ran
// since. False when the kernel does not allow it; the peak then still counts from the start.
inline bool reset_peak_resident() {
    std::ofstream clear_refs("/proc/self/clear_refs");
    clear_refs << "5";
    clear_refs.flush();
    return static_cast<bool>(clear_refs);
}

}  // namespace test_support
