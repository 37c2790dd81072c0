#pragma once
// A request to end the program after the current frame. Screens ask for it ("Quit", Esc on a
// top page); the window's event pump reports it like the window being closed, so the frame
// loop ends the same way either way. Tests read the flag.
#include "engine/core/service.h"

namespace engine {

class QuitRequest {
public:
    void request() { _requested = true; }
    bool requested() const { return _requested; }
    void clear() { _requested = false; }

private:
    bool _requested = false;
};

inline QuitRequest& quit_request() {
    return ServiceSlot<QuitRequest>::get();
}

}  // namespace engine
