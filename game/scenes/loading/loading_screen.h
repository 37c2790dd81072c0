#pragma once
// The splash, the program's first screen. It shows the logo while three things run side by
// side: a minimum time on screen, the version check and the background load of the sign-in
// screen. Once all three are done it confirms the start (the pack guard), removes the
// executable a whole-build update replaced, and hands over by the verdict: the update screen,
// the sign-in screen or the offline screen.
#include <functional>
#include <memory>

#include "engine/core/background_loader.h"
#include "engine/math/color.h"
#include "game/api/version_check.h"
#include "game/scenes/screen.h"

namespace game {

class LoadingScreen : public Screen {
public:
    static constexpr double MIN_DISPLAY_SEC = 3.0;
    static constexpr double CHECK_TIMEOUT_SEC = 6.0;
    static constexpr engine::Color BACKDROP{1.0f / 255.0f, 35.0f / 255.0f, 53.0f / 255.0f};
    static constexpr const char* LOGO = "scenes/loading/logo.png";

    // How the sign-in screen is loaded in the background: work off the main thread, then a
    // finishing step on it that makes the screen (a result that is no screen is a failed load).
    struct Load {
        engine::BackgroundLoader::CpuWork work;
        engine::BackgroundLoader::Finish finish;
    };
    // The real one: the sign-in screen's fonts looked up off the main thread, the screen made on it.
    static Load sign_in_load();

    explicit LoadingScreen(Load load = sign_in_load());

    // State, for tests.
    double elapsed() const { return _elapsed; }
    bool check_done() const { return _check_done; }
    VersionCheck::Verdict verdict() const { return _verdict; }
    bool sign_in_loaded() const { return _sign_in != nullptr; }
    bool load_failed() const { return _load_failed; }
    bool switched() const { return _switched; }

protected:
    void _ready() override;
    void _process(double delta) override;

private:
    void _poll_load();
    void _switch();

    Load _load;
    engine::Ticket _ticket;
    double _elapsed = 0.0;
    std::unique_ptr<engine::Node> _sign_in;
    bool _load_failed = false;
    bool _check_done = false;
    VersionCheck::Verdict _verdict = VersionCheck::Verdict::OFFLINE;
    bool _switched = false;
};

}  // namespace game
