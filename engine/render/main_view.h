#pragma once
// The world the frame draws as its main 3D picture when the frame runner was given none: game
// code (a play scene) publishes its world here without reaching the runner. The application and
// the render test fixture install one for their run; with none installed a default one answers.
#include "engine/core/service.h"
#include "engine/render/world3d.h"

namespace engine {

class MainView {
public:
    // The world (not owned) to draw from the next frame on; null draws none.
    void set_world(World3D* world) { _world = world; }
    // Clears the world only while it is still `world`: a newer scene's world stays.
    void clear_world(const World3D* world) {
        if (_world == world) _world = nullptr;
    }
    World3D* world() const { return _world; }

private:
    World3D* _world = nullptr;
};

inline MainView& main_view() {
    return ServiceSlot<MainView>::get();
}

}  // namespace engine
