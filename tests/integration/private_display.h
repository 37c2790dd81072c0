#pragma once
// A virtual X display of a test's own (Xvfb on a free display number), so that the windows of
// the programs a test starts are alone on it, whatever else runs beside the test; and a picture
// of everything it shows.
#include <sys/types.h>

#include <string>

#include "engine/gfx/image.h"

namespace test_support {

class PrivateDisplay {
public:
    // Starts Xvfb with one screen of `width` x `height` at 24 bits; waits up to 10 s for it.
    PrivateDisplay(int width = 1280, int height = 720);
    ~PrivateDisplay();
    PrivateDisplay(const PrivateDisplay&) = delete;
    PrivateDisplay& operator=(const PrivateDisplay&) = delete;

    // False when Xvfb is not installed or did not come up (`why` says which).
    bool ok() const { return !_name.empty(); }
    const std::string& why() const { return _why; }
    // The DISPLAY value for the programs to start on it (":N").
    const std::string& name() const { return _name; }
    // The whole screen, top row first; empty when it cannot be read.
    engine::Image capture() const;

private:
    pid_t _pid = -1;
    std::string _name;
    std::string _why;
};

}  // namespace test_support
