#pragma once
// The monotonic millisecond clock. Tests install a ManualClock.
#include <cstdint>

#include "engine/core/service.h"

namespace engine {

class Clock {
public:
    virtual ~Clock() = default;
    virtual uint64_t ticks_msec() const = 0;
    double seconds() const { return static_cast<double>(ticks_msec()) / 1000.0; }
};

class SteadyClock final : public Clock {
public:
    uint64_t ticks_msec() const override;
};

class ManualClock final : public Clock {
public:
    uint64_t ticks_msec() const override { return _msec; }
    void advance_msec(uint64_t ms) { _msec += ms; }
    void set_msec(uint64_t ms) { _msec = ms; }

private:
    uint64_t _msec = 0;
};

// The process clock (ServiceSlot<Clock>): the steady clock unless another is installed
// (tests install a ManualClock).
const Clock& clock();

}  // namespace engine
